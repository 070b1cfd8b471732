/*
 * Drives DrillController through whole drill attempts with fake collaborators. Pages serves
 * worksheets by file name, FakeRecorder collects (level, result) pairs, and FixedRandom feeds
 * fixed numbers. Each call is given the time as seconds of the day (hms), so the tests step the
 * clock, stopwatch, minutes and hand-off timers by hand. A typical test opens a drill, answers or
 * misses blanks, and then calls handOff so the controller writes its record. It then checks that
 * record, the next screen and the visible state.
 */
#include "casenames.h"
#include "drill/attempt.h"
#include "sheet.h"
#include "testtree.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

using namespace kz;
using namespace kz::test;

namespace {

// A one-page sheet whose labels 1 to 3 take "あ", "い" and "う"; it has three items, so its allowance
// is 3.
Worksheet threeBlanks(const QString& file = QStringLiteral("ABCDE-0001関連.txt"))
{
    return Sheet(file).blank(1, "あ").blank(2, "い").blank(3, "う").build();
}

// Owns the fakes and the setup that a DrillController is built on; the controller exists only
// after open.
struct DrillRun {
    Pages pages;
    FakeRecorder recorder;
    FixedRandom random{{0.0}};
    DrillSetup setup;
    std::unique_ptr<DrillController> drill;

    // The setup is a recordable level 4 with the pass time at half the minimum and a 3000-unit
    // bar. The first page is stored under its own file name so the loader finds it.
    explicit DrillRun(Worksheet first, int minimumTime = 60)
    {
        setup.level = 4;
        setup.levelName = QStringLiteral("ﾚﾍﾞﾙ4");
        setup.recordable = true;
        setup.passTime = minimumTime / 2;
        setup.minimumTime = minimumTime;
        setup.firstFile = first.fileName;
        setup.barWidth = 3000;
        pages.files[first.fileName] = first;
    }
    DrillController& open(double now)
    {
        // Every open builds a fresh controller from the current setup and random, so a test that
        // changes those must do it before open.
        drill = std::make_unique<DrillController>(setup, pages.loader(), recorder, random);
        drill->activate(now);
        return *drill;
    }
    const DrillPage& page() const { return *drill->page(); }
    void answerCurrent(double now)
    {
        // A label of 0 means no open blank; the assertion stops the helper there.
        const int label = page().currentQuestion();
        ASSERT_NE(label, 0);
        // Chooses the word-list index of the correct answer for the current label.
        drill->chooseWord(wordIndex(page().wordList(), page().sheet().labels[label].answer), now);
    }
    // Answers every blank of the page on screen (and nothing of the page that follows it).
    void answerAll(double now)
    {
        // The count is read once, before answering, because each answer lowers it and the last one
        // may load the next page.
        const int blanks = page().openCount();
        for (int i = 0; i < blanks; ++i)
            answerCurrent(now);
    }
    // Picks the first listed word that is not the current label's answer; a list holding only the
    // answer fails the test.
    void wrong(double now)
    {
        const int label = page().currentQuestion();
        for (int i = 0; i < page().wordList().size(); ++i)
            if (page().wordList()[i] != page().sheet().labels[label].answer) {
                drill->chooseWord(i, now);
                return;
            }
        FAIL() << "no wrong word on the list";
    }
    void handOff(double now) { drill->handOffTick(now); }
};

} // namespace

struct AllowanceCase {
    int items, allowance, lampsShown;
};
class AllowanceFromItems : public testing::TestWithParam<AllowanceCase> {};

TEST_P(AllowanceFromItems, showsOneLampFewerThanTheAllowance)
{
    const auto c = GetParam();
    DrillRun run(Sheet(QStringLiteral("ABCDE-0001a.txt")).blank(1, "あ").blank(2, "い").items(c.items).build());
    DrillController& d = run.open(hms(10, 0, 0));
    EXPECT_EQ(d.attempt().allowance, c.allowance);
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(d.lampShown(k), k <= c.lampsShown) << "lamp " << k;
}

