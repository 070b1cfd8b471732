/*
 * Tests the practice session that runs beside a drill page: memorising by pointing at labels,
 * question-by-question practice with memorised marks, the timed automatic practice with its speed
 * slider, and sentence practice. The Practice fixture builds one page with three blanks, a marker,
 * a given label and one sentence, and attaches a PracticeSession fed with a FixedRandom of 0.0.
 * The last two tests go through a DrillController instead. They check that practice before an
 * attempt records nothing, and that starting the attempt returns to page one from whatever page
 * was being viewed.
 */
#include "drill/attempt.h"
#include "drill/page.h"
#include "drill/practice.h"
#include "sheet.h"
#include "testtree.h"

#include <gtest/gtest.h>

using namespace kz;
using namespace kz::test;

namespace {

// Labels 1 to 3 are blanks, and label 1 also carries a comment and a marker. Label 4 is given, and
// the one sentence has two group-2 blanks and a dummy "く".
Worksheet practicePage()
{
    return Sheet()
        .blank(1, "あ", 1, QStringLiteral("一つめ"))
        .marker(1)
        .blank(2, "い")
        .blank(3, "う")
        .given(4, "題")
        .sentence(QStringLiteral("【2か】と【2き】＊く＊"))
        .build();
}

// Members are constructed in declaration order, so host and random exist before page receives them
// in its constructor; moving page above them would hand it unconstructed objects. The session is
// attached in the constructor body, once page is built.
struct Practice {
    FakeHost host;
    FixedRandom random{{0.0}};
    DrillPage page;
    PracticeSession session;
    Practice() : page(practicePage(), host, random) { session.attach(&page, &random); }
};

} // namespace

TEST(Practice, pointingAtALabelHighlightsItAndShowsItsBoxLineAndComment)
{
    Practice p;
    EXPECT_EQ(p.session.mode(), PracticeSession::Mode::Memorise);
    EXPECT_EQ(p.page.label(1).text, QStringLiteral("あ"));
    // Label 1 is both a marker and the commented label, so pointing at it shows its marker box,
    // its line and the comment. Pointing at label 2 clears all of that from label 1.
    p.session.pointAt(1);
    EXPECT_TRUE(p.page.label(1).highlighted);
    EXPECT_TRUE(p.page.markerBoxVisible(1));
    EXPECT_TRUE(p.page.markerLineVisible(1));
    EXPECT_TRUE(p.page.comment().visible);
    p.session.pointAt(2);
    EXPECT_FALSE(p.page.label(1).highlighted);
    EXPECT_FALSE(p.page.markerBoxVisible(1));
}

TEST(Practice, memorisingEveryQuestionStartsThePracticeAgain)
{
    Practice p;
    // The argument is the speed slider value. The three blanks become the questions, so the given
    // label 4 keeps its text while label 2 is emptied.
    p.session.toPractice(100);
    EXPECT_EQ(p.session.practiceCount(), 3);
    EXPECT_EQ(p.page.label(2).text, QString());
    EXPECT_EQ(p.page.label(4).text, QStringLiteral("題"));
    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        const int q = p.session.current();
        ASSERT_NE(q, 0);
        EXPECT_FALSE(seen.contains(q));
        seen << q;
        // Before showAnswer the answer line shows only "？". Afterwards the label holds its answer,
        // and both the next and memorised buttons appear.
        EXPECT_EQ(p.session.answerLine(), QStringLiteral("？"));
        p.session.showAnswer();
        EXPECT_EQ(p.page.label(q).text, p.page.sheet().labels[q].answer);
        EXPECT_TRUE(p.session.nextShown());
        EXPECT_TRUE(p.session.memorisedShown());
        p.session.markMemorised();
        EXPECT_TRUE(p.session.memorised(q));
        p.session.next();
    }
    // The third "次へ" found everything memorised and began again with every mark cleared.
    for (int l = 1; l <= 3; ++l)
        EXPECT_FALSE(p.session.memorised(l));
    // The new round starts with a fresh question whose label is empty again.
    EXPECT_NE(p.session.current(), 0);
    EXPECT_EQ(p.page.label(p.session.current()).text, QString());
}

