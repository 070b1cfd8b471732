// The drill screen driven through its widgets, offscreen, over a small data tree.

#include "drillfixture.h"

#include "screens/drill/drillscreen_panels.h"
#include "drill/page.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>

using namespace kz;
using namespace kz::test;

namespace {
// Returns the file name the page model currently has placed in a picture slot. Slots are used as
// 1-based indices here, matching the loops over 1..3 below. Tests compare this with the slot's own
// file to tell whether the right picture sits in it.
QString placed(const DrillPage& p, int slot) { return p.sheet().pictures[slot].placed; }
} // namespace

// Each private slot is one Qt Test case, and a slot ending in _data supplies rows to the slot of
// the same name, which then runs once per row. Every case builds its own DrillFixture, so no
// screen state carries over from one case to the next.
class DrillScreenTest : public QObject {
    Q_OBJECT

private slots:
    void answeringEveryBlankRecordsOneResult();
    void aWordDraggedBackFromItsLabelReturnsToTheList();
    void endingsRecordTheirCodes_data();
    void endingsRecordTheirCodes();
    void picturesAreDraggedIntoPlaceAndJudged();
    void markerBoxesAreClicked();
    void aPauseIsNotCounted();
    void aMissingWorksheetGoesBackWithAMessage();
    void aPracticeLevelRecordsNothing();
    void aPracticeLevelCanBeLeftAtAnyMomentWithoutARecord_data();
    void aPracticeLevelCanBeLeftAtAnyMomentWithoutARecord();
    void everyBlankIsLeftToAnswerWhileAnEarlierStageRuns_data();
    void everyBlankIsLeftToAnswerWhileAnEarlierStageRuns();
    void theCandidateListKeepsItsPlaceAndNoChosenWordStaysMarked();
    void practicePanelsOpenAndPracticeEndCloses();
    void theCharacterPanelFillsALabel();
    void aSoundDeviceThatKeepsFailingEndsTheProgram();
    void pageFitsBothClassroomScreens();
};

void DrillScreenTest::answeringEveryBlankRecordsOneResult()
{
    DrillFixture f;
    // Level 1 started with one argument runs as a recorded drill, while start(level, true) in the
    // practice tests opens practice mode instead.
    f.start(1);
    QVERIFY(f.find<QWidget>("wordPanel")->isVisible());
    QCOMPARE(f.find<QLabel>("promptLabel")->text(), QStringLiteral("青い部分は？"));
    QCOMPARE(f.find<QLabel>("nameLabel")->text(), QStringLiteral("山田太郎"));
    QCOMPARE(f.find<QLabel>("minutesLabel")->text(), QStringLiteral("30分"));
    // Four blanks are left at the start, which is the count the answering loop below must reach.
    QCOMPARE(f.find<QLabel>("remainingLabel")->text(), QStringLiteral("4"));
    QVERIFY(f.button("giveUpButton")->isVisible());
    QVERIFY(!f.button("startButton")->isVisible());
    // The blue blank is the current question, shown empty.
    const int first = f.page().currentQuestion();
    DrillLabel* blank = f.frm->area()->label(first);
    QVERIFY(blank->isVisible());
    QVERIFY(blank->text().isEmpty());
    // The highlight is checked on the page model as well as on the widget, since the model's
    // current question is what the loop below follows.
    QCOMPARE(f.page().label(first).backColour, DrillPage::kHighlightBack);
    QCOMPARE(f.find<QLabel>("wordLabel5")->text(), QStringLiteral("日本の都市"));

    int answered = 0;
    // currentQuestion moves on after each right answer, so the loop always answers whichever blank
    // is current. Each answer comes after pass(5), so four answers give the recorded time of 4 × 5
    // = 20 checked below.
    while (f.page().stage() == Stage::Blanks) {
        f.pass(5);
        const int label = f.page().currentQuestion();
        f.answerRight();
        QCOMPARE(f.frm->area()->label(label)->text(), f.page().sheet().labels[label].answer);
        // This guard fails on a fifth answer, so a stage that never leaves Blanks cannot loop
        // forever.
        QVERIFY(++answered <= 4);
    }
    QCOMPARE(answered, 4);
    // Exactly one cue per right answer and nothing else has been played up to this point.
    QCOMPARE(f.output.played().size(), 4);   // the right-answer cue after each
    QVERIFY(f.output.played().first().endsWith(QStringLiteral("cue2.wav")));
    QVERIFY(f.find<QLabel>("busyPanel")->isVisible());
    QCOMPARE(f.find<QLabel>("busyPanel")->text(), QStringLiteral("成績記録中"));

    // The spy is made before the hand-off is triggered so the finished signal cannot be missed.
    // The timer slot is called directly after moving the clock, and done.wait runs the event loop
    // for up to 3000 ms in case the signal arrives later.
    QSignalSpy done(f.frm.get(), &MainFrm::finished);
    f.clock.set(f.clock.now().addMSecs(1500));
    f.frm->onHandOffTimer();
    QVERIFY(done.wait(3000));
    const auto recs = f.records();
    QCOMPARE(recs.size(), size_t(1));
    // Student 7 and level 1 come from the fixture, and the time of 20 is the four pass(5) steps.
    // The session's last result must agree with the record written to the file.
    QCOMPARE(int(recs[0].record.studentNumber), 7);
    QCOMPARE(int(recs[0].record.level), 1);
    QCOMPARE(int(recs[0].record.resultTime), 20);
    QCOMPARE(f.session->visit.lastResult().resultTime, 20);
    QCOMPARE(f.session->visit.lastResult().endReason, EndReason::Normal);
    QCOMPARE(f.session->visit.lastResult().flags.recordNumber, qint64(1));
    QCOMPARE(done.size(), 1);
}

