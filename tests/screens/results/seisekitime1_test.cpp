// The per-student screen driven offscreen: its buttons by the level rules and the teacher's
// sign-in, the rows of every view, the keys, the grade filter, the strip and the layout.

#include "classroom.h"
#include "widgets.h"

#include "screens/kit/messages.h"
#include "screens/results/seisekitime1.h"
#include "screens/results/seisekitime1_column.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace kz;
using namespace kz::test;

namespace {

// Returns the row texts of the given level's results list, read from its model as a RowListModel.
QStringList rowsOf(QWidget& screen, int level)
{
    auto* list = find<QListView>(screen, QStringLiteral("resultsList%1").arg(level));
    return static_cast<RowListModel*>(list->model())->texts();
}

// Builds one character per level, '1' where the start button is enabled; "1100" means only levels
// 1 and 2 may start.
QString enabledStarts(QWidget& screen, int levels)
{
    QString out;
    for (int l = 1; l <= levels; ++l)
        out += find<QPushButton>(screen, QStringLiteral("startButton%1").arg(l))->isEnabled()
            ? u'1' : u'0';
    return out;
}

// Shows the screen and waits for it to become active so key clicks reach it. A failing QVERIFY
// here returns only from this helper; the test still runs on but is marked failed.
void showActive(QWidget& screen)
{
    screen.show();
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
}

} // namespace

class StudentScreenTest : public QObject {
    Q_OBJECT
private slots:
    void buttonsFollowClearingAndSignIn_data();
    void buttonsFollowClearingAndSignIn();
    void headerAndLevelLines();
    void tooMuchPracticeCoversTheStartButton();
    void everyViewShowsItsRows();
    void gradeFilterHidesButKeepsRanks();
    void keysStartLevelsAndGoBack();
    void keysWaitForTheEndOfActivation();
    void startAndPracticeChooseTheLevelOfTheVisit();
    void drillStartedDuringABuildLeavesAWholeView();
    void dataPanelOpensTheTeacherScreens();
    void stripScrollsWithManyLevels();
    void theNextStudentFindsTheStripAtLevelOne();
    void unreadableResultsFileIsReported();
    void layoutFitsBothScreens_data();
    void layoutFitsBothScreens();
};

// Columns: the student, the sign-in, the enabled-start string for four levels, and whether the
// data and print buttons show.
void StudentScreenTest::buttonsFollowClearingAndSignIn_data()
{
    QTest::addColumn<int>("student");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("starts");
    QTest::addColumn<bool>("dataButton");
    QTest::addColumn<bool>("print");
    // Student 1 has level 1 attempts from seedLevelOne, and level 2 is expected to be open as
    // well.
    QTest::newRow("a student who cleared level 1 may start level 2") << 1 << false << "1100" << false << false;
    QTest::newRow("a student who cleared nothing has level 1 only") << 3 << false << "1000" << false << false;
    // Student 4 signed in gets every start button. The same student without sign-in gets level 1
    // only.
    QTest::newRow("the signed-in teacher has every level and the data button") << 4 << true << "1111" << true << true;
    QTest::newRow("the name 先生 without sign-in has no teacher rights") << 4 << false << "1000" << false << false;
    QTest::newRow("a signed-in name containing 先生 may print only") << 5 << true << "1000" << false << true;
}

void StudentScreenTest::buttonsFollowClearingAndSignIn()
{
    QFETCH(int, student);
    QFETCH(bool, signedIn);
    QFETCH(QString, starts);
    QFETCH(bool, dataButton);
    QFETCH(bool, print);
    Classroom room;
    room.seedLevelOne();
    room.choose(student, signedIn);
    seisekitime1 screen(room.session);
    screen.show();
    screen.activate();

    // The start and data buttons are checked in the view that activation leaves.
    QCOMPARE(enabledStarts(screen, 4), starts);
    QCOMPARE(find(screen, "dataButton")->isVisible(), dataButton);
    QVERIFY(find(screen, "practiceButton1")->isVisible());
    QVERIFY(!find(screen, "practiceButton2")->isVisible());
    QVERIFY(find(screen, "practiceButton3")->isVisible());
    // The graph and print buttons are checked in the personal-times view.
    screen.chooseKind(ViewKind::PersonalTimes);
    QVERIFY(find(screen, "graphButton")->isVisible());
    QCOMPARE(find(screen, "printButton")->isVisible(), print);
}