// 9 items give 3, 20 give 6, and both 40 and 80 give 11. One lamp fewer than the allowance is
// shown, so 10 at most.
INSTANTIATE_TEST_SUITE_P(Drill, AllowanceFromItems,
                         testing::Values(AllowanceCase{9, 3, 2}, AllowanceCase{20, 6, 5},
                                         AllowanceCase{40, 11, 10}, AllowanceCase{80, 11, 10}),
                         [](const auto& info) { return std::to_string(info.param.items) + "_items"; });

// Opened at 23:59:50. A tick 0.4 s after midnight shows 10 s elapsed, and the last answer at
// 00:00:20 is recorded as 30, so the end time counts, not the last tick. Finishing only starts the
// 1500 ms hand-off timer; the record is written at handOff.
TEST(DrillAttempt, anAttemptAcrossMidnightRecordsTheTimeItTook)
{
    DrillRun run(threeBlanks());
    DrillController& d = run.open(hms(23, 59, 50));
    EXPECT_TRUE(d.attempt().started);
    EXPECT_TRUE(d.timerRunning(DrillTimer::Clock));
    d.tick(hms(23, 59, 59));
    d.tick(0.4);                                   // 00:00:00.4
    EXPECT_EQ(d.attempt().elapsed, 10);
    run.answerCurrent(hms(0, 0, 5));
    run.answerCurrent(hms(0, 0, 10));
    run.answerCurrent(hms(0, 0, 20));              // between clock ticks
    EXPECT_TRUE(d.attempt().finished);
    EXPECT_FALSE(d.timerRunning(DrillTimer::Clock));
    EXPECT_TRUE(d.timerRunning(DrillTimer::HandOff));
    EXPECT_EQ(d.timerInterval(DrillTimer::HandOff), 1500);
    EXPECT_EQ(d.busyCaption(), QStringLiteral("成績記録中"));
    run.handOff(hms(0, 0, 21));
    ASSERT_EQ(run.recorder.records.size(), 1u);
    // A record is (level, seconds); the 4 comes from setup.level.
    EXPECT_EQ(run.recorder.records[0], std::make_pair(4, 30));
    EXPECT_EQ(d.nextScreen(), NextScreen::FinishScreen);
    EXPECT_EQ(d.waitBeforeNextMs(), 1000);
}

// With a minimum of 60, the limit is 5 × 60 = 300 and the scale is 3000 / 300 = 10. The minimum
// mark is at 60 × 10 = 600, and at 299 s the bar is 2990 wide. At 300 s the time runs out and the
// bar is full.
TEST(DrillAttempt, theTimeLimitIsFiveMinimumLinesAndATimeOutRecords99999Once)
{
    DrillRun run(threeBlanks(), 60);
    DrillController& d = run.open(hms(9, 0, 0));
    EXPECT_EQ(d.attempt().timeLimit, 300);
    EXPECT_DOUBLE_EQ(d.attempt().barScale, 10.0);
    EXPECT_DOUBLE_EQ(d.minimumMarkWidth(), 600.0);
    d.tick(hms(9, 4, 59));
    EXPECT_EQ(d.attempt().endReason, EndReason::Normal);
    EXPECT_DOUBLE_EQ(d.elapsedBarWidth(), 2990.0);
    d.tick(hms(9, 5, 0));
    EXPECT_EQ(d.attempt().endReason, EndReason::TimeOut);
    EXPECT_DOUBLE_EQ(d.elapsedBarWidth(), 3000.0);
    EXPECT_EQ(d.busyCaption(), QStringLiteral("時間切れ"));
    // Nothing more ends it: later answers, a give-up, the clock, a second hand-off.
    run.answerCurrent(hms(9, 5, 1));
    d.giveUp(hms(9, 5, 1));
    d.tick(hms(9, 5, 2));
    run.handOff(hms(9, 5, 2));
    run.handOff(hms(9, 5, 3));
    ASSERT_EQ(run.recorder.records.size(), 1u);
    // However many calls follow the time-out, there is exactly one record, with the time-out code.
    EXPECT_EQ(run.recorder.records[0].second, resultcode::kTimeRanOut);
}