void DrillScreenTest::aWordDraggedBackFromItsLabelReturnsToTheList()
{
    DrillFixture f;
    f.start(1);
    const int label = f.page().currentQuestion();
    const QString word = f.page().sheet().labels[label].answer;
    f.answerRight();
    // A right answer takes its word out of the candidate list.
    QVERIFY(f.words()->findItems(word, Qt::MatchExactly).isEmpty());
    DrillLabel* source = f.frm->area()->label(label);
    QListWidget* list = f.words();
    // QTest mouse positions are local to the widget that receives them. The list's centre is
    // therefore mapped to global coordinates and back into the source label's, and the release
    // goes to the pressed label at a point lying over the list.
    const QPoint over = source->mapFromGlobal(list->mapToGlobal(list->rect().center()));
    QTest::mousePress(source, Qt::LeftButton, {}, source->rect().center());
    QTest::mouseRelease(source, Qt::LeftButton, {}, over);
    // After the drop the word is back in the list exactly once, the label is empty, and the blank
    // counts as unanswered again, so four remain.
    QCOMPARE(list->findItems(word, Qt::MatchExactly).size(), 1);
    QVERIFY(source->text().isEmpty());
    QCOMPARE(f.find<QLabel>("remainingLabel")->text(), QStringLiteral("4"));

    // Let go anywhere else and nothing happens.
    f.answerRight();
    // Which blank took the second answer is not fixed, so this scans labels 1..4 for the filled
    // one. A result of 0 means none was filled, and the QVERIFY below rejects that.
    const int filled = [&] {
        for (int i = 1; i <= 4; ++i)
            if (!f.frm->area()->label(i)->text().isEmpty())
                return i;
        return 0;
    }();
    QVERIFY(filled);
    DrillLabel* other = f.frm->area()->label(filled);
    QTest::mousePress(other, Qt::LeftButton, {}, other->rect().center());
    // Releasing 60 pixels below the label's centre is the "anywhere else" drop, and the label must
    // keep its word.
    QTest::mouseRelease(other, Qt::LeftButton, {}, other->rect().center() + QPoint(0, 60));
    QVERIFY(!other->text().isEmpty());
}

// Selects which of the three non-normal endings a row drives. Q_DECLARE_METATYPE lets
// QTest::addColumn carry the enum.
enum class Ending { WrongAnswers, GiveUp, TimeOut };
Q_DECLARE_METATYPE(Ending)

void DrillScreenTest::endingsRecordTheirCodes_data()
{
    // code is the expected resultTime and reason the integer of endReason. busy is the caption the
    // busy panel must show. In these endings resultTime holds a code rather than an elapsed time.
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("busy");
    // Wrong answers record 5000 with reason 3 and a give-up records 6000 with reason 2. A timeout
    // records 99999 with reason 1 and is the only ending with a different caption.
    QTest::newRow("the third wrong answer disqualifies") << Ending::WrongAnswers << 5000 << 3 << QStringLiteral("成績記録中");
    QTest::newRow("a give-up confirmed with OK") << Ending::GiveUp << 6000 << 2 << QStringLiteral("成績記録中");
    QTest::newRow("five times the minimum line runs out") << Ending::TimeOut << 99999 << 1 << QStringLiteral("時間切れ");
}

