// Best times, the eight aggregates, recordAttempt and the finish screen's progression rules,
// over a results file held in memory.
#include "casenames.h"
#include "memorystore.h"
#include "results/resulttables.h"
#include "results/scoring.h"

#include "fieldfile/dates.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

using test::MemoryRecordStore;

// The time is 15:30, after midday, which the half-day window case relies on.
const QDateTime kNow(QDate(2026, 12, 12), QTime(15, 30));

// daysAgo moves the whole date back, so every record keeps the time 15:30.
ResultRecord rec(int student, int level, int result, int daysAgo = 0)
{
    ResultRecord r = ResultRecord::make(kNow.addDays(-daysAgo), student, level, result, {});
    return r;
}

// Every level gets the same setting. The names follow the level number so the summary test can
// check them.
LevelTable tableOf(int levels, const LevelSetting& s)
{
    LevelTable t;
    t.levelCount = levels;
    t.highestLevel = levels;
    for (int l = 1; l <= levels; ++l) {
        t.level(l).setting = s;
        t.level(l).name = QStringLiteral("ﾚﾍﾞﾙ%1").arg(l);
    }
    return t;
}

// With 2 attempts and 20 points needed to clear, two attempts of 11 points (22) clear and one does
// not.
LevelSetting setting(int target = 120, double multiplier = 1, double judgeDays = 7,
                     double banDays = 1)
{
    LevelSetting s;
    s.targetTime = target;
    s.minimumTime = 600;
    s.multiplier = multiplier;
    s.judgeDays = judgeDays;
    s.banDays = banDays;
    s.clearCount = 2;
    s.clearPoints = 20;
    return s;
}

class Tables : public testing::Test {
protected:
    // store is declared before file so that it is built before file, which is constructed from it.
    MemoryRecordStore store;
    ResultsFile file{store, QStringLiteral("成績累積データ1.dat")};
    ResultTables tables;
};

TEST_F(Tables, AnEmptyFileLeavesEveryBestAtNoRecord)
{
    readRecentRecords(tables, file);
    // 99999 is the best reported where there is no record, up to level 35.
    EXPECT_EQ(tables.personalBest(1, 1), 99999);
    EXPECT_EQ(tables.overallBest(35), 99999);
    EXPECT_FALSE(tables.hasRecords(1));
    EXPECT_TRUE(tables.recent().empty());
}

TEST_F(Tables, BestTimesAndHighestLevelsComeFromTheRecords)
{
    for (const ResultRecord& r : {rec(7, 2, 90), rec(7, 2, 70), rec(7, 5, 6000), rec(8, 2, 65),
                                  rec(8, 2, 99999)})
        store.add(r);
    readRecentRecords(tables, file);
    // The lowest time wins. A give-up of 6000 still counts as a best, and a 99999 never displaces
    // a real time such as 65.
    EXPECT_EQ(tables.personalBest(2, 7), 70);
    EXPECT_EQ(tables.personalBest(5, 7), 6000); // a give-up is the lowest value he has there
    EXPECT_EQ(tables.personalBest(2, 8), 65);
    EXPECT_EQ(tables.overallBest(2), 65);
    EXPECT_EQ(tables.overallBest(3), 99999);
    EXPECT_EQ(tables.highestLevelReached(7), 5);
    EXPECT_TRUE(tables.hasRecords(8));
    EXPECT_FALSE(tables.hasRecords(9));
    EXPECT_EQ(tables.recent().size(), 5u);
    // recent() keeps file order and numbers records from 1.
    EXPECT_EQ(tables.recent().back().recordNumber, 5);
}

TEST_F(Tables, RecordsThatCannotBePlacedAreLeftOutWithoutTouchingTheTables)
{
    ResultRecord nanDate = rec(7, 1, 10);
    nanDate.recordDate = std::nan("");
    for (const ResultRecord& r : {rec(0, 1, 10), rec(7, 0, 10), rec(7, 36, 10), rec(7, -3, 10),
                                  rec(5001, 1, 10), rec(-1, 1, 10), nanDate, rec(7, 1, -20),
                                  rec(7, 1, 50)})
        store.add(r);
    readRecentRecords(tables, file);
    // Of the nine records, only the last one is placed.
    ASSERT_EQ(tables.recent().size(), 1u);
    EXPECT_EQ(tables.recent()[0].recordNumber, 9);
    EXPECT_EQ(tables.personalBest(1, 7), 50);
    EXPECT_EQ(tables.personalBest(1, 0), 99999); // student 0 is ignored
    EXPECT_FALSE(tables.hasRecords(0));
    EXPECT_EQ(tables.overallBest(1), 50);
    EXPECT_EQ(tables.personalBest(36, 7), 99999); // outside the table: no record, no crash
    EXPECT_EQ(tables.totals(-1, 5001).totalCount, 0);

    const auto problems = file.problems();
    // Records 1 and 2, student 0 and level 0, are skipped without a problem entry, so the first
    // warning is record 3, level 36.
    ASSERT_EQ(problems.size(), 6u); // levels 36 and -3, students 5001 and -1, NaN, negative time
    EXPECT_EQ(problems[0].where, QStringLiteral("レコード 3"));
    EXPECT_EQ(problems[0].severity, Problem::Severity::Warning);
}