TEST(DrillAttempt, onlyARequestedEndIsHandedOffAndPracticeEndDoesNotStopARunningAttempt)
{
    DrillRun run(threeBlanks());
    DrillController& d = run.open(hms(9, 0, 0));
    // A hand-off tick before any end writes nothing.
    run.handOff(hms(9, 0, 5));                        // a stray tick
    // endPractice does not end an attempt on a recorded level that is running.
    d.endPractice();
    EXPECT_FALSE(d.attempt().ended);
    EXPECT_TRUE(d.timerRunning(DrillTimer::Clock));
    EXPECT_EQ(d.nextScreen(), NextScreen::None);
    EXPECT_TRUE(run.recorder.records.empty());
}

TEST(DrillAttempt, giveUpAndDisqualificationRecordTheirCodes)
{
    {
        DrillRun run(threeBlanks());
        DrillController& d = run.open(hms(9, 0, 0));
        EXPECT_TRUE(d.giveUpShown());
        // A second give-up changes nothing; the attempt still records once.
        d.giveUp(hms(9, 0, 30));
        d.giveUp(hms(9, 0, 31));
        run.handOff(hms(9, 0, 32));
        ASSERT_EQ(run.recorder.records.size(), 1u);
        EXPECT_EQ(run.recorder.records[0].second, resultcode::kGivenUp);
    }
    {
        DrillRun run(threeBlanks());   // 3 items: allowance 3
        DrillController& d = run.open(hms(9, 0, 0));
        run.wrong(hms(9, 0, 1));
        run.wrong(hms(9, 0, 2));
        EXPECT_TRUE(d.lampRed(1));
        EXPECT_TRUE(d.lampRed(2));
        EXPECT_FALSE(d.attempt().disqualified);
        // The third wrong answer reaches the allowance of 3 and disqualifies; the first two only
        // turn lamps 1 and 2 red.
        run.wrong(hms(9, 0, 3));
        EXPECT_TRUE(d.attempt().disqualified);
        EXPECT_EQ(d.attempt().endReason, EndReason::Disqualified);
        EXPECT_TRUE(d.page()->inputBlocked());
        run.answerCurrent(hms(9, 0, 4));           // ignored
        // The answer after disqualification is ignored, so all three blanks stay open.
        EXPECT_EQ(d.page()->openCount(), 3);
        run.handOff(hms(9, 0, 5));
        ASSERT_EQ(run.recorder.records.size(), 1u);
        EXPECT_EQ(run.recorder.records[0].second, resultcode::kDisqualified);
    }
}

TEST(DrillAttempt, aPauseIsNeverCounted)
{
    DrillRun run(threeBlanks());
    DrillController& d = run.open(hms(9, 0, 0));
    run.answerCurrent(hms(9, 0, 5));
    // redo stops the clock and starts the stopwatch, which measures the pause.
    d.redo(hms(9, 0, 10));
    EXPECT_TRUE(d.retryShown());
    EXPECT_FALSE(d.timerRunning(DrillTimer::Clock));
    EXPECT_TRUE(d.timerRunning(DrillTimer::Stopwatch));
    EXPECT_EQ(d.page()->stage(), Stage::Idle);       // the page shows every text meanwhile
    EXPECT_EQ(d.page()->label(1).text, QStringLiteral("あ"));
    d.stopwatchTick(hms(9, 0, 30));
    EXPECT_DOUBLE_EQ(d.attempt().pausedLength, 20.0);
    // The pause runs from 9:00:10 to 9:00:50, which is 40 s, and retry reopens every blank.
    d.retry(hms(9, 0, 50));                          // 40 seconds of pause
    EXPECT_EQ(d.page()->stage(), Stage::Blanks);
    EXPECT_EQ(d.page()->openCount(), 3);             // the page starts over
    run.answerAll(hms(9, 1, 0));
    run.handOff(hms(9, 1, 2));
    ASSERT_EQ(run.recorder.records.size(), 1u);
    // From 9:00:00 to 9:01:00 is 60 s, less the 40 s pause, which gives 20.
    EXPECT_EQ(run.recorder.records[0].second, 20);

    // "続き" ends a pause the same way.
    DrillRun other(threeBlanks());
    DrillController& e = other.open(hms(9, 0, 0));
    e.redo(hms(9, 0, 10));
    // The pause runs from 9:00:10 to 9:01:10, which is 60 s, so the tick at 9:01:15 shows 75 − 60
    // = 15.
    e.resume(hms(9, 1, 10));
    e.tick(hms(9, 1, 15));
    EXPECT_EQ(e.attempt().elapsed, 15);
}