TEST(Practice, memorisedQuestionsAreSkippedUntilTheNextRound)
{
    Practice p;
    p.session.toPractice(100);
    const int first = p.session.current();
    // Only the first question is marked, so the other two never all become memorised and no new
    // round clears the mark. The six nexts cycle between those two while the marked label keeps
    // its answer on show.
    p.session.markMemorised();
    for (int i = 0; i < 6; ++i) {
        p.session.next();
        EXPECT_NE(p.session.current(), first);
        EXPECT_EQ(p.page.label(first).text, p.page.sheet().labels[first].answer);
    }
}

struct SpeedCase {
    int slider, answerMs, nextMs;
    const char* caption;
};
class SpeedSlider : public testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedSlider, setsTheTwoDelaysOfTheAutomaticPractice)
{
    const auto c = GetParam();
    Practice p;
    // In these cases the answer delay is ten times the slider value in milliseconds. The next
    // delay matches the answer delay but goes no higher than 1000, and the caption gives the
    // answer delay in seconds with one decimal.
    p.session.toPractice(c.slider);
    EXPECT_EQ(p.session.answerDelay(), c.answerMs);
    EXPECT_EQ(p.session.nextDelay(), c.nextMs);
    EXPECT_EQ(p.session.speedCaption(), QString::fromUtf8(c.caption));
}

INSTANTIATE_TEST_SUITE_P(Drill, SpeedSlider,
                         testing::Values(SpeedCase{50, 500, 500, "答えまで 0.5 秒"},
                                         SpeedCase{200, 2000, 1000, "答えまで 2.0 秒"},
                                         SpeedCase{100, 1000, 1000, "答えまで 1.0 秒"}),
                         [](const auto& info) { return "slider_at_" + std::to_string(info.param.slider); });

TEST(Practice, theAutomaticPracticeAlternatesAnswerAndNextQuestion)
{
    Practice p;
    p.session.toPractice(50);
    p.session.startAuto();
    EXPECT_TRUE(p.session.automatic());
    EXPECT_TRUE(p.session.answerTimerRunning());
    EXPECT_FALSE(p.session.answerShown());
    EXPECT_FALSE(p.session.sentencePracticeOffered());
    const int q = p.session.current();
    // With every draw 0.0, the first question picked is label 1.
    ASSERT_EQ(q, 1);                                 // the label with a comment
    p.session.autoAnswerTick();
    EXPECT_EQ(p.page.label(q).text, p.page.sheet().labels[q].answer);
    EXPECT_TRUE(p.page.comment().visible);
    EXPECT_FALSE(p.session.nextShown());             // manual buttons stay hidden
    EXPECT_TRUE(p.session.nextTimerRunning());
    EXPECT_FALSE(p.session.answerTimerRunning());
    p.session.autoNextTick();
    EXPECT_NE(p.session.current(), q);
    EXPECT_FALSE(p.page.comment().visible) << "the last answer's comment went with it";
    EXPECT_TRUE(p.session.answerTimerRunning());
    p.session.stopAuto();
    EXPECT_FALSE(p.session.answerTimerRunning() || p.session.nextTimerRunning());
    // Sentence practice is offered only while the automatic practice is not running.
    EXPECT_TRUE(p.session.sentencePracticeOffered());
}

TEST(Practice, sentencePracticeOpensEveryBlankAndShowAllGoesBackToMemorising)
{
    Practice p;
    p.session.toPractice(100);
    p.session.startSentences();
    EXPECT_EQ(p.session.mode(), PracticeSession::Mode::Sentences);
    EXPECT_EQ(p.session.sentenceNumber(), 1);
    // The dummy "く" is left out, both blanks of the sentence are open, and their answers are
    // listed in sentence order.
    EXPECT_EQ(p.session.sentenceText(), QStringLiteral("(     )と(     )"));
    EXPECT_EQ(p.session.sentenceAnswers(), QStringList({"か", "き"}));
    p.session.nextSentence();                        // no second sentence: stays
    EXPECT_EQ(p.session.sentenceNumber(), 1);
    p.session.endSentences();
    EXPECT_EQ(p.session.mode(), PracticeSession::Mode::Questions);
    // showAll returns to memorising, with every label, the given one included, showing text.
    p.session.showAll();
    EXPECT_EQ(p.session.mode(), PracticeSession::Mode::Memorise);
    for (int l = 1; l <= 4; ++l)
        EXPECT_FALSE(p.page.label(l).text.isEmpty()) << l;

    FakeHost host;
    FixedRandom random({0.0});
    // A page without sentences offers no sentence practice.
    DrillPage plain(Sheet().blank(1, "あ").build(), host, random);
    PracticeSession none;
    none.attach(&plain, &random);
    EXPECT_FALSE(none.sentencePracticeOffered());
}

