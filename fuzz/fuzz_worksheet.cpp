// A worksheet page loaded as the drill loads it, and its blanks counted as the catalogue does.
#include "config/configuration.h"
#include "fuzzsupport.h"
#include "worksheet/catalogue.h"
#include "worksheet/worksheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = QStringLiteral("12345-0012花のつくり.txt");
    const QString path = kz::fuzz::inputFile(QStringLiteral("data/") + name, data, size);
    kz::CommonData common;
    common.orgCode = QStringLiteral("12345");
    kz::WorksheetContext context;
    context.dataFolder = kz::fuzz::scratch() + QStringLiteral("data/");
    context.common = &common;
    kz::fuzz::HalfRandom random;
    try {
        (void)kz::loadWorksheet(context, name, random);
    } catch (const kz::DataError&) {
    }
    try {
        (void)kz::countBlanks(path, name);
    } catch (const kz::DataError&) {
    }
    return 0;
}
