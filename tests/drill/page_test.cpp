/*
 * Drives a DrillPage through its stages, using worksheets built with Sheet, a FakeHost that counts
 * wrong answers, finished pages, comments and sound cues, and FixedRandom to fix every draw. Most
 * tests build the page, call beginFirstStage, then answer by choosing words, clicking markers or
 * typing characters, and check the question order, label state, word list and host counters. The
 * character panel is tested on a page that was never started, after clearBlanks. Free functions
 * for candidate characters and the kana keyboard are checked on their own.
 */
#include "casenames.h"
#include "drill/page.h"
#include "sheet.h"
#include "testtree.h"

#include <gtest/gtest.h>

using namespace kz;
using namespace kz::test;

namespace {

// Picks the exact right word for the current question and returns the label that was asked,
// letting tests follow the order of questions.
int answerCurrent(DrillPage& page)
{
    const int label = page.currentQuestion();
    page.chooseWord(wordIndex(page.wordList(), page.sheet().labels[label].answer));
    return label;
}

} // namespace

TEST(BlankStage, blanksOfALowerOrderKeyComeFirstInRandomOrder)
{
    // Keys 1, 1, 2: the draw 0.6 takes the second of the two key-1 blanks first.
    const Worksheet w = Sheet().ordered().blank(1, "あ", 2).blank(2, "い", 1).blank(3, "う", 1).build();
    FakeHost host;
    FixedRandom random({0.6});
    DrillPage page(w, host, random);
    page.beginFirstStage();
    EXPECT_EQ(page.stage(), Stage::Blanks);
    // Label 3 is asked first and is marked by both the highlight flag and the highlight background
    // colour.
    EXPECT_EQ(page.currentQuestion(), 3);
    EXPECT_TRUE(page.label(3).highlighted);
    EXPECT_EQ(page.label(3).backColour, DrillPage::kHighlightBack);
    EXPECT_EQ(answerCurrent(page), 3);
    // Label 2, the other key-1 blank, comes before label 1, whose key is 2; moving on clears the
    // highlight from label 3.
    EXPECT_EQ(answerCurrent(page), 2);
    EXPECT_FALSE(page.label(3).highlighted);
    EXPECT_EQ(answerCurrent(page), 1);
    EXPECT_EQ(page.stage(), Stage::Finished);
    // The host hears of the finished page once, and no wrong answer was counted.
    EXPECT_EQ(host.finished, 1);
    EXPECT_EQ(host.wrong, 0);
}

TEST(BlankStage, onlyTheExactWordIsRightAndOnlyTheChosenCopyLeavesTheList)
{
    // Two labels share the answer 日本 and the page supplies it twice; ＮＩＰＰＯＮ-like width
    // variants and a near word are wrong.
    const Worksheet w = Sheet().blank(1, "日本").blank(2, "日本").dummy(3, "にほん").extraWord("日本 ").build();
    FakeHost host;
    FixedRandom random({0.0});
    DrillPage page(w, host, random);
    page.beginFirstStage();
    // A blank label starts with empty text.
    EXPECT_EQ(page.label(1).text, QString());
    page.chooseWord(wordIndex(page.wordList(), "にほん"));
    page.chooseWord(wordIndex(page.wordList(), "日本 "));
    // A near word and the same word with a trailing space both count as wrong, and neither leaves
    // the four-word list.
    EXPECT_EQ(host.wrong, 2);
    EXPECT_EQ(page.wordList().size(), 4);
    answerCurrent(page);
    // Answering one 日本 label removes only one of the two copies.
    EXPECT_EQ(page.wordList().count("日本"), 1);
    answerCurrent(page);
    EXPECT_EQ(page.wordList(), QStringList({"にほん", "日本 "}));
    EXPECT_EQ(page.stage(), Stage::Finished);
    page.chooseWord(0);                          // after the last stage: ignored
    EXPECT_EQ(host.wrong, 2);
}