TEST(Practice, practiceThroughTheDrillNeverRecordsAndWrongCharactersDoNotCount)
{
    // Practice mode on a recordable level. A wrongly typed character is not counted, ten minutes
    // of ticks do not end the attempt, and leaving practice returns to the student screen without
    // any record.
    Pages pages;
    const Worksheet w = practicePage();
    pages.files[w.fileName] = w;
    FakeRecorder recorder;
    FixedRandom random({0.0});
    DrillSetup setup;
    setup.level = 2;
    setup.levelName = QStringLiteral("ﾚﾍﾞﾙ2");
    setup.recordable = true;
    setup.minimumTime = 60;
    setup.practiceMode = true;
    setup.firstFile = w.fileName;
    DrillController d(setup, pages.loader(), recorder, random);
    d.activate(hms(9, 0, 0));
    ASSERT_TRUE(d.practiceAvailable());
    d.practice().toPractice(100);
    d.practice().showAnswer();
    ASSERT_TRUE(d.clickLabel(2));
    d.typeCharacter(QStringLiteral("x"), hms(9, 0, 1));
    EXPECT_EQ(d.attempt().wrongAnswers, 0);
    // hms(9, 10, 0) is 600 seconds after activation, well past the minimum time of 60.
    d.tick(hms(9, 10, 0));
    EXPECT_FALSE(d.attempt().ended);
    d.endPractice();
    EXPECT_EQ(d.nextScreen(), NextScreen::StudentScreen);
    EXPECT_TRUE(recorder.records.empty());
}

TEST(Practice, beforeAnAttemptEveryPageCanBeViewedAndPractisedAndStartBeginsAtPageOne)
{
    Pages pages;
    const QString first = QStringLiteral("ABCDE-0001a.txt"), second = QStringLiteral("ABCDE-0001b.txt");
    // Page 1 links to page 2, and page 2 links to a file that Pages does not hold, so the loader
    // throws for that file.
    pages.files[first] = Sheet(first).blank(1, "あ").next(second).build();
    pages.files[second] = Sheet(second).blank(1, "か").next(QStringLiteral("ABCDE-0001c.txt")).build();
    FakeRecorder recorder;
    FixedRandom random({0.0});
    DrillSetup setup;
    setup.levelName = QStringLiteral("ﾚﾍﾞﾙ1");
    setup.recordable = true;
    setup.minimumTime = 60;
    setup.practiceMode = true;
    setup.firstFile = first;
    DrillController d(setup, pages.loader(), recorder, random);
    d.activate(hms(9, 0, 0));
    ASSERT_TRUE(d.nextPageEnabled());
    EXPECT_FALSE(d.previousPageEnabled());
    d.nextPageView();
    EXPECT_EQ(d.viewingPage(), 2);
    EXPECT_FALSE(d.viewOnly());
    EXPECT_EQ(d.page()->sheet().fileName, second);
    EXPECT_TRUE(d.practiceAvailable());
    d.nextPageView();                                // page 3 is missing: reported, page 2 stays
    EXPECT_FALSE(d.errorMessage().isEmpty());
    EXPECT_EQ(d.viewingPage(), 2);
    EXPECT_EQ(d.page()->sheet().fileName, second);
    EXPECT_FALSE(d.attempt().ended);
    d.clearError();
    // Starting the attempt goes back to page 1, whatever page was being viewed, and practice is no
    // longer offered.
    d.start(hms(9, 1, 0));
    EXPECT_TRUE(d.attempt().started);
    EXPECT_EQ(d.page()->sheet().fileName, first);
    EXPECT_EQ(d.viewingPage(), 1);
    EXPECT_FALSE(d.practiceAvailable());
}
