// The catalogue "関連図目次.txt" read for the selection screen (its worksheets are absent), and
// loaded, edited and written again as the catalogue screen does.
#include "config/configuration.h"
#include "config/leveltable.h"
#include "fuzzsupport.h"
#include "worksheet/catalogue.h"
#include "worksheet/catalogueeditor.h"
#include "worksheet/levels.h"

// The input is written as the catalogue file in the scratch data folder, read for selection, then
// handed in raw form to the editor, which runs a fixed series of edits and builds the file's bytes
// again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kz::AppPaths paths;
    // Both folders point into the scratch folder, so the selection read finds the file that
    // inputFile writes under data/.
    paths.programData = kz::fuzz::scratch();
    paths.dataFolder = kz::fuzz::scratch() + QStringLiteral("data/");
    kz::fuzz::inputFile(QStringLiteral("data/関連図目次.txt"), data, size);
    const kz::Catalogue catalogue = kz::readCatalogueForSelection(paths);
    for (const kz::CatalogueContent& content : catalogue.contents) {
        kz::LevelTable table;
        try {
            // A content the level code rejects throws a DataError, which is swallowed so the
            // remaining contents and the editor are still exercised.
            kz::deriveLevels(table, content);
            kz::prepareLevels(table);
        } catch (const kz::DataError&) {
        }
    }
    kz::CatalogueEditor editor;
    kz::CatalogueRead read;
    read.bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    // The editor gets the input bytes directly rather than from the file, with one worksheet name
    // to list.
    editor.load(read, {QStringLiteral("12345-0001a.txt")});
    editor.selectFileRow(0);
    editor.addLevel();
    editor.deleteLast();
    editor.filter(QStringLiteral("a"));
    editor.fileBytes(nullptr);
    return 0;
}