TEST(BlankStage, aNumericBlankAcceptsADistractorThatCameOutEqual)
{
    // The word list holds "12" twice, the answer and an equal extra word, plus the wrong "30".
    const Worksheet w = Sheet().blank(1, "12").blank(2, "x").extraWord("12").extraWord("30").build();
    FakeHost host;
    FixedRandom random({0.0});
    DrillPage page(w, host, random);
    page.beginFirstStage();
    ASSERT_EQ(page.currentQuestion(), 1);
    page.chooseWord(wordIndex(page.wordList(), "30"));
    EXPECT_EQ(host.wrong, 1);
    page.chooseWord(wordIndex(page.wordList(), "12"));
    // The chosen "12" fills label 1 and only one copy of "12" leaves the list.
    EXPECT_EQ(page.label(1).text, QStringLiteral("12"));
    EXPECT_EQ(page.wordList().count("12"), 1);
}

TEST(BlankStage, aCommentShowsAboveTheLabelOrBelowWhenThereIsNoRoom)
{
    const Worksheet w = Sheet()
                            .blank(1, "あ", 1, QStringLiteral("\\覚え方"))
                            .place(1, 500, 2000)
                            .blank(2, "い", 1, QStringLiteral("上がない"))
                            .place(2, 700, 100, 250)
                            .blank(3, "う")
                            .build();
    FakeHost host;
    FixedRandom random({0.0});
    DrillPage page(w, host, random);
    page.beginFirstStage();
    answerCurrent(page);                          // label 1
    EXPECT_TRUE(page.comment().visible);
    // The stored comment's leading backslash is not shown, and the text is padded with one space
    // on each side.
    EXPECT_EQ(page.comment().text, QStringLiteral(" 覚え方 "));
    EXPECT_EQ(page.comment().left, 500);
    // With room above the label, the box sits directly above it: top 2000 less the box height.
    EXPECT_EQ(page.comment().top, 2000 - CommentBox::kHeight);
    EXPECT_EQ(host.comments, 1);
    answerCurrent(page);                          // label 2 at the top edge
    // Label 2 lies at the top edge, so the box goes below it at top plus height, 100 + 250 = 350.
    EXPECT_EQ(page.comment().top, 100 + 250);
    page.hideComment();
    answerCurrent(page);                          // label 3 has no comment: no box
    EXPECT_FALSE(page.comment().visible);
    // Label 3 has no comment, so the box stays hidden after hideComment and the host count stays
    // at 2.
    EXPECT_EQ(host.comments, 2);
}

TEST(BlankStage, aWordDraggedBackFromAFilledLabelReturnsAndTheBlankIsAskedAgain)
{
    const Worksheet w = Sheet().blank(1, "あ").blank(2, "い").blank(3, "う").build();
    FakeHost host;
    FixedRandom random({0.0});
    DrillPage page(w, host, random);
    page.beginFirstStage();
    const int first = answerCurrent(page);
    // Dragging back from a label that holds no word is refused.
    EXPECT_FALSE(page.dragWordBack(page.currentQuestion()));   // still empty
    EXPECT_TRUE(page.dragWordBack(first));
    EXPECT_EQ(page.label(first).text, QString());
    // The word goes back into the list, and the emptied label is asked again later.
    EXPECT_EQ(page.wordList().count(page.sheet().labels[first].answer), 1);
    int asked = 0;
    while (page.stage() == Stage::Blanks) {
        answerCurrent(page);
        ++asked;
    }
    // Three questions remain: the returned blank and the two never answered.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(page.openCount(), 0);
}

TEST(BlankStage, displayStepsShowTheLabelsOfTheCurrentStep)
{
    const Worksheet w = Sheet()
                            .ordered()
                            .blank(1, "あ", 1).steps(1, "1")
                            .blank(2, "い", 2).steps(2, "2")
                            .given(3, "常に")
                            .build();
    FakeHost host;
    FixedRandom random({0.0});
    DrillPage page(w, host, random);
    page.beginFirstStage();
    EXPECT_EQ(page.displayStep(), 1);
    EXPECT_TRUE(page.label(1).visible);
    EXPECT_FALSE(page.label(2).visible);
    // Label 3 holds given text and is visible in step 1 as well.
    EXPECT_TRUE(page.label(3).visible);
    answerCurrent(page);
    EXPECT_EQ(page.displayStep(), 2);
    // Answering step 1's only blank moves the display to step 2 and hides label 1.
    EXPECT_FALSE(page.label(1).visible);
    EXPECT_TRUE(page.label(2).visible);
}

