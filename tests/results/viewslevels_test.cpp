// The level strip: which buttons open, where "やりすぎ禁止" stands, keys, captions and the
// header and counter lines.
#include "casenames.h"
#include "results/viewslevels.h"
#include "viewsfixture.h"

namespace kz {
namespace {

using test::kWednesday;

// Shared fixture for the strip tests: only student 2 is given attempts, and makeLevels(6) supplies
// the default settings that the table below changes level by level.
class LevelRules : public test::School {
public:
    void SetUp() override
    {
        roster = test::makeRoster({{1, 8, u"太郎"}, {2, 5, u"花子"}});
        levels = test::makeLevels(6);
    }
    // Two attempts of 60 s (11 points each) by student 2, `daysAgo` days back.
    void clear(int level, int daysAgo = 0)
    {
        // Both attempts fall on the same day, which meets the default clear of two attempts;
        // oneAttemptDoesNotClear shows that one attempt alone is not enough.
        add(2, level, 60, kWednesday.addDays(-daysAgo));
        add(2, level, 60, kWednesday.addDays(-daysAgo));
    }
    // "1" for each level 1..6 whose button is enabled / whose notice is shown.
    std::pair<std::string, std::string> strip(const QString& name = u"花子"_s)
    {
        // count() must run before levelRules so the tables hold every attempt added so far;
        // kWednesday is also the day the judgement periods count back from.
        count(kWednesday);
        const LevelStrip s = levelRules(tables, levels, 2, name);
        std::string enabled, notice;
        for (int l = 1; l <= s.levelCount(); ++l) {
            // Entries are read from index 1, so each string has one character per level, level 1
            // first; for example "110100" means levels 1, 2 and 4 are enabled.
            enabled += s.levels[size_t(l)].enabled ? '1' : '0';
            notice += s.levels[size_t(l)].banNotice ? '1' : '0';
        }
        return {enabled, notice};
    }
};

struct RuleCase {
    const char* name;
    void (*arrange)(LevelRules&);
    const char16_t* studentName;
    const char* enabled;
    const char* notice;
};

// The fixture used as a plain object by the table below.
class LevelRuleCases : public LevelRules {
    // testing::Test declares TestBody pure virtual, so this empty override is what lets the table
    // test construct the fixture outside TEST_F.
    void TestBody() override {}
};

class LevelRuleTable : public testing::TestWithParam<RuleCase> {};

TEST_P(LevelRuleTable, enablesAndCovers)
{
    LevelRuleCases school;
    // gtest runs SetUp only for fixtures it creates itself, so it is called by hand here; arrange
    // then changes the defaults before the strip is read.
    school.SetUp();
    GetParam().arrange(school);
    const auto [enabled, notice] = school.strip(QString::fromUtf16(GetParam().studentName));
    EXPECT_EQ(enabled, GetParam().enabled);
    EXPECT_EQ(notice, GetParam().notice);
}

// With banCount lowered to 2, the two attempts of clear() are enough to raise the やりすぎ禁止 notice on
// a cleared level.
void banTwoAttempts(LevelRules& s)
{
    for (int l = 1; l <= 6; ++l)
        s.levels.level(l).setting.banCount = 2;
}

// Each case gives an arrange step, a student name and the expected enabled and notice strings. In
// aLockedLevelStopsTheLadder, clearing levels 1 and 3 enables levels 2 and 4 but not 3, because 2
// is not cleared. The name "先生  " enables all six levels, while "先生A" is still treated as a
// student.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelRuleTable,
    testing::Values(
        RuleCase{"freshStudentHasLevelOneOnly", [](LevelRules&) {}, u"花子", "100000", "000000"},
        RuleCase{"clearingOpensTheNextLevel", [](LevelRules& s) { s.clear(1); }, u"花子",
                 "110000", "000000"},
        RuleCase{"aLockedLevelStopsTheLadder", [](LevelRules& s) { s.clear(1); s.clear(3); },
                 u"花子", "110100", "000000"},
        RuleCase{"oneAttemptDoesNotClear", [](LevelRules& s) { s.add(2, 1, 60, kWednesday); },
                 u"花子", "100000", "000000"},
        RuleCase{"attemptsBeyondTheJudgementPeriodDoNotClear",
                 [](LevelRules& s) { s.clear(1, 7); }, u"花子", "100000", "000000"},
        RuleCase{"judgementPeriodZeroCountsNothing",
                 [](LevelRules& s) { s.levels.level(1).setting.judgeDays = 0; s.clear(1); },
                 u"花子", "100000", "000000"},
        RuleCase{"judgementPeriodOneCountsToday",
                 [](LevelRules& s) { s.levels.level(1).setting.judgeDays = 1; s.clear(1); },
                 u"花子", "110000", "000000"},
        RuleCase{"judgementPeriodOneLeavesYesterdayOut",
                 [](LevelRules& s) { s.levels.level(1).setting.judgeDays = 1; s.clear(1, 1); },
                 u"花子", "100000", "000000"},
        RuleCase{"theTeacherHasEveryLevel", [](LevelRules&) {}, u"先生  ", "111111", "000000"},
        RuleCase{"aNameThatOnlyContainsTeacherIsAStudent", [](LevelRules&) {}, u"先生A",
                 "100000", "000000"},
        RuleCase{"nextLevelWithClearPoints9999IsAlwaysOpen",
                 [](LevelRules& s) { s.levels.level(3).setting.clearPoints = 9999; }, u"花子",
                 "101000", "000000"},
        RuleCase{"practiceLevelsOpenTheNextUntilALockedLevel",
                 [](LevelRules& s) {
                     // Levels 1 and 3 become practice levels only through their 練習 names; the
                     // expected "111000" still keeps level 4 shut.
                     s.levels.level(1).name = u"練習1"_s;
                     s.levels.level(3).name = u"練習3"_s;
                 },
                 u"花子", "111000", "000000"},
        RuleCase{"overPractisedClearedLevelIsCovered",
                 [](LevelRules& s) { banTwoAttempts(s); s.clear(1); }, u"花子", "110000",
                 "100000"},
        RuleCase{"noNoticeOnceTheTopLevelIsCleared",
                 [](LevelRules& s) {
                     // Here every level is cleared, so no level shows a notice, even though the
                     // limit of two attempts is reached on all six.
                     banTwoAttempts(s);
                     for (int l = 1; l <= 6; ++l)
                         s.clear(l);
                 },
                 u"花子", "111111", "000000"},
        RuleCase{"banPointsCoverToo",
                 [](LevelRules& s) {
                     // 22 points equal the two 11-point attempts of clear(), so the point limit
                     // alone raises the notice on level 1.
                     s.levels.level(1).setting.banPoints = 22;
                     s.clear(1);
                 },
                 u"花子", "110000", "100000"},
        RuleCase{"practiceLevelsAreNeverCovered",
                 [](LevelRules& s) {
                     banTwoAttempts(s);
                     // This repeats the covered case, but the 練習 name on level 1 removes the
                     // notice while the level stays enabled.
                     s.levels.level(1).name = u"練習1"_s;
                     s.clear(1);
                 },
                 u"花子", "110000", "000000"}),
    kz::test::ByName());

TEST_F(LevelRules, aCoveredLevelCannotBeStarted_andPracticeButtonsStandOnOddLevels)
{
    // This produces the strip case with enabled "110000" and notice "100000", so level 1 is
    // enabled yet covered.
    banTwoAttempts(*this);
    clear(1);
    count(kWednesday);
    const LevelStrip s = levelRules(tables, levels, 2, u"花子"_s);
    EXPECT_FALSE(s.mayStart(1)) << "covered by やりすぎ禁止";
    EXPECT_TRUE(s.mayStart(2));
    EXPECT_FALSE(s.mayStart(3)) << "locked";
    // 7 lies past the six levels of this fixture and is expected to give false.
    EXPECT_FALSE(s.mayStart(7)) << "beyond the content";
    // A practice button is expected on level 1 but not on level 2, while level 2 still shows its
    // list.
    EXPECT_TRUE(s.levels[1].practiceButton);
    EXPECT_FALSE(s.levels[2].practiceButton);
    EXPECT_TRUE(s.levels[2].listShown);
}

TEST_F(LevelRules, practiceLevelsRunWith600Seconds)
{
    levels.level(2).name = u"練習"_s;
    // Only levels whose name is 練習 get 600 s for both the target and the minimum; level 1 keeps
    // the default target of 120.
    applyPracticeTimes(levels);
    EXPECT_EQ(levels.level(2).setting.targetTime, 600);
    EXPECT_EQ(levels.level(2).setting.minimumTime, 600);
    EXPECT_EQ(levels.level(1).setting.targetTime, 120);
}

// ---- keys ---------------------------------------------------------------------------------

struct KeyCase {
    char16_t key;
    int levelCount;
    KeyCommand::Action action;
    int level;
};

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, startLevelsOrGoBack)
{
    // Digits 1 to 9 start that level, letters continue from 10, and 0 means Back; a key past the
    // level count yields None with level 0.
    const KeyCommand c = keyCommand(QChar(GetParam().key), GetParam().levelCount);
    EXPECT_EQ(c.action, GetParam().action);
    EXPECT_EQ(c.level, GetParam().level);
}

