/*
 * Exercises loadWorksheet end to end. Each test writes record text with the shared builders into a
 * SheetTree data folder and loads it with fixed random draws (0.5 unless given). It then checks
 * the Worksheet's title, labels, word and order lists, markers, connector lines, pictures,
 * sentences and author. A second group checks that bad records, refused slots, oversized
 * coordinates and names leaving the data folder throw DataError naming the file and the record
 * with its line. Each test builds its own SheetTree, so no state is shared.
 */
#include "casenames.h"
#include "fieldfile/colour.h"
#include "roster/roster.h"
#include "worksheet_fixture.h"

#include <gtest/gtest.h>

using namespace kz;
using kz::test::labelRecord;
using kz::test::record;
using kz::test::SheetTree;
using kz::test::titleRecord;

namespace {

// The first ten characters carry code ABCDE and student number 12, which the author and next-page
// tests rely on.
const QString kSheet = QStringLiteral("ABCDE-0012地図.txt");

} // namespace

struct TitleCase {
    const char* name;
    const char* written;
    const char* shown;
};

class WorksheetTitle : public testing::TestWithParam<TitleCase> {};

// Only a trailing suffix closed by a full-width asterisk is dropped. A half-width asterisk stays,
// and a title made of the suffix alone becomes empty.
TEST_P(WorksheetTitle, losesAVariantSuffixEndingInAnAsterisk)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QString::fromUtf8(GetParam().written)));
    EXPECT_EQ(s.load(kSheet).title, QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, WorksheetTitle,
                         testing::Values(TitleCase{"asterisks", "地図＊＊＊", "地図"}, TitleCase{"letterAndCount", "地図Ａ２＊", "地図"},
                                         TitleCase{"noSuffix", "地図の見方", "地図の見方"},
                                         TitleCase{"halfWidthAsterisk", "地図*", "地図*"}, TitleCase{"suffixAlone", "２＊", ""}),
                         kz::test::ByName());

// The fourth label's blue colour marks it given. A leading full-width asterisk marks a dummy whose
// answer loses the asterisk while its text keeps it. The half-width asterisk on label 3 is
// stripped from the answer as well.
TEST(LoadWorksheet, treatsNormalDummyAndGivenLabelsAsTheRulesSay)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QStringLiteral("川")) + labelRecord(1, QStringLiteral("信濃川"))
                        + labelRecord(2, QStringLiteral("＊利根川")) + labelRecord(3, QStringLiteral("*石狩川"))
                        + labelRecord(4, QStringLiteral("日本の川"), colour::kBlue));
    const Worksheet w = s.load(kSheet);

    const WordLabel& normal = w.labels[1];
    EXPECT_TRUE(normal.used && normal.shown);
    EXPECT_FALSE(normal.dummy || normal.given);
    EXPECT_EQ(normal.answer, QStringLiteral("信濃川"));

    const WordLabel& dummy = w.labels[2];
    EXPECT_FALSE(dummy.shown);
    EXPECT_TRUE(dummy.dummy);
    EXPECT_EQ(dummy.answer, QStringLiteral("利根川"));
    EXPECT_EQ(dummy.text, QStringLiteral("＊利根川"));
    EXPECT_EQ(w.labels[3].answer, QStringLiteral("石狩川"));

    const WordLabel& given = w.labels[4];
    EXPECT_TRUE(given.shown && given.given);
    EXPECT_EQ(given.text, QStringLiteral("日本の川"));

    // Dummies are distractors in the word list; the given label is neither listed nor asked.
    EXPECT_EQ(w.wordList, (QStringList{QStringLiteral("信濃川"), QStringLiteral("利根川"), QStringLiteral("石狩川")}));
    // Only label 1 is asked, since both asterisked labels and the given label stay out of
    // orderList. itemCount still counts the three listed words, and allowanceFor(3) gives 3.
    EXPECT_EQ(w.orderList, (QStringList{QStringLiteral("     1  1")}));
    EXPECT_EQ(w.itemCount, 3);
    EXPECT_EQ(w.allowance, 3);
    // Label slots never written stay unused.
    EXPECT_FALSE(w.labels[5].used);
}

