// The finish screen's lines, record line, sounds and choices after each kind of end, worked out
// from a results file in memory after the drill has recorded the attempt.
#include "casenames.h"
#include "finishfixture.h"

#include "sound/soundcues.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

using test::Earlier;
using test::kFinishNow;
using test::MemoryRecordStore;

constexpr int kStudent = 1;
constexpr int kOther = 2;

// A sound is either a fixed file or a numbered cue slot. The expected lists below compare these
// values, not file names.
const FinishSound kBestOfAll = FinishSound::fixed(QStringLiteral("最高1.wav"));
const FinishSound kCleared = FinishSound::fixed(QStringLiteral("合格.wav"));
const FinishSound kPersonal = FinishSound::cue(8);
const FinishSound kNoRecordCue = FinishSound::cue(10);

std::string soundsText(const std::vector<FinishSound>& sounds)
{
    std::string out;
    for (const FinishSound& s : sounds)
        out += (s.cueSlot ? soundCueName(s.cueSlot) : s.fixedFile).toStdString() + " ";
    return out;
}

// The store and the tables live across one run. run writes the earlier attempts and records this
// one through test::recordAfter. It then reads the provisional count line, and finally recounts
// from the results file in the store.
class FinishRun {
public:
    explicit FinishRun(LevelTable t = test::finishLevelTable()) : table(std::move(t)) {}

    FinishOutcome run(const std::vector<Earlier>& earlier, int level, int result,
                      EndReason end = EndReason::Normal)
    {
        FinishFacts f;
        f.studentName = QStringLiteral("山田太郎  ");
        f.contentCaption = QStringLiteral("理科・植物");
        f.student = kStudent;
        f.level = level;
        f.resultTime = result;
        f.end = end;
        f.flags = test::recordAfter(store, tables, table, earlier, kStudent, level, result);
        // The provisional line is taken before the recount, so the tests can compare it with the
        // count line the recount gives.
        provisional = provisionalCountLine(tables, level, kStudent);
        const ResultsFile file(store, QStringLiteral("成績累積データ1.dat"));
        return recountForFinish(f, tables, file, table, kFinishNow.addSecs(1));
    }

    LevelTable table;
    MemoryRecordStore store;
    ResultTables tables;
    QString provisional;
};

// --- The result, points and record lines, and the sounds, for each end and record ----------

struct LineCase {
    const char* name;
    std::vector<Earlier> earlier;
    int result;
    EndReason end;
    const char* resultLine;
    const char* pointsLine;
    const char* recordLine; // "" = hidden
    std::vector<FinishSound> sounds;
    int points;
};

class FinishLines : public testing::TestWithParam<LineCase> {};

TEST_P(FinishLines, ShowTheResultPointsAndRecordAndPlayTheirSounds)
{
    const LineCase& c = GetParam();
    FinishRun r;
    // Every line case runs at level 1. The points show truncation: 11 × 1.5 = 16.5 gives 16, 5 ×
    // 1.5 = 7.5 gives 7, and 1 × 1.5 gives 1.
    const FinishOutcome o = r.run(c.earlier, 1, c.result, c.end);
    EXPECT_EQ(o.resultLine, QString::fromUtf8(c.resultLine));
    EXPECT_EQ(o.pointsLine, QString::fromUtf8(c.pointsLine));
    EXPECT_EQ(o.recordLine, QString::fromUtf8(c.recordLine));
    // The record line counts as shown exactly when its expected text is not empty.
    EXPECT_EQ(o.recordLineShown, *c.recordLine != 0);
    EXPECT_EQ(o.sounds, c.sounds) << soundsText(o.sounds);
    EXPECT_EQ(o.points, c.points);
}

