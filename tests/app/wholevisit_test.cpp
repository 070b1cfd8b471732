// A student's whole visit through the program's own screens on the demonstration tree: the
// selection screen, the per-student screen, the drill, the finish screen and back, with the
// results file checked after each attempt.
//
// The tree is installed once for the whole program, so every test takes a student of its own.

#include "visitdriver.h"

#include "fieldfile/dates.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTextLayout>

namespace kz::test {
namespace {

// Content rows of the demonstration catalogue.
constexpr int kRegions = 0;   // 日本の地方と都道府県: 日本の七地方, 東北地方の県, 県庁所在地 (two pages)
// Row 1 of the content list; choose() compares visit.content() with row + 1, so this row is
// content 2.
constexpr int kPlants = 1;    // 植物のつくり: 花のつくり (pictures first), 光合成と呼吸, 植物のなかま分け (pictures last)
// A student number, not a row, though it shares the value 1 with kPlants; choosing it signs the
// teacher in, since start() makes the passcode asker always answer SignedIn.
constexpr int kTeacher = 1;

// The reddest pixel within two pixels of `at`: a marker line drawn through `at` is there.
bool markerRedNear(const QImage& image, QPoint at)
{
    // A 5 by 5 window of 25 pixels around `at`, so a line that passes a pixel or two beside the
    // sampled point still counts.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            // Pixels outside the image are skipped, so near an edge fewer pixels are checked.
            if (!image.rect().contains(p))
                continue;
            const QColor c = image.pixelColor(p);
            // Only strong red counts: (200, 100, 100) passes, while (200, 120, 90) fails on green
            // and (170, 60, 60) fails on red.
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110)
                return true;
        }
    // Also false when the whole window lies off the image.
    return false;
}

// Whether `text` laid out in `font` at any width from 60 to 480 pixels breaks a line inside a
// blank "(     )".
bool aBlankIsSplit(const QString& text, const QFont& font)
{
    // An opening parenthesis, exactly five plain or no-break spaces and a closing one, the same
    // pattern the sentence test looks for on screen; static, so it is built once for all calls.
    static const QRegularExpression blank(QStringLiteral("\\([ \\x{00A0}]{5}\\)"));
    // Widths 60, 63, … 480: 141 layouts in all, each built fresh, because a QTextLayout is laid
    // out once per beginLayout/endLayout pair.
    for (int width = 60; width <= 480; width += 3) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        // Every line gets the same width; createLine returns an invalid line once the text is used
        // up, which ends the loop.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        // A blank is split when its first character and its last (capturedEnd − 1) fall on
        // different lines; for a blank starting at 10 that compares positions 10 and 16.
        for (auto it = blank.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            if (layout.lineForTextPosition(int(m.capturedStart())).lineNumber()
                != layout.lineForTextPosition(int(m.capturedEnd()) - 1).lineNumber())
                return true;
        }
    }
    // Reached only when no width splits any blank, so a text with no blank at all gives false.
    return false;
}

} // namespace

// Each slot builds its own VisitDriver and so its own Program, fixed clock and lock folder; only
// the demonstration tree and its results file are shared between slots.
class VisitTest : public QObject {
    Q_OBJECT
private slots:
    void aWholeVisitRecordsTheAttemptAndGoesRoundTheScreens();
    void practiceRunsWithoutARecordAndReturnsToTheStudent();
    // Each _data slot supplies the rows that the slot of the same name reads with QFETCH; QtTest
    // runs that slot once per row.
    void anAttemptThatDoesNotFinishRecordsItsCode_data();
    void anAttemptThatDoesNotFinishRecordsItsCode();
    void worksheetsWithPagesAndPicturesRunThrough_data();
    void worksheetsWithPagesAndPicturesRunThrough();
    void aSignedInTeacherSeesEveryLevelOpen();
    void theDrillNamesTheWorksheetAndItsMarkerLinesReachTheirBoxes_data();
    void theDrillNamesTheWorksheetAndItsMarkerLinesReachTheirBoxes();
    void aMissedSentenceGoesOnWithEnterAndItsBlanksStayWhole();
    void thePageButtonsKeepTheirPlaceWhileAnEarlierPageIsViewed();
    void aMissingSecondPageIsToldAndTheStudentScreenComesBack();
    void aFatalErrorOfTheDrillOrTheFinishScreenEndsTheProgram_data();
    void aFatalErrorOfTheDrillOrTheFinishScreenEndsTheProgram();
};