// The answer takes the half-width form while text keeps what was written. Two distractors join the
// word list, which is sorted and keeps duplicates: the all-zero draws put two copies of -12 in it.
TEST(LoadWorksheet, answersAFullWidthNumberInHalfWidthWithTwoDistractors)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QStringLiteral("数")) + labelRecord(1, QStringLiteral("１２")));
    const Worksheet lowest = s.load(kSheet, {0.0, 0.0});
    EXPECT_EQ(lowest.labels[1].answer, QStringLiteral("12"));
    EXPECT_EQ(lowest.labels[1].text, QStringLiteral("１２"));
    EXPECT_EQ(lowest.wordList, (QStringList{QStringLiteral("-12"), QStringLiteral("-12"), QStringLiteral("12")}));

    // The list is sorted as strings, so it does not show which draw made 13 and which made 37.
    // With these draws both distractors differ from the answer and from each other.
    const Worksheet spread = s.load(kSheet, {0.999, 0.5});
    EXPECT_EQ(spread.wordList, (QStringList{QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("37")}));
    EXPECT_EQ(spread.itemCount, 3);
}

struct NumberCase {
    const char* name;
    const char* text;
    const char* answer;
    bool distractors;
};

class NumericAnswers : public testing::TestWithParam<NumberCase> {};

// Half-width 0 gets no distractors while full-width ０ does. A leading zero, a unit or a plus sign
// blocks conversion, so the answer stays as written.
TEST_P(NumericAnswers, followTheNumberRule)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QStringLiteral("数")) + labelRecord(1, QString::fromUtf8(GetParam().text)));
    const Worksheet w = s.load(kSheet, {0.5});
    EXPECT_EQ(w.labels[1].answer, QString::fromUtf8(GetParam().answer));
    EXPECT_EQ(w.labels[1].distractors.size(), GetParam().distractors ? 2 : 0);
    EXPECT_EQ(w.wordList.size(), GetParam().distractors ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumericAnswers,
                         testing::Values(NumberCase{"fullWidth", "１２", "12", true}, NumberCase{"halfWidth", "1603", "1603", true},
                                         NumberCase{"fullWidthNegative", "－５", "-5", true}, NumberCase{"decimal", "2.5", "2.5", true},
                                         NumberCase{"fullWidthZero", "０", "0", true}, NumberCase{"halfWidthZero", "0", "0", false},
                                         NumberCase{"leadingZero", "０１２", "０１２", false}, NumberCase{"aUnit", "12年", "12年", false},
                                         NumberCase{"plusSign", "＋３", "＋３", false}, NumberCase{"word", "川", "川", false}),
                         kz::test::ByName());

// The order is by code point, not by reading. Uppercase B comes before a, hiragana before kanji,
// and half-width katakana last.
TEST(LoadWorksheet, keepsTheWordListInPlainTextOrder)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QStringLiteral("順")) + labelRecord(1, QStringLiteral("ｶﾅ")) + labelRecord(2, QStringLiteral("漢字"))
                        + labelRecord(3, QStringLiteral("かな")) + labelRecord(4, QStringLiteral("B"))
                        + labelRecord(5, QStringLiteral("a")));
    const Worksheet w = s.load(kSheet);
    EXPECT_EQ(w.wordList, (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("かな"),
                                       QStringLiteral("漢字"), QStringLiteral("ｶﾅ")}));
}

TEST(LoadWorksheet, ordersQuestionsByTheirKeysUnderAnOrderedTitle)
{
    SheetTree s;
    // Field 15 carries the order code. The second titleRecord argument below makes the title
    // ordered.
    const auto coded = [](int n, const char* text, const char* code, long long colour = 0) {
        return labelRecord(n, QString::fromUtf8(text), colour, {{15, QString::fromUtf8(code)}});
    };
    s.write(kSheet, titleRecord(QStringLiteral("順"), true) + coded(12, "い", "2000") + coded(3, "あ", "1020")
                        + coded(4, "う", "1150") + coded(5, "え", "*") + coded(6, "お", "1010", colour::kBlue));
    const Worksheet w = s.load(kSheet);
    EXPECT_TRUE(w.ordered);
    EXPECT_EQ(w.labels[12].orderKey, 2);
    EXPECT_EQ(w.labels[3].orderKey, 2);
    EXPECT_EQ(w.labels[4].orderKey, 15);
    EXPECT_EQ(w.labels[5].orderKey, -1);
    // Entries sort by key, then by label number as a number, so label 3 precedes label 12 under
    // key 2. Label 5's -1 key is written as 0 and sorts first. Blue label 6 is given and absent.
    EXPECT_EQ(w.orderList, (QStringList{QStringLiteral("  0  5"), QStringLiteral("  2  3"), QStringLiteral("  2 12"),
                                        QStringLiteral(" 15  4")}));
}

