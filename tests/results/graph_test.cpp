// The results graph: bands and pages, the time scale, the dots and personal bests, and the
// summary beside the school's figures.
#include "results/graph.h"
#include "casenames.h"
#include "viewsfixture.h"

namespace kz {
namespace {

using test::kWednesday;

// Each case gives the expected scale for a slowest time. The scale is the next multiple of ten
// strictly above that time, so 347 gives 350 and 350 gives 360. The scale is capped at 1000, and 0
// gives 10.
struct ScaleCase {
    int slowest;
    int scale;
};

class TimeScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScale, roundsUpToTheNextTenAndStopsAt1000)
{
    EXPECT_EQ(graphTimeScale(GetParam().slowest), GetParam().scale);
}

// 989 rounds to 990, while 990 rises to 1000, which is also where 1500 is capped.
INSTANTIATE_TEST_SUITE_P(Cases, TimeScale,
                         testing::Values(ScaleCase{347, 350}, ScaleCase{350, 360},
                                         ScaleCase{1500, 1000}, ScaleCase{989, 990},
                                         ScaleCase{990, 1000}, ScaleCase{0, 10}),
                         [](const auto& info) { return "slowest_" + std::to_string(info.param.slowest); });

TEST(GraphBands, threeToAPageAndTheFourthOnANewOne)
{
    // Six levels exist and levels 1 to 4 are asked for. Bands sit 0.3 of a page apart from 0.05,
    // so the fourth would be at 0.95 and instead starts page 1 at 0.05.
    const auto bands = graphBands({1, 2, 3, 4}, 6);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[2].page, 0);
    EXPECT_DOUBLE_EQ(bands[0].top, 0.05);
    EXPECT_DOUBLE_EQ(bands[1].top, 0.35);
    EXPECT_DOUBLE_EQ(bands[2].top, 0.65);
    EXPECT_EQ(bands[3].page, 1);
    EXPECT_DOUBLE_EQ(bands[3].top, 0.05);
    // Level 7 is beyond the six levels, so only level 5 gets a band, and level 2 after it is not
    // drawn either.
    EXPECT_EQ(graphBands({5, 7, 2}, 6).size(), 1u) << "drawing stops above the content's levels";
}

class Graph : public test::School {
public:
    void SetUp() override
    {
        // The second field sets the grade: the list test below shows 5 giving 小５ and 8 giving 中２.
        // Students 2 and 3 share grade 5.
        roster = test::makeRoster({{1, 8, u"太郎"}, {2, 5, u"花子"}, {3, 5, u"次郎"}});
        // Student 2's six level-1 attempts fall on consecutive days, from ten to five days before
        // the reference day, in the order listed. The 1900-second one is the attempt the graph
        // leaves out.
        int day = 10;
        for (int t : {300, 200, 200, 100, 1900, 150})
            add(2, 1, t, kWednesday.addDays(-day--));
        // Student 1 gives the school its best level-1 time of 50. The 2000-second attempt is left
        // out of the school figures like the 1900 one, which is why the school count is 6 and not
        // 8.
        add(1, 1, 50, kWednesday);
        add(1, 1, 2000, kWednesday);
        add(2, 2, 40, kWednesday); // another level
        count(kWednesday);
    }
    // Builds the figures for student 2 on level 1 as of the reference day, under the given grade
    // filter.
    GraphFigures figures(const QString& filter = u"全学年"_s)
    {
        const GraphInputs in{tables, roster, levels, u"地理ﾎﾟｲﾝﾄ"_s, filter};
        return graphFigures(records(), in, 2, 1, kWednesday);
    }
};