void StudentScreenTest::headerAndLevelLines()
{
    Classroom room;
    room.seedLevelOne();
    // With a clear threshold of 9999 points, level 2's target line shows dashes where the count
    // and points would be.
    room.levels.level(2).setting.clearPoints = 9999;
    // These two file names give levels 2 and 3 the start captions with a "by" suffix, checked
    // below.
    room.levels.level(2).file = QStringLiteral("12345_0003地理.txt"); // made by 鈴木
    room.levels.level(3).file = QStringLiteral("67890_0003地理.txt"); // another school's
    // reopen reloads the changed levels into the session before the screen is built.
    room.reopen();
    seisekitime1 screen(room.session);
    screen.show();
    screen.activate();

    QCOMPARE(find<QLabel>(screen, "nameLine")->text(), u"山田 小３"_s);
    QCOMPARE(find<QLabel>(screen, "numberLine")->text(), u"1:みどり塾"_s);
    QCOMPARE(find<QLabel>(screen, "titleLine")->text(), u"社会"_s);
    QCOMPARE(find<QLabel>(screen, "minutesLine")->text(), u"起動後20分"_s);
    QCOMPARE(find<QLabel>(screen, "todayTotalLine")->text(), u"本日総回数＝1回"_s);
    QCOMPARE(find<QPushButton>(screen, "startButton1")->text(), u"ｽﾀｰﾄ(&1)"_s);
    QCOMPARE(find<QPushButton>(screen, "startButton2")->text(), u"ｽﾀｰﾄ(&2)by鈴木"_s);
    QCOMPARE(find<QPushButton>(screen, "startButton3")->text(), u"ｽﾀｰﾄ(&3)by他塾生"_s);
    QCOMPARE(find<QLabel>(screen, "targetLine1")->text(), u"目標=120秒 2回/20点(×1)"_s);
    QCOMPARE(find<QLabel>(screen, "targetLine2")->text(), u"目標=120秒 --------"_s);
    // The level 1 attempts of 11 points each add up to 2 / 22, and the one from today gives 1 /
    // 11.
    QCOMPARE(find<QLabel>(screen, "recentLine1")->text(), u"最近7日=2回 / 22点"_s);
    QCOMPARE(find<QLabel>(screen, "todayLine1")->text(), u"1回/11点"_s);
    QCOMPARE(find<QLabel>(screen, "totalLine1")->text(), u"2回/22点"_s);
    QCOMPARE(find<QLabel>(screen, "todayLine2")->text(), u"-----"_s);
    QCOMPARE(find<QLabel>(screen, "totalLine2")->text(), u"------"_s);
    QCOMPARE(find<QLabel>(screen, "todayHeader1")->text(), u"今日"_s);
    QCOMPARE(find<QLabel>(screen, "totalHeader1")->text(), u"今まで"_s);
    QCOMPARE(find<QLabel>(screen, "columnHeader")->text(), u"獲得ポイント（今まで順位）"_s);
    QCOMPARE(find<QPushButton>(screen, "listButton1")->text(), u"合計累計"_s);
    QVERIFY(find<QPushButton>(screen, "kindPoints")->isChecked());
    // Once activation finishes, neither the activation panel nor the view panel is left visible.
    QVERIFY(!find(screen, "activationPanel")->isVisible());
    QVERIFY(!find(screen, "viewPanel")->isVisible());
}

void StudentScreenTest::tooMuchPracticeCoversTheStartButton()
{
    Classroom room;
    room.seedLevelOne();
    // Allows one attempt a day. The seed already holds today's attempt, so level 1 is banned.
    room.levels.level(1).setting.banCount = 1; // one attempt a day
    room.reopen();
    seisekitime1 screen(room.session);
    showActive(screen);
    screen.activate();
    QSignalSpy drills(&screen, &seisekitime1::drillRequested);

    auto* notice = find<QLabel>(screen, "banNotice1");
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), u"やりすぎ禁止"_s);
    // The notice takes the start button's exact geometry so it covers the button.
    QCOMPARE(notice->geometry(), find(screen, "startButton1")->geometry());
    // While the level is banned, neither key 1 nor startLevel(1) may emit drillRequested.
    QTest::keyClick(&screen, Qt::Key_1);
    screen.startLevel(1);
    QCOMPARE(drills.count(), 0);
    screen.startLevel(1, true); // practice records nothing and stays open
    QCOMPARE(drills.count(), 1);
    QVERIFY(!find(screen, "banNotice2")->isVisible());
}