using A = KeyCommand::Action;
// Worked cases: 'b' gives None with 10 levels but starts level 11 with 11 levels; 'd' starts 13
// while 'e' gives None even with 35 levels, so the letters stop at 'd'.
INSTANTIATE_TEST_SUITE_P(Cases, Keys,
                         testing::Values(KeyCase{u'1', 4, A::Start, 1}, KeyCase{u'9', 10, A::Start, 9},
                                         KeyCase{u'5', 4, A::None, 0}, KeyCase{u'a', 10, A::Start, 10},
                                         KeyCase{u'b', 10, A::None, 0}, KeyCase{u'b', 11, A::Start, 11},
                                         KeyCase{u'd', 35, A::Start, 13}, KeyCase{u'e', 35, A::None, 0},
                                         KeyCase{u'0', 4, A::Back, 0}, KeyCase{u'x', 4, A::None, 0}),
                         [](const auto& i) { return test::caseName(QStringLiteral("key %1 of %2 levels").arg(QChar(i.param.key)).arg(i.param.levelCount)); });

// ---- captions and lines -------------------------------------------------------------------

struct CaptionCase {
    const char* name;
    const char16_t* file;
    const char16_t* expected;
};

class StartCaptions : public testing::TestWithParam<CaptionCase> {};

TEST_P(StartCaptions, nameTheMaker)
{
    // Roster entry 12 is the only maker the roster knows; in the file names, the four digits after
    // the underscore pick the roster entry.
    const Roster roster = test::makeRoster({{12, 5, u"花子"}});
    EXPECT_EQ(startButtonCaption(3, QString::fromUtf16(GetParam().file), u"12345"_s, roster),
              QString::fromUtf16(GetParam().expected));
}

