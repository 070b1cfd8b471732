// The preview of a worksheet: its lines, palette numbers, marker boxes, the line redraw after a
// label moves, and worksheets beyond the limits.
#include "casenames.h"
#include "previewfixture.h"

#include "fieldfile/dataerror.h"
#include "fieldfile/random.h"
#include "worksheet/worksheet.h"
#include "roster/roster.h"

#include <gtest/gtest.h>

using namespace kz;
using namespace kz::test;

namespace {

// One line record and what the preview should keep of it: the set, from kind, and its number,
// colour and width.
struct LineCase {
    const char* name;
    const char* kind;
    int slot;
    long long colour;
    int width;
    int shownSlot;     // where the preview keeps it
    int width2;        // the width it is drawn with
    int paletteNumber; // second set only
};

class PreviewLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(PreviewLines, keepTheirNumberWidthAndPaletteColour)
{
    const LineCase& c = GetParam();
    PreviewTree t;
    const PreviewScene s = t.show(titleRecord(QStringLiteral("線")) + lineRecord(c.kind, c.slot, c.colour, c.width));
    // Any kind other than "Line2" or "Line3" is read from the fourth set.
    const auto& set = QString::fromUtf8(c.kind) == QStringLiteral("Line2") ? s.lines2.data()
                      : QString::fromUtf8(c.kind) == QStringLiteral("Line3") ? s.lines3.data()
                                                                              : s.lines4.data();
    const PreviewLine& l = set[c.shownSlot];
    ASSERT_TRUE(l.used);
    EXPECT_EQ(l.width, c.width2);
    EXPECT_EQ(l.colour, c.colour);
    // Only the second set has palette numbers, so paletteNumber is checked for Line2 cases only.
    if (QString::fromUtf8(c.kind) == QStringLiteral("Line2"))
        EXPECT_EQ(l.paletteNumber, c.paletteNumber);
    // The drawn diagram must hold this one line, at the width the preview keeps.
    const Diagram d = s.diagram();
    ASSERT_EQ(d.lines.size(), 1);
    EXPECT_EQ(d.lines[0].width, c.width2);
}

// Worked cases: width 0 is drawn 2 wide in both the second and third sets. Colour 255 is palette
// number 4, 16711680 is 1, and 123456 has none (0). Third-set slot 45 and fourth-set slot 80 are
// kept under their own numbers.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewLines, ::testing::Values(
    LineCase{"second set width 0 is drawn 2 wide", "Line2", 3, 0, 0, 3, 2, 7},
    LineCase{"second set red is palette colour 4", "Line2", 1, 255, 3, 1, 3, 4},
    LineCase{"second set blue is palette colour 1", "Line2", 40, 16711680, 1, 40, 1, 1},
    LineCase{"second set colour outside the palette has no number", "Line2", 2, 123456, 1, 2, 1, 0},
    LineCase{"third set width 0 is drawn 2 wide", "Line3", 5, 0, 0, 5, 2, 0},
    LineCase{"third set slot 45 stays 45", "Line3", 45, 65280, 1, 45, 1, 0},
    LineCase{"fourth set slot 80 is shown", "Line4", 80, 0, 4, 80, 4, 0}), ByName());

TEST(PreviewScene, aThirdSetLineAbove40AndItsFoldedTwinAreBothShown)
{
    PreviewTree t;
    // Two third-set records, at slots 5 and 45, must give two used slots and two drawn lines.
    const PreviewScene s = t.show(titleRecord(QStringLiteral("線")) + lineRecord(QStringLiteral("Line3"), 5, 0, 1)
                                  + lineRecord(QStringLiteral("Line3"), 45, 255, 1));
    EXPECT_TRUE(s.lines3[5].used);
    EXPECT_TRUE(s.lines3[45].used);
    EXPECT_EQ(s.diagram().lines.size(), 2);
}