void DrillScreenTest::endingsRecordTheirCodes()
{
    QFETCH(Ending, ending);
    QFETCH(int, code);
    QFETCH(int, reason);
    QFETCH(QString, busy);
    DrillFixture f;
    f.start(1);
    // Allowance 3: lamps 1 and 2 shown, white.
    QVERIFY(f.find<QFrame>("lamp1")->isVisible());
    QVERIFY(f.find<QFrame>("lamp2")->isVisible());
    QVERIFY(!f.find<QFrame>("lamp3")->isVisible());
    switch (ending) {
    case Ending::WrongAnswers: {
        const int asked = f.page().currentQuestion();
        // Each wrong answer lights the next lamp in order, and the same blank stays asked. The
        // third wrong answer goes past the two lamps, ends the drill and plays cue3.
        f.answerWrong();
        QVERIFY(f.find<QFrame>("lamp1")->property("lit").toBool());
        QVERIFY(!f.find<QFrame>("lamp2")->property("lit").toBool());
        QCOMPARE(f.page().currentQuestion(), asked);   // the same blank stays
        f.answerWrong();
        QVERIFY(f.find<QFrame>("lamp2")->property("lit").toBool());
        // After two wrong answers the drill is still running.
        QVERIFY(!f.find<QWidget>("busyPanel")->isVisible());
        f.answerWrong();
        QVERIFY(f.output.played().last().endsWith(QStringLiteral("cue3.wav")));
        break;
    }
    case Ending::GiveUp: {
        MessageCapture boxes;
        // MessageCapture answers the boxes in order. The first give-up is cancelled, so only one
        // box has been shown and the drill goes on. The second click is confirmed.
        boxes.answers = {false, true}; // Cancel, then OK
        f.button("giveUpButton")->click();
        QCOMPARE(boxes.messages().size(), size_t(1));
        QCOMPARE(boxes.messages()[0].text, QStringLiteral("本当にギブアップしますか"));
        QCOMPARE(boxes.messages()[0].title, QStringLiteral("関連図"));
        QVERIFY(!f.find<QWidget>("busyPanel")->isVisible());
        f.button("giveUpButton")->click();
        QCOMPARE(boxes.messages().size(), size_t(2));
        break;
    }
    case Ending::TimeOut:
        // pass(299) still leaves the drill running, and the single further step of pass(1) reaches
        // the limit and times the drill out.
        f.pass(299);
        QVERIFY(!f.find<QWidget>("busyPanel")->isVisible());
        f.pass(1);
        break;
    }
    // Whichever way the drill ended, these checks are shared: the busy panel shows the row's
    // caption and the give-up button is gone.
    QVERIFY(f.find<QWidget>("busyPanel")->isVisible());
    QCOMPARE(f.find<QLabel>("busyPanel")->text(), busy);
    QVERIFY(!f.button("giveUpButton")->isVisible());
    // An answer given after the end must not change the outcome, which the record count of 1 and
    // the code checked below confirm.
    f.answerRight();                                  // too late: ignored
    QSignalSpy done(f.frm.get(), &MainFrm::finished);
    f.frm->onHandOffTimer();
    QVERIFY(done.wait(3000));
    const auto recs = f.records();
    QCOMPARE(recs.size(), size_t(1));
    // The file record and the session's last result must both carry the row's code.
    QCOMPARE(int(recs[0].record.resultTime), code);
    QCOMPARE(f.session->visit.lastResult().resultTime, code);
    QCOMPARE(int(f.session->visit.lastResult().endReason), reason);
}