TEST_F(Graph, personalBestsAreRed_tiesAndSlowerAreBlue_slowAttemptsLeftOut)
{
    const GraphFigures f = figures();
    EXPECT_EQ(f.title, u"地理ﾎﾟｲﾝﾄ 地図1"_s);
    EXPECT_EQ(f.nameLine, u"花子"_s);
    // All six attempts are listed, but the 1900-second one is not counted. That leaves 300 as the
    // slowest counted time and 310 as the scale.
    EXPECT_EQ(f.attempts.size(), 6u);
    EXPECT_EQ(f.countedAttempts, 5);
    EXPECT_EQ(f.slowest, 300);
    EXPECT_EQ(f.timeScale, 310);
    ASSERT_EQ(f.dots.size(), 5u);
    std::string colours;
    for (const GraphDot& d : f.dots)
        colours += d.personalBest ? 'R' : 'B';
    // 300 is a first best and 200 a new best. The second 200 only ties, 100 is a new best and 150
    // is slower.
    EXPECT_EQ(colours, "RRBRB");
    // Dot i of n sits at x = 0.2 + 0.7·i/n, counting from 1, so the first of five is at 0.34 and
    // the last at 0.9. y drops from 0.8 by 0.7 of the time over the scale.
    EXPECT_DOUBLE_EQ(f.dots[0].x, 0.2 + 0.7 * 1 / 5);
    EXPECT_DOUBLE_EQ(f.dots[4].x, 0.9);
    EXPECT_DOUBLE_EQ(f.dots[0].y, 0.8 - 0.7 * 300 / 310);
    // Only the three red dots become best entries, in order. Each is labelled with its time and
    // its attempt's day.
    ASSERT_EQ(f.bests.size(), 3u);
    EXPECT_EQ(f.bests[2].time, 100);
    EXPECT_EQ(f.bests[0].label, u"300秒 11/29"_s);
}

TEST_F(Graph, summaryBesideTheSchool)
{
    // The count is the per-student screen's (the attempt of 1900 seconds included); the best and
    // average times leave that attempt out.
    const GraphFigures f = figures();
    EXPECT_EQ(f.attemptCount, tables.totals(1, 2).totalCount);
    // The school average is 1000/6, shown as 167. Student 2's average is 950/5 = 190. Student 2
    // ranks second on time behind student 1's 50.
    EXPECT_EQ(f.schoolCount, 6);
    EXPECT_EQ(f.schoolBest, 50);
    EXPECT_EQ(f.summary,
              (QStringList{u"回数　　　　　　　  6回"_s, u"タイム  　　 　    本人 / 塾全体"_s,
                           u"　　順位　　　　   2位"_s, u"　　最高　　　　 100 /  50秒"_s,
                           u"　　平均　　　　 190秒 / 167秒"_s, u"ポイント  　　　"_s,
                           u"　　順位　　　　   1位"_s, u"　　獲得ポイント    18点"_s,
                           u"　　　　　　　　　　　　/    16点"_s,
                           u"　　　　　　　　　　　　 (塾平均)"_s}));
}

TEST_F(Graph, aFilteredOutStudentHasNoDotsNorRanksButKeepsTheFigures)
{
    // Student 2 is in 小５, so a junior-high filter drops the dots and both ranks, while the count,
    // best and average stay.
    const GraphFigures f = figures(u"中学生全体"_s);
    EXPECT_TRUE(f.dots.empty());
    EXPECT_EQ(f.countedAttempts, 5);
    EXPECT_EQ(f.summary[2], u"　　順位　　　　  --位"_s);
    EXPECT_EQ(f.summary[3], u"　　最高　　　　 100 /  50秒"_s);
    EXPECT_EQ(f.summary[6], u"　　順位　　　　  --位"_s);
}

TEST_F(Graph, aStudentWithoutAttemptsShowsDashes)
{
    const GraphInputs in{tables, roster, levels, u"地理ﾎﾟｲﾝﾄ"_s, u"全学年"_s};
    // Student 3 has no level-1 attempts. The school average of 167 still shows beside the dashes.
    const GraphFigures f = graphFigures(records(), in, 3, 1, kWednesday);
    EXPECT_TRUE(f.dots.empty());
    EXPECT_EQ(f.summary[0], u"回数　　　　　　　  0回"_s);
    EXPECT_EQ(f.summary[2], u"　　順位　　　　  --位"_s);
    EXPECT_EQ(f.summary[4], u"　　平均　　　　  --秒 / 167秒"_s);
}

TEST_F(Graph, timesAboveTheCappedScaleStayAtTheTopOfTheAxis)
{
    // Both times exceed the 1000 cap. The 1500 dot is marked clipped and pinned at y = 0.8 − 0.7 =
    // 0.1.
    add(3, 3, 1200, kWednesday.addDays(-1));
    add(3, 3, 1500, kWednesday);
    const GraphInputs in{tables, roster, levels, {}, u"全学年"_s};
    const GraphFigures f = graphFigures(records(), in, 3, 3, kWednesday);
    EXPECT_EQ(f.timeScale, 1000);
    ASSERT_EQ(f.dots.size(), 2u);
    EXPECT_TRUE(f.dots[1].clipped);
    EXPECT_NEAR(f.dots[1].y, 0.1, 1e-12);
}

