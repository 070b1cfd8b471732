# Runs checklayers.cmake on small generated trees: a sound one must pass, and each fault planted
# in the others must be reported. Run as
#   cmake -DMANIFEST=<the build's manifest> -DCHECK_SCRIPT=<checklayers.cmake> -DWORK=<dir> -P ...

cmake_minimum_required(VERSION 3.25)
include(${MANIFEST}) # for the real QtGui / QtWidgets / QtPrintSupport folders
set(failures "")

# tree(NAME "path:include[,include...]" ...): writes src/ files holding the given includes.
function(tree name)
  file(REMOVE_RECURSE ${WORK}/${name})
  foreach(entry ${ARGN})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 path)
    list(GET parts 1 incs)
    string(REPLACE "," ";" incs "${incs}")
    set(text "")
    foreach(inc ${incs})
      string(APPEND text "#include ${inc}\n")
    endforeach()
    file(WRITE ${WORK}/${name}/src/${path} "${text}")
  endforeach()
endfunction()

# part(TREE PART "dep..." file...): a model library of src/PART in the tree's manifest.
function(part tree name depends)
  list(TRANSFORM ARGN PREPEND ${WORK}/${tree}/src/${name}/)
  file(APPEND ${WORK}/${tree}/manifest.cmake
    "set(KZ_PART_${name}_DIR [[${WORK}/${tree}/src/${name}]])\n"
    "set(KZ_PART_${name}_SOURCES [[${ARGN}]])\nset(KZ_PART_${name}_DEPENDS [[${depends}]])\n"
    "list(APPEND KZ_PARTS ${name})\nlist(APPEND KZ_LOWER_SOURCES ${ARGN})\n")
endfunction()

function(manifest tree)
  file(WRITE ${WORK}/${tree}/manifest.cmake "set(KZ_SRC_DIR [[${WORK}/${tree}/src]])\n"
    "set(KZ_UPPER_QT_DIRS [[${KZ_UPPER_QT_DIRS}]])\nset(KZ_PARTS)\nset(KZ_LOWER_SOURCES)\n")
endfunction()

# expect(TREE CHECK SCOPE PASS|FAIL [message...]): runs the check, compares the outcome and
# looks for each message in its output.
function(expect tree check scope outcome)
  execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK}/${tree}/manifest.cmake
    -DCHECK=${check} -DSCOPE=${scope} -P ${CHECK_SCRIPT}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if((outcome STREQUAL "PASS") AND NOT rc EQUAL 0 OR (outcome STREQUAL "FAIL") AND rc EQUAL 0)
    list(APPEND failures "${tree} ${check} ${scope}: expected ${outcome}, got:\n${out}")
  endif()
  foreach(text ${ARGN})
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
      list(APPEND failures "${tree} ${check} ${scope}: no \"${text}\" in:\n${out}")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Sound: b depends on a, includes QtCore and its own folder.
tree(sound "a/a.h:<QString>" "a/a.cpp:\"a.h\"" "b/b.cpp:\"a/a.h\",\"b/b.h\",<QtCore/QString>"
  "b/b.h:<QStringList>" "screens/b/form.cpp:\"b/b.h\",<QWidget>")
manifest(sound)
part(sound a "" a.h a.cpp)
part(sound b "a" b.cpp b.h)
expect(sound model all PASS)
expect(sound cycles all PASS)

# Faults of the model: Qt Gui, Widgets and PrintSupport headers, a platform header, an include
# of a folder not depended on, a dependency not used.
tree(gui "a/a.cpp:<QtGui/QColor>,<QWidget>,<QPrinter>,<QString>"
  "b/b.cpp:\"a/a.h\",\"platform/lock.h\"" "a/a.h:<QtCore>" "c/c.h:<QString>"
  "platform/lock.h:<QString>")
manifest(gui)
part(gui a "" a.cpp a.h)
part(gui b "c" b.cpp)
part(gui c "" c.h)
expect(gui model all FAIL "<QtGui/QColor> of QtGui" "<QWidget> of QtWidgets"
  "<QPrinter> of QtPrintSupport" "\"platform/lock.h\" of src/platform"
  "\"a/a.h\" but kz_model_b does not DEPEND on a" "kz_model_b DEPENDS on c but no source")

# A loop through three folders, and one through a screens folder, which only SCOPE all sees.
tree(loop "a/a.h:\"b/b.h\"" "b/b.h:\"c/c.h\"" "c/c.h:\"a/a.h\"" "d/d.h:<QString>"
  "screens/d/form.h:\"d/d.h\"" "d/d.cpp:\"screens/d/form.h\"")
manifest(loop)
part(loop a "b" a.h)
part(loop b "c" b.h)
part(loop c "a" c.h)
part(loop d "" d.h)
expect(loop cycles lower FAIL "folder loop a -> b -> c -> a")
expect(loop cycles all FAIL "folder loop a -> b -> c -> a" "folder loop d -> screens/d -> d"
  "src/d/d.cpp includes \"screens/d/form.h\"")

# Screens: a screen may include its own folder (subfolders too), the kit and what lies below;
# another screen, src/app or src/tool it may not, nor may the kit include a screen. The targets'
# sources are checked against their folders.
tree(screens "screens/kit/kit.h:\"a/a.h\",<QWidget>" "screens/kit/bad.cpp:\"screens/b/b.h\""
  "screens/a/a.cpp:\"screens/a/parts/p.h\",\"screens/kit/kit.h\",\"a/a.h\",<QWidget>"
  "screens/a/parts/p.h:\"screens/a/a.h\"" "screens/a/a.h:<QWidget>" "screens/b/b.h:<QWidget>"
  "screens/b/b.cpp:\"screens/b/b.h\",\"screens/a/a.h\",\"app/cycle.h\""
  "app/cycle.h:\"screens/a/a.h\",\"screens/b/b.h\"" "a/a.h:<QString>")
manifest(screens)
part(screens a "" a.h)
expect(screens screens all FAIL
  "src/screens/b/b.cpp: includes \"screens/a/a.h\" of the screen screens/a (screens never include one another)"
  "src/screens/b/b.cpp: includes \"app/cycle.h\" of src/app, above the screens"
  "src/screens/kit/bad.cpp: the kit includes \"screens/b/b.h\" of the screen screens/b"
  "3 fault(s)")
file(REMOVE ${WORK}/screens/src/screens/kit/bad.cpp)
file(WRITE ${WORK}/screens/src/screens/b/b.cpp "#include \"screens/b/b.h\"\n#include \"screens/kit/kit.h\"\n")
file(APPEND ${WORK}/screens/manifest.cmake
  "set(KZ_SCREENS_SOURCES [[${WORK}/screens/src/screens/a/a.cpp;${WORK}/screens/src/screens/b/b.cpp]])\n"
  "set(KZ_APP_SOURCES [[${WORK}/screens/src/app/cycle.h]])\n")
expect(screens screens all PASS)
file(APPEND ${WORK}/screens/manifest.cmake
  "list(APPEND KZ_SCREENS_SOURCES ${WORK}/screens/src/app/cycle.h)\n")
expect(screens screens all FAIL "src/app/cycle.h is a source of kz_screens, whose sources are those of src/screens")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
