// The results graph: bands and pages, the time scale, the dots and personal bests, and the
// summary beside the school's figures.
#include "results/graph.h"
#include "viewsfixture.h"

namespace kz {
namespace {

using test::kWednesday;

struct ScaleCase {
    int slowest;
    int scale;
};

class TimeScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScale, roundsUpToTheNextTenAndStopsAt1000)
{
    EXPECT_EQ(graphTimeScale(GetParam().slowest), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeScale,
                         testing::Values(ScaleCase{347, 350}, ScaleCase{350, 360},
                                         ScaleCase{1500, 1000}, ScaleCase{989, 990},
                                         ScaleCase{990, 1000}, ScaleCase{0, 10}),
                         [](const auto& info) { return "slowest_" + std::to_string(info.param.slowest); });

TEST(GraphBands, threeToAPageAndTheFourthOnANewOne)
{
    const auto bands = graphBands({1, 2, 3, 4}, 6);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[2].page, 0);
    EXPECT_DOUBLE_EQ(bands[0].top, 0.05);
    EXPECT_DOUBLE_EQ(bands[1].top, 0.35);
    EXPECT_DOUBLE_EQ(bands[2].top, 0.65);
    EXPECT_EQ(bands[3].page, 1);
    EXPECT_DOUBLE_EQ(bands[3].top, 0.05);
    EXPECT_EQ(graphBands({5, 7, 2}, 6).size(), 1u) << "drawing stops above the content's levels";
}

class Graph : public test::School {
public:
    void SetUp() override
    {
        roster = test::makeRoster({{1, 8, u"太郎"}, {2, 5, u"花子"}, {3, 5, u"次郎"}});
        int day = 10;
        for (int t : {300, 200, 200, 100, 1900, 150})
            add(2, 1, t, kWednesday.addDays(-day--));
        add(1, 1, 50, kWednesday);
        add(1, 1, 2000, kWednesday);
        add(2, 2, 40, kWednesday); // another level
        count(kWednesday);
    }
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
    EXPECT_EQ(f.attempts.size(), 6u);
    EXPECT_EQ(f.countedAttempts, 5);
    EXPECT_EQ(f.slowest, 300);
    EXPECT_EQ(f.timeScale, 310);
    ASSERT_EQ(f.dots.size(), 5u);
    std::string colours;
    for (const GraphDot& d : f.dots)
        colours += d.personalBest ? 'R' : 'B';
    EXPECT_EQ(colours, "RRBRB");
    EXPECT_DOUBLE_EQ(f.dots[0].x, 0.2 + 0.7 * 1 / 5);
    EXPECT_DOUBLE_EQ(f.dots[4].x, 0.9);
    EXPECT_DOUBLE_EQ(f.dots[0].y, 0.8 - 0.7 * 300 / 310);
    ASSERT_EQ(f.bests.size(), 3u);
    EXPECT_EQ(f.bests[2].time, 100);
    EXPECT_EQ(f.bests[0].label, u"300秒 11/29"_s);
}

TEST_F(Graph, summaryBesideTheSchool)
{
    // The count, like the best and average times, leaves out the attempt of 1900 seconds.
    const GraphFigures f = figures();
    EXPECT_EQ(f.schoolCount, 6);
    EXPECT_EQ(f.schoolBest, 50);
    EXPECT_EQ(f.summary,
              (QStringList{u"回数　　　　　　　  5回"_s, u"タイム  　　 　    本人 / 塾全体"_s,
                           u"　　順位　　　　   2位"_s, u"　　最高　　　　 100 /  50秒"_s,
                           u"　　平均　　　　 190秒 / 167秒"_s, u"ポイント  　　　"_s,
                           u"　　順位　　　　   1位"_s, u"　　獲得ポイント    18点"_s,
                           u"　　　　　　　　　　　　/    16点"_s,
                           u"　　　　　　　　　　　　 (塾平均)"_s}));
}

TEST_F(Graph, aFilteredOutStudentHasNoDotsButKeepsTheFigures)
{
    const GraphFigures f = figures(u"中学生全体"_s);
    EXPECT_TRUE(f.dots.empty());
    EXPECT_EQ(f.countedAttempts, 5);
    EXPECT_EQ(f.summary[3], u"　　最高　　　　 100 /  50秒"_s);
}

TEST_F(Graph, aStudentWithoutAttemptsShowsDashes)
{
    const GraphInputs in{tables, roster, levels, u"地理ﾎﾟｲﾝﾄ"_s, u"全学年"_s};
    const GraphFigures f = graphFigures(records(), in, 3, 1, kWednesday);
    EXPECT_TRUE(f.dots.empty());
    EXPECT_EQ(f.summary[0], u"回数　　　　　　　  0回"_s);
    EXPECT_EQ(f.summary[2], u"　　順位　　　　  --位"_s);
    EXPECT_EQ(f.summary[4], u"　　平均　　　　  --秒 / 167秒"_s);
}

TEST_F(Graph, timesAboveTheCappedScaleStayAtTheTopOfTheAxis)
{
    add(3, 3, 1200, kWednesday.addDays(-1));
    add(3, 3, 1500, kWednesday);
    const GraphInputs in{tables, roster, levels, {}, u"全学年"_s};
    const GraphFigures f = graphFigures(records(), in, 3, 3, kWednesday);
    EXPECT_EQ(f.timeScale, 1000);
    ASSERT_EQ(f.dots.size(), 2u);
    EXPECT_TRUE(f.dots[1].clipped);
    EXPECT_NEAR(f.dots[1].y, 0.1, 1e-12);
}

TEST(GraphLists, otherStudentsRowsNameTheirNumber)
{
    const Roster roster = test::makeRoster({{12, 5, u"花子"}});
    const QStringList rows = otherStudentRows(roster);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], u"小５ /  花子"_s + QString(18, u' ') + u"/12"_s);
    EXPECT_EQ(studentOfRow(rows[0]), 12);
    EXPECT_EQ(studentOfRow(u"名前だけ"_s), 0);
    EXPECT_EQ(graphLevelRows(3), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

} // namespace
} // namespace kz