TEST(DrillAttempt, aTwoPageWorksheetKeepsTheClockAndRecordsTheWholeTime)
{
    const QString first = QStringLiteral("ABCDE-0001関連.txt"), second = QStringLiteral("ABCDE-0001b.txt");
    DrillRun run(Sheet(first).blank(1, "あ").blank(2, "い").next(second).build());
    run.pages.files[second] = Sheet(second).blank(1, "か").blank(2, "き").blank(3, "く").build();
    DrillController& d = run.open(hms(9, 0, 0));
    EXPECT_TRUE(d.pageButtonsShown());
    EXPECT_FALSE(d.nextPageEnabled());               // no looking ahead
    // Finishing page 1 loads page 2 with the clock still running and no hand-off. pageDone is
    // indexed by page number.
    run.answerAll(hms(9, 0, 40));
    EXPECT_EQ(d.attempt().pageNumber, 2);
    EXPECT_TRUE(d.attempt().pageDone[1]);
    EXPECT_FALSE(d.attempt().finished);
    EXPECT_FALSE(d.timerRunning(DrillTimer::HandOff));
    EXPECT_TRUE(d.timerRunning(DrillTimer::Clock));
    EXPECT_EQ(d.page()->stage(), Stage::Blanks);
    EXPECT_EQ(d.page()->sheet().fileName, second);
    run.answerCurrent(hms(9, 0, 50));

    // Looking back at page 1 is view-only; coming back finds page 2 as it was left.
    EXPECT_TRUE(d.previousPageEnabled());
    d.previousPageView();
    EXPECT_TRUE(d.viewOnly());
    EXPECT_EQ(d.page()->sheet().fileName, first);
    d.chooseWord(0, hms(9, 0, 55));                  // ignored: a viewed page takes no answer
    EXPECT_TRUE(d.nextPageEnabled());
    d.nextPageView();
    EXPECT_FALSE(d.viewOnly());
    // One of page 2's three blanks was answered at 9:00:50, so two are left.
    EXPECT_EQ(d.page()->openCount(), 2);
    EXPECT_FALSE(d.nextPageEnabled());

    run.answerAll(hms(9, 1, 30));
    run.handOff(hms(9, 1, 32));
    ASSERT_EQ(run.recorder.records.size(), 1u);
    // The whole span from 9:00:00 to 9:01:30 counts, across both pages.
    EXPECT_EQ(run.recorder.records[0].second, 90);
}

