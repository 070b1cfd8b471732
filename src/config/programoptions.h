#pragma once
// The version of kanrenzu and the command line of the program: which program folder it uses
// (the folder whose parent holds the path file "パスデータ.txt"), --version and --help.

#include <QString>
#include <QStringList>

namespace kz {

// "1.0.0": the project's version, the same for both programs and the package.
QString versionNumber();

struct ProgramOptions {
    enum class Action { Run, Version, Help, Manual, Wrong };
    Action action = Action::Run;
    QString appFolder; // the folder that plays the program folder's role
    QString problem;   // for Wrong: what is wrong, in Japanese
};

// The program folder used when none is named: the program's own folder `programFolder` when the
// path file lies beside it (a program copied into the school's program folder), else
// `schoolFolder`, the school's program folder the installed package was built for.
QString defaultAppFolder(const QString& programFolder, const QString& schoolFolder);
// The school's program folder of this build ("/srv/juku/関連図" unless the build names another).
QString builtSchoolFolder();

// Reads the program's arguments (without its name). Words it does not know are ignored, as the
// launcher may pass some; "--app-folder" needs a value.
ProgramOptions readProgramOptions(const QStringList& arguments, const QString& programFolder,
                                  const QString& schoolFolder);

// What --help prints.
QString programUsage();
// The manual page kanrenzu(1), in Japanese (roff), made from the same options as the usage.
QString programManPage();

} // namespace kz
