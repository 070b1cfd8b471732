// The results graph as drawn: dots and their colours, personal-best labels that never overlap,
// the summary and title on screen and on paper, and three bands a page.
#include "paint/graphband.h"

#include "casenames.h"
#include "guiapp.h"
#include "recordingdevice.h"
#include "viewsfixture.h"

#include <QRegularExpression>

namespace kz {
namespace {

using test::kWednesday;

// The personal-best labels among the drawn texts ("85秒 12/08").
std::vector<test::DrawnText> bestLabels(const test::RecordingEngine& e)
{
    // Anchored at both ends, so the scale label "350秒" and the summary lines, which carry no date,
    // are not taken as best labels.
    static const QRegularExpression label(QStringLiteral("^\\d+秒 \\d\\d/\\d\\d$"));
    std::vector<test::DrawnText> out;
    for (const test::DrawnText& t : e.texts)
        if (label.match(t.text).hasMatch())
            out.push_back(t);
    return out;
}

class GraphDrawing : public test::School {
public:
    static void SetUpTestSuite() { kz::test::ensureGuiApplication("test_graph_drawing"); }
    void SetUp() override
    {
        // Student 2 is 花子, whose attempts every test draws and whose name the page test counts.
        roster = test::makeRoster({{1, 8, u"太郎"}, {2, 5, u"花子"}});
        levels = test::makeLevels(7);
    }
    // Attempts of student 2 at `level`, a day apart, ending yesterday.
    void attempts(int level, const std::vector<int>& times)
    {
        int daysBack = int(times.size());
        for (int t : times)
            add(2, level, t, kWednesday.addDays(-daysBack--));
    }
    GraphStudentRun run(const std::vector<int>& selected)
    {
        // count is called for kWednesday before the inputs are built from tables, roster and
        // levels.
        count(kWednesday);
        const GraphInputs in{tables, roster, levels, u"地理"_s, u"全学年"_s};
        return graphStudentRun(records(), in, 2, selected, kWednesday);
    }
    // Draws page `page` of `r` on a 1024 × 768 surface.
    test::RecordingEngine& draw(const GraphStudentRun& r, int page = 0,
                                GraphTarget target = GraphTarget::Screen)
    {
        GraphStyle style;
        style.target = target;
        QPainter p(&device);
        drawGraphPage(p, device.rect(), r, page, style);
        return device.engine();
    }
    // The 1024 × 768 size sets the tests' numbers: 512 is half the width, and 256 is one band, a
    // third of the height.
    test::RecordingDevice device{QSize(1024, 768)};
};

struct DotCase {
    const char* name;
    std::vector<int> times;
    std::string colours; // R red, B blue, in attempt order
};

class DotColours : public GraphDrawing, public testing::WithParamInterface<DotCase> {};

// A dot is red only when its time is strictly below every earlier one, so a tie is blue. Times of
// 1800 or more draw no dot, which is why four attempts give only two discs.
TEST_P(DotColours, redOnlyForAttemptsFasterThanEveryEarlierOne)
{
    attempts(1, GetParam().times);
    const auto& drawn = draw(run({1})).discs;
    std::string colours;
    for (const test::DrawnDisc& d : drawn)
        colours += d.fill == QColor(255, 0, 0) ? 'R' : d.fill == QColor(0, 0, 255) ? 'B' : '?';
    EXPECT_EQ(colours, GetParam().colours);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DotColours,
    testing::Values(DotCase{"ever faster", {300, 250, 200, 150}, "RRRR"},
                    DotCase{"a tie with the best so far", {200, 200, 150}, "RBR"},
                    DotCase{"slower after the best", {100, 200, 90}, "RBR"},
                    DotCase{"1800 and above left out", {300, 1800, 2500, 200}, "RR"}),
    test::ByName());

TEST_F(GraphDrawing, dotsGoLeftToRightInAttemptOrderAndDownWithFasterTimes)
{
    attempts(1, {347, 200, 100});
    const auto& e = draw(run({1}));
    ASSERT_EQ(e.discs.size(), 3u);
    // With top = 38.4 and the scale at 350, the 347 dot lands at y = 38.4 + 256 × (0.8 − 0.694) ≈
    // 65.54. In x the dots step 0.7/3 of half the width, from 0.2 + 0.7/3 up to 0.9, that is
    // 460.8.
    const double c = 768.0 / 3, w2 = 512, top = 0.05 * 768;
    // The slowest (347) sets the scale to 350: its dot lies just below the top of the axis.
    EXPECT_NEAR(e.discs[0].rect.center().y(), top + c * (0.8 - 0.7 * 347 / 350), 0.01);
    EXPECT_NEAR(e.discs[0].rect.center().x(), w2 * (0.2 + 0.7 / 3), 0.01);
    EXPECT_NEAR(e.discs[2].rect.center().x(), w2 * 0.9, 0.01);
    EXPECT_EQ(e.textsWith(u"350秒"_s).size(), 1u) << "the scale is written at the top of the axis";
}

// The times run from 400 down to 341. Every label must fall within x 102.4 to 537.6 and y 61.44 to
// 268.8, and must not overlap any label placed before it.
TEST_F(GraphDrawing, personalBestLabelsNeverOverlapEvenWhenCrowded)
{
    // Sixty attempts, each a second faster: sixty personal bests close together.
    std::vector<int> times;
    for (int t = 400; t > 340; --t)
        times.push_back(t);
    attempts(1, times);
    const auto& e = draw(run({1}));
    const auto labels = bestLabels(e);
    ASSERT_GT(labels.size(), 20u);
    const double w2 = 512, top = 0.05 * 768, c = 256;
    for (size_t i = 0; i < labels.size(); ++i) {
        const QRectF r = labels[i].rect();
        EXPECT_GE(r.left(), 0.2 * w2) << "inside the chart";
        EXPECT_LE(r.right(), 1.05 * w2) << "left of the summary";
        EXPECT_GE(r.top(), top + 0.09 * c) << "below the title's frame";
        EXPECT_LE(r.bottom(), top + 0.9 * c) << "above the next band";
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(r.intersects(labels[j].rect()))
                << labels[i].text.toStdString() << " over " << labels[j].text.toStdString();
    }
}

TEST_F(GraphDrawing, aFewPersonalBestsAreAllLabelledBesideTheirDots)
{
    attempts(1, {300, 290, 280, 150, 100});
    const auto& e = draw(run({1}));
    const auto labels = bestLabels(e);
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_TRUE(labels[0].text.startsWith(u"300秒 "_s));
    for (size_t i = 0; i < labels.size(); ++i) {
        // Pixel size 8 is 6 points at 4/3 pixels a point.
        EXPECT_EQ(labels[i].font.pixelSize(), 8) << "the base text size, 6 points";
        const QPointF dot = e.discs[i].rect.center();
        // Label i is paired with disc i because all five attempts are personal bests, so each one
        // draws both a dot and a label.
        EXPECT_LT(std::abs(labels[i].rect().center().y() - dot.y()), 30.0) << labels[i].text.toStdString();
    }
}

// The first label sits 2 to the right of its dot and is centred on the dot's y, giving (12, 5).
// The area is only 25 high, so a third 10-high label finds no free place and comes back empty
// rather than overlapping.
TEST(PlaceBestLabels, aLabelWithNoRoomLeftIsLeftOutRatherThanDrawnOverAnother)
{
    const QRectF area(0, 0, 100, 25);
    const std::vector<QPointF> dots{{10, 10}, {12, 10}, {14, 10}};
    const std::vector<QSizeF> sizes(3, QSizeF(60, 10));
    const std::vector<QRectF> placed = placeBestLabels(dots, sizes, 2, area);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0], QRectF(12, 5, 60, 10));
    EXPECT_FALSE(placed[1].isEmpty());
    EXPECT_FALSE(placed[1].intersects(placed[0]));
    EXPECT_TRUE(placed[2].isEmpty());
}