void StudentScreenTest::everyViewShowsItsRows()
{
    Classroom room;
    room.seedLevelOne();
    seisekitime1 screen(room.session);
    screen.show();
    screen.activate();
    auto* header = find<QLabel>(screen, "columnHeader");
    auto* period = find(screen, "periodSelector");

    // 合計累計 (the activation's view): 山田 22 points before 佐藤 14.
    QStringList rows = rowsOf(screen, 1);
    // Rows hold the rank, a mark, the padded name, then today's and the total points.
    QCOMPARE(rows.value(0), u" 1●山田　　　 11/   22"_s);
    QCOMPARE(rows.value(1), u" 2Ⅱ佐藤　　　 14/   14"_s);
    // Five rows for level 1 in this view.
    QCOMPARE(rows.size(), 5);

    // List 2 re-ranks by today, where student 2 leads with 14.
    screen.chooseList(2); // 合計本日
    QCOMPARE(header->text(), u"獲得ポイント（今日の順位）"_s);
    QCOMPARE(rowsOf(screen, 1).value(0), u" 1Ⅱ佐藤　　　 14/   14"_s);

    screen.chooseKind(ViewKind::Time);
    QCOMPARE(find<QPushButton>(screen, "listButton2")->text(), u"本日のみ"_s);
    QCOMPARE(header->text(), u"本日の成績"_s);
    // Today's attempts appear in time order; the third row has a cross and no points.
    QCOMPARE(rowsOf(screen, 1), (QStringList{u"  50秒 09:00Ⅱ佐藤　　　 14"_s,
                                             u"  60秒 10:00●山田　　　 11"_s,
                                             u"　　× 11:00⑤鈴木　　　"_s}));
    QVERIFY(rowsOf(screen, 2).isEmpty());

    // In the best view, the rows after the two ranked ones start with dashes, and the period
    // selector stays hidden.
    screen.chooseList(1); // BEST表示
    QCOMPARE(header->text(), u"ベスト成績"_s);
    rows = rowsOf(screen, 1);
    QCOMPARE(rows.mid(0, 2), (QStringList{u" 1Ⅱ佐藤　　　    50 　"_s, u" 2●山田　　　    60 ●"_s}));
    QVERIFY(rows.value(2).startsWith(u"--"_s));
    QVERIFY(!period->isVisible());

    // The all view shows the period selector and an empty column header.
    screen.chooseList(3); // オール表示, a month
    QVERIFY(period->isVisible());
    QCOMPARE(header->text(), QString());
    QCOMPARE(rowsOf(screen, 1).value(0), u"  60秒 12/08●山田　　　 11"_s);
    QCOMPARE(rowsOf(screen, 1).size(), 4);

    // Adds an attempt by student 2 twenty days before kWednesday.
    room.add(2, 1, 70, QDateTime(kWednesday.date().addDays(-20), QTime(9, 0)));
    // Selector index 0 is stored as request period 1. The new attempt falls outside it, so there
    // are still four rows.
    screen.choosePeriod(0); // this week: Sunday to now
    QCOMPARE(screen.request().period, 1);
    QCOMPARE(rowsOf(screen, 1).size(), 4);
    // Index 2 takes in the attempt from twenty days back, giving five rows.
    screen.choosePeriod(2);
    QCOMPARE(rowsOf(screen, 1).size(), 5);

    screen.chooseKind(ViewKind::PersonalTimes);
    QCOMPARE(header->text(), u"個人別ﾀｲﾑ"_s);
    QCOMPARE(rowsOf(screen, 1), (QStringList{u"2026/12/08 10:00:00  60秒"_s,
                                             u"2026/12/09 10:00:00  60秒"_s}));
    // The personal-times view hides the list buttons and the period selector, and leaves the build
    // finished with back enabled.
    QVERIFY(!find(screen, "listButton1")->isVisible());
    QVERIFY(!period->isVisible());
    QVERIFY(find(screen, "backButton")->isEnabled());
    QVERIFY(!screen.building());
}