// The graph looks at the last 20000 records and at attempts of the last 3650 days only.
struct WindowCase {
    const char* name;
    int recordsAfter;  // records of another student written after the attempt
    int daysBack;      // the attempt's age in days
    bool seen;
};

class GraphWindow : public test::School, public testing::WithParamInterface<WindowCase> {};

TEST_P(GraphWindow, takesTheAttemptOnlyInsideTheRecordWindowAndTheLookBack)
{
    roster = test::makeRoster({{1, 8, u"太郎"}, {2, 5, u"花子"}});
    // Student 1's level-2 records serve as filler written after student 2's single attempt.
    add(2, 1, 120, kWednesday.addDays(-GetParam().daysBack));
    for (int i = 0; i < GetParam().recordsAfter; ++i)
        add(1, 2, 60, kWednesday);
    count(kWednesday);
    const GraphInputs in{tables, roster, levels, {}, u"全学年"_s};
    const GraphFigures f = graphFigures(records(), in, 2, 1, kWednesday);
    // 19999 later records or an age of 3649 days keep the attempt; one more of either drops it.
    EXPECT_EQ(f.countedAttempts, GetParam().seen ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GraphWindow,
                         testing::Values(WindowCase{"lastOf20000Records", 19999, 0, true},
                                         WindowCase{"beforeTheLast20000Records", 20000, 0, false},
                                         WindowCase{"3649DaysBack", 0, 3649, true},
                                         WindowCase{"3650DaysBack", 0, 3650, false}),
                         test::ByName());

// Averages are shown as whole seconds, a half rounded up.
struct AverageCase {
    const char* name;
    std::vector<int> times;
    const char16_t* line;
};

class GraphAverage : public test::School, public testing::WithParamInterface<AverageCase> {};

TEST_P(GraphAverage, roundsAHalfUp)
{
    roster = test::makeRoster({{2, 5, u"花子"}});
    // Only one student practises, so the student's and the school's averages match.
    for (int t : GetParam().times)
        add(2, 1, t, kWednesday);
    count(kWednesday);
    const GraphInputs in{tables, roster, levels, {}, u"全学年"_s};
    EXPECT_EQ(graphFigures(records(), in, 2, 1, kWednesday).summary[4], QString::fromUtf16(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(Cases, GraphAverage,
                         testing::Values(AverageCase{"evenBelow", {100, 101}, u"　　平均　　　　 101秒 / 101秒"},
                                         AverageCase{"oddBelow", {101, 102}, u"　　平均　　　　 102秒 / 102秒"},
                                         AverageCase{"whole", {100, 102}, u"　　平均　　　　 101秒 / 101秒"},
                                         AverageCase{"third", {100, 100, 101}, u"　　平均　　　　 100秒 / 100秒"}),
                         test::ByName());

TEST(GraphLists, otherStudentsRowsKeepTheirNumbersInOneColumnAndNameThem)
{
    // Full-width characters take two cells of a fixed-pitch font, ASCII and ｶﾅ one.
    const Roster roster = test::makeRoster({{12, 5, u"花子"}, {3, 8, u"Ken"}, {7, 0, u"ﾀﾛｳ"}});
    // Names are padded by display cells so the slash before each number lines up. 花子 fills four
    // cells, and Ken gets one trailing blank to reach four.
    const QStringList rows = otherStudentRows(roster);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], u"小５ /  花子/12"_s);
    EXPECT_EQ(rows[1], u"中２ /  Ken /3"_s);
    EXPECT_EQ(rows[2].section(u'/', -1), u"7"_s);
    // A row without a slash yields student 0.
    EXPECT_EQ(studentOfRow(rows[0]), 12);
    EXPECT_EQ(studentOfRow(u"名前だけ"_s), 0);
}

TEST(GraphLists, levelRowsShowTheLevelsNameBesideItsNumber)
{
    LevelTable levels = test::makeLevels(10);
    // A level with its name cleared shows only its number, right-aligned to two characters, with
    // no trailing blank.
    levels.level(10).name.clear();
    const QStringList rows = graphLevelRows(levels);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[0], u" 1 地図1"_s);
    EXPECT_EQ(rows[9], u"10"_s);
}

} // namespace
} // namespace kz