TEST(DrillAttempt, theSecondPageCanStillTimeOutAndAnEndOnAPageWithANextPageEndsTheAttempt)
{
    const QString first = QStringLiteral("ABCDE-0001関連.txt"), second = QStringLiteral("ABCDE-0001b.txt");
    DrillRun run(Sheet(first).blank(1, "あ").next(second).build(), 60);
    // Page 2 names page 1 as its next page, so finishing it would not end the drill; the time-out
    // must end it.
    run.pages.files[second] = Sheet(second).blank(1, "か").blank(2, "き").next(first).build();
    DrillController& d = run.open(hms(9, 0, 0));
    run.answerAll(hms(9, 0, 10));
    ASSERT_EQ(d.attempt().pageNumber, 2);
    d.tick(hms(9, 5, 0));
    EXPECT_EQ(d.attempt().endReason, EndReason::TimeOut);
    EXPECT_EQ(d.attempt().pageNumber, 2);            // page 2 names a next page: not moved on
    EXPECT_TRUE(d.timerRunning(DrillTimer::HandOff));
    run.handOff(hms(9, 5, 2));
    ASSERT_EQ(run.recorder.records.size(), 1u);
    EXPECT_EQ(run.recorder.records[0].second, resultcode::kTimeRanOut);
}

// The level name "練習" makes a practice level: no attempt counter, no give-up, no record, and a
// return to the student screen.
TEST(DrillAttempt, aPracticeLevelRecordsNothingAndReturnsToTheStudentScreen)
{
    DrillRun run(threeBlanks());
    run.setup.levelName = QStringLiteral("練習");
    DrillController& d = run.open(hms(9, 0, 0));
    EXPECT_EQ(d.levelAttemptText(), QStringLiteral("－"));
    EXPECT_FALSE(d.giveUpShown());
    run.answerAll(hms(9, 0, 30));
    run.handOff(hms(9, 0, 32));
    EXPECT_TRUE(run.recorder.records.empty());
    EXPECT_EQ(d.nextScreen(), NextScreen::StudentScreen);
}

// The moments at which endPractice is tried: running, paused after a redo, or looking at an
// earlier page.
enum class PracticeMoment { Running, Paused, Viewing };
struct PracticeEndCase {
    const char* name;
    PracticeMoment moment;
};
class PracticeLevelEnd : public testing::TestWithParam<PracticeEndCase> {};

TEST_P(PracticeLevelEnd, leavesForTheStudentScreenAtOnceAndRecordsNothing)
{
    const QString first = QStringLiteral("ABCDE-0001関連.txt"), second = QStringLiteral("ABCDE-0001b.txt");
    DrillRun run(Sheet(first).blank(1, "あ").next(second).build());
    run.pages.files[second] = Sheet(second).blank(1, "か").blank(2, "き").build();
    run.setup.levelName = QStringLiteral("練習");
    DrillController& d = run.open(hms(9, 0, 0));
    ASSERT_TRUE(d.attempt().started);
    run.answerAll(hms(9, 0, 10));                     // on to page 2
    switch (GetParam().moment) {
    case PracticeMoment::Running: break;
    case PracticeMoment::Paused:
        d.redo(hms(9, 0, 20));
        ASSERT_TRUE(d.retryShown());
        break;
    case PracticeMoment::Viewing:
        d.previousPageView();
        ASSERT_TRUE(d.viewOnly());
        break;
    }
    EXPECT_FALSE(d.giveUpShown());
    EXPECT_TRUE(d.practiceEndShown());
    // Whatever the moment, endPractice ends the attempt and stops all three timers, so the later
    // tick and hand-off record nothing.
    d.endPractice();
    EXPECT_TRUE(d.attempt().ended);
    EXPECT_EQ(d.nextScreen(), NextScreen::StudentScreen);
    EXPECT_FALSE(d.practiceEndShown());
    for (DrillTimer t : {DrillTimer::Clock, DrillTimer::Stopwatch, DrillTimer::HandOff})
        EXPECT_FALSE(d.timerRunning(t));
    d.tick(hms(9, 5, 0));
    run.handOff(hms(9, 5, 1));
    EXPECT_TRUE(run.recorder.records.empty());
}

INSTANTIATE_TEST_SUITE_P(Drill, PracticeLevelEnd,
                         testing::Values(PracticeEndCase{"while it runs", PracticeMoment::Running},
                                         PracticeEndCase{"after a redo", PracticeMoment::Paused},
                                         PracticeEndCase{"while an earlier page is viewed", PracticeMoment::Viewing}),
                         ByName());