void StudentScreenTest::gradeFilterHidesButKeepsRanks()
{
    Classroom room;
    room.seedLevelOne();
    // The screen takes the filter from the session when it is built.
    room.session.gradeFilter = QStringLiteral("中学生全体");
    seisekitime1 screen(room.session);
    screen.show();
    screen.activate();
    auto* filter = find<QComboBox>(screen, "gradeFilter");
    QCOMPARE(filter->currentText(), u"中学生全体"_s);
    // Only student 2 passes the filter, but the rank stays 2, as in the unfiltered list.
    QCOMPARE(rowsOf(screen, 1), QStringList{u" 2Ⅱ佐藤　　　 14/   14"_s});

    screen.chooseKind(ViewKind::Time);
    screen.chooseList(1);
    // Changing the filter keeps the Time kind and list 1, and returns focus to the first start
    // button.
    screen.chooseGradeFilter(QStringLiteral("小学生全体"));
    QCOMPARE(filter->currentText(), u"小学生全体"_s);
    QCOMPARE(screen.request().kind, ViewKind::Time);
    QCOMPARE(rowsOf(screen, 1).value(0), u" 2●山田　　　    60 ●"_s);
    QCOMPARE(QApplication::focusWidget(), find(screen, "startButton1"));

    // A grade that nobody in the room has leaves the list empty.
    screen.chooseGradeFilter(QStringLiteral("中３"));
    QVERIFY(rowsOf(screen, 1).isEmpty());
}

void StudentScreenTest::keysStartLevelsAndGoBack()
{
    // Eleven levels and a signed-in teacher, so every level may start.
    Classroom room(11);
    room.choose(4, true);
    seisekitime1 screen(room.session);
    showActive(screen);
    screen.activate();
    QSignalSpy drills(&screen, &seisekitime1::drillRequested);
    QSignalSpy back(&screen, &seisekitime1::backRequested);

    // Keys 1 to 9 start those levels, and A and B start levels 10 and 11. C and D would map past
    // the last level and start nothing.
    const struct {
        Qt::Key key;
        int level; // 0: nothing starts
    } cases[] = {{Qt::Key_1, 1}, {Qt::Key_9, 9}, {Qt::Key_A, 10}, {Qt::Key_B, 11},
                 {Qt::Key_C, 0}, {Qt::Key_D, 0}};
    for (const auto& c : cases) {
        drills.clear();
        QTest::keyClick(&screen, c.key);
        QCOMPARE(drills.count(), c.level ? 1 : 0);
        if (c.level) {
            // Starting by key sets the visit's level and is not practice.
            QCOMPARE(room.session.visit.level(), c.level);
            QVERIFY(!room.session.visit.practice());
        }
    }
    // Key 0 asks to go back.
    QTest::keyClick(&screen, Qt::Key_0);
    QCOMPARE(back.count(), 1);
}

void StudentScreenTest::keysWaitForTheEndOfActivation()
{
    Classroom room;
    room.seedLevelOne();
    seisekitime1 screen(room.session);
    showActive(screen);
    QSignalSpy drills(&screen, &seisekitime1::drillRequested);
    QSignalSpy back(&screen, &seisekitime1::backRequested);
    // Before activate(), keys start nothing and do not go back.
    QTest::keyClick(&screen, Qt::Key_1);
    QTest::keyClick(&screen, Qt::Key_0);
    QCOMPARE(drills.count() + back.count(), 0);

    screen.activate();
    QTest::keyClick(&screen, Qt::Key_3); // level 3 is locked for 山田
    QCOMPARE(drills.count(), 0);
    QTest::keyClick(&screen, Qt::Key_2);
    QCOMPARE(drills.count(), 1);
}