void DrillScreenTest::picturesAreDraggedIntoPlaceAndJudged()
{
    DrillFixture f;
    // The pictures sheet is written before start so that level 3 finds it. Level 3 opens on the
    // picture stage.
    f.writePictures();
    f.start(3);
    QVERIFY(f.find<QWidget>("picturePanel")->isVisible());
    QVERIFY(!f.find<QWidget>("wordPanel")->isVisible());
    DrillArea* area = f.frm->area();
    // A picture that cannot be found is a framed place with its name.
    int missing = 0, found = 0;
    for (int i = 1; i <= 3; ++i) {
        DrillPicture* p = area->picture(i);
        QCOMPARE(p->pictureName(), placed(f.page(), i));
        (p->hasImage() ? found : missing) += 1;
    }
    // Exactly one of the three pictures has an image file the fixture can find. The other two are
    // shown as framed places that carry their names.
    QCOMPARE(found, 1);
    QCOMPARE(missing, 2);

    // The shuffle leaves a wrong picture somewhere: judging now counts a wrong answer.
    f.button("judgeButton")->click();
    QVERIFY(f.find<QFrame>("lamp1")->property("lit").toBool());
    QVERIFY(f.find<QWidget>("picturePanel")->isVisible());

    // Drags one picture slot onto another, mapping the target's centre into the source's
    // coordinates the same way as the word drag above.
    auto drag = [&](int from, int to) {
        DrillPicture* src = area->picture(from);
        DrillPicture* dst = area->picture(to);
        QTest::mousePress(src, Qt::LeftButton, {}, src->rect().center());
        QTest::mouseRelease(src, Qt::LeftButton, {}, src->mapFromGlobal(dst->mapToGlobal(dst->rect().center())));
    };
    const QString before = placed(f.page(), 1);
    drag(1, 1);                                       // onto itself: nothing
    QCOMPARE(placed(f.page(), 1), before);
    // For each slot i, this finds the slot j holding i's own file and drags it into i. The
    // placed(i) != own test skips slots that are already right. Afterwards both the model and the
    // widget must name i's own file.
    for (int i = 1; i <= 3; ++i) {
        const QString own = f.page().sheet().pictures[i].file;
        for (int j = 1; j <= 3; ++j)
            if (j != i && placed(f.page(), j) == own && placed(f.page(), i) != own) {
                drag(j, i);
                break;
            }
        QCOMPARE(placed(f.page(), i), own);
        QCOMPARE(area->picture(i)->pictureName(), own);
    }
    // With every picture home, judging succeeds: cue1 plays and the stage moves on to Blanks. This
    // shows level 3 runs pictures before the blanks.
    f.button("judgeButton")->click();
    QVERIFY(!f.find<QWidget>("picturePanel")->isVisible());
    QVERIFY(f.find<QWidget>("wordPanel")->isVisible());
    QVERIFY(f.output.played().last().endsWith(QStringLiteral("cue1.wav")));
    QCOMPARE(f.page().stage(), Stage::Blanks);
}

void DrillScreenTest::markerBoxesAreClicked()
{
    DrillFixture f;
    f.writeMarkers();
    f.start(4);
    QVERIFY(f.find<QWidget>("markerPanel")->isVisible());
    for (int round = 0; round < 2; ++round) {
        // Each round asks one marker, whose term label shows the matching label's answer. Clicking
        // the box with that label's number answers it.
        const int asked = f.page().markerQuestion();
        QCOMPARE(f.find<QLabel>("markerTermLabel")->text(), f.page().sheet().labels[asked].answer);
        QVERIFY(f.frm->area()->markerBox(41)->isVisible());
        if (round == 0) {
            // Only in the first round is the dummy box clicked first. That counts a wrong answer
            // and leaves the same marker asked.
            QTest::mouseClick(f.frm->area()->markerBox(41), Qt::LeftButton);   // the dummy box
            QVERIFY(f.find<QFrame>("lamp1")->property("lit").toBool());
            QCOMPARE(f.page().markerQuestion(), asked);
        }
        QTest::mouseClick(f.frm->area()->markerBox(asked), Qt::LeftButton);
    }
    // After two answered markers the marker stage is over and the word panel takes its place.
    QVERIFY(!f.find<QWidget>("markerPanel")->isVisible());
    QVERIFY(f.find<QWidget>("wordPanel")->isVisible());
}

void DrillScreenTest::aPauseIsNotCounted()
{
    DrillFixture f;
    f.start(1);
    // Five steps are counted before the pause.
    f.pass(5);
    f.button("redoButton")->click();
    // The page shows every text to look at; the way back is "再トライ" (or a give-up), not
    // "練習終わり", which would leave without a record.
    QVERIFY(f.button("retryButton")->isVisible());
    QVERIFY(!f.button("redoButton")->isVisible());
    QVERIFY(f.find<QWidget>("memorisePanel")->isVisible());
    QVERIFY(!f.button("practiceEndButton")->isVisible());
    QVERIFY(!f.find<QWidget>("wordPanel")->isVisible());
    QCOMPARE(f.frm->area()->label(1)->text(), QStringLiteral("東京"));
    // drillTimer0 stops while paused. The 40-second jump and the direct stopwatch call that follow
    // must add nothing.
    QVERIFY(!f.frm->findChild<QTimer*>("drillTimer0")->isActive());   // the clock stands
    f.clock.set(f.clock.now().addSecs(40));
    f.frm->onStopwatchTimer();
    f.button("retryButton")->click();
    QVERIFY(f.find<QWidget>("wordPanel")->isVisible());
    QVERIFY(f.frm->findChild<QTimer*>("drillTimer0")->isActive());
    // Four answers at pass(1) after the pause, added to the earlier 5, give the recorded time of
    // 9. The 40 paused seconds are left out.
    while (f.page().stage() == Stage::Blanks) {
        f.pass(1);
        f.answerRight();
    }
    QSignalSpy done(f.frm.get(), &MainFrm::finished);
    f.frm->onHandOffTimer();
    QVERIFY(done.wait(3000));
    QCOMPARE(int(f.records().at(0).record.resultTime), 9);
}