struct TargetCase {
    const char* name;
    GraphTarget target;
    double summaryStep;   // in band heights
    double titleMultiple; // of the base size
};

class Targets : public GraphDrawing, public testing::WithParamInterface<TargetCase> {};

TEST_P(Targets, summaryLinesAndTitleFollowTheTarget)
{
    attempts(1, {120, 90});
    const auto& e = draw(run({1}), 0, GetParam().target);
    const double c = 256, w2 = 512, top = 0.05 * 768;
    const auto count = e.textsWith(u"回数"_s);
    const auto average = e.textsWith(u"(塾平均)"_s);
    ASSERT_EQ(count.size(), 1u);
    ASSERT_EQ(average.size(), 1u);
    EXPECT_EQ(count[0].text, u"回数　　　　　　　  2回"_s);
    EXPECT_NEAR(count[0].rect().left(), 1.05 * w2, 0.01);
    EXPECT_NEAR(count[0].rect().top(), top + 0.1 * c, 1.0);
    // The count line sits at x 537.6 and y 64. The average line is 9 steps below it: 184.32 on
    // screen at 0.08 a step, and 138.24 on paper at 0.06.
    EXPECT_NEAR(average[0].rect().top() - count[0].rect().top(), 9 * GetParam().summaryStep * c, 1.0);
    const auto title = e.textsWith(u"地理 地図1"_s);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_NEAR(title[0].rect().left(), 0.7 * w2, 0.01);
    // The title size is capped at qRound(8 × multiple): 16 on screen and 24 on paper.
    EXPECT_LE(title[0].font.pixelSize(), qRound(6 * 4.0 / 3 * GetParam().titleMultiple));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Targets,
    testing::Values(TargetCase{"screen", GraphTarget::Screen, 0.08, 2},
                    TargetCase{"printer", GraphTarget::Printer, 0.06, 3}),
    test::ByName());

struct PagesCase {
    const char* name;
    int levels;
    std::vector<int> bandsPerPage;
};

class Pages : public GraphDrawing, public testing::WithParamInterface<PagesCase> {};

TEST_P(Pages, threeBandsAPageEachPageNamingTheStudentOnce)
{
    std::vector<int> selected;
    for (int l = 1; l <= GetParam().levels; ++l)
        selected.push_back(l);
    const GraphStudentRun r = run(selected);
    QPainter p(&device);
    std::vector<int> bands;
    std::vector<int> names;
    auto& e = device.engine();
    // Counts band titles and name occurrences for the page just drawn, then clears the recorded
    // texts. drawGraphDocument calls it at each page break, and the test calls it once more for
    // the last page.
    auto close = [&] {
        bands.push_back(int(e.textsWith(u"地理 地図"_s).size()));
        names.push_back(int(e.textsWith(u"花子"_s).size()));
        e.texts.clear();
    };
    const int pages = drawGraphDocument(p, device.rect(), r, GraphStyle{GraphTarget::Printer}, close);
    close();
    EXPECT_EQ(pages, int(GetParam().bandsPerPage.size()));
    EXPECT_EQ(bands, GetParam().bandsPerPage);
    EXPECT_EQ(names, std::vector<int>(GetParam().bandsPerPage.size(), 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, Pages,
                         testing::Values(PagesCase{"three levels", 3, {3}},
                                         PagesCase{"four levels", 4, {3, 1}},
                                         PagesCase{"seven levels", 7, {3, 3, 1}}),
                         test::ByName());

} // namespace
} // namespace kz