// Without the ordered flag, the field-15 codes are ignored. Entries have blank first three columns
// and come out by label number, so label 1 precedes label 2 though written second.
TEST(LoadWorksheet, givesEveryQuestionTheSameKeyUnderAPlainTitle)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QStringLiteral("順")) + labelRecord(2, QStringLiteral("い"), 0, {{15, QStringLiteral("2000")}})
                        + labelRecord(1, QStringLiteral("あ"), 0, {{15, QStringLiteral("1020")}}));
    const Worksheet w = s.load(kSheet);
    EXPECT_FALSE(w.ordered);
    EXPECT_EQ(w.orderList, (QStringList{QStringLiteral("     1  1"), QStringLiteral("     1  2")}));
    for (const QString& e : w.orderList)
        EXPECT_EQ(e.left(3), QStringLiteral("   "));
}

struct NextPageCase {
    const char* name;
    bool ordered;
    const char* field20;
    const char* next;
};

class NextPage : public testing::TestWithParam<NextPageCase> {};

// The title's field 20 names the next page and is joined to the ten-character prefix only under an
// ordered title. A value of * or an empty value means no next page.
TEST_P(NextPage, isNamedOnlyByAnOrderedTitle)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QStringLiteral("地図"), GetParam().ordered, QString::fromUtf8(GetParam().field20)));
    EXPECT_EQ(s.load(kSheet).nextPage, QString::fromUtf8(GetParam().next));
}

INSTANTIATE_TEST_SUITE_P(Cases, NextPage,
                         testing::Values(NextPageCase{"halfWidthSuffix", true, "b", "ABCDE-0012b.txt"},
                                         NextPageCase{"fullWidthSuffix", true, "地図その２", "ABCDE-0012地図その２.txt"},
                                         NextPageCase{"asteriskIsNone", true, "*", ""}, NextPageCase{"emptyIsNone", true, "", ""},
                                         NextPageCase{"plainTitleHasNone", false, "b", ""}),
                         kz::test::ByName());