void StudentScreenTest::startAndPracticeChooseTheLevelOfTheVisit()
{
    Classroom room;
    room.seedLevelOne();
    seisekitime1 screen(room.session);
    screen.show();
    screen.activate();
    QSignalSpy drills(&screen, &seisekitime1::drillRequested);
    // The cycle hides the screen when the drill opens: keys stop until the next activation.
    const auto opens = connect(&screen, &seisekitime1::drillRequested, &screen, [&] { screen.hide(); });

    // The connection kept in `opens` hides the screen on every drill request until it is
    // disconnected below.
    QTest::mouseClick(find<QPushButton>(screen, "practiceButton1"), Qt::LeftButton);
    QCOMPARE(drills.count(), 1);
    QCOMPARE(room.session.visit.level(), 1);
    QVERIFY(room.session.visit.practice());
    // Once hidden, the screen stops taking keys until it is activated again.
    QVERIFY(!screen.keysAccepted());

    screen.show();
    screen.activate();
    QVERIFY(screen.keysAccepted());
    // Clicking the caption of level 2 starts that level as a normal attempt, not practice.
    QTest::mouseClick(find<QPushButton>(screen, "levelCaption2"), Qt::LeftButton);
    QCOMPARE(drills.count(), 2);
    QCOMPARE(room.session.visit.level(), 2);
    QVERIFY(!room.session.visit.practice());

    // Without anybody opening the drill the screen stays in use.
    screen.show();
    screen.activate();
    // With the hiding connection gone, a start leaves the screen shown and taking keys, and the
    // activation panel stays hidden.
    disconnect(opens);
    QTest::mouseClick(find<QPushButton>(screen, "startButton1"), Qt::LeftButton);
    QCOMPARE(drills.count(), 3);
    QVERIFY(screen.keysAccepted());
    QVERIFY(!find(screen, "activationPanel")->isVisible());
}

void StudentScreenTest::drillStartedDuringABuildLeavesAWholeView()
{
    // Six levels. Student 2's level 5 attempt, a minute before kWednesday, gives the best view a
    // row at level 5.
    Classroom room(6);
    room.seedLevelOne();
    room.add(2, 5, 80, kWednesday.addSecs(-60));
    room.choose(4, true);
    seisekitime1 screen(room.session);
    screen.show();
    screen.activate();
    QSignalSpy drills(&screen, &seisekitime1::drillRequested);
    auto* first = find<QListView>(screen, "resultsList1")->model();
    bool started = false;
    // The first time the first list is reset with rows during the build, level 3 is started,
    // mid-build.
    connect(first, &QAbstractItemModel::modelReset, &screen, [&] {
        if (!started && first->rowCount() > 0) {
            started = true;
            screen.startLevel(3); // nobody opens the drill: the screen stays
        }
    });

    // Switching kind builds the lists, so the hook fires inside this call.
    screen.chooseKind(ViewKind::Time); // BEST表示; level 3 is pressed while it is built
    QVERIFY(started);
    QCOMPARE(drills.count(), 1);
    // After the build every control is usable again and both panels are hidden. The later lists
    // are still filled, with level 5 showing its row.
    QVERIFY(!screen.building());
    QVERIFY(screen.keysAccepted());
    QVERIFY(find(screen, "backButton")->isEnabled());
    QVERIFY(find(screen, "kindPoints")->isEnabled());
    QVERIFY(!find(screen, "viewPanel")->isVisible());
    QVERIFY(!find(screen, "activationPanel")->isVisible());
    QCOMPARE(rowsOf(screen, 5).value(0), u" 1Ⅱ佐藤　　　    80 　"_s);
    QVERIFY(find(screen, "resultsList5")->isVisibleTo(&screen));
}