TEST(MarkerStage, findsEachMarkedTermAmongTheBoxesIncludingDummies)
{
    const Worksheet w = Sheet().blank(1, "あ").marker(1).blank(2, "い").marker(2).dummyBox(41).build();
    FakeHost host;
    FixedRandom random({0.0});
    DrillPage page(w, host, random);
    page.beginFirstStage();
    ASSERT_EQ(page.stage(), Stage::Markers);
    EXPECT_FALSE(page.wordListShown());
    EXPECT_EQ(page.markerQuestion(), 1);
    EXPECT_EQ(page.markerTerm(), QStringLiteral("あ"));
    // Label 1 has no comment, and the marker comment reads "---".
    EXPECT_EQ(page.markerComment(), QStringLiteral("---"));
    EXPECT_TRUE(page.markerBoxVisible(41));
    EXPECT_TRUE(page.markerBoxVisible(2));
    page.clickMarker(41);
    // The dummy box 41 is visible and clickable, but clicking it counts a wrong answer and the
    // question stays on label 1.
    EXPECT_EQ(host.wrong, 1);
    EXPECT_EQ(page.markerQuestion(), 1);
    page.clickMarker(1);
    EXPECT_EQ(page.markerQuestion(), 2);
    page.clickMarker(2);
    // After the last marker the page moves to the blanks and shows the word list.
    EXPECT_EQ(page.stage(), Stage::Blanks);
    EXPECT_TRUE(page.wordListShown());
    // The current blank shows its own marker box only.
    EXPECT_TRUE(page.markerBoxVisible(page.currentQuestion()));
    EXPECT_FALSE(page.markerBoxVisible(41));
}

TEST(MarkerStage, aSingleMarkerLabelGoesStraightToTheBlanks)
{
    const Worksheet w = Sheet().blank(1, "あ").marker(1).blank(2, "い").build();
    FakeHost host;
    FixedRandom random({0.0});
    DrillPage page(w, host, random);
    page.beginFirstStage();
    // With only one marker label the marker stage is skipped.
    EXPECT_EQ(page.stage(), Stage::Blanks);
}

TEST(CharacterPanel, buildsTheAnswerOneCharacterAtATime)
{
    const Worksheet w = Sheet().blank(1, "さくら", 1, QStringLiteral("\\春の花")).blank(2, "うめ").blank(3, "12").build();
    FakeHost host;
    FixedRandom random({0.3});
    DrillPage page(w, host, random);                // not started: the word list is hidden
    // clearBlanks empties the labels without starting the page, so clicking a label opens the
    // character panel.
    page.clearBlanks();
    ASSERT_TRUE(page.clickLabel(1));
    const CharacterPanel& panel = page.characterPanel();
    // The hint is the label's comment without its leading backslash.
    EXPECT_EQ(panel.hint(), QStringLiteral("春の花"));
    EXPECT_TRUE(panel.candidates().contains("さ"));
    EXPECT_TRUE(panel.candidates().contains("う"));
    // Characters from other answers, such as う from うめ, are offered, but digits from "12" are not
    // offered for a kana answer.
    EXPECT_FALSE(panel.candidates().contains("1"));
    page.typeCharacter("う");
    EXPECT_EQ(host.wrong, 1);
    // A wrong character counts as wrong and adds nothing to the typed text.
    EXPECT_EQ(panel.typed(), QString());
    page.typeCharacter("さ");
    EXPECT_TRUE(panel.candidates().contains("く"));
    page.typeCharacter("く");
    page.typeCharacter("ら");
    EXPECT_FALSE(panel.shown());
    EXPECT_EQ(page.label(1).text, QStringLiteral("さくら"));
    // Once the whole word is typed, the panel hides, the label holds the word and the last cue is
    // Right.
    EXPECT_EQ(host.cues.back(), Cue::Right);

    ASSERT_TRUE(page.clickLabel(3));
    EXPECT_EQ(page.characterPanel().candidates().size(), 10);   // the ten digits
}

