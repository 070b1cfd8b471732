// The catalogue "関連図目次.txt" read for the selection screen (its worksheets are absent).
#include "config/configuration.h"
#include "config/leveltable.h"
#include "fuzzsupport.h"
#include "worksheet/catalogue.h"
#include "worksheet/levels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kz::AppPaths paths;
    paths.programData = kz::fuzz::scratch();
    paths.dataFolder = kz::fuzz::scratch() + QStringLiteral("data/");
    kz::fuzz::inputFile(QStringLiteral("data/関連図目次.txt"), data, size);
    const kz::Catalogue catalogue = kz::readCatalogueForSelection(paths);
    for (const kz::CatalogueContent& content : catalogue.contents) {
        kz::LevelTable table;
        try {
            kz::deriveLevels(table, content);
            kz::prepareLevels(table);
        } catch (const kz::DataError&) {
        }
    }
    return 0;
}