void StudentScreenTest::dataPanelOpensTheTeacherScreens()
{
    Classroom room;
    room.choose(4, true);
    seisekitime1 screen(room.session);
    screen.show();
    screen.activate();
    QSignalSpy data(&screen, &seisekitime1::dataManagementRequested);
    QSignalSpy editor(&screen, &seisekitime1::levelEditorRequested);
    QSignalSpy drills(&screen, &seisekitime1::drillRequested);
    auto* panel = find(screen, "dataPanel");

    QTest::mouseClick(find<QPushButton>(screen, "dataButton"), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    // While the data panel is open, startLevel emits nothing.
    screen.startLevel(2); // no drill while the panel is open
    QCOMPARE(drills.count(), 0);
    QTest::mouseClick(find<QPushButton>(screen, "dataPanelBackButton"), Qt::LeftButton);
    QVERIFY(!panel->isVisible());

    QTest::mouseClick(find<QPushButton>(screen, "dataButton"), Qt::LeftButton);
    // Each change button closes the panel, so the data button is pressed again before the next
    // one. Each button emits its own signal once.
    QTest::mouseClick(find<QPushButton>(screen, "dataChangeButton"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(screen, "dataButton"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(screen, "levelDataChangeButton"), Qt::LeftButton);
    QCOMPARE(data.count(), 1);
    QCOMPARE(editor.count(), 1);
}

void StudentScreenTest::stripScrollsWithManyLevels()
{
    // Three levels fit without a scroll bar.
    Classroom few(3);
    seisekitime1 small(few.session);
    small.show();
    small.activate();
    QVERIFY(!find(small, "levelScroll")->isVisible());
    // 14592 / 3 twips wide columns fill the strip.
    const int stripWidth = find(small, "levelStrip")->width();
    // A 2-pixel allowance covers rounding in the column widths.
    QVERIFY(qAbs(find(small, "levelColumn3")->geometry().right() + 1 - stripWidth) <= 2);

    // Thirty-five levels with a signed-in teacher, so the strip scrolls.
    Classroom many(35);
    many.choose(4, true);
    seisekitime1 screen(many.session);
    screen.show();
    screen.activate();
    auto* scroll = find<QScrollBar>(screen, "levelScroll");
    QVERIFY(scroll->isVisible());
    // The scroll value is the level shown first, from 1 to 32.
    QCOMPARE(scroll->minimum(), 1);
    QCOMPARE(scroll->maximum(), 32);
    QCOMPARE(find(screen, "levelColumn1")->x(), 0);
    // The second column's x gives the width of one column.
    const int column = find(screen, "levelColumn2")->x();
    QVERIFY(column > 0);
    // At value 10, level 10 sits at x 0, level 12 lies two widths right (within a pixel), and
    // level 9 lies wholly to the left.
    scroll->setValue(10);
    QCOMPARE(find(screen, "levelColumn10")->x(), 0);
    QVERIFY(qAbs(find(screen, "levelColumn12")->x() - 2 * column) <= 1);
    QVERIFY(find(screen, "levelColumn9")->geometry().right() < 0);
    // Every start button is enabled, including the ones scrolled out of sight.
    QCOMPARE(enabledStarts(screen, 35), QString(35, u'1'));
    QCOMPARE(find<QPushButton>(screen, "startButton35")->text(), u"ｽﾀｰﾄ(&35)"_s);
}

void StudentScreenTest::theNextStudentFindsTheStripAtLevelOne()
{
    Classroom many(35);
    many.choose(4, true);
    seisekitime1 screen(many.session);
    screen.show();
    screen.activate();
    auto* scroll = find<QScrollBar>(screen, "levelScroll");
    // Scrolls so that level 20 comes first.
    scroll->setValue(20);
    QCOMPARE(find(screen, "levelColumn20")->x(), 0);
    // Back from a drill the same student finds the strip where it was left.
    screen.activate();
    QCOMPARE(find(screen, "levelColumn20")->x(), 0);

    // The next student starts at level 1, with its button in sight and enabled.
    many.choose(3);
    // Choosing student 3 without sign-in and activating resets the scroll to 1, and level 1 is
    // still enabled.
    screen.activate();
    QCOMPARE(scroll->value(), 1);
    QCOMPARE(find(screen, "levelColumn1")->x(), 0);
    auto* first = find<QPushButton>(screen, "startButton1");
    QVERIFY(first->isEnabled());
    QVERIFY(first->isVisible());
    // The button's left edge must lie inside the screen, not scrolled off to the left.
    QVERIFY(first->mapTo(&screen, QPoint(0, 0)).x() >= 0);
}

void StudentScreenTest::unreadableResultsFileIsReported()
{
    Classroom room;
    // A folder at the results file's path makes the file unreadable.
    room.tree.makeFolder(QStringLiteral("成績累積データ1.dat")); // a folder in the file's place
    MessageCapture boxes;
    seisekitime1 screen(room.session);
    screen.show();
    screen.activate();
    // The message must name the file.
    QVERIFY2(!boxes.messages().empty(), "no message about the results file");
    QVERIFY2(boxes.all().contains(u"成績累積データ1.dat"_s), qPrintable(boxes.all()));
    // The screen stays usable with empty figures.
    QCOMPARE(enabledStarts(screen, 4), u"1000"_s);
    QVERIFY(screen.keysAccepted());
}

void StudentScreenTest::layoutFitsBothScreens_data()
{
    // Each row gives a window size and a level count.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("levels");
    QTest::newRow("1024 x 768, 4 levels") << QSize(1024, 768) << 4;
    QTest::newRow("1024 x 768, 35 levels") << QSize(1024, 768) << 35;
    QTest::newRow("1920 x 1080, 35 levels") << QSize(1920, 1080) << 35;
    QTest::newRow("1920 x 1080, 1 level") << QSize(1920, 1080) << 1;
}

void StudentScreenTest::layoutFitsBothScreens()
{
    QFETCH(QSize, size);
    QFETCH(int, levels);
    Classroom room(levels);
    room.seedLevelOne();
    room.choose(4, true);
    // A long title and level name, a multiplier and a large target time test how the captions fit.
    room.session.catalogue.title = QStringLiteral("中学社会　地理の関連図まとめ");
    room.levels.level(1).name = QStringLiteral("世界の気候と暮らしの関連");
    room.levels.level(1).file = QStringLiteral("12345_0005地理.txt"); // by 山田先生
    room.levels.level(1).setting.multiplier = 1.25;
    room.levels.level(1).setting.targetTime = 1200;
    room.reopen();
    seisekitime1 screen(room.session);
    screen.resize(size);
    screen.show();
    screen.activate();
    // Shots go to KZ_SHOT_DIR when it is set, otherwise to the temp folder.
    const QString folder = qEnvironmentVariable("KZ_SHOT_DIR", QDir::tempPath());
    // The four arg calls fill %1 to %4, leaving %5 for the view name added at each grab, e.g.
    // seisekitime1-1024x768-4-points.png.
    const QString shot = QStringLiteral("%1/seisekitime1-%2x%3-%4-%5.png")
                             .arg(folder).arg(size.width()).arg(size.height()).arg(levels);
    screen.grab().save(shot.arg(u"points"_s));
    // Opens and closes the data panel and switches to today's Time view before measuring.
    QTest::mouseClick(find<QPushButton>(screen, "dataButton"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(screen, "dataPanelBackButton"), Qt::LeftButton);
    screen.chooseKind(ViewKind::Time);
    screen.chooseList(2);

    // Every caption of a visible label or button fits its widget.
    QStringList clipped;
    // The student page must lie within the window.
    const QRect page = find(screen, "studentPage")->geometry();
    QVERIFY(QRect(QPoint(0, 0), size).contains(page));
    // Word-wrapped labels are skipped because they wrap rather than clip. The '&' marker is
    // stripped from button text because it is not drawn.
    for (QWidget* w : screen.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&screen))
            continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap())
            text = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(w))
            text = b->text().remove(u'&');
        if (text.isEmpty())
            continue;
        // A caption counts as clipped when its pixel advance exceeds the widget's contents width.
        if (w->fontMetrics().horizontalAdvance(text) > w->contentsRect().width())
            clipped << w->objectName() + u": "_s + text;
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));

    // The header, the controls and the strip do not overlap each other.
    const QStringList parts{u"nameLine"_s, u"titleLine"_s, u"minutesLine"_s, u"dataButton"_s,
                            u"backButton"_s, u"kindPersonal"_s, u"listButton3"_s,
                            u"gradeFilter"_s, u"columnHeader"_s, u"levelStrip"_s};
    // Each pair of parts is checked once.
    for (int i = 0; i < parts.size(); ++i)
        for (int j = i + 1; j < parts.size(); ++j)
            QVERIFY2(!find(screen, parts[i])->geometry().intersects(find(screen, parts[j])->geometry()),
                     qPrintable(parts[i] + u" overlaps "_s + parts[j]));

    // Saves the shots of today's view and the personal-times view.
    screen.grab().save(shot.arg(u"today"_s));
    screen.chooseKind(ViewKind::PersonalTimes);
    screen.grab().save(shot.arg(u"personal"_s));
}

QTEST_MAIN(StudentScreenTest)
#include "seisekitime1_test.moc"