void DrillScreenTest::aMissingWorksheetGoesBackWithAMessage()
{
    DrillFixture f;
    MessageCapture boxes;
    // Level 1 is pointed at a worksheet file that does not exist.
    f.levels.level(1).file = QStringLiteral("12345-0001ないファイル.txt");
    QSignalSpy back(f.frm.get(), &MainFrm::backToStudent);
    f.start(1);
    // start itself emits backToStudent once and shows one box naming the file. QVERIFY2 prints
    // every captured message if the name is missing, and no results file is created.
    QCOMPARE(back.size(), 1);
    QCOMPARE(boxes.messages().size(), size_t(1));
    QVERIFY2(boxes.messages()[0].text.contains(QStringLiteral("ないファイル")), qPrintable(boxes.all()));
    QVERIFY(!QFile::exists(f.session->resultsFile().path()));
}

void DrillScreenTest::aPracticeLevelRecordsNothing()
{
    DrillFixture f;
    f.start(2);
    // A practice level shows no attempt number and offers no give-up.
    QCOMPARE(f.find<QLabel>("levelAttemptLabel")->text(), QStringLiteral("このレベル －回目"));
    QVERIFY(!f.button("giveUpButton")->isVisible());
    while (f.page().stage() == Stage::Blanks)
        f.answerRight();
    QSignalSpy back(f.frm.get(), &MainFrm::backToStudent);
    QSignalSpy done(f.frm.get(), &MainFrm::finished);
    // The hand-off of a practice level returns to the student screen instead of finishing.
    // qWait(50) lets any queued finished signal arrive before checking that none came.
    f.frm->onHandOffTimer();
    QCOMPARE(back.size(), 1);
    QTest::qWait(50);
    QCOMPARE(done.size(), 0);
    QVERIFY(!QFile::exists(f.session->resultsFile().path()));
}

void DrillScreenTest::aPracticeLevelCanBeLeftAtAnyMomentWithoutARecord_data()
{
    QTest::addColumn<bool>("paused");
    QTest::newRow("while it runs") << false;
    QTest::newRow("after やりなおし") << true;
}

void DrillScreenTest::aPracticeLevelCanBeLeftAtAnyMomentWithoutARecord()
{
    QFETCH(bool, paused);
    DrillFixture f;
    f.start(2);
    f.pass(5);
    f.answerRight();
    // The paused row checks that "練習終わり" is offered after a pause on a practice level, unlike the
    // recorded level in aPauseIsNotCounted.
    if (paused) {
        f.button("redoButton")->click();
        QVERIFY(f.button("retryButton")->isVisible());
    }
    QPushButton* end = f.button("practiceEndButton");
    QVERIFY(end->isVisible());
    QCOMPARE(end->text(), QStringLiteral("練習終わり"));
    QVERIFY(!f.button("giveUpButton")->isVisible());
    QSignalSpy back(f.frm.get(), &MainFrm::backToStudent);
    end->click();
    QCOMPARE(back.size(), 1);
    // Every timer on the screen must be stopped, and QVERIFY2 names any that is still running.
    for (QTimer* t : f.frm->findChildren<QTimer*>())
        QVERIFY2(!t->isActive(), qPrintable(t->objectName()));
    QVERIFY(!QFile::exists(f.session->resultsFile().path()));
}

void DrillScreenTest::everyBlankIsLeftToAnswerWhileAnEarlierStageRuns_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("panel");
    QTest::newRow("pictures first") << 3 << QStringLiteral("picturePanel");
    QTest::newRow("markers") << 4 << QStringLiteral("markerPanel");
}

void DrillScreenTest::everyBlankIsLeftToAnswerWhileAnEarlierStageRuns()
{
    QFETCH(int, level);
    QFETCH(QString, panel);
    DrillFixture f;
    // Both sheets are written so that either level finds the one it needs.
    f.writePictures();
    f.writeMarkers();
    f.start(level);
    QVERIFY(f.find<QWidget>(panel)->isVisible());
    // Two blanks are already counted as remaining while the earlier picture or marker stage is
    // still running.
    QCOMPARE(f.find<QLabel>("remainingLabel")->text(), QStringLiteral("2"));
}