// In practice mode, opening does not start the attempt or the clock; endPractice before the start
// goes straight to the student screen.
TEST(DrillAttempt, practiceModeWaitsForTheStartButton)
{
    DrillRun run(threeBlanks());
    run.setup.practiceMode = true;
    DrillController& d = run.open(hms(9, 0, 0));
    EXPECT_FALSE(d.attempt().started);
    EXPECT_TRUE(d.startShown());
    EXPECT_TRUE(d.practiceAvailable());
    EXPECT_FALSE(d.timerRunning(DrillTimer::Clock));
    d.endPractice();
    EXPECT_EQ(d.nextScreen(), NextScreen::StudentScreen);
    EXPECT_TRUE(run.recorder.records.empty());
}

TEST(DrillAttempt, countdownTicksDisappearOverTheLastTenSecondsBeforeEachLine)
{
    DrillRun run(threeBlanks(), 100);
    run.setup.passTime = 50;
    DrillController& d = run.open(hms(9, 0, 0));
    d.tick(hms(9, 0, 40));
    // With a pass time of 50, ticks 30 to 39 vanish one per second as elapsed time goes from 41 to
    // 50 s.
    for (int t = 10; t < 40; ++t)
        EXPECT_FALSE(d.tickHidden(t)) << t;
    d.tick(hms(9, 0, 41));                           // pass time − 9
    EXPECT_TRUE(d.tickHidden(30));
    EXPECT_FALSE(d.tickHidden(31));
    d.tick(hms(9, 0, 46));                           // a skipped second still hides its tick
    for (int t = 30; t <= 35; ++t)
        EXPECT_TRUE(d.tickHidden(t)) << t;
    EXPECT_FALSE(d.tickHidden(36));
    d.tick(hms(9, 0, 50));
    for (int t = 10; t < 40; ++t)
        EXPECT_EQ(d.tickHidden(t), t >= 30) << t;
}

TEST(DrillAttempt, aPageThatCannotBeLoadedEndsTheDrillWithAMessageAndNoRecord)
{
    DrillRun run(threeBlanks());
    run.setup.firstFile = QStringLiteral("ABCDE-0001ない.txt");
    DrillController& d = run.open(hms(9, 0, 0));
    // A first page that cannot be loaded never starts the attempt; the message names the file and
    // the drill leaves for the student screen.
    EXPECT_FALSE(d.attempt().started);
    EXPECT_TRUE(d.errorMessage().contains(QStringLiteral("ない")));
    EXPECT_EQ(d.nextScreen(), NextScreen::StudentScreen);
    EXPECT_TRUE(run.recorder.records.empty());
}

TEST(DrillAttempt, theMinutesDisplayCountsWholeMinutesSinceTheNameWasChosen)
{
    DrillRun run(threeBlanks());
    // The name was chosen at 8:50:00, as whole seconds of the day.
    run.setup.nameChosenAt = int(hms(8, 50, 0));
    DrillController& d = run.open(hms(8, 55, 0));
    EXPECT_EQ(d.minutesSinceName(), 5);
    d.minutesTick(hms(8, 59, 59));
    // Only whole minutes count, so 9 min 59 s shows 9.
    EXPECT_EQ(d.minutesSinceName(), 9);
    d.minutesTick(hms(9, 0, 5));
    EXPECT_EQ(d.minutesSinceName(), 10);
}