// The prefix 12345 matches the code passed to startButtonCaption, so 0012 names its roster entry
// and 99999 gives by他塾生. A maker number of 0000, or one absent from the roster (0044), leaves the
// plain caption, and so does a name too short to split.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartCaptions,
    testing::Values(CaptionCase{"notMadeByAStudent", u"12345_0000地図.txt", u"ｽﾀｰﾄ(&3)"},
                    CaptionCase{"madeHere", u"12345_0012地図.txt", u"ｽﾀｰﾄ(&3)by花子"},
                    CaptionCase{"madeElsewhere", u"99999_0012地図.txt", u"ｽﾀｰﾄ(&3)by他塾生"},
                    CaptionCase{"makerNotInTheRoster", u"12345_0044地図.txt", u"ｽﾀｰﾄ(&3)"},
                    CaptionCase{"shortName", u"a.txt", u"ｽﾀｰﾄ(&3)"}),
    kz::test::ByName());

TEST_F(LevelRules, headerLines)
{
    // The grade label is set directly so the name line can show it after the roster name.
    roster.gradeLabels[2] = u"小５"_s;
    add(2, 1, 60, kWednesday);
    add(2, 3, 60, kWednesday);
    add(2, 3, 6000, kWednesday); // not finished: not counted
    count(kWednesday);
    // The start time lies 7 min 59 s before now. Minutes are floored, so the line reads 7 here and
    // 0 for the 30 s case below.
    const HeaderLines h = headerLines(tables, roster, 2, roster.rosterName(2), u"東町教室"_s,
                                      u"地理ﾎﾟｲﾝﾄ"_s, kWednesday.addSecs(-(7 * 60 + 59)),
                                      kWednesday);
    EXPECT_EQ(h.nameLine, u"花子 小５"_s);
    EXPECT_EQ(h.numberLine, u"2:東町教室"_s);
    EXPECT_EQ(h.titlePointSize, 24);
    EXPECT_EQ(h.minutesLine, u"起動後7分"_s);
    EXPECT_EQ(h.todayTotalLine, u"本日総回数＝2回"_s);
    // A longer title gets point size 20 instead of the 24 used for 地理ﾎﾟｲﾝﾄ.
    EXPECT_EQ(headerLines(tables, roster, 2, {}, {}, u"関連図ドリル・社会科地理"_s, kWednesday,
                          kWednesday)
                  .titlePointSize,
              20);
    EXPECT_EQ(minutesLine(kWednesday, kWednesday.addSecs(-30)), u"起動後0分"_s);
}