// Field 16 is the comment and field 18 the marker as left*top*colour. Field 19 holds the steps
// between hyouji marks and the choice code between sentaku marks. Field 20 is the font size. A
// Picture7 record places a marker by slot with no label.
TEST(LoadWorksheet, readsCommentsStepsFontsAndMarkerPositions)
{
    SheetTree s;
    s.write(kSheet,
            titleRecord(QStringLiteral("印")) +
                labelRecord(1, QStringLiteral("あ"), 0,
                            {{16, QStringLiteral("\\北の川")}, {18, QStringLiteral("1000*2000*255")},
                             {19, QStringLiteral("x<hyouji<123>hyouji>y<sentaku<9>sentaku>")}, {20, QStringLiteral("18")}})
                + labelRecord(2, QStringLiteral("い"), 0, {{16, QStringLiteral("\\")}, {19, QStringLiteral("<hyouji<12")}})
                + labelRecord(3, QStringLiteral("う"), 0, {{16, QStringLiteral("*")}, {18, QStringLiteral("50*60")}})
                + record({{2, QStringLiteral("Picture7")}, {3, QStringLiteral("45")}, {4, QStringLiteral("7")}, {5, QStringLiteral("8")}}));
    const Worksheet w = s.load(kSheet);

    const WordLabel& a = w.labels[1];
    EXPECT_EQ(a.comment, QStringLiteral("\\北の川")); // the drill drops the leading "\" when showing it
    EXPECT_EQ(a.steps, QStringLiteral("123"));
    EXPECT_EQ(a.choiceCode, QStringLiteral("9"));
    EXPECT_EQ(a.fontSize, 18);
    EXPECT_TRUE(a.marker);
    EXPECT_EQ(a.markerColour, 255);
    EXPECT_TRUE(w.markers[1].used);
    EXPECT_EQ(w.markers[1].left, 1000);
    EXPECT_EQ(w.markers[1].top, 2000);
    // From the label's centre (left 100 + width 1200 / 2, top 500 + height 360 / 2) to the box's.
    EXPECT_EQ(w.markerLines[1].x1, 700);
    EXPECT_EQ(w.markerLines[1].y1, 680);
    EXPECT_EQ(w.markerLines[1].x2, 1000 + MarkerBox::kWidth / 2);
    EXPECT_EQ(w.markerLines[1].y2, 2000 + MarkerBox::kHeight / 2);

    // Label 2's steps open but never close, so none are kept. With no field 20 the font size
    // defaults to 12, and with no field 18 there is no marker.
    const WordLabel& b = w.labels[2];
    EXPECT_EQ(b.comment, QString());
    EXPECT_EQ(b.steps, QString()); // no closing mark: always shown
    EXPECT_EQ(b.fontSize, 12);
    EXPECT_FALSE(b.marker);

    // A comment of * reads as none. A marker with only two parts gets colour -1.
    EXPECT_EQ(w.labels[3].comment, QString());
    EXPECT_EQ(w.labels[3].markerColour, -1);
    EXPECT_EQ(w.markers[3].left, 50);

    // The Picture7 marker in slot 45 belongs to no label. So markerLabels and markerCount cover
    // only labels 1 and 3, and itemCount adds those two to the three words.
    EXPECT_TRUE(w.markers[45].used);
    EXPECT_EQ(w.markerLabels, (QVector<int>{1, 3}));
    EXPECT_EQ(w.markerCount, 2);
    EXPECT_EQ(w.itemCount, 3 + 2);
}

TEST(LoadWorksheet, readsConnectorLinesOfAllFourSets)
{
    SheetTree s;
    const auto line = [](const char* kind, int slot, int width) {
        return record({{2, QString::fromUtf8(kind)}, {3, QString::number(slot)}, {4, QStringLiteral("1")},
                       {5, QStringLiteral("2")}, {6, QStringLiteral("3")}, {7, QStringLiteral("4")},
                       {8, QStringLiteral("255")}, {9, QString::number(width)}, {11, QStringLiteral("5")},
                       {12, QStringLiteral("6")}, {13, QStringLiteral("7")}, {16, QStringLiteral("10")}});
    };
    // Line3 accepts slots above 40 (81 is refused) and stores them 40 lower, so Line3 slot 45
    // lands in line3[5] and Line4 slot 80 in line4[40]. Fields 4 to 7 give the ends, 8 the colour,
    // 9 the width, 11 and 12 the joined labels, and 13 to 16 the extras.
    s.write(kSheet, titleRecord(QStringLiteral("線")) + line("Line1", 20, 0) + line("Line2", 40, 0) + line("Line2", 1, 3)
                        + line("Line3", 45, 0) + line("Line3", 40, 4) + line("Line4", 80, 0));
    const Worksheet w = s.load(kSheet);

    EXPECT_TRUE(w.line1[20].used);
    EXPECT_EQ(w.line1[20].fromLabel, 5);
    EXPECT_EQ(w.line1[20].at.y2, 4);
    // A Line2 width of 0 is read as 2 while a Line3 width of 0 stays 0, and the widths 3 and 4 are
    // kept. Empty extra fields 14 and 15 read as 0.
    EXPECT_EQ(w.line2[40].width, 2);
    EXPECT_EQ(w.line2[40].colour, 255);
    EXPECT_EQ(w.line2[40].toLabel, 6);
    EXPECT_EQ(w.line2[40].extra, (std::array<int, 4>{7, 0, 0, 10}));
    EXPECT_EQ(w.line2[1].width, 3);
    EXPECT_TRUE(w.line3[5].used);
    EXPECT_EQ(w.line3[5].width, 0);
    EXPECT_EQ(w.line3[40].width, 4);
    EXPECT_TRUE(w.line4[40].used);
    EXPECT_FALSE(w.line4[0].used);
}