// In these cases 60 seconds earns 11 points, the 120-second target earns 5, and 600 and 601 earn 1
// each. The no-record cue plays at 600 but not at 601. An attempt that does not finish earns 0.
INSTANTIATE_TEST_SUITE_P(
    EndsAndRecords, FinishLines,
    testing::Values(
        LineCase{"FirstAttemptOfAllIsTheBestOfAll", {}, 60, EndReason::Normal,
                 "今の成績：60秒", "獲得ポイント：11点×1.5→16点", "！！！最高新記録！！！",
                 {kBestOfAll}, 16},
        LineCase{"PersonalAndSchoolBestShowsOnlyTheSchoolBest",
                 {{kStudent, 1, 100, 3}, {kOther, 1, 90, 3}}, 60, EndReason::Normal,
                 "今の成績：60秒", "獲得ポイント：11点×1.5→16点", "！！！最高新記録！！！",
                 {kBestOfAll}, 16},
        LineCase{"PersonalBestBehindAnotherStudent",
                 {{kStudent, 1, 100, 3}, {kOther, 1, 30, 3}}, 60, EndReason::Normal,
                 "今の成績：60秒", "獲得ポイント：11点×1.5→16点", "新記録おめでとう",
                 {kPersonal}, 16},
        LineCase{"NoRecordAtTheMinimumTimePlaysTheNoRecordCue", {{kStudent, 1, 50, 3}}, 600,
                 EndReason::Normal, "今の成績：600秒", "獲得ポイント：1点×1.5→1点", "",
                 {kNoRecordCue}, 1},
        LineCase{"NoRecordOverTheMinimumTimeIsSilent", {{kStudent, 1, 50, 3}}, 601,
                 EndReason::Normal, "今の成績：601秒", "獲得ポイント：1点×1.5→1点", "", {}, 1},
        LineCase{"ExactlyTheTargetTime", {{kStudent, 1, 50, 3}}, 120, EndReason::Normal,
                 "今の成績：120秒", "獲得ポイント：5点×1.5→7点", "", {kNoRecordCue}, 7},
        // 6000 is below the "no record" 99999 of a first attempt, so recordAttempt raises both
        // record flags; an unfinished attempt still shows no record line and plays nothing.
        LineCase{"GiveUpAsAFirstAttemptShowsNoRecord", {}, 6000, EndReason::GiveUp,
                 "ギブアップ", "次は最後までがんばろう！", "", {}, 0},
        LineCase{"Disqualified", {}, 5000, EndReason::Disqualified, "！！間違いすぎ　失格！！",
                 "練習してもう一度がんばろう", "", {}, 0},
        LineCase{"TimeRanOutShowsNoRecordAndEarnsNothing", {{kStudent, 1, 50, 3}}, 99999,
                 EndReason::TimeOut, "記録なし", "次は最後までがんばろう！", "", {}, 0},
        // A finished time handed over with the time-out reason: the record line says so.
        LineCase{"TimeOutReasonWithAFinishedTime", {}, 300, EndReason::TimeOut,
                 "今の成績：300秒", "獲得ポイント：1点×1.5→1点", "時間切れ", {}, 1}),
    kz::test::ByName());

// --- Clearing, the target panel, the clear sound and the half-second timer's choice -------------

struct ProgressCase {
    const char* name;
    std::vector<Earlier> earlier;
    int level;
    int banCount = 0;       // 禁回 of every level
    int clear9999Level = 0; // a level whose ｸﾘｱ回数 is 9999
    bool cleared;
    bool targetPanel;
    bool clearSound;
    bool onceMore;
    const char* labelAfterTimer; // "" = hidden
};

class FinishProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(FinishProgress, FollowsTheClearingAndTooMuchPracticeRules)
{
    const ProgressCase& c = GetParam();
    LevelTable t = test::finishLevelTable();
    // The ban count is set on levels 1 to 6. Level 6 is the level these cases treat as the
    // highest.
    for (int l = 1; l <= 6; ++l)
        t.level(l).setting.banCount = c.banCount;
    if (c.clear9999Level)
        t.level(c.clear9999Level).setting.clearCount = 9999;
    FinishRun r(t);
    const FinishOutcome o = r.run(c.earlier, c.level, 60);
    EXPECT_EQ(o.levelClearedShown, c.cleared);
    EXPECT_EQ(o.targetPanelShown, c.targetPanel);
    // The clear sound counts only as the last sound played, which is the order the next test
    // checks.
    const bool clearSound = !o.sounds.empty() && o.sounds.back() == kCleared;
    EXPECT_EQ(clearSound, c.clearSound) << soundsText(o.sounds);
    EXPECT_EQ(o.afterTimer.offerOnceMore, c.onceMore);
    EXPECT_EQ(o.afterTimer.levelClearedText, QString::fromUtf8(c.labelAfterTimer));
    EXPECT_EQ(o.afterTimer.levelClearedShown, *c.labelAfterTimer != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishProgress,
    testing::Values(
        ProgressCase{"NotClearedYet", {}, 2, 0, 0, false, false, false, true, ""},
        ProgressCase{"LowerLevelCleared", {{kStudent, 2, 60, 2}}, 2, 0, 0, true, false, false,
                     true, "このレベルクリア"},
        ProgressCase{"HighestLevelClearedForTheFirstTime", {{kStudent, 6, 60, 2}}, 6, 0, 0, true,
                     true, true, true, "このレベルクリア"},
        ProgressCase{"HighestLevelClearedAgainPlaysNothingExtra",
                     {{kStudent, 6, 60, 3}, {kStudent, 6, 60, 2}}, 6, 0, 0, true, true, false,
                     true, "このレベルクリア"},
        // The clear count is met all-time but not within the judgement period: the level was
        // cleared before, so clearing it again inside the period plays nothing.
        ProgressCase{"ClearedLongAgoAndAgainNow",
                     {{kStudent, 6, 60, 30}, {kStudent, 6, 60, 20}, {kStudent, 6, 60, 2}}, 6, 0,
                     0, true, true, false, true, "このレベルクリア"},
        ProgressCase{"ClearCount9999ElsewhereHidesTheTargetPanel", {{kStudent, 6, 60, 2}}, 6, 0,
                     3, true, false, true, true, "このレベルクリア"},
        ProgressCase{"OverPractisedAndClearedBelowTheHighestMovesOn", {{kStudent, 2, 60, 0}}, 2,
                     2, 0, true, false, false, false, "次のレベルへ進みましょう"},
        ProgressCase{"OverPractisedAndClearedOnTheHighestKeepsOnceMore", {{kStudent, 6, 60, 0}},
                     6, 2, 0, true, true, true, true, ""},
        ProgressCase{"OverPractisedButNotClearedKeepsOnceMore", {}, 2, 1, 0, false, false, false,
                     true, ""}),
    kz::test::ByName());

TEST(FinishProgressOrder, TheClearSoundFollowsTheRecordSound)
{
    FinishRun r;
    // A faster time on the highest level gives the best-of-all sound first and the clear sound
    // after it.
    const FinishOutcome o = r.run({{kStudent, 6, 100, 2}}, 6, 60);
    EXPECT_EQ(o.sounds, (std::vector<FinishSound>{kBestOfAll, kCleared})) << soundsText(o.sounds);
}

// --- The name, title, level and count lines ---------------------------------------------------

TEST(FinishCounts, CountTodaysFinishedAttemptsIncludingThisOne)
{
    FinishRun r;
    // The fourth value moves an attempt earlier; a value of 1 already leaves the 90-second attempt
    // out of today. Of the rest, the 6000 give-up and the other student's attempt do not count
    // either. That leaves 60 and 70 at level 1, plus this attempt, which is the third. The level-2
    // attempt at 80 makes the fourth of the day.
    const std::vector<Earlier> earlier{{kStudent, 1, 60}, {kStudent, 1, 70},
                                       {kStudent, 1, 6000}, {kStudent, 2, 80},
                                       {kStudent, 1, 90, 1}, {kOther, 1, 50}};
    const FinishOutcome o = r.run(earlier, 1, 65);
    EXPECT_EQ(r.provisional, QStringLiteral(" (このレベル　3回目)"));
    EXPECT_EQ(o.countLine, QStringLiteral(" (このレベル　3回目)"));
    EXPECT_EQ(o.dayTotalLine, QStringLiteral("（4回目)"));
    EXPECT_EQ(o.nameLine, QStringLiteral("山田太郎"));
    EXPECT_EQ(o.titleLine, QStringLiteral("理科・植物"));
    EXPECT_EQ(o.levelLine, QStringLiteral("ﾚﾍﾞﾙ1"));
}

TEST(FinishCounts, AGiveUpIsNotCountedAfterTheRecount)
{
    FinishRun r;
    // Before the recount, the give-up counts as the second attempt. The recount drops its 6000
    // time, so it becomes the first of the level and the first of the day.
    const FinishOutcome o = r.run({{kStudent, 1, 60}}, 1, 6000, EndReason::GiveUp);
    EXPECT_EQ(r.provisional, QStringLiteral(" (このレベル　2回目)"));
    EXPECT_EQ(o.countLine, QStringLiteral(" (このレベル　1回目)"));
    EXPECT_EQ(o.dayTotalLine, QStringLiteral("（1回目)"));
}

TEST(FinishDamage, ALevelOutsideTheTableGivesLinesWithoutRules)
{
    const LevelTable t = test::finishLevelTable();
    const ResultTables tables;
    FinishFacts f;
    f.studentName = QStringLiteral("山田");
    f.student = kStudent;
    f.resultTime = 60;
    // Each level here lies outside the table. finishOutcome is called without a results file, and
    // it still gives lines with no level line, no sounds, no points, and the once-more choice
    // kept.
    for (int level : {0, -1, 36, 1000}) {
        f.level = level;
        const FinishOutcome o = finishOutcome(f, tables, t);
        EXPECT_EQ(o.levelLine, QString()) << level;
        EXPECT_FALSE(o.levelClearedShown) << level;
        EXPECT_TRUE(o.sounds.empty()) << level;
        EXPECT_TRUE(o.afterTimer.offerOnceMore) << level;
        EXPECT_EQ(o.points, 0) << level;
    }
}

struct MultiplierCase {
    const char* name;
    double value;
    const char* text;
};
class MultiplierText : public testing::TestWithParam<MultiplierCase> {};

TEST_P(MultiplierText, IsThePlainDecimalOfTheTablesNumber)
{
    EXPECT_EQ(multiplierText(GetParam().value), QString::fromUtf8(GetParam().text));
}

// The single-precision 1.1 prints as "1.1" rather than the longer decimal of the float's exact
// value.
INSTANTIATE_TEST_SUITE_P(Cases, MultiplierText,
                         testing::Values(MultiplierCase{"oneAndAHalf", 1.5, "1.5"}, MultiplierCase{"whole", 2, "2"},
                                         MultiplierCase{"oneTenthOver", 1.1, "1.1"}, MultiplierCase{"belowOne", 0.7, "0.7"},
                                         MultiplierCase{"singlePrecision", float(1.1f), "1.1"}, MultiplierCase{"zero", 0, "0"}),
                         kz::test::ByName());

} // namespace
} // namespace kz