TEST(CharacterPanel, neverOffersMoreThanTenCandidatesAndAlwaysTheNeededOne)
{
    QStringList answers;
    for (const char* a : {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す"})
        answers << QString::fromUtf8(a);
    for (double r : {0.0, 0.5, 0.99}) {
        FixedRandom random({r});
        // Thirteen one-character answers stand in for the other blanks; for each draw the panel
        // offers exactly ten, including す at position 0 and し at position 1 of the answer すし.
        const QStringList c = candidateCharacters(QStringLiteral("すし"), 0, answers, random);
        EXPECT_EQ(c.size(), 10);
        EXPECT_TRUE(c.contains("す"));
        const QStringList second = candidateCharacters(QStringLiteral("すし"), 1, answers, random);
        EXPECT_TRUE(second.contains("し"));
    }
}

TEST(CharacterPanel, theKanaKeyboardHas85KeysIn17RowsOf5)
{
    const QVector<KanaKey> keys = kanaKeyboard();
    // 85 keys is 17 rows of 5, and the checked keys fit key i sitting at row i / 5 + 1, column i %
    // 5 + 1: key 37 is row 8, column 3, and key 84 is row 17, column 5.
    ASSERT_EQ(keys.size(), 85);
    EXPECT_EQ(keys[0].character, QStringLiteral("あ"));
    EXPECT_EQ(keys[0].column, 1);
    EXPECT_EQ(keys[0].row, 1);
    // Gaps in the layout are keys with an empty character.
    EXPECT_EQ(keys[36].character, QString());           // the blank after や
    EXPECT_EQ(keys[37].character, QStringLiteral("ゆ"));
    EXPECT_EQ(keys[37].column, 3);
    EXPECT_EQ(keys[37].row, 8);
    EXPECT_EQ(keys[80].character, QStringLiteral("っ"));
    EXPECT_EQ(keys[81].character, QStringLiteral("ー"));
    EXPECT_EQ(keys[84].character, QString());
    EXPECT_EQ(keys[84].column, 5);
    EXPECT_EQ(keys[84].row, 17);
}

TEST(BlankStage, askingAHiddenLabelMovesTheDisplayStepToIt)
{
    // Label 2 (step 2) is asked first while step 1 still has an open blank.
    const Worksheet w = Sheet().ordered().blank(1, "あ", 2).steps(1, "1").blank(2, "い", 1).steps(2, "23").build();
    FakeHost host;
    FixedRandom random({0.0});
    DrillPage page(w, host, random);
    page.beginFirstStage();
    EXPECT_EQ(page.currentQuestion(), 2);
    // Label 2 is asked first, so the display moves to step 2 and label 1, in step 1 only, is
    // hidden.
    EXPECT_EQ(page.displayStep(), 2);
    EXPECT_TRUE(page.label(2).visible);
    EXPECT_FALSE(page.label(1).visible);
}

// A single draw and the label it should make the page ask first.
struct DrawCase {
    double r;
    int firstLabel;
};
class PlainOrder : public testing::TestWithParam<DrawCase> {};

TEST_P(PlainOrder, anUnorderedPagePicksUniformlyAmongAllBlanks)
{
    // Label 4 holds given text and is never asked; only the three blanks are drawn from.
    const Worksheet w = Sheet().blank(1, "あ").blank(2, "い").blank(3, "う").given(4, "題").build();
    FakeHost host;
    FixedRandom random({GetParam().r});
    DrillPage page(w, host, random);
    page.beginFirstStage();
    EXPECT_EQ(page.currentQuestion(), GetParam().firstLabel);
}

// The three cases fit label = floor(r × 3) + 1; for example 0.34 × 3 = 1.02 gives label 2.
INSTANTIATE_TEST_SUITE_P(Drill, PlainOrder,
                         testing::Values(DrawCase{0.0, 1}, DrawCase{0.34, 2}, DrawCase{0.99, 3}),
                         [](const auto& info) { return test::caseName(QStringLiteral("draw %1").arg(info.param.r)); });