TEST(PreviewScene, markerBoxesFollowField18)
{
    PreviewTree t;
    // Field 18 gives the marker box: "*" means no box. "5000*1060*255" places it at (5000, 1060)
    // with colour 255. "6000*3000" places it without a colour. Picture7 slot 41 is a placed dummy.
    const PreviewScene s = t.show(
        titleRecord(QStringLiteral("印")) + labelRecord(1, QStringLiteral("なし"), 0, {{18, "*"}})
        + labelRecord(2, QStringLiteral("赤"), 0, {{4, "1000"}, {5, "1000"}, {6, "1200"}, {14, "360"}, {18, "5000*1060*255"}})
        + labelRecord(3, QStringLiteral("色なし"), 0, {{18, "6000*3000"}})
        + record({{2, "Picture7"}, {3, "41"}, {4, "700"}, {5, "800"}}));
    EXPECT_FALSE(s.markers[1].placed) << "field 18 \"*\": no marker box";
    EXPECT_FALSE(s.markerLineShown[1]);

    ASSERT_TRUE(s.markers[2].shown) << "a red box is shown";
    EXPECT_EQ(s.markers[2].rect.topLeft(), QPoint(5000, 1060));
    EXPECT_EQ(s.markers[2].colour, 255);
    ASSERT_TRUE(s.markerLineShown[2]);
    // From the label's right edge (x 2200) to the box's left edge (x 5000), at their common height.
    const Segment& line = s.markerLines[2];
    // The worked numbers: label 2 starts at x 1000 and is 1200 wide, so 1000 + 1200 = 2200. It
    // starts at y 1000 and is 360 high, so 1000 + 360 / 2 = 1180.
    EXPECT_EQ(line.x1, 2200);
    EXPECT_EQ(line.x2, 5000);
    EXPECT_EQ(line.y1, 1180);
    EXPECT_EQ(line.y2, 1180);

    EXPECT_TRUE(s.markers[3].placed);
    EXPECT_FALSE(s.markers[3].shown) << "a box without red stays hidden";
    EXPECT_FALSE(s.markerLineShown[3]);
    EXPECT_TRUE(s.markers[41].placed);
    EXPECT_FALSE(s.markers[41].shown) << "a dummy box is placed, not shown";

    // Of the three boxes only label 2's is shown, and only it gets a line, so the diagram holds
    // one of each.
    const Diagram d = s.diagram();
    EXPECT_EQ(d.boxes.size(), 1);
    EXPECT_EQ(d.lines.size(), 1);
}

TEST(PreviewScene, redrawingAfterMovingALabelPutsItsLineEndsAtTheNewCentre)
{
    PreviewTree t;
    PreviewScene s = t.show(titleRecord(QStringLiteral("線")) + labelRecord(1, QStringLiteral("上"), 16711680)
                            + labelRecord(2, QStringLiteral("下"), 0)
                            + lineRecord(QStringLiteral("Line2"), 1, 0, 2, 1, 2)
                            + lineRecord(QStringLiteral("Line2"), 2, 0, 2, 0, 0));
    // On showing, line 1 already runs between the centres: label 1 at (100, 500, 1200 × 360).
    EXPECT_EQ(QPoint(s.lines2[1].at.x1, s.lines2[1].at.y1), QPoint(700, 680));
    EXPECT_EQ(QPoint(s.lines2[1].at.x2, s.lines2[1].at.y2), QPoint(800, 680));

    s.moveLabel(2, 5000, 6000);
    s.redrawLines();
    EXPECT_EQ(QPoint(s.lines2[1].at.x1, s.lines2[1].at.y1), QPoint(700, 680));
    EXPECT_EQ(QPoint(s.lines2[1].at.x2, s.lines2[1].at.y2), QPoint(5600, 6180));
    EXPECT_EQ(QPoint(s.lines2[2].at.x1, s.lines2[2].at.y1), QPoint(100, 200)) << "a line on no label stays";

    s.setLineChecked(1, false);
    s.redrawLines();
    EXPECT_EQ(s.diagram().lines.size(), 1) << "an unchecked line is hidden";
}

TEST(PreviewScene, showsTitleDummyWordsQuestionsAndTheMakerFromTheRoster)
{
    PreviewTree t;
    t.tree.writeText(QStringLiteral("新名簿.txt"), rosterEntry(3, 2015, QStringLiteral("山田　花子  ")));
    // The roster entry's name ends in two spaces, which the maker name drops; the full-width space
    // between the names is kept.
    Roster roster = readRoster(t.tree.path(QStringLiteral("新名簿.txt")), t.common, QDate(2026, 12, 1));
    writeWorksheet(t.tree, QStringLiteral("99999-0003地方.txt"),
                   titleRecord(QStringLiteral("日本の地方"))
                       + record({{2, "ダミー語句"}, {3, "東海"}, {4, "北陸"}, {5, "山陰"}, {6, "山陽"}, {7, "南海"}})
                       + record({{2, "空欄問題"}, {11, "【1東京】は首都"}}));
    WorksheetContext context;
    context.dataFolder = t.tree.path(QStringLiteral("関連図/data/"));
    // context.common points at t.common, so changing orgCode afterwards, as the last check does,
    // changes what the next loadPreview sees.
    t.common.orgCode = QStringLiteral("99999");
    context.common = &t.common;
    context.roster = &roster;
    const PreviewScene s = loadPreview(context, QStringLiteral("99999-0003地方.txt"));
    EXPECT_EQ(s.title, QStringLiteral("日本の地方"));
    EXPECT_EQ(s.dummyWords, QStringList({"東海", "北陸", "山陰", "山陽", "南海"}));
    EXPECT_EQ(s.blankQuestions, QStringList{QStringLiteral("【1東京】は首都")});
    EXPECT_EQ(s.makerName, QStringLiteral("山田　花子"));
    // Another school's worksheet with the same number names none of our students.
    t.common.orgCode = QStringLiteral("12345");
    // With orgCode 12345 the file's 99999 prefix is another school's, and the maker is shown as
    // "他塾生" instead of a roster name.
    EXPECT_EQ(loadPreview(context, QStringLiteral("99999-0003地方.txt")).makerName, QStringLiteral("他塾生"));
}