namespace {

// A page with every stage: pictures first, two markers with one dummy box (41), three blanks, and
// two sentences with bracketed blanks. The drill meets them in the order PicturesFirst, Markers,
// Blanks, Sentences.
Worksheet everyStage()
{
    return Sheet(QStringLiteral("ABCDE-0001全部.txt"))
        .pictureRule(PictureRule::First)
        .picture(1, "p1.bmp").picture(2, "p2.bmp").picture(3, "p3.bmp")
        .blank(1, "あ").marker(1)
        .blank(2, "い").marker(2)
        .dummyBox(41)
        .blank(3, "う")
        .sentence(QStringLiteral("【1か】です＊こ＊"))
        .sentence(QStringLiteral("【2き】と【2く】＊け"))
        .build();
}

// For each slot i, drags between slot i and any later slot j whose placed picture is the file that
// belongs at i. The reference tracks the pictures as the drags change them.
void putPicturesBack(DrillController& d)
{
    const auto& pics = d.page()->sheet().pictures;
    for (int i = 1; i <= 3; ++i)
        for (int j = i + 1; j <= 3; ++j)
            if (pics[j].placed == pics[i].file)
                d.dragPicture(i, j);
}

} // namespace

TEST(DrillAttempt, aWholeAttemptRunsEveryStageInOrderAndRecordsItsTime)
{
    DrillRun run(everyStage());
    // The drawn numbers fix how the pictures are shuffled, so the attempt is the same on every
    // run.
    run.random = FixedRandom({0.3, 0.8, 0.1, 0.6, 0.95, 0.45});
    DrillController& d = run.open(hms(14, 0, 0));
    EXPECT_EQ(d.attempt().allowance, 3);               // 3 words + 2 sentences + 2 markers
    ASSERT_EQ(d.page()->stage(), Stage::PicturesFirst);
    putPicturesBack(d);
    d.judgePictures(hms(14, 0, 10));
    ASSERT_EQ(d.page()->stage(), Stage::Markers);
    d.clickMarker(41, hms(14, 0, 12));                 // a dummy box: one wrong answer
    EXPECT_TRUE(d.lampRed(1));
    // markerQuestion names the box the current marker asks for; clicking it repeats until the
    // stage moves on.
    while (d.page()->stage() == Stage::Markers)
        d.clickMarker(d.page()->markerQuestion(), hms(14, 0, 15));
    ASSERT_EQ(d.page()->stage(), Stage::Blanks);
    run.answerAll(hms(14, 0, 30));
    ASSERT_EQ(d.page()->stage(), Stage::Sentences);
    for (int n = 0; n < 2; ++n) {
        const SentenceStage& s = d.page()->sentences();
        const int blanks = int(s.openAnswers().size());
        for (int b = 0; b < blanks; ++b)
            d.chooseCandidate(int(s.choices().indexOf(s.openAnswers().first())), hms(14, 0, 45));
    }
    EXPECT_EQ(d.page()->stage(), Stage::Finished);
    EXPECT_TRUE(d.attempt().finished);
    EXPECT_FALSE(d.redoShown());
    const std::vector<Cue> cues = d.takeCues();
    // The picture judgement gives the first cue, and the dummy box gives the only wrong cue.
    EXPECT_EQ(cues.front(), Cue::Judge);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), Cue::Wrong), 1);
    run.handOff(hms(14, 0, 47));
    ASSERT_EQ(run.recorder.records.size(), 1u);
    // From 14:00:00 to the last choice at 14:00:45 is 45 s.
    EXPECT_EQ(run.recorder.records[0], std::make_pair(4, 45));
}

TEST(DrillAttempt, threeFailedPictureJudgementsDisqualify)
{
    DrillRun run(everyStage());
    run.random = FixedRandom({0.3, 0.8, 0.1, 0.6, 0.95, 0.45});
    DrillController& d = run.open(hms(14, 0, 0));
    // Three judgements with the pictures still shuffled disqualify, and later sorting and judging
    // no longer move the stage.
    for (int i = 0; i < 3; ++i)
        d.judgePictures(hms(14, 0, 5 + i));
    EXPECT_TRUE(d.attempt().disqualified);
    putPicturesBack(d);                                // too late: ignored
    d.judgePictures(hms(14, 0, 9));
    EXPECT_EQ(d.page()->stage(), Stage::PicturesFirst);
    run.handOff(hms(14, 0, 10));
    ASSERT_EQ(run.recorder.records.size(), 1u);
    EXPECT_EQ(run.recorder.records[0].second, resultcode::kDisqualified);
}