void DrillScreenTest::theCandidateListKeepsItsPlaceAndNoChosenWordStaysMarked()
{
    DrillFixture f;
    // A short sentence, a long one and a middling one; the two longer ones have several blanks.
    f.writePlain(QStringList{
        QStringLiteral("【1犬】は動物＊猫＊"),
        QStringLiteral("日本の首都は【1東京】で、二番目に人の多い都市は【1横浜】、三番目は【1大阪】である。"
                       "政令指定都市は全国に二十あり、その多くは【1太平洋】の側にある。"),
        QStringLiteral("【1富士山】は日本でいちばん高い山で、【1静岡】県と【1山梨】県にまたがる。")});
    // The frame is given a fixed size before start, so the layout is measured at 1280×800.
    f.frm->resize(1280, 800);
    f.start(1);
    while (f.page().stage() == Stage::Blanks)
        f.answerRight();
    QCOMPARE(f.page().stage(), Stage::Sentences);
    QListWidget* list = f.find<QListWidget>("candidateList");
    QLabel* sentence = f.find<QLabel>("sentenceText");
    // top gives the list's y position in the frame's coordinates, and place keeps its first value
    // to compare against.
    auto top = [&] { return list->mapTo(f.frm.get(), QPoint(0, 0)).y(); };
    const int place = top();
    // After the layout has had time to run, the list must not have moved and must show no
    // selection or current item. The sentence label must also be at least as tall as
    // heightForWidth needs for its wrapped text.
    auto check = [&](const char* when) {
        QTest::qWait(20);   // the layout settles
        QVERIFY2(top() == place, when);
        QVERIFY2(list->selectedItems().isEmpty() && !list->currentItem(), when);
        // The display is never too low for what it shows.
        QVERIFY2(sentence->height() >= sentence->heightForWidth(sentence->width()), when);
    };
    // Double-clicks the first row whose text equals the first open answer for a right answer, or
    // the first row that differs for a miss. QFAIL ends the lambda and marks the test failed when
    // no row fits.
    auto choose = [&](bool right) {
        const QString first = f.page().sentences().openAnswers().first();
        for (int r = 0; r < list->count(); ++r)
            if ((list->item(r)->text() == first) == right) {
                doubleClick(list, r);
                return;
            }
        QFAIL("no such candidate");
    };

    bool several = false, missed = false;
    // The loop is capped at 20 passes. The first sentence with more than one open answer gets a
    // right answer, then a miss, then Return on the next button. Every other sentence is simply
    // answered right, and several and missed prove the multi-blank branch ran.
    for (int guard = 0; guard < 20 && f.page().stage() == Stage::Sentences; ++guard) {
        if (f.page().sentences().openAnswers().size() > 1 && !missed) {
            choose(true);
            check("after a right answer with blanks left");
            several = true;
            choose(false);
            check("after a miss");
            missed = true;
            QTest::keyClick(f.button("sentenceNextButton"), Qt::Key_Return);
            if (f.page().stage() == Stage::Sentences)
                check("at the next sentence");
        } else {
            choose(true);
            if (f.page().stage() == Stage::Sentences)
                check("after a right answer");
        }
    }
    QVERIFY(several);
    QVERIFY(missed);
    QCOMPARE(f.page().stage(), Stage::Finished);
}

