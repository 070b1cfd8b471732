// The frequency panel: buckets, stars and the first attempt of each run, and what the grid's
// values would mean for the roster.
#include "datafiles.h"
#include "memorystore.h"
#include "config/configuration.h"
#include "results/resultsfile.h"
#include "results/resulttables.h"
#include "roster/roster.h"
#include "settings/frequencies.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace kz {
namespace {

const QDateTime kNow(QDate(2026, 12, 9), QTime(15, 0));

// Builds a record for one level, student and time, dated daysAgo days before kNow with an empty
// text field; only the record member of the NumberedRecord is filled in.
NumberedRecord rec(int level, int student, int time, int daysAgo = 0)
{
    NumberedRecord n;
    n.record = ResultRecord::make(kNow.addDays(-daysAgo), student, level, time, QString());
    return n;
}

// 1234 s is past both caps, so the attempt lands in bucket 100 of the all-attempts list and in
// bucket 30 of the first-attempt list. The list's 102 lines are the heading checked below, which
// carries the attempt count and the star scale, plus one row for each of buckets 0 to 100.
TEST(AttemptFrequencies, aLongTimeFallsIntoTheLastBucketOfEachList)
{
    AttemptFrequencies f;
    f.build({rec(1, 3, 1234)});
    EXPECT_EQ(f.allCount(1, 100), 1);
    EXPECT_EQ(f.firstCount(1, 30), 1);
    EXPECT_EQ(f.allList(1).size(), 102);
    EXPECT_EQ(f.allList(1).front(), QStringLiteral("レベル1 今まで1回  （★=1）"));
    EXPECT_EQ(f.firstList(1).front(), QStringLiteral("レベル1 （★=1）"));
}

// Ten-second buckets; all attempts stop at bucket 100 (1000 s), first attempts at 30 (300 s).
struct BucketCase {
    // Becomes the test-name suffix through the lambda in INSTANTIATE_TEST_SUITE_P.
    const char* name;
    int time;
    // Expected bucket among all attempts; firstBucket is the expected bucket among first attempts
    // only.
    int allBucket;
    int firstBucket;
};

class Buckets : public testing::TestWithParam<BucketCase> {};

TEST_P(Buckets, putTheTimeInItsTenSecondBucketUpToEachListsCap)
{
    AttemptFrequencies f;
    f.build({rec(1, 3, GetParam().time)});
    EXPECT_EQ(f.allCount(1, GetParam().allBucket), 1);
    EXPECT_EQ(f.firstCount(1, GetParam().firstBucket), 1);
}

// Each pair of cases sits on either side of a boundary. 39 falls in bucket 3 and 40 in bucket 4.
// 310 is bucket 31 among all attempts but is held at 30 among first attempts. 999 gives 99 against
// 30.
INSTANTIATE_TEST_SUITE_P(Edges, Buckets,
                         testing::Values(BucketCase{"s39", 39, 3, 3}, BucketCase{"s40", 40, 4, 4},
                                         BucketCase{"s299", 299, 29, 29}, BucketCase{"s300", 300, 30, 30},
                                         BucketCase{"s310", 310, 31, 30}, BucketCase{"s999", 999, 99, 30},
                                         BucketCase{"s1000", 1000, 100, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// When the fullest bucket holds 25, the scale is 2. Each row then shows its count divided by the
// scale and rounded up: 25 gives 13 stars and 7 gives 4. A zero count shows only the right-aligned
// lower bound of its bucket. All-empty counts still give a scale of 1, not 0.
TEST(AttemptFrequencies, starsStandForTheScaleOfTheFullestBucket)
{
    std::array<int, AttemptFrequencies::kAllBuckets + 1> counts{};
    counts[1] = 25;
    counts[4] = 7;
    const int s = AttemptFrequencies::starScale(counts);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(AttemptFrequencies::row(0, 0, s), QStringLiteral("   0～"));
    EXPECT_EQ(AttemptFrequencies::row(1, 25, s), QStringLiteral("  10～") + QString(13, QChar(u'★')));
    EXPECT_EQ(AttemptFrequencies::row(4, 7, s), QStringLiteral("  40～★★★★"));
    counts = {};
    EXPECT_EQ(AttemptFrequencies::starScale(counts), 1);
}

// A run is a stretch of consecutive records by one student. Student 8's record ends student 7's
// first run, so level 2 has three runs, starting at 50, 90 and 70. The attempt count for level 2
// is 5 + 1 + 2 = 8.
TEST(AttemptFrequencies, countOnlyTheFirstAttemptOfEachRunAsAFirstAttempt)
{
    std::vector<NumberedRecord> records;
    for (int i = 0; i < 5; ++i)
        records.push_back(rec(2, 7, 50 + i));
    records.push_back(rec(2, 8, 90));
    records.push_back(rec(2, 7, 70));
    records.push_back(rec(2, 7, 75));
    records.push_back(rec(0, 7, 10)); // level 0: no attempt
    records.push_back(rec(60, 7, 10)); // beyond the histograms: counted only
    AttemptFrequencies f;
    f.build(records);
    EXPECT_EQ(f.attempts(2), 8);
    int first = 0;
    for (int b = 0; b <= AttemptFrequencies::kAllBuckets; ++b)
        first += f.firstCount(2, b);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(f.firstTimes(2), (std::vector<int>{50, 90, 70}));
    EXPECT_EQ(f.attempts(60), 1);
    // Level 60 has no histogram, yet its list is still the full 102 lines.
    EXPECT_EQ(f.allList(60).size(), 102);
}

// The path names a file that exists only in the memory store. The first of() reads every record. A
// repeat with no change costs a single store read. After an append, the count rises to 2, so the
// cache picks up new records.
TEST(FrequencyCache, readsTheFileAgainOnlyWhenItHasChanged)
{
    test::MemoryRecordStore store;
    const ResultsFile file(store, QStringLiteral("/nowhere/成績累積データ1.dat"));
    file.appendRecord(3, 1, 45, kNow, QString());
    FrequencyCache cache;
    EXPECT_EQ(cache.of(file).attempts(1), 1);
    const int reads = store.reads;
    EXPECT_EQ(cache.of(file).attempts(1), 1);
    EXPECT_EQ(store.reads, reads + 1) << "only the last record is looked at";
    file.appendRecord(3, 1, 47, kNow, QString());
    EXPECT_EQ(cache.of(file).attempts(1), 2);
}

// What another look at a file that changed since the first one does to a cache kept across
// them: it must always give the figures of a cache that reads the file for the first time.
struct ChangeCase {
    const char* name;
    // Changes the store's bytes and may also write the change log, whose path is passed in.
    std::function<void(test::MemoryRecordStore&, const QString& logPath)> change;
};

class CacheAfterAChange : public testing::TestWithParam<ChangeCase> {};

// Level 1 gets one run by student 3 (300, 40, 45). Level 2 gets a run each for students 4 and 5.
// The kept cache reads the file before the change and again after it, while fresh reads it only
// after. Every list, first time and quartile must match.
TEST_P(CacheAfterAChange, givesTheFiguresOfTheFileAsItIsNow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("成績累積データ1.dat"));
    test::MemoryRecordStore store;
    const ResultsFile file(store, path);
    for (int t : {300, 40, 45})
        store.add(rec(1, 3, t).record);
    store.add(rec(2, 4, 70).record);
    store.add(rec(2, 5, 80).record);
    FrequencyCache kept;
    kept.of(file);
    // The records live in the memory store, but the change log is a real file on disk beside the
    // data file's path in the temporary directory.
    GetParam().change(store, dir.filePath(QStringLiteral("成績累積データ1.dat.変更記録.txt")));

    FrequencyCache fresh;
    const AttemptFrequencies& now = fresh.of(file);
    const AttemptFrequencies& cached = kept.of(file);
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(cached.allList(level), now.allList(level));
        EXPECT_EQ(cached.firstList(level), now.firstList(level));
        EXPECT_EQ(cached.firstTimes(level), now.firstTimes(level));
        for (double fraction : {0.25, 0.5, 0.75})
            EXPECT_EQ(cached.firstTimeQuantile(level, fraction), now.firstTimeQuantile(level, fraction));
    }
}

// ASSERT_TRUE in a void helper returns only from this helper, so a failed open marks the test
// failed without stopping the caller.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CacheAfterAChange,
    testing::Values(
        ChangeCase{"appendedRecordsGoOnTheLastRunAndStartNewOnes",
                   [](test::MemoryRecordStore& s, const QString&) {
                       s.add(rec(2, 5, 20).record); // the same run: no first attempt
                       s.add(rec(2, 4, 10).record);
                       s.add(rec(1, 3, 5).record);
                   }},
        ChangeCase{"aRecordDeletedAndMoreAppendedPastTheOldLength",
                   [](test::MemoryRecordStore& s, const QString&) {
                       // Drops the first record so every later record shifts. The two appends then
                       // leave the file longer than before, so its length alone looks like a plain
                       // append.
                       s.bytes.remove(0, ResultRecord::kSize);
                       s.add(rec(1, 6, 33).record);
                       s.add(rec(1, 6, 34).record);
                   }},
        ChangeCase{"aRecordChangedInPlaceAndOneAppendedWithTheChangeLogWritten",
                   [](test::MemoryRecordStore& s, const QString& log) {
                       // Overwrites the second record in place with a record of the same size,
                       // then writes the log and appends a record.
                       rec(1, 3, 95).record.encodeInto(s.bytes.data() + ResultRecord::kSize);
                       writeFile(log, "changed");
                       s.add(rec(2, 4, 90).record);
                   }},
        ChangeCase{"aRecordChangedInPlaceWithTheSameLength",
                   [](test::MemoryRecordStore& s, const QString& log) {
                       // The file's length does not change here, so only the written log shows
                       // that a record changed.
                       rec(1, 3, 95).record.encodeInto(s.bytes.data() + ResultRecord::kSize);
                       writeFile(log, "changed");
                   }},
        ChangeCase{"theFileEmptied", [](test::MemoryRecordStore& s, const QString&) { s.bytes.clear(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Records reach add() as raw encoded bytes in two parts of four and three, so the first times must
// carry over between calls.
TEST(AttemptFrequencies, giveTheQuantilesOfTheFirstTimesOverRecordsAddedInParts)
{
    AttemptFrequencies f;
    QByteArray bytes;
    for (int t : {90, 30, 60, 0})
        bytes += rec(1, t + 1, t).record.encode(); // one student each: every one a first attempt
    f.add(bytes.constData(), 4);
    bytes.clear();
    for (int t : {4999, 70, 5000})
        bytes += rec(1, t + 1, t).record.encode();
    f.add(bytes.constData(), 3);
    EXPECT_EQ(f.firstTimes(1), (std::vector<int>{90, 30, 60, 0, 4999, 70})) << "5000 is no finish";
    struct Case {
        double fraction;
        int time;
    };
    // Sorted, the first times are 0, 30, 60, 70, 90, 4999. Each expected value is the
    // ceil(fraction × 6)-th smallest: 0.75 × 6 = 4.5 gives the fifth, 90, and 0.01 gives the
    // first, 0.
    for (const Case c : {Case{0.01, 0}, Case{0.25, 30}, Case{0.5, 60}, Case{0.75, 90}, Case{1.0, 4999}})
        EXPECT_EQ(f.firstTimeQuantile(1, c.fraction), c.time) << c.fraction;
    // Level 2 has no records, so there is no quantile at all rather than a zero.
    EXPECT_EQ(f.firstTimeQuantile(2, 0.5), std::nullopt);
}

// Student 1 makes three level-1 attempts yesterday (40, 50, 60) against a target of 60 with a
// clear count of 3. Student 2 makes one attempt at 100. The first attempts are therefore {40,
// 100}.
TEST(LevelFigures, countTheRosterUnderTheGridsValuesAndGiveTheQuartilesOfFirstAttempts)
{
    test::TestTree tree;
    CommonData common;
    common.schoolYearStartMonth = 4;
    const Roster roster = readRoster(test::writeRoster(tree, test::rosterEntry(1, 2014, QStringLiteral("一郎"))
                                                             + test::rosterEntry(2, 2014, QStringLiteral("二郎"))),
                                     common, kNow.date());
    test::MemoryRecordStore store;
    const ResultsFile file(store, QStringLiteral("/nowhere/成績累積データ1.dat"));
    for (int t : {40, 50, 60})
        file.appendRecord(1, 1, t, kNow.addDays(-1), QString());
    file.appendRecord(2, 1, 100, kNow.addDays(-1), QString());
    LevelTable table;
    table.levelCount = 1;
    LevelSetting& s = table.level(1).setting;
    s.targetTime = 60;
    s.clearCount = 3;
    s.judgeDays = 7;
    s.banDays = 7;
    s.multiplier = 1;
    ResultTables tables;
    // countAttempts fills the tables from the file under the level table's rules. The frequencies
    // are built separately from every record.
    countAttempts(tables, file, table, kNow);
    AttemptFrequencies f;
    f.build(file.readAll());

    // The setting is passed apart from the table, so a changed setting can be weighed against the
    // same tables and roster without editing the table.
    LevelFigures now = levelFigures(tables, table, 1, s, roster, f, kNow);
    EXPECT_EQ(now.cleared, 1);
    EXPECT_EQ(now.held, 0);
    LevelSetting stricter = s;
    stricter.clearCount = 4;
    stricter.banCount = 2;
    // With a clear count of 4, nobody clears and one student is held. The quartiles of {40, 100}
    // come out as 40, 40 and 100.
    const LevelFigures whatIf = levelFigures(tables, table, 1, stricter, roster, f, kNow);
    EXPECT_EQ(whatIf.cleared, 0);
    EXPECT_EQ(whatIf.held, 1);
    ASSERT_TRUE(whatIf.median);
    EXPECT_EQ(*whatIf.lowerQuartile, 40);
    EXPECT_EQ(*whatIf.median, 40);
    EXPECT_EQ(*whatIf.upperQuartile, 100);
    EXPECT_EQ(levelFigureLines(1, whatIf)[1], QStringLiteral("クリアした生徒　0人"));
}

} // namespace
} // namespace kz