void VisitTest::aWholeVisitRecordsTheAttemptAndGoesRoundTheScreens()
{
    MessageCapture boxes;
    VisitDriver v;
    QVERIFY(v.start());
    QVERIFY(v.choose(kRegions, 5));
    QCOMPARE(v.session().visit.student().number, 5);
    // "-----" is what the line shows while the student has no attempt on the visit day.
    QCOMPARE(find<QLabel>(v.student(), QStringLiteral("todayLine1"))->text(), QStringLiteral("-----"));
    // The results file already holds the demonstration's records and those of earlier slots, so
    // each check counts growth from this size rather than an absolute number.
    const size_t before = v.records().size();

    QVERIFY(v.startLevel(1));
    QVERIFY(!v.student()->isVisible());
    QVERIFY(v.drill()->isVisible());
    QVERIFY2(v.controller().attempt().started, "a level button starts the attempt at once");
    // Read before answering, so the "もう一度" attempt below can be checked as exactly one more.
    const int earlier = v.controller().attempt().levelAttempts;
    // answerAll moves the fixed clock 2 s before each answer and returns the total, e.g. 20
    // answers give 40 seconds.
    const int seconds = v.answerAll();
    QVERIFY2(seconds > 0, qPrintable(boxes.all()));
    // answerAll stops as soon as the busy panel is shown, so its recording text must be up before
    // the hand-off runs.
    QCOMPARE(v.drill()->findChild<QLabel*>(QStringLiteral("busyPanel"))->text(), QStringLiteral("成績記録中"));
    // handOff does not move the fixed clock, so this is also the time the record should carry.
    const QDateTime endedAt = v.now();
    QVERIFY(v.handOff(ScreenCycle::Screen::Finish));
    QVERIFY(v.finish()->isVisible() && !v.drill()->isVisible());

    // One record more: this student, level 1, the time taken, today at the end of the attempt.
    const std::vector<NumberedRecord> after = v.records();
    QCOMPARE(after.size(), before + 1);
    const ResultRecord& r = after.back().record;
    QCOMPARE(int(r.studentNumber), 5);
    QCOMPARE(int(r.level), 1);
    // The driver's clock moved only through pass(), so the stored time equals the seconds
    // answerAll counted.
    QCOMPARE(int(r.resultTime), seconds);
    QCOMPARE(r.recordDate, dates::fromDate(kVisitDay.date()));
    // recordTime is a fraction of a day: 10:30:40 is 37840 s after midnight, about 0.43796 of a
    // day, and the product must lie within 2 s of that.
    QVERIFY(std::abs(r.recordTime * 86400 - QTime(0, 0).secsTo(endedAt.time())) < 2);

    QCOMPARE(find<QLabel>(v.finish(), QStringLiteral("resultLine"))->text(), QStringLiteral("今の成績：%1秒").arg(seconds));
    QVERIFY2(find<QLabel>(v.finish(), QStringLiteral("pointsLine"))->text().startsWith(QStringLiteral("獲得ポイント：")),
             qPrintable(find<QLabel>(v.finish(), QStringLiteral("pointsLine"))->text()));
    // The count line names the attempt number for this level, first here, second after "もう一度".
    QCOMPARE(find<QLabel>(v.finish(), QStringLiteral("countLine"))->text(), QStringLiteral(" (このレベル　1回目)"));
    // Waiting for the half-second timer; the buttons are clicked only once they are visible.
    QVERIFY(v.finishButtonsShown());

    // "もう一度": the same level again, as an attempt of its own.
    QVERIFY(VisitDriver::button(v.finish(), QStringLiteral("againButton"))->isVisible());
    VisitDriver::button(v.finish(), QStringLiteral("againButton"))->click();
    QCOMPARE(v.current(), ScreenCycle::Screen::Drill);
    QVERIFY(!v.finish()->isVisible());
    QCOMPARE(v.controller().attempt().level, 1);
    QVERIFY(v.controller().attempt().started);
    // The new attempt starts at once, without a level button, and counts as a separate attempt of
    // the level.
    QCOMPARE(v.controller().attempt().levelAttempts, earlier + 1);
    const int again = v.answerAll();
    QVERIFY(again > 0);
    QVERIFY(v.handOff(ScreenCycle::Screen::Finish));
    // Two records now, one per attempt.
    QCOMPARE(v.records().size(), before + 2);
    QCOMPARE(find<QLabel>(v.finish(), QStringLiteral("countLine"))->text(), QStringLiteral(" (このレベル　2回目)"));
    QVERIFY(v.finishButtonsShown());

    // "メニューへ": the per-student screen with the new counts.
    VisitDriver::button(v.finish(), QStringLiteral("menuButton"))->click();
    QCOMPARE(v.current(), ScreenCycle::Screen::Student);
    QVERIFY(v.student()->isVisible() && !v.finish()->isVisible());
    // The today line now starts with the day's attempt count, 2.
    QVERIFY2(find<QLabel>(v.student(), QStringLiteral("todayLine1"))->text().startsWith(QStringLiteral("2回/")),
             qPrintable(find<QLabel>(v.student(), QStringLiteral("todayLine1"))->text()));
    // The per-student screen must take keys again once it is back.
    QVERIFY(v.student()->keysAccepted());

    // "戻る(0)": the selection screen again.
    VisitDriver::button(v.student(), QStringLiteral("backButton"))->click();
    QCOMPARE(v.current(), ScreenCycle::Screen::Selection);
    QVERIFY(v.selection()->isVisible() && !v.student()->isVisible());
    // No message box may appear anywhere in the visit.
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void VisitTest::practiceRunsWithoutARecordAndReturnsToTheStudent()
{
    MessageCapture boxes;
    VisitDriver v;
    QVERIFY(v.start());
    QVERIFY(v.choose(kRegions, 6));
    const size_t before = v.records().size();

    QVERIFY(v.startLevel(1, true));
    // A practice button opens the drill without starting the attempt; practice has to be chosen on
    // the drill screen.
    QVERIFY2(!v.controller().attempt().started, "practice waits for the student");
    QVERIFY(v.controller().practiceAvailable());
    VisitDriver::button(v.drill(), QStringLiteral("toPracticeButton"))->click();
    VisitDriver::button(v.drill(), QStringLiteral("showAnswerButton"))->click();
    // Thirty seconds on the fixed clock, with one tick of the drill's clock, before the end button
    // is checked.
    v.pass(30);
    QVERIFY(VisitDriver::button(v.drill(), QStringLiteral("practiceEndButton"))->isVisible());
    VisitDriver::button(v.drill(), QStringLiteral("practiceEndButton"))->click();
    QCOMPARE(v.current(), ScreenCycle::Screen::Student);
    QVERIFY(v.student()->isVisible() && !v.drill()->isVisible());
    // Practice writes no record, and the today line stays as if nothing had been done.
    QCOMPARE(v.records().size(), before);
    QCOMPARE(find<QLabel>(v.student(), QStringLiteral("todayLine1"))->text(), QStringLiteral("-----"));
    QVERIFY(v.student()->keysAccepted());
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void VisitTest::anAttemptThatDoesNotFinishRecordsItsCode_data()
{
    QTest::addColumn<int>("student");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("resultLine");
    // The code column is what the record's resultTime holds instead of a number of seconds; each
    // row uses its own student so rows do not see each other's attempts.
    QTest::newRow("a give-up") << 7 << "giveUp" << 6000 << "ギブアップ";
    QTest::newRow("too many wrong answers") << 8 << "wrong" << 5000 << "！！間違いすぎ　失格！！";
    QTest::newRow("the time running out") << 9 << "timeOut" << 99999 << "記録なし";
}

void VisitTest::anAttemptThatDoesNotFinishRecordsItsCode()
{
    QFETCH(int, student);
    QFETCH(QString, how);
    QFETCH(int, code);
    QFETCH(QString, resultLine);
    MessageCapture boxes;
    VisitDriver v;
    QVERIFY(v.start());
    QVERIFY(v.choose(kRegions, student));
    const size_t before = v.records().size();
    QVERIFY(v.startLevel(1));
    // One right answer first, so the attempt is under way before it is broken off.
    v.answer(true);
    if (how == QLatin1String("giveUp")) {
        QPushButton* giveUp = VisitDriver::button(v.drill(), QStringLiteral("giveUpButton"));
        QVERIFY(giveUp->isVisible());
        giveUp->click();
        // Confirmed with OK (the capture's default answer).
        QCOMPARE(boxes.messages().size(), size_t(1));
        QCOMPARE(boxes.messages()[0].text, QStringLiteral("本当にギブアップしますか"));
        boxes.clear();
    } else if (how == QLatin1String("wrong")) {
        // At most 12 wrong answers, stopping at the first that disqualifies; each one also moves
        // the clock 2 s.
        for (int i = 0; i < 12 && !v.controller().attempt().disqualified; ++i)
            QVERIFY(v.answer(false));
        QVERIFY(v.controller().attempt().disqualified);
    } else {
        // One jump of the clock and one tick of the drill's clock, so the time-out must be seen in
        // a single tick.
        v.pass(5 * 950);   // five times the minimum line of level 1
        QCOMPARE(v.drill()->findChild<QLabel*>(QStringLiteral("busyPanel"))->text(), QStringLiteral("時間切れ"));
    }
    QVERIFY(v.handOff(ScreenCycle::Screen::Finish));
    const std::vector<NumberedRecord> after = v.records();
    QCOMPARE(after.size(), before + 1);
    QCOMPARE(int(after.back().record.studentNumber), student);
    QCOMPARE(int(after.back().record.level), 1);
    // The code, not seconds, is stored for each of the three ways of ending.
    QCOMPARE(int(after.back().record.resultTime), code);
    QCOMPARE(find<QLabel>(v.finish(), QStringLiteral("resultLine"))->text(), resultLine);
    QVERIFY(v.finishButtonsShown());
    VisitDriver::button(v.finish(), QStringLiteral("menuButton"))->click();
    QCOMPARE(v.current(), ScreenCycle::Screen::Student);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void VisitTest::worksheetsWithPagesAndPicturesRunThrough_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("pages");
    // Holds any Stage, not only picture stages: the sentence and marker rows reuse this column for
    // the stage they must meet.
    QTest::addColumn<int>("pictureStage");   // a Stage, or Idle for none
    QTest::newRow("県庁所在地 on two pages") << kRegions << 5 << 2 << int(Stage::Idle);
    QTest::newRow("花のつくり with pictures first") << kPlants << 1 << 1 << int(Stage::PicturesFirst);
    QTest::newRow("植物のなかま分け with pictures last") << kPlants << 5 << 1 << int(Stage::PicturesLast);
    QTest::newRow("光合成と呼吸 with sentences") << kPlants << 3 << 1 << int(Stage::Sentences);
    QTest::newRow("日本の七地方 with marker boxes") << kRegions << 1 << 1 << int(Stage::Markers);
}

void VisitTest::worksheetsWithPagesAndPicturesRunThrough()
{
    QFETCH(int, content);
    QFETCH(int, level);
    QFETCH(int, pages);
    QFETCH(int, pictureStage);
    MessageCapture boxes;
    VisitDriver v;
    QVERIFY(v.start());
    // The teacher may start any level.
    QVERIFY(v.choose(content, kTeacher));
    const size_t before = v.records().size();
    QVERIFY(v.startLevel(level));
    QList<Stage> stages;
    // answerAll raises this to the highest pageNumber seen, so a two-page sheet gives 2.
    int reached = 0;
    const int seconds = v.answerAll(&stages, &reached);
    QVERIFY2(seconds > 0, qPrintable(boxes.all()));
    QCOMPARE(reached, pages);
    if (Stage(pictureStage) != Stage::Idle)
        QVERIFY2(stages.contains(Stage(pictureStage)), "the worksheet's special stage was not met");
    QVERIFY(v.handOff(ScreenCycle::Screen::Finish));
    const std::vector<NumberedRecord> after = v.records();
    QCOMPARE(after.size(), before + 1);
    QCOMPARE(int(after.back().record.level), level);
    QCOMPARE(int(after.back().record.resultTime), seconds);   // the clock ran on over the pages
    // A comment's leading "\" is layout, never shown (中部地方 on 日本の七地方 has one).
    for (const QString& comment : v.markerComments)
        QVERIFY2(!comment.startsWith(u'\\'), qPrintable(comment));
    // markerComments is filled by answer() only on marker stages, so this check applies to the
    // marker row only.
    if (Stage(pictureStage) == Stage::Markers)
        QVERIFY2(v.markerComments.contains(QStringLiteral("北陸・中央高地・東海に分けられる")),
                 qPrintable(v.markerComments.join(u'|')));
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void VisitTest::theDrillNamesTheWorksheetAndItsMarkerLinesReachTheirBoxes_data()
{
    QTest::addColumn<QSize>("screen");
    // Two window sizes, so the line is checked after the area is laid out at each size.
    QTest::newRow("at 1280 x 800") << QSize(1280, 800);
    QTest::newRow("at 1024 x 768") << QSize(1024, 768);
}

void VisitTest::theDrillNamesTheWorksheetAndItsMarkerLinesReachTheirBoxes()
{
    QFETCH(QSize, screen);
    MessageCapture boxes;
    VisitDriver v;
    QVERIFY(v.start());
    QVERIFY(v.choose(kRegions, 11));
    QVERIFY(v.startLevel(1));                       // 日本の七地方, made by student 3
    MainFrm* f = v.drill();
    QCOMPARE(find<QLabel>(f, QStringLiteral("worksheetTitle"))->text(), QStringLiteral("日本の七地方"));
    QCOMPARE(find<QLabel>(f, QStringLiteral("authorLabel"))->text(), QStringLiteral("by 山田　花音"));

    // Through the marker stage to a blank whose marker box and joining line are shown.
    for (int guard = 0; guard < 40; ++guard) {
        const DrillPage& p = v.page();
        if (p.stage() == Stage::Blanks && p.markerLineVisible(p.currentQuestion()))
            break;
        QVERIFY(v.answer(true));
    }
    const DrillPage& p = v.page();
    const int label = p.currentQuestion();
    QVERIFY2(p.stage() == Stage::Blanks && p.markerLineVisible(label), "no blank with a marker box");

    // Resized and events processed so the area is laid out at this size before it is grabbed.
    f->resize(screen);
    QApplication::processEvents();
    DrillArea* area = f->area();
    // Both geometries are in the area's own coordinates, the same coordinates as the grabbed
    // image.
    const QImage shot = area->grab().toImage();
    const QRect labelRect = area->label(label)->geometry();
    const QRect boxRect = area->markerBox(label)->geometry();
    QVERIFY(area->markerBox(label)->isVisible());
    // Walk the line from the box's centre towards the label's: just outside the box it is drawn,
    // over the map picture beneath it.
    const QPointF from = QRectF(boxRect).center(), to = QRectF(labelRect).center();
    const double length = QLineF(from, to).length();
    QPoint outside;
    // Steps of one pixel from the box centre; the first point outside the box grown by 3 px on
    // each side is taken, clear of its border.
    for (double d = 0; d < length; d += 1) {
        const QPoint at = (from + (to - from) * (d / length)).toPoint();
        if (!boxRect.adjusted(-3, -3, 3, 3).contains(at)) {
            outside = at;
            break;
        }
    }
    // Stays a null point when every step lies inside the grown box, i.e. the box covers the way to
    // the label.
    QVERIFY(!outside.isNull());
    // A point inside the label would let the label's own pixels answer for the line.
    QVERIFY2(!labelRect.contains(outside), "the box touches its label");
    QVERIFY2(markerRedNear(shot, outside),
             qPrintable(QStringLiteral("no marker line at %1,%2").arg(outside.x()).arg(outside.y())));
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void VisitTest::aMissedSentenceGoesOnWithEnterAndItsBlanksStayWhole()
{
    MessageCapture boxes;
    VisitDriver v;
    QVERIFY(v.start());
    QVERIFY(v.choose(kPlants, kTeacher));
    QVERIFY(v.startLevel(3));                       // 光合成と呼吸: blanks, then sentences
    // Right answers through the blanks, at most 60, until the sentence stage is reached.
    for (int guard = 0; guard < 60 && v.page().stage() != Stage::Sentences; ++guard)
        QVERIFY(v.answer(true));
    QCOMPARE(v.page().stage(), Stage::Sentences);
    MainFrm* f = v.drill();
    auto* text = find<QLabel>(f, QStringLiteral("sentenceText"));
    auto* list = find<QListWidget>(f, QStringLiteral("candidateList"));
    auto* next = find<QPushButton>(f, QStringLiteral("sentenceNextButton"));
    QApplication::processEvents();
    // The shown sentence must hold a five-space blank, the pattern aBlankIsSplit checks.
    QVERIFY2(text->text().contains(QRegularExpression(QStringLiteral("\\([ \\x{00A0}]{5}\\)"))),
             qPrintable(text->text()));
    QVERIFY2(!aBlankIsSplit(text->text(), text->font()), qPrintable(text->text()));
    // The list's place in the drill window, recorded before the wrong answer shows "次へ".
    const QPoint listAt = list->mapTo(f, QPoint(0, 0));

    // A wrong choice shows "次へ" instead of moving on at once.
    QVERIFY(v.answer(false));
    QVERIFY(v.page().sentences().nextShown());
    QApplication::processEvents();
    QVERIFY(next->isVisible());
    // Focus must be on "次へ" for the key clicks below to press it.
    QCOMPARE(f->focusWidget(), next);
    QCOMPARE(list->mapTo(f, QPoint(0, 0)), listAt);   // the list stays where the student looks
    QVERIFY2(!aBlankIsSplit(text->text(), text->font()), qPrintable(text->text()));

    // Enter presses the focused "次へ", as Space does: the next sentence is asked.
    const QString missed = v.page().sentences().display();
    QTest::keyClick(f->focusWidget(), Qt::Key_Return);
    QVERIFY(!v.page().sentences().nextShown());
    // A different sentence is shown after Enter.
    QVERIFY(v.page().sentences().display() != missed);
    // Another wrong answer brings "次へ" back, so Space can be tried the same way.
    QVERIFY(v.answer(false));
    QApplication::processEvents();
    QTest::keyClick(f->focusWidget(), Qt::Key_Space);
    QVERIFY(!v.page().sentences().nextShown());
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void VisitTest::aSignedInTeacherSeesEveryLevelOpen()
{
    MessageCapture boxes;
    VisitDriver v;
    QVERIFY(v.start());
    // Student 30 has no attempt in the demonstration's results, so only level 1 is open.
    QVERIFY(v.choose(kRegions, 30));   // no attempt in the demonstration's results
    QVERIFY2(!VisitDriver::button(v.student(), QStringLiteral("startButton2"))->isEnabled(),
             "a student who has not cleared level 1 cannot start level 2");
    VisitDriver::button(v.student(), QStringLiteral("backButton"))->click();
    QCOMPARE(v.current(), ScreenCycle::Screen::Selection);

    // The same content again, so choose() clicks only the name list and its OK button.
    QVERIFY(v.choose(kRegions, kTeacher));
    QVERIFY(v.session().visit.teacherSignedIn());
    // Every level up to the screen's level count must be open for the teacher.
    for (int l = 1; l <= v.student()->levelCount(); ++l)
        QVERIFY2(VisitDriver::button(v.student(), QStringLiteral("startButton%1").arg(l))->isEnabled(),
                 qPrintable(QString::number(l)));
    QVERIFY(v.startLevel(6));
    QCOMPARE(v.controller().attempt().level, 6);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void VisitTest::thePageButtonsKeepTheirPlaceWhileAnEarlierPageIsViewed()
{
    MessageCapture boxes;
    VisitDriver v;
    QVERIFY(v.start());
    QVERIFY(v.choose(kRegions, kTeacher));
    QVERIFY(v.startLevel(5));
    // Right answers, at most 100, until the attempt moves past page 1.
    for (int i = 0; i < 100 && v.controller().attempt().pageNumber == 1; ++i)
        QVERIFY(v.answer(true));
    QCOMPARE(v.controller().attempt().pageNumber, 2);
    QPushButton* previous = VisitDriver::button(v.drill(), QStringLiteral("previousPageButton"));
    QPushButton* next = VisitDriver::button(v.drill(), QStringLiteral("nextPageButton"));
    // Delivers only pending layout requests, so geometries are final before they are compared
    // without running any other queued events or timers.
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); };
    settle();
    QVERIFY(previous->isVisible() && previous->isEnabled());
    const QRect previousAt = previous->geometry();
    const QRect nextAt = next->geometry();
    previous->click();   // page 1, view only: "やりなおし" goes away
    settle();
    // Viewing page 1 does not change the page being worked on; "次へ" returns to page 2.
    QCOMPARE(v.controller().viewingPage(), 1);
    QCOMPARE(previous->geometry(), previousAt);
    QCOMPARE(next->geometry(), nextAt);
    next->click();       // back to the page being worked on
    settle();
    QCOMPARE(v.controller().viewingPage(), 2);
    // Only "次へ" is compared on return, as the page being worked on is shown again.
    QCOMPARE(next->geometry(), nextAt);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

// A worksheet page that cannot be read ends the attempt without a record: the attempt was not
// fair. The student is told which file and is back on the per-student screen.
void VisitTest::aMissingSecondPageIsToldAndTheStudentScreenComesBack()
{
    // The second page of 県庁所在地 is moved aside so reading it fails.
    const QString page2 = demoDataRoot() + QStringLiteral("関連図/data/12345-0007県庁所在地その２.txt");
    const QString aside = page2 + QStringLiteral(".aside");
    QVERIFY(QFile::rename(page2, aside));
    struct Restore {
        QString from, to;
        // The destructor moves the file back when the function returns, also when a failing
        // QVERIFY returns early, so later slots see the tree whole.
        ~Restore() { QFile::rename(from, to); }
    } restore{aside, page2};

    MessageCapture boxes;
    VisitDriver v;
    QVERIFY(v.start());
    QVERIFY(v.choose(kRegions, kTeacher));
    const size_t before = v.records().size();
    QVERIFY(v.startLevel(5));
    // Stops when the drill screen is left, page 2 is reached or the attempt has ended.
    for (int i = 0; i < 100 && v.current() == ScreenCycle::Screen::Drill && v.controller().attempt().pageNumber == 1
                    && !v.controller().attempt().ended;
         ++i)
        QVERIFY(v.answer(true));
    QCOMPARE(v.current(), ScreenCycle::Screen::Student);
    QVERIFY(v.student()->isVisible() && !v.drill()->isVisible());
    // Exactly one message, naming the page file that could not be read.
    QCOMPARE(boxes.messages().size(), size_t(1));
    QVERIFY2(boxes.all().contains(QStringLiteral("県庁所在地その２")), qPrintable(boxes.all()));
    // No record: the attempt ended before it could be judged.
    QCOMPARE(v.records().size(), before);
    QVERIFY(v.student()->keysAccepted());
}

void VisitTest::aFatalErrorOfTheDrillOrTheFinishScreenEndsTheProgram_data()
{
    QTest::addColumn<bool>("onFinish");
    QTest::newRow("drill") << false;
    QTest::newRow("finish screen") << true;
}

// A sound that cannot be played ends the program after its message (the screen shows it).
void VisitTest::aFatalErrorOfTheDrillOrTheFinishScreenEndsTheProgram()
{
    QFETCH(bool, onFinish);
    MessageCapture boxes;
    VisitDriver v;
    QVERIFY(v.start());
    // Student 31 is used by no other slot.
    QVERIFY(v.choose(kRegions, 31));
    QVERIFY(v.startLevel(1));
    // Spying starts before the error so the single finished signal is caught.
    QSignalSpy ended(v.program.get(), &Program::finished);
    if (onFinish) {
        // A give-up with no answers, confirmed by the capture's default OK, then the hand-off to
        // the finish screen.
        VisitDriver::button(v.drill(), QStringLiteral("giveUpButton"))->click();
        QVERIFY(v.handOff(ScreenCycle::Screen::Finish));
        emit v.finish()->fatalError(QStringLiteral("音を出せません"));
    } else {
        emit v.drill()->fatalError(QStringLiteral("音を出せません"));
    }
    QCOMPARE(ended.count(), 1);
    // The program finishes with the value 1.
    QCOMPARE(ended.first().first().toInt(), 1);
    QCOMPARE(v.current(), ScreenCycle::Screen::None);
    // Each screen is either not built or hidden.
    for (QWidget* w : {static_cast<QWidget*>(v.selection()), static_cast<QWidget*>(v.student()),
                       static_cast<QWidget*>(v.drill()), static_cast<QWidget*>(v.finish())})
        QVERIFY(!w || !w->isVisible());
    // Nothing comes up again afterwards, not even the finish screen of a pending hand-off.
    VisitDriver::button(v.student(), QStringLiteral("backButton"))->click();
    // Clicking the hidden student screen's back button leaves the cycle on None.
    QCOMPARE(v.current(), ScreenCycle::Screen::None);
}

} // namespace kz::test

// Creates the application, runs each private slot of VisitTest and returns the count of failures;
// the moc include is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(kz::test::VisitTest)
#include "wholevisit_test.moc"
