// The waiting rules of the results reader, over a file held in memory.
#include "memorystore.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

using Status = RecordStore::Status;
using test::MemoryRecordStore;

const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));

// Records each requested wait in milliseconds instead of sleeping, so the tests run at once and
// can check the exact sequence. The lambda holds this, so a Waits must outlive every call that
// uses its fn.
struct Waits {
    std::vector<int> ms;
    WaitFn fn() { return [this](int m) { ms.push_back(m); }; }
};

TEST(ResultsReader, WaitsASecondEachTimeAnotherPcIsWriting)
{
    MemoryRecordStore store;
    store.add(ResultRecord::make(kNow, 1, 1, 30, {}));
    // Twenty-five Busy answers come before the read succeeds, and each one costs exactly one 1000
    // ms wait, with no limit reached at that count.
    store.script.assign(25, Status::Busy);
    Waits waits;
    const auto records = ResultsFile(store, QStringLiteral("f"), waits.fn()).readAll();
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(waits.ms, std::vector<int>(25, 1000));
}

TEST(ResultsReader, GivesTheUnreachableFolderThreeMoreChancesOfFiveSeconds)
{
    MemoryRecordStore store;
    // A Busy between the NotFound answers waits 1000 ms and does not use up one of the three 5000
    // ms chances.
    store.script = {Status::NotFound, Status::Busy, Status::NotFound, Status::NotFound};
    Waits waits;
    EXPECT_NO_THROW(ResultsFile(store, QStringLiteral("f"), waits.fn()).readAll());
    EXPECT_EQ(waits.ms, (std::vector<int>{5000, 1000, 5000, 5000}));

    store.script.assign(4, Status::NotFound);
    waits.ms.clear();
    try {
        // After three 5000 ms waits, the fourth NotFound throws. The error keeps the full path it
        // was given.
        ResultsFile(store, QStringLiteral("/共有/成績累積データ2.dat"), waits.fn()).readAll();
        FAIL() << "a fourth failure must give up";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ファイルがありません"))) << e.text().toStdString();
        EXPECT_EQ(e.file(), QStringLiteral("/共有/成績累積データ2.dat"));
    }
    EXPECT_EQ(waits.ms, (std::vector<int>{5000, 5000, 5000}));
}

TEST(ResultsReader, ReportsOtherErrorsAtOnce)
{
    MemoryRecordStore store;
    store.script = {Status::Failed};
    Waits waits;
    // Failed throws without any wait being requested.
    EXPECT_THROW(ResultsFile(store, QStringLiteral("f"), waits.fn()).readAll(), DataError);
    EXPECT_TRUE(waits.ms.empty());
}

TEST(ResultsReader, ReadsWholeRecordsWithTheirNumbersAndNamesACutOne)
{
    MemoryRecordStore store;
    for (int i = 1; i <= 5; ++i)
        store.add(ResultRecord::make(kNow, i, 1, 30 + i, {}));
    store.bytes += QByteArray(17, 'x'); // a writer that died half-way
    // The folder is dropped in the reported problem: only the file name appears.
    const ResultsFile file(store, QStringLiteral("/d/成績累積データ1.dat"));

    // Record numbers start at 1, so the last two of five are numbers 4 and 5; the 17 stray bytes
    // do not form a record.
    const auto last = file.readLast(2);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].recordNumber, 4);
    EXPECT_EQ(last[1].record.resultTime, 35);
    EXPECT_EQ(file.readAll().size(), 5u);

    const auto problems = file.problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, QStringLiteral("成績累積データ1.dat"));
    EXPECT_EQ(problems[0].where, QStringLiteral("レコード 6"));

    // The next whole record takes the place of the cut one.
    EXPECT_EQ(file.appendRecord(9, 2, 44, kNow, {}), 6);
    // Exactly six records' worth of bytes remain, so the new record overwrote the 17 stray bytes
    // instead of being written after them.
    EXPECT_EQ(store.bytes.size(), 6 * ResultRecord::kSize);
    EXPECT_TRUE(file.problems().empty());
}

} // namespace
} // namespace kz
