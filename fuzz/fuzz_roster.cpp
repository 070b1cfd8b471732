// The roster "新名簿.txt" read as the selection screen reads it.
#include "config/configuration.h"
#include "fuzzsupport.h"
#include "roster/roster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = kz::fuzz::inputFile(QStringLiteral("新名簿.txt"), data, size);
    kz::CommonData common;
    // The parity of the input size sets listStatusTwo, so both settings are fuzzed.
    common.listStatusTwo = size % 2;
    try {
        // A fixed date keeps each run repeatable.
        const kz::Roster roster = kz::readRoster(path, common, QDate(2026, 12, 12));
        // Each listed entry's grade is looked up and its half-width label built.
        for (const kz::RosterEntry& e : roster.listed) {
            (void)roster.gradeOf(e.studentNumber);
            (void)kz::halfWidthGradeLabel(roster.gradeOf(e.studentNumber));
        }
    } catch (const kz::DataError&) {
    }
    return 0;
}