TEST_F(Tables, OnlyTheLast20000RecordsAreRead)
{
    // Ten records more than the window: the ten oldest hold the only time of 1 second.
    for (int i = 0; i < 10; ++i)
        store.add(rec(3, 1, 1));
    const QByteArray later = rec(3, 1, 100).encode();
    for (int i = 0; i < 20000; ++i)
        store.bytes += later;
    readRecentRecords(tables, file);
    // recordCount counts all 20010 records, but only the newest 20000 are read, starting at record
    // 11. The 1-second times in records 1 to 10 therefore never reach the best, which stays 100.
    EXPECT_EQ(tables.recordCount(), 20010);
    EXPECT_EQ(tables.recent().size(), 20000u);
    EXPECT_EQ(tables.recent().front().recordNumber, 11);
    EXPECT_EQ(tables.personalBest(1, 3), 100);
}

TEST_F(Tables, ATableReusedForANewFileForgetsTheOldOne)
{
    store.add(rec(3, 1, 40));
    // The second read, through countAttempts, must clear the tables first: student 3's best and
    // totals from the old contents are gone.
    readRecentRecords(tables, file);
    store.bytes.clear();
    store.add(rec(4, 2, 50));
    countAttempts(tables, file, tableOf(2, setting()), kNow);
    EXPECT_EQ(tables.personalBest(1, 3), 99999);
    EXPECT_EQ(tables.totals(1, 3).totalCount, 0);
    EXPECT_EQ(tables.totals(2, 4).totalCount, 1);
}

// countAttempts: which attempts fall into the judgement, ban and today windows.
struct WindowCase {
    const char* name;
    double judgeDays;
    double banDays;
    int daysAgo;
    bool inPeriod;
    bool inBan;
    bool today;
};
class AttemptWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(AttemptWindows, CountAnAttemptByItsDate)
{
    const WindowCase& c = GetParam();
    MemoryRecordStore store;
    // 60 s against a target of 120 scores 11 points at multiplier 1. The all-time figures count
    // the attempt whatever the windows are.
    store.add(rec(9, 1, 60, c.daysAgo)); // 11 points at multiplier 1
    ResultTables tables;
    countAttempts(tables, ResultsFile(store, QStringLiteral("f")),
                  tableOf(1, setting(120, 1, c.judgeDays, c.banDays)), kNow);
    const AttemptTotals& t = tables.totals(1, 9);
    EXPECT_EQ(t.totalCount, 1);
    EXPECT_EQ(t.totalPoints, 11);
    EXPECT_EQ(t.periodCount, c.inPeriod ? 1 : 0);
    EXPECT_EQ(t.periodPoints, c.inPeriod ? 11 : 0);
    EXPECT_EQ(t.banCount, c.inBan ? 1 : 0);
    EXPECT_EQ(t.banPoints, c.inBan ? 11 : 0);
    EXPECT_EQ(t.todayCount, c.today ? 1 : 0);
    EXPECT_EQ(t.todayPoints, c.today ? 11 : 0);
}

// A window of N whole days covers today and N−1 days back, and 0 days covers nothing. With the
// time 15:30, a judgement window of 0.5 misses an attempt made at that same moment, while a ban
// window of 0.7 counts it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttemptWindows,
    testing::Values(WindowCase{"ZeroDaysCountNothingEvenToday", 0, 0, 0, false, false, true},
                    WindowCase{"OneDayCountsToday", 1, 1, 0, true, true, true},
                    WindowCase{"OneDayLeavesYesterdayOut", 1, 1, 1, false, false, false},
                    WindowCase{"SevenDaysReachSixDaysBack", 7, 2, 6, true, false, false},
                    WindowCase{"SevenDaysLeaveTheSeventhDayBackOut", 7, 8, 7, false, true, false},
                    WindowCase{"HalfADayAfterMiddayReachesNothing", 0.5, 0.7, 0, false, true, true}),
    kz::test::ByName());

