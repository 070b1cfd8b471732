// The level settings table "タイム回数データN.txt", derived and prepared as a visit uses it.
#include "config/leveltable.h"
#include "fuzzsupport.h"
#include "worksheet/catalogue.h"
#include "worksheet/levels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The same path is given for both arguments of the table loader.
    const QString path = kz::fuzz::inputFile(QStringLiteral("タイム回数データ1.txt"), data, size);
    try {
        kz::LevelTable table = kz::loadLevelTableFile(path, path);
        kz::CatalogueContent content;
        // Two fixed worksheets with fixed counts give deriveLevels a catalogue content to match
        // the table against.
        content.worksheets.append({QStringLiteral("12345-0001地図＊２＊.txt"), 12});
        content.worksheets.append({QStringLiteral("12345-0002川.txt"), 4});
        kz::deriveLevels(table, content);
        kz::prepareLevels(table);
        // Notices are taken only after derivation and preparation; a DataError from any step ends
        // the run quietly.
        kz::LevelTableNotices notices;
        (void)notices.take(table);
    } catch (const kz::DataError&) {
    }
    return 0;
}