TEST(LoadWorksheet, readsPicturesSentencesDummyWordsAndThePictureRule)
{
    SheetTree s;
    // The file on disk differs in letter case from the record's name, to show the path lookup
    // ignoring case.
    s.write(QStringLiteral("Japan.BMP"), QStringLiteral("x"));
    const auto image = [](int slot, const QString& file, const QString& dummy) {
        return record({{2, QStringLiteral("Image1")}, {3, QString::number(slot)}, {4, QStringLiteral("10")},
                       {5, QStringLiteral("20")}, {6, QStringLiteral("300")}, {7, QStringLiteral("400")},
                       {8, file}, {9, dummy}});
    };
    s.write(kSheet, titleRecord(QStringLiteral("絵")) + image(1, QStringLiteral("japan.bmp"), QString())
                        + image(3, QStringLiteral("どこにもない.bmp"), QStringLiteral("ダミー"))
                        + record({{2, QStringLiteral("絵の並べ替え")}, {3, QStringLiteral("最初")}})
                        + record({{2, QStringLiteral("空欄問題")}, {11, QStringLiteral("東京は【1日本】の首都＊大阪＊")}})
                        + record({{2, QStringLiteral("空欄問題")}, {11, QStringLiteral("二つ目")}})
                        + record({{2, QStringLiteral("ダミー語句")}, {3, QStringLiteral("甲")}, {4, QStringLiteral("乙")},
                                  {7, QStringLiteral("戊")}}));
    const Worksheet w = s.load(kSheet);

    EXPECT_EQ(w.pictureCount, 2);
    EXPECT_EQ(w.pictures[1].file, QStringLiteral("japan.bmp"));
    EXPECT_EQ(w.pictures[1].placed, QStringLiteral("japan.bmp"));
    EXPECT_EQ(w.pictures[1].path, s.dataFolder() + QStringLiteral("Japan.BMP")); // letter case ignored
    EXPECT_EQ(w.pictures[1].height, 400);
    EXPECT_FALSE(w.pictures[1].dummy);
    // A missing picture is the screen's business, not the loader's.
    EXPECT_EQ(w.pictures[3].path, s.dataFolder() + QStringLiteral("どこにもない.bmp"));
    EXPECT_TRUE(w.pictures[3].dummy);
    EXPECT_EQ(w.pictureRule, PictureRule::First);

    // Sentences keep their brackets and asterisks exactly as written. Dummy words fill fields 3 to
    // 7 in order, and skipped fields stay as empty strings.
    EXPECT_EQ(w.sentences, (QStringList{QStringLiteral("東京は【1日本】の首都＊大阪＊"), QStringLiteral("二つ目")}));
    EXPECT_EQ(w.dummyWords, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QString(), QString(),
                                         QStringLiteral("戊")}));
    EXPECT_EQ(w.itemCount, 2);
}

// An unrecognised value such as 途中 leaves the starting rule Last in place, while a full-width
// asterisk selects None.
TEST(LoadWorksheet, startsWithThePictureRuleLastAndKeepsItForUnknownValues)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QStringLiteral("絵")) + record({{2, QStringLiteral("絵の並べ替え")}, {3, QStringLiteral("途中")}}));
    EXPECT_EQ(s.load(kSheet).pictureRule, PictureRule::Last);
    s.write(kSheet, titleRecord(QStringLiteral("絵")) + record({{2, QStringLiteral("絵の並べ替え")}, {3, QStringLiteral("＊")}}));
    EXPECT_EQ(s.load(kSheet).pictureRule, PictureRule::None);
}

// Records are split by counting fields, not lines. Every line break becomes a comma, and one break
// is then put back inside the label record right after its kind, yet the answer still reads.
TEST(LoadWorksheet, readsRecordsWhateverTheLineBreaks)
{
    SheetTree s;
    QString text = titleRecord(QStringLiteral("行")) + labelRecord(1, QStringLiteral("あ"));
    text.replace(u'\n', u',');
    text.chop(1);
    text.replace(QStringLiteral("Label1,"), QStringLiteral("Label1\n"));
    s.write(kSheet, text);
    const Worksheet w = s.load(kSheet);
    EXPECT_EQ(w.labels[1].answer, QStringLiteral("あ"));
}

