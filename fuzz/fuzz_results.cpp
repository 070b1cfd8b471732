// The 44-byte results file: every record read, its problems listed and the attempts counted.
#include "config/leveltable.h"
#include "fuzzsupport.h"
#include "results/resultsfile.h"
#include "results/resulttables.h"

#include <QDateTime>
#include <memory>

namespace {

// Serves the fuzz bytes as the results file, so the reader runs without disk access.
class BytesStore : public kz::RecordStore {
public:
    QByteArray bytes;
    Window read(const QString&, qint64 lastRecords) override
    {
        Window w;
        const qint64 size = kz::ResultRecord::kSize;
        // The bytes split into whole records and a remainder: if kSize is 44, 100 bytes give 2
        // records and 12 trailing bytes.
        w.recordCount = bytes.size() / size;
        w.trailingBytes = bytes.size() % size;
        // A positive lastRecords below the count keeps only the final records: 10 records with
        // lastRecords 3 give first 7, firstRecord 8 and 3 records of bytes; zero or a larger limit
        // keeps every record.
        const qint64 first = (lastRecords > 0 && w.recordCount > lastRecords) ? w.recordCount - lastRecords : 0;
        w.firstRecord = first + 1;
        w.bytes = bytes.mid(first * size, (w.recordCount - first) * size);
        return w;
    }
    // The reader is what is fuzzed: nothing is ever written.
    Status exclusive(const QString&, const LockedWork&, QString*) override { return Status::Failed; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BytesStore store;
    store.bytes = kz::fuzz::bytes(data, size);
    const kz::ResultsFile file(store, QStringLiteral("成績累積データ1.dat"));
    try {
        (void)file.readAll();
        (void)file.problems();
        // Six levels with fixed settings (level i aims at 60 × i) give the attempt count levels to
        // judge against.
        kz::LevelTable table;
        table.levelCount = 6;
        for (int i = 1; i <= 6; ++i) {
            table.level(i).setting.targetTime = 60 * i;
            table.level(i).setting.minimumTime = 300;
            table.level(i).setting.multiplier = 1.5;
            table.level(i).setting.judgeDays = 7;
            table.level(i).setting.banDays = 1;
        }
        kz::prepareLevels(table);
        // Built once per process and reused across inputs.
        static auto tables = std::make_unique<kz::ResultTables>(); // large: kept off the stack
        // A fixed moment keeps the count for a given input the same on each run.
        kz::countAttempts(*tables, file, table, QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    } catch (const kz::DataError&) {
    }
    return 0;
}