TEST_F(Tables, UnfinishedAttemptsEarnPointsButAreNotCounted)
{
    // Target 1000: a disqualification (5000) still earns base 1, a give-up (6000) too.
    for (const ResultRecord& r : {rec(2, 1, 5000), rec(2, 1, 6000), rec(2, 1, 99999), rec(2, 1, 500)})
        store.add(r);
    // Only the 500 is a finished attempt, so it alone is counted. Points add up to 22 + 2 + 2 + 0
    // = 26.
    countAttempts(tables, file, tableOf(1, setting(1000, 2.0, 7, 7)), kNow);
    const AttemptTotals& t = tables.totals(1, 2);
    EXPECT_EQ(t.totalCount, 1);
    EXPECT_EQ(t.todayCount, 1);
    // 500 of 1000: floor(0.125 × 50 + 5) = 11 → 22; 5000 and 6000: 1 → 2 each; time-out: 0.
    EXPECT_EQ(t.totalPoints, 26);
    EXPECT_EQ(t.periodPoints, 26);
    EXPECT_EQ(t.todayPoints, 26);
    EXPECT_EQ(tables.todayCountAllLevels(2), 1);
}

TEST_F(Tables, EachLevelUsesItsOwnSettings)
{
    LevelTable table = tableOf(2, setting(120, 1, 7, 7));
    table.level(2).setting.multiplier = 3;
    table.level(2).setting.judgeDays = 0;
    store.add(rec(5, 1, 60));
    store.add(rec(5, 2, 60));
    countAttempts(tables, file, table, kNow);
    // Level 2's multiplier of 3 turns 11 into 33. Its 0-day judgement window leaves periodCount at
    // 0 even though the total counts the attempt.
    EXPECT_EQ(tables.totals(1, 5).totalPoints, 11);
    EXPECT_EQ(tables.totals(2, 5).totalPoints, 33);
    EXPECT_EQ(tables.totals(1, 5).periodCount, 1);
    EXPECT_EQ(tables.totals(2, 5).periodCount, 0);
}

TEST_F(Tables, AFoldAtALaterMomentMovesTheWindowsWithoutReadingAgain)
{
    store.add(rec(6, 1, 60, 0));
    store.add(rec(6, 1, 60, 1));
    const LevelTable table = tableOf(1, setting(120, 1, 2, 1));
    countAttempts(tables, file, table, kNow);
    EXPECT_EQ(tables.totals(1, 6).periodCount, 2);
    EXPECT_EQ(tables.totals(1, 6).todayCount, 1);

    store.bytes.clear(); // the fold works on the records of the last read
    // Moving one day on, with a 2-day judgement window, the attempt from today stays in and
    // yesterday's drops out (period 1). The 1-day ban window and the today figure then hold
    // neither attempt. The totals and best come from the records kept in memory, not from the
    // emptied store.
    tables.foldAttempts(table, kNow.addDays(1));
    const AttemptTotals& t = tables.totals(1, 6);
    EXPECT_EQ(t.totalCount, 2);
    EXPECT_EQ(t.periodCount, 1);
    EXPECT_EQ(t.banCount, 0);
    EXPECT_EQ(t.todayCount, 0);
    EXPECT_EQ(tables.personalBest(1, 6), 60);
}

TEST_F(Tables, RecordAttemptSetsItsFlagsAndAppends)
{
    const LevelTable table = tableOf(3, setting());
    store.add(rec(1, 2, 80));
    store.add(rec(2, 2, 50));
    countAttempts(tables, file, table, kNow);

    // Better than his own 80 but not than student 2's 50.
    AttemptFlags f = recordAttempt(tables, file, table, 2, 1, 70, kNow, QStringLiteral("12345"));
    EXPECT_TRUE(f.newPersonalBest);
    EXPECT_FALSE(f.newOverallBest);
    EXPECT_FALSE(f.alreadyCleared); // one attempt of 11 points before this one
    EXPECT_EQ(f.recordNumber, 3);
    EXPECT_EQ(tables.personalBest(2, 1), 70);

    // The best of everybody.
    f = recordAttempt(tables, file, table, 2, 1, 40, kNow, {});
    // 40 beats student 2's 50, so it is also the best of everybody on level 2.
    EXPECT_TRUE(f.newPersonalBest);
    EXPECT_TRUE(f.newOverallBest);
    EXPECT_EQ(tables.overallBest(2), 40);

    // A time-out is never a record.
    f = recordAttempt(tables, file, table, 3, 1, 99999, kNow, {});
    EXPECT_FALSE(f.newPersonalBest);
    EXPECT_FALSE(f.newOverallBest);

    const auto all = file.readAll();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2].record.resultTime, 70);
    EXPECT_EQ(all[2].record.orgCodeText(), QStringLiteral("12345"));
    EXPECT_EQ(all[4].record.level, 3);

    // The all-time totals of the last aggregation say whether it was cleared before.
    countAttempts(tables, file, table, kNow);
    EXPECT_TRUE(recordAttempt(tables, file, table, 2, 1, 90, kNow, {}).alreadyCleared);
}