// Label 1 appears twice and the later record replaces the earlier, so each list holds it once.
TEST(LoadWorksheet, countsALabelReadTwiceOnce)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QStringLiteral("重")) + labelRecord(1, QStringLiteral("古い")) + labelRecord(1, QStringLiteral("新しい")));
    const Worksheet w = s.load(kSheet);
    EXPECT_EQ(w.wordList, (QStringList{QStringLiteral("新しい")}));
    EXPECT_EQ(w.orderList.size(), 1);
}

// SheetTree::load passes no roster, so this test builds the context itself, and one FixedRandom
// serves both loads. Only the file whose code matches orgCode gets the roster name.
TEST(LoadWorksheet, namesTheAuthorFromTheRosterForTheSchoolsOwnSheets)
{
    SheetTree s;
    Roster roster;
    roster.names[12] = QStringLiteral("山田 太郎").leftJustified(20, u' ');
    s.common.orgCode = QStringLiteral("ABCDE");
    s.write(kSheet, titleRecord(QStringLiteral("作")));
    s.write(QStringLiteral("XYZWV-0012作.txt"), titleRecord(QStringLiteral("作")));

    WorksheetContext context;
    context.dataFolder = s.dataFolder();
    context.common = &s.common;
    context.roster = &roster;
    test::FixedRandom random({0.5});
    EXPECT_EQ(loadWorksheet(context, kSheet, random).author, QStringLiteral("山田 太郎"));
    EXPECT_EQ(loadWorksheet(context, QStringLiteral("XYZWV-0012作.txt"), random).author, QStringLiteral("他塾生"));
}

struct LoadErrorCase {
    const char* name;
    const char* body; // records after the title record
    const char* where;
};

class LoadErrors : public testing::TestWithParam<LoadErrorCase> {};

TEST_P(LoadErrors, stopTheLoadNamingFileAndRecord)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QStringLiteral("誤")) + labelRecord(1, QStringLiteral("あ")) + QString::fromUtf8(GetParam().body));
    try {
        s.load(kSheet);
        FAIL() << "loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), s.dataFolder() + kSheet);
        EXPECT_EQ(e.where(), QString::fromUtf8(GetParam().where)) << e.text().toStdString();
    }
}