void DrillScreenTest::practicePanelsOpenAndPracticeEndCloses()
{
    DrillFixture f;
    f.writePlain(QStringList{QStringLiteral("東京は【1日本】の首都＊大阪＊"),
                             QStringLiteral("日本でいちばん長い川は【1信濃川】で、いちばん広い平野は【1関東平野】、"
                                            "いちばん大きな湖は【1琵琶湖】である。")});
    // The second argument opens practice mode: the start button is shown, all labels are visible,
    // and the clock timer is not running.
    f.start(1, true);
    // Practice mode: nothing starts by itself, every label shows its text.
    QVERIFY(f.button("startButton")->isVisible());
    QVERIFY(f.find<QWidget>("memorisePanel")->isVisible());
    QVERIFY(!f.find<QWidget>("questionPanel")->isVisible());
    QVERIFY(!f.find<QWidget>("wordPanel")->isVisible());
    // Label 2 carries the word written between the ＊ marks of the first line.
    QCOMPARE(f.frm->area()->label(2)->text(), QStringLiteral("大阪"));
    QVERIFY(!f.frm->controller()->timerRunning(DrillTimer::Clock));

    // Pointing at a label highlights it and shows its comment.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(f.frm->area()->label(1), &enter);
    QVERIFY(f.page().label(1).highlighted);
    QVERIFY(f.frm->area()->commentBox()->isVisible());
    QCOMPARE(f.frm->area()->commentBox()->text().trimmed(), QStringLiteral("日本の首都"));

    f.button("toPracticeButton")->click();
    QVERIFY(!f.find<QWidget>("memorisePanel")->isVisible());
    QVERIFY(f.find<QWidget>("questionPanel")->isVisible());
    QCOMPARE(f.find<QLabel>("answerLine")->text(), QStringLiteral("？"));
    // The practice current question decides which blank is asked. That blank is empty and the
    // answer line shows "？" until the answer is asked for.
    const int asked = f.frm->controller()->practice().current();
    QVERIFY(f.frm->area()->label(asked)->text().isEmpty());
    f.button("showAnswerButton")->click();
    QCOMPARE(f.find<QLabel>("answerLine")->text(), f.page().sheet().labels[asked].answer);
    QVERIFY(f.button("memorisedButton")->isVisible());
    QVERIFY(f.button("practiceNextButton")->isVisible());
    // From the keyboard: "次へ" takes the focus and Enter, then "答えを見る" has it again.
    QCOMPARE(f.frm->focusWidget(), f.button("practiceNextButton"));
    QTest::keyClick(f.frm->focusWidget(), Qt::Key_Return);
    QCOMPARE(f.find<QLabel>("answerLine")->text(), QStringLiteral("？"));
    QCOMPARE(f.frm->focusWidget(), f.button("showAnswerButton"));
    // The keypad Enter key works on the button as Return did.
    QTest::keyClick(f.frm->focusWidget(), Qt::Key_Enter);
    QCOMPARE(f.find<QLabel>("answerLine")->text(),
             f.page().sheet().labels[f.frm->controller()->practice().current()].answer);

    // Automatic practice: the slider shows; the answer comes with the answer delay.
    f.button("autoButton")->click();
    QVERIFY(f.button("stopAutoButton")->isVisible());
    QVERIFY(f.find<QSlider>("speedSlider")->isVisible());
    QVERIFY(!f.button("sentencePracticeButton")->isVisible());
    // At slider value 50 the auto-answer timer interval must be 500 ms. The timer slot is then
    // called directly rather than waited for.
    f.find<QSlider>("speedSlider")->setValue(50);
    QCOMPARE(f.frm->findChild<QTimer*>("drillTimer2")->interval(), 500);
    f.frm->onAutoAnswerTimer();
    QCOMPARE(f.find<QLabel>("answerLine")->text(),
             f.page().sheet().labels[f.frm->controller()->practice().current()].answer);
    f.button("stopAutoButton")->click();
    QVERIFY(!f.find<QSlider>("speedSlider")->isVisible());

    // Sentence practice opens and closes.
    f.button("sentencePracticeButton")->click();
    QVERIFY(f.find<QWidget>("sentencePracticePanel")->isVisible());
    QVERIFY(!f.find<QWidget>("questionPanel")->isVisible());
    // The blank is held together by no-break spaces, so a line never breaks inside it.
    QCOMPARE(f.find<QLabel>("sentencePracticeText")->text(),
             QStringLiteral("東京は(\u00A0\u00A0\u00A0\u00A0\u00A0)の首都"));
    // A much longer sentence next: the buttons under it stay where the mouse is.
    QPushButton* next = f.button("sentencePracticeNextButton");
    // The next button's position is taken in frame coordinates before the longer sentence is
    // shown, and the test compares against it afterwards.
    const QPoint at = next->mapTo(f.frm.get(), QPoint(0, 0));
    QTest::keyClick(next, Qt::Key_Return);
    QTest::qWait(20);   // the layout settles
    QVERIFY(f.find<QLabel>("sentencePracticeText")->text().startsWith(QStringLiteral("日本でいちばん長い川は(")));
    QCOMPARE(next->mapTo(f.frm.get(), QPoint(0, 0)), at);
    f.button("sentencePracticeEndButton")->click();
    QVERIFY(!f.find<QWidget>("sentencePracticePanel")->isVisible());
    QVERIFY(f.find<QWidget>("questionPanel")->isVisible());

    // Show all returns from the question panel to the memorise panel.
    f.button("showAllButton")->click();
    QVERIFY(f.find<QWidget>("memorisePanel")->isVisible());

    QSignalSpy back(f.frm.get(), &MainFrm::backToStudent);
    // Ending practice returns to the student screen and writes no results file.
    f.button("practiceEndButton")->click();
    QCOMPARE(back.size(), 1);
    QVERIFY(!QFile::exists(f.session->resultsFile().path()));
}