TEST(DrillAttempt, aPracticeLevelShowsTheTimedStatusPanelOfARecordedLevel)
{
    // A practice level runs on 600-second lines: limit 3000 s, pass mark 600 of 3000 bar units.
    DrillRun run(threeBlanks(), 600);
    run.setup.levelName = QStringLiteral("練習");
    run.setup.passTime = 600;
    DrillController& d = run.open(hms(9, 0, 0));
    EXPECT_EQ(d.attempt().timeLimit, 3000);
    // Here the counter counts up from 0. With a 3000-unit bar over 3000 s the scale is 1, so 25 s
    // draws 25 units.
    EXPECT_EQ(d.counterText(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(d.passMarkWidth(), 600.0);
    EXPECT_DOUBLE_EQ(d.minimumMarkWidth(), 600.0);
    EXPECT_TRUE(d.minimumMarkShown());
    d.tick(hms(9, 0, 25));
    EXPECT_EQ(d.counterText(), QStringLiteral("25"));
    EXPECT_DOUBLE_EQ(d.elapsedBarWidth(), 25.0);
    d.tick(hms(9, 50, 0));
    // 9:50:00 is 3000 s after the start; the time-out still records nothing for a practice level.
    EXPECT_EQ(d.attempt().endReason, EndReason::TimeOut);
    run.handOff(hms(9, 50, 2));
    EXPECT_TRUE(run.recorder.records.empty());
    EXPECT_EQ(d.nextScreen(), NextScreen::StudentScreen);
}

TEST(DrillAttempt, aLevelThatIsNotRecordableCountsDownItsOpenersLimit)
{
    DrillRun run(threeBlanks());
    run.setup.recordable = false;
    run.setup.timeLimit = 500;
    DrillController& d = run.open(hms(9, 0, 0));
    // A level that cannot be recorded shows its own limit of 500 on the counter, fills the whole
    // bar up to the pass mark and hides the minimum mark.
    EXPECT_EQ(d.counterText(), QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(d.passMarkWidth(), 3000.0);
    EXPECT_FALSE(d.minimumMarkShown());
}

TEST(DrillAttempt, thePreviousPageStaysDisabledWhilePicturesAreSorted)
{
    const QString first = QStringLiteral("ABCDE-0001関連.txt"), second = QStringLiteral("ABCDE-0001b.txt");
    DrillRun run(Sheet(first).blank(1, "あ").next(second).build());
    Sheet two(second);
    two.blank(1, "か").pictureRule(PictureRule::First);
    for (int i = 1; i <= 3; ++i)
        two.picture(i, QStringLiteral("絵%1.bmp").arg(i));
    run.pages.files[second] = two.build();
    run.random = FixedRandom({0.1, 0.7, 0.3, 0.9});
    DrillController& d = run.open(hms(9, 0, 0));
    run.answerAll(hms(9, 0, 10));
    ASSERT_EQ(d.attempt().pageNumber, 2);
    ASSERT_TRUE(d.page()->picturePanelShown());
    // While page 2's pictures are being sorted, the previous page is disabled and asking to view
    // it is ignored.
    EXPECT_FALSE(d.previousPageEnabled());
    d.previousPageView();
    EXPECT_FALSE(d.viewOnly());
    EXPECT_EQ(d.viewingPage(), 2);

    const auto& pics = d.page()->sheet().pictures;
    for (int i = 1; i <= 3; ++i)
        for (int j = i + 1; j <= 3; ++j)
            if (pics[j].placed == pics[i].file)
                d.dragPicture(i, j);
    d.judgePictures(hms(9, 0, 20));
    ASSERT_EQ(d.page()->stage(), Stage::Blanks);
    // Once the pictures are judged, the blanks stage opens and looking back is allowed again.
    EXPECT_TRUE(d.previousPageEnabled());
}