// Refused slots are label 0 and 41, picture 11, Line1 21, Line2 41, Line3 81 and marker 61. A
// short record is reported at itself rather than at a later good record, and one value too many
// also fails. Picture names may not climb out of the data folder or be absolute.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadErrors,
    testing::Values(
        LoadErrorCase{"label41", ",Label1,41,0,0,0,0,0,0,x,,0,0,0,*,*,,*,,0\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"label0", ",Label1,0,0,0,0,0,0,0,x,,0,0,0,*,*,,*,,0\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"picture11", ",Image1,11,0,0,0,0,a.bmp,,,,,,,,,,,,\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"pictureOutside", ",Image1,2,0,0,0,0,../x.bmp,,,,,,,,,,,,\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"pictureAbsolute", ",Image1,2,0,0,0,0,/etc/x.bmp,,,,,,,,,,,,\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"line1Slot21", ",Line1,21,0,0,0,0,,,,,,,,,,,,,\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"line2Slot41", ",Line2,41,0,0,0,0,,,,,,,,,,,,,\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"line3Slot81", "\n,Line3,81,0,0,0,0,,,,,,,,,,,,,\n", "3番目のレコード（4行目）"},
        LoadErrorCase{"marker61", ",Picture7,61,0,0,,,,,,,,,,,,,,,\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"truncated", ",Label1,2,0,0,0,0,0,0,x\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"short record before good ones",
                      ",Label1,2,0,0,0,0,0,0,x,,0,0,0,*,*,,*,0\n,Label1,3,0,0,0,0,0,0,y,,0,0,0,*,*,,*,,0\n"
                      ",Label1,4,0,0,0,0,0,0,z,,0,0,0,*,*,,*,,0\n",
                      "3番目のレコード（3行目）"},
        LoadErrorCase{"record with a value too many", ",Label1,2,0,0,0,0,0,0,x,,0,0,0,*,*,,*,,0,0\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"label left beyond int", ",Label1,2,2147483647,0,2,0,0,0,a,,0,0,0,*,*,,*,,0\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"marker position beyond int", ",Label1,2,0,0,2,0,0,0,a,,0,0,0,*,*,,1*-2147483648,,0\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"picture width beyond the limit", ",Image1,2,0,0,1000001,0,,,,,,,,,,,,,\n", "3番目のレコード（3行目）"},
        LoadErrorCase{"line end beyond the limit", ",Line2,2,0,0,0,-1000001,,,,,,,,,,,,,\n", "3番目のレコード（3行目）"}),
    kz::test::ByName());

TEST(LoadWorksheet, refusesTheOverflowingLabelOfAOneLineWorksheet)
{
    SheetTree s;
    s.write(kSheet, QStringLiteral("x,Label1,1,2147483647,0,2,0,0,0,a,,0,0,0,*,*,,1*1,,0"));
    try {
        s.load(kSheet);
        FAIL() << "loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.where(), QStringLiteral("1番目のレコード（1行目）"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("2147483647"))) << e.text().toStdString();
    }
}

// Together with the 1000001 and -1000001 cases above, this shows the coordinate limit is inclusive
// on both sides.
TEST(LoadWorksheet, acceptsCoordinatesAtTheLimit)
{
    SheetTree s;
    s.write(kSheet, titleRecord(QStringLiteral("端")) +
                        labelRecord(1, QStringLiteral("あ"), 0, {{4, QStringLiteral("1000000")}, {18, QStringLiteral("-1000000*1000000")}}));
    const Worksheet w = s.load(kSheet);
    EXPECT_EQ(w.labels[1].left, 1000000);
    EXPECT_EQ(w.markers[1].left, -1000000);
}

// Forty sentences is the most allowed: the forty-first is record 42 after the title. Cutting the
// text at the last record's leading comma drops exactly that record, and the rest loads.
TEST(LoadWorksheet, refusesAFortyFirstSentence)
{
    SheetTree s;
    QString text = titleRecord(QStringLiteral("文"));
    for (int i = 0; i < 41; ++i)
        text += record({{2, QStringLiteral("空欄問題")}, {11, QStringLiteral("文【1答】")}});
    s.write(kSheet, text);
    try {
        s.load(kSheet);
        FAIL() << "loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.where(), QStringLiteral("42番目のレコード（42行目）"));
    }
    text.chop(text.size() - text.lastIndexOf(QStringLiteral(",空欄問題")));
    s.write(kSheet, text);
    EXPECT_EQ(s.load(kSheet).sentences.size(), 40);
}

// secret.txt really exists one level above the data folder, so the relative and absolute forms
// throw although the file is there. A backslash parent step is refused like ../.
TEST(LoadWorksheet, refusesMissingFilesAndNamesLeavingTheFolder)
{
    SheetTree s;
    s.tree.writeText(QStringLiteral("関連図/secret.txt"), titleRecord(QStringLiteral("外")));
    EXPECT_THROW(s.load(QStringLiteral("ない.txt")), DataError);
    EXPECT_THROW(s.load(QStringLiteral("../secret.txt")), DataError);
    EXPECT_THROW(s.load(QStringLiteral("..\\secret.txt")), DataError);
    EXPECT_THROW(s.load(s.tree.path(QStringLiteral("関連図/secret.txt"))), DataError);
}

// The name asked for is upper case and the disk has lower case, yet the load finds it.
TEST(LoadWorksheet, findsAFileWhoseNameDiffersOnlyInLetterCase)
{
    SheetTree s;
    s.write(QStringLiteral("abcde-0012x.txt"), titleRecord(QStringLiteral("小")));
    EXPECT_EQ(s.load(QStringLiteral("ABCDE-0012X.TXT")).title, QStringLiteral("小"));
}