// A label's field 13 is its size; field 20, when not 0, replaces it in the drill only: the preview
// (and the printed sheets drawn from it) keep field 13.
struct FontCase {
    const char* name;
    const char* field20;
    double preview;
    double drill;
};

class LabelFontSize : public testing::TestWithParam<FontCase> {};

TEST_P(LabelFontSize, thePreviewTakesField13AndTheDrillTheOverride)
{
    PreviewTree t;
    // Field 13 is 12 here. Field 20 of "0" or "" leaves the drill at 12, and "18" raises only the
    // drill to 18.
    const QString records = titleRecord(QStringLiteral("字"))
        + labelRecord(1, QStringLiteral("川"), 0, {{20, QString::fromUtf8(GetParam().field20)}});
    EXPECT_EQ(t.show(records).labels[1].fontSize, GetParam().preview);
    WorksheetContext context;
    context.dataFolder = t.tree.path(QStringLiteral("関連図/data/"));
    // A fixed seed makes the worksheet load repeatable.
    SeededRandom random(0);
    EXPECT_EQ(loadWorksheet(context, QStringLiteral("12345-0003地方.txt"), random).labels[1].fontSize, GetParam().drill);
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelFontSize,
                         testing::Values(FontCase{"noOverride", "0", 12, 12}, FontCase{"emptyOverride", "", 12, 12},
                                         FontCase{"override18", "18", 12, 18}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewScene, picturesPlaceholdersAndTheirNames)
{
    PreviewTree t;
    // An Image1 record in slot 2 names a picture file that is not in the data folder.
    PreviewScene s = t.show(titleRecord(QStringLiteral("絵"))
                            + record({{2, "Image1"}, {3, "2"}, {4, "600"}, {5, "700"}, {6, "1440"}, {7, "1440"}, {8, "ない絵.png"}}));
    ASSERT_TRUE(s.pictures[2].shown);
    EXPECT_EQ(s.pictures[2].name(), QStringLiteral("ない絵.png"));
    Diagram d = s.diagram();
    ASSERT_EQ(d.pictures.size(), 1);
    EXPECT_EQ(d.pictures[0].name, QStringLiteral("ない絵.png")) << "a missing picture is drawn with its name";

    s.putPicture(2, QStringLiteral("C:\\絵\\花.png"));
    EXPECT_EQ(s.pictures[2].name(), QStringLiteral("花.png")) << "the part after the last \\";
    // After both calls the diagram holds a single picture, and it is a placeholder.
    s.setPlaceholder(4, true);
    s.setPlaceholder(2, false);
    d = s.diagram();
    ASSERT_EQ(d.pictures.size(), 1);
    EXPECT_TRUE(d.pictures[0].placeholder);
}

struct LimitCase {
    const char* name;
    const char* record;
    const char* what;
};

class PreviewLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PreviewLimits, areToldWithTheFileAndTheRecord)
{
    PreviewTree t;
    try {
        // The title is the first record, so the one past the limit is the second, and the message
        // must name it and the file.
        t.show(titleRecord(QStringLiteral("多い")) + QString::fromUtf8(GetParam().record));
        // Reaching this line means the worksheet was shown with no error, which fails the case.
        FAIL() << "shown";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("12345-0003地方.txt"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("2番目のレコード"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QString::fromUtf8(GetParam().what))) << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewLimits, ::testing::Values(
    LimitCase{"label 41", "*,Label1,41,0,0,100,0,0,0,語,,0,12,360,*,*,,*,,0\n", "ラベルの番号 41"},
    LimitCase{"second set line 41", "*,Line2,41,0,0,1,1,0,0,,0,0,0,0,0,0,,,,\n", "Line2の番号 41"},
    LimitCase{"third set line 81", "*,Line3,81,0,0,1,1,0,0,,,,,,,,,,,\n", "Line3"},
    LimitCase{"marker box 61", "*,Picture7,61,0,0,,,,,,,,,,,,,,,\n", "マーカーの番号 61"},
    LimitCase{"picture 11", "*,Image1,11,0,0,10,10,a.png,,,,,,,,,,,,\n", "絵の番号 11"}), ByName());

} // namespace
