// The frequency panel: buckets, stars and the first attempt of each run, and what the grid's
// values would mean for the roster.
#include "datafiles.h"
#include "memorystore.h"
#include "config/configuration.h"
#include "results/resultsfile.h"
#include "results/resulttables.h"
#include "roster/roster.h"
#include "settings/frequencies.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

const QDateTime kNow(QDate(2026, 12, 9), QTime(15, 0));

NumberedRecord rec(int level, int student, int time, int daysAgo = 0)
{
    NumberedRecord n;
    n.record = ResultRecord::make(kNow.addDays(-daysAgo), student, level, time, QString());
    return n;
}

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
    const char* name;
    int time;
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

INSTANTIATE_TEST_SUITE_P(Edges, Buckets,
                         testing::Values(BucketCase{"s39", 39, 3, 3}, BucketCase{"s40", 40, 4, 4},
                                         BucketCase{"s299", 299, 29, 29}, BucketCase{"s300", 300, 30, 30},
                                         BucketCase{"s310", 310, 31, 30}, BucketCase{"s999", 999, 99, 30},
                                         BucketCase{"s1000", 1000, 100, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(f.allList(60).size(), 102);
}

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
    countAttempts(tables, file, table, kNow);
    AttemptFrequencies f;
    f.build(file.readAll());

    LevelFigures now = levelFigures(tables, table, 1, s, roster, f, kNow);
    EXPECT_EQ(now.cleared, 1);
    EXPECT_EQ(now.held, 0);
    LevelSetting stricter = s;
    stricter.clearCount = 4;
    stricter.banCount = 2;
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