TEST_F(Tables, RecordAttemptRefusesWhatNoTableCouldHold)
{
    const LevelTable table = tableOf(3, setting());
    // A level of 36, a student of 5001 and a negative time are each refused before anything is
    // written, so the store stays empty.
    EXPECT_THROW(recordAttempt(tables, file, table, 36, 1, 70, kNow, {}), DataError);
    EXPECT_THROW(recordAttempt(tables, file, table, 1, 5001, 70, kNow, {}), DataError);
    EXPECT_THROW(recordAttempt(tables, file, table, 1, 1, -1, kNow, {}), DataError);
    EXPECT_TRUE(store.bytes.isEmpty());
}

TEST_F(Tables, AStudentSummaryListsEveryLevelOfTheContent)
{
    store.add(rec(4, 2, 60));
    store.add(rec(4, 2, 60));
    const LevelTable table = tableOf(3, setting());
    countAttempts(tables, file, table, kNow);
    // One row per level of the table, in level order. Level 2's two attempts of 11 points make 22,
    // which meets the clear rule; level 1 has none.
    const auto rows = summariseStudent(tables, table, 4);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].name, QStringLiteral("ﾚﾍﾞﾙ2"));
    EXPECT_EQ(rows[1].totals.totalPoints, 22);
    EXPECT_EQ(rows[1].personalBest, 60);
    EXPECT_TRUE(rows[1].cleared);
    EXPECT_FALSE(rows[0].cleared);
}

// The finish screen's rules after an attempt, with level 2 of 6 or level 6 of 6.
struct ProgressCase {
    const char* name;
    int level;
    // Each attempt is 60 s against a target of 120, so 11 points, dated today; two of them clear
    // the level.
    int attempts;      // finished attempts of 11 points today on that level
    int banCount;      // 禁回 of every level
    bool suppress;     // some level has ｸﾘｱ回数 9999
    bool alreadyCleared;
    bool levelCleared, targetPanel, clearSound, onceMore, moveOn, hideLabel;
};
class FinishProgression : public testing::TestWithParam<ProgressCase> {};

TEST_P(FinishProgression, FollowsClearingAndTooMuchPractice)
{
    const ProgressCase& c = GetParam();
    MemoryRecordStore store;
    for (int i = 0; i < c.attempts; ++i)
        store.add(rec(1, c.level, 60));
    LevelSetting s = setting();
    s.banCount = c.banCount;
    LevelTable table = tableOf(6, s);
    // Setting one level's clear count to 9999 is the case the NinetyNinetyNineHidesThePanel row
    // checks: the target panel stays hidden even when the top level is cleared.
    if (c.suppress)
        table.level(4).setting.clearCount = 9999;
    ResultTables tables;
    countAttempts(tables, ResultsFile(store, QStringLiteral("f")), table, kNow);
    // progressionAfter takes the level, the student (1 here), and whether the level was cleared
    // before this attempt.
    const Progression p = progressionAfter(tables, table, c.level, 1, c.alreadyCleared);
    EXPECT_EQ(p.levelCleared, c.levelCleared);
    EXPECT_EQ(p.targetPanel, c.targetPanel);
    EXPECT_EQ(p.playClearSound, c.clearSound);
    EXPECT_EQ(p.offerOnceMore, c.onceMore);
    EXPECT_EQ(p.moveOn, c.moveOn);
    EXPECT_EQ(p.hideClearedLabel, c.hideLabel);
}

// The clear sound plays only on the first clear of the top level. Over-practice below the top
// replaces "once more" with moving on. On the top level, once more is still offered and the
// cleared label is hidden. A ban count of 1 with one attempt of 11 points does not change the
// uncleared outcome.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishProgression,
    testing::Values(
        ProgressCase{"NotYetCleared", 2, 1, 0, false, false, false, false, false, true, false, false},
        ProgressCase{"ClearedBelowTheTop", 2, 2, 0, false, false, true, false, false, true, false, false},
        ProgressCase{"TopClearedFirstTime", 6, 2, 0, false, false, true, true, true, true, false, false},
        ProgressCase{"TopClearedAgain", 6, 3, 0, false, true, true, true, false, true, false, false},
        ProgressCase{"NinetyNinetyNineHidesThePanel", 6, 2, 0, true, false, true, false, true, true, false, false},
        ProgressCase{"OverPractisedBelowTheTopMovesOn", 2, 3, 3, false, true, true, false, false, false, true, false},
        ProgressCase{"OverPractisedOnTheTopMayGoOn", 6, 3, 3, false, true, true, true, false, true, false, true},
        ProgressCase{"OverPractisedButNotClearedMayGoOn", 2, 1, 1, false, false, false, false, false, true, false, false}),
    kz::test::ByName());

} // namespace
} // namespace kz