TEST_F(LevelRules, levelLines)
{
    // With a multiplier of 1.5, an 11-point attempt scores 16.5, shown as 16, so the fraction is
    // dropped.
    levels.level(1).setting.multiplier = 1.5;
    levels.level(2).setting.clearPoints = 9999;
    add(2, 1, 60, kWednesday);                // 16 points with ×1.5
    add(2, 1, 60, kWednesday.addDays(-10));   // outside the 7 days
    count(kWednesday);
    // The today and recent lines see only the current attempt, while the total also includes the
    // one ten days back: 2 attempts and 2 × 16 = 32 points.
    const LevelLines one = levelLines(tables, levels, 1, 2, {}, roster);
    EXPECT_EQ(one.targetLine, u"目標=120秒 2回/20点(×1.5)"_s);
    EXPECT_EQ(one.recentLine, u"最近7日=1回 / 16点"_s);
    EXPECT_EQ(one.todayLine, u"1回/16点"_s);
    EXPECT_EQ(one.totalLine, u"2回/32点"_s);
    // Level 2 has clearPoints 9999, so its target line has no clear clause, and dashes stand in
    // for its today and total figures.
    const LevelLines two = levelLines(tables, levels, 2, 2, {}, roster);
    EXPECT_EQ(two.targetLine, u"目標=120秒 --------"_s);
    EXPECT_EQ(two.todayLine, u"-----"_s);
    EXPECT_EQ(two.totalLine, u"------"_s);
    EXPECT_EQ(two.startCaption, u"ｽﾀｰﾄ(&2)"_s);
}

TEST(Strip, fewLevelsShareTheWidthAndManyScroll)
{
    // Three levels split 14592, the width stripLayout(0) gives, into 3 × 4864, with no scroll bar.
    const StripLayout three = stripLayout(3);
    EXPECT_EQ(three.columnWidth, 4864);
    EXPECT_FALSE(three.scrollBar);
    // Both offsets fit (level − second argument) × column width: (3 − 1) × 4864 here and (5 − 3) ×
    // 3456 below.
    EXPECT_EQ(columnOffset(three, 3, 1), 2 * 4864);
    const StripLayout ten = stripLayout(10);
    EXPECT_EQ(ten.columnWidth, 3456);
    EXPECT_TRUE(ten.scrollBar);
    EXPECT_EQ(ten.scrollMax, 7);
    EXPECT_EQ(columnOffset(ten, 5, 3), 2 * 3456);
    EXPECT_EQ(stripLayout(0).columnWidth, 14592);
}

} // namespace
} // namespace kz