void DrillScreenTest::theCharacterPanelFillsALabel()
{
    DrillFixture f;
    f.start(1, true);
    f.button("toPracticeButton")->click();
    const int label = f.frm->controller()->practice().current();
    const QString answer = f.page().sheet().labels[label].answer;
    // Clicking the asked blank in practice opens the character panel in place of the question
    // panel.
    QTest::mouseClick(f.frm->area()->label(label), Qt::LeftButton);
    QVERIFY(f.find<QWidget>("charPanel")->isVisible());
    QVERIFY(!f.find<QWidget>("questionPanel")->isVisible());
    // Escape closes it without an answer; a second click opens it again.
    QTest::keyClick(f.frm.get(), Qt::Key_Escape);
    QVERIFY(!f.find<QWidget>("charPanel")->isVisible());
    QTest::mouseClick(f.frm->area()->label(label), Qt::LeftButton);
    QVERIFY(f.find<QWidget>("charPanel")->isVisible());
    // A kana key that is not the next character starts the typing over.
    f.button("kanaKey1")->click();                     // "あ"
    QVERIFY(f.find<QLabel>("typedLabel")->text().isEmpty());
    // Each character of the answer is typed by clicking the visible choice button whose text is
    // that character, searching choice1 to choice10. QVERIFY2 reports any character that has no
    // button.
    for (QChar ch : answer) {
        QPushButton* choice = nullptr;
        for (int i = 1; i <= 10 && !choice; ++i) {
            QPushButton* b = f.button(QStringLiteral("choice%1").arg(i));
            if (b->isVisible() && b->text() == QString(ch))
                choice = b;
        }
        QVERIFY2(choice, qPrintable(QString(ch)));
        choice->click();
    }
    // Typing the last character fills the label, closes the panel and returns to the question
    // panel.
    QCOMPARE(f.frm->area()->label(label)->text(), answer);
    QVERIFY(!f.find<QWidget>("charPanel")->isVisible());
    QVERIFY(f.find<QWidget>("questionPanel")->isVisible());
    QVERIFY(!f.find<QFrame>("lamp1")->property("lit").toBool());   // practice counts nothing
}

void DrillScreenTest::aSoundDeviceThatKeepsFailingEndsTheProgram()
{
    DrillFixture f;
    MessageCapture boxes;
    // Every sound played from here on fails with the given message.
    f.output.failAlways(true, QStringLiteral("装置がありません"));
    f.start(1);
    // The spy is created after start, so only failures from the answers below are counted.
    QSignalSpy fatal(f.frm.get(), &MainFrm::fatalError);
    for (int i = 0; i < 3; ++i)
        f.answerRight();
    QCOMPARE(fatal.size(), 0);                        // three failures pass in silence
    f.answerRight();
    // The fourth failure raises fatalError and shows exactly one sound-error box, whose text
    // begins with the fixed notice.
    QCOMPARE(fatal.size(), 1);
    QCOMPARE(boxes.messages().size(), size_t(1));
    QCOMPARE(boxes.messages()[0].title, QStringLiteral("音声エラー"));
    QVERIFY(boxes.messages()[0].text.startsWith(QStringLiteral("音声がでません。先生を呼びなさい。")));
    // The screen is dead: no timer runs on, nothing is recorded.
    for (QTimer* t : f.frm->findChildren<QTimer*>())
        QVERIFY(!t->isActive());
    QVERIFY(!QFile::exists(f.session->resultsFile().path()));
}

void DrillScreenTest::pageFitsBothClassroomScreens()
{
    DrillFixture f;
    f.start(1);
    // Both window sizes are checked on the same running drill.
    for (QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        f.frm->resize(size);
        DrillArea* area = f.frm->area();
        const QRect page = area->pageRect();
        // The whole page is on screen, in its proportions, beside the word list.
        QVERIFY(area->rect().contains(page));
        // The 4:3 check allows a difference of up to 4 between width×3 and height×4. For example,
        // 960×720 gives 2880 − 2880 = 0.
        QVERIFY(std::abs(page.width() * 3 - page.height() * 4) <= 4);
        // The page must be at least 70% of the window's height, in integer arithmetic: 768×7/10 =
        // 537 and 1080×7/10 = 756.
        QVERIFY(page.height() >= size.height() * 7 / 10);
        const QRect list = QRect(f.words()->mapTo(f.frm.get(), QPoint(0, 0)), f.words()->size());
        // The page rectangle is moved from area coordinates into frame coordinates before testing
        // it against the word list's frame rectangle.
        QVERIFY(!QRect(area->mapTo(f.frm.get(), page.topLeft()), page.size()).intersects(list));
        // A label sits where its twips say.
        const QRect l1 = area->label(1)->geometry();
        // scale() turns twips into pixels. Label 1 sits 600 twips right of the page's left edge
        // and is 1800 twips wide, so at a scale of 0.05 it is offset 30 px and 90 px wide. The
        // tolerances of 1 and 2 px absorb rounding.
        QVERIFY(std::abs(l1.left() - (page.left() + int(600 * area->scale()))) <= 1);
        QVERIFY(std::abs(l1.width() - int(1800 * area->scale())) <= 2);
    }
}

QTEST_MAIN(DrillScreenTest)
#include "drillscreen_test.moc"
