// The level settings editor on the screen: the entry box's keys, the yellow mark, the question
// on leaving, a bad cell refused and a good table taken by the running program at once.
#include "classroom.h"
#include "widgets.h"

#include "platform/clock.h"
#include "platform/cueplayer.h"
#include "platform/soundoutput.h"
#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "screens/settings/FrmTimeData.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace kz;
using namespace kz::test;

namespace {

// The editor of a content of two levels, opened by the teacher; 山田 finished level 1 yesterday
// in 60, 70 and 80 s. The worksheets give the levels the times 110/550 and 50/310, the file says
// 120/600 and 130/650.
struct Editor {
    // Declared before the screen, so the session the screen is built on exists first and outlives
    // it.
    Classroom room{2};
    FrmTimeData screen{room.session};
    // Set in the constructor after activate(); every test types through it.
    QLineEdit* box = nullptr;

    // The file's times differ from the ones set on the levels here, so each test can tell which
    // source a cell shows.
    Editor()
    {
        // The file is written with LF line endings. A real save writes CRLF, which the tests use
        // to tell whether anything was written.
        room.tree.writeText(QStringLiteral("タイム回数データ1.txt"),
                            QStringLiteral("目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\n"
                                           "120,600,20,2,1,0,0,30,1,,,\n130,650,20,2,1,0,0,30,1,,,\n"));
        // Three level-1 results dated the day before kWednesday; they fill the frequency lists and
        // make the one cleared student.
        for (int t : {60, 70, 80})
            room.add(1, 1, t, kWednesday.addDays(-1));
        // Set on the loaded levels, not in the file; the grid shows these over the file's values.
        room.levels.level(1).setting.targetTime = 110;
        room.levels.level(1).setting.minimumTime = 550;
        room.levels.level(2).setting.targetTime = 50;
        room.levels.level(2).setting.minimumTime = 310;
        room.choose(4, true);
        // Counted up to kWednesday before the screen opens, so the lists already hold the three
        // attempts when activate() builds them.
        countAttempts(room.session.tables, room.session.resultsFile(), room.session.visit.levels(), kWednesday);
        screen.show();
        // activate() after show() fills the screen; the entry box is looked up only after it.
        screen.activate();
        box = find<QLineEdit>(screen, QStringLiteral("entryBox"));
    }
    // Raw bytes, so line endings are compared too.
    QByteArray table() const { return room.tree.readBytes(QStringLiteral("タイム回数データ1.txt")); }
};

class LevelEditorScreenTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnLevelOneWithItsExplanationAndFrequencies();
    void spaceMarksTheCellAndLeavingAsksWhetherToSave();
    void aBadCellIsRefusedAndShownAndNothingIsWritten();
    void aSavedTableIsTakenByTheRunningProgramAtOnce();
    void theTimesAWorksheetGivesAreShownAsDerivedAndTakeNoTyping();
    void aTableSavedOnAnotherPcMeanwhileAsksBeforeAnythingIsWritten_data();
    void aTableSavedOnAnotherPcMeanwhileAsksBeforeAnythingIsWritten();
};

void LevelEditorScreenTest::opensOnLevelOneWithItsExplanationAndFrequencies()
{
    Editor e;
    FrmTimeData& screen = e.screen;
    QLineEdit* box = e.box;
    // The box starts on level 1's target time: the derived 110, not the file's 120.
    QCOMPARE(box->text(), QStringLiteral("110"));
    QVERIFY(find<QLabel>(screen, QStringLiteral("explanationLabel"))->text().startsWith(QStringLiteral("合格基準タイム")));
    auto* all = find<QListWidget>(screen, QStringLiteral("allAttemptsList"));
    QCOMPARE(all->item(0)->text(), QStringLiteral("レベル1 今まで3回  （★=1）"));
    QCOMPARE(all->count(), 102);
    QCOMPARE(find<QListWidget>(screen, QStringLiteral("firstAttemptsList"))->item(7)->text(), QStringLiteral("  60～★"));
    QVERIFY(find<QLabel>(screen, QStringLiteral("figuresLabel"))->text().contains(QStringLiteral("クリアした生徒　1人")));
    auto* grid = find<QTableWidget>(screen, QStringLiteral("grid"));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("目標Time"));
    // Column 0 holds the level label. Grid rows count from 0 while editor().row() counts levels
    // from 1, and grid and editor columns match.
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral(" 2 地図2"));

    // Moving with the arrows changes nothing; the explanation follows the column.
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Down);
    // Right then Down from (1, 1) lands on level 2's 最低Time, which shows its derived 310.
    QCOMPARE(screen.editor().row(), 2);
    QCOMPARE(screen.editor().column(), 2);
    QCOMPARE(box->text(), QStringLiteral("310"));
    QVERIFY(find<QLabel>(screen, QStringLiteral("explanationLabel"))->text().startsWith(QStringLiteral("合格最低ラインタイム")));
    // The cursor only moved, so nothing counts as changed.
    QVERIFY(!screen.editor().changed());
}

void LevelEditorScreenTest::spaceMarksTheCellAndLeavingAsksWhetherToSave()
{
    Editor e;
    const QByteArray before = e.table();
    FrmTimeData& screen = e.screen;
    QLineEdit* box = e.box;
    // Two steps right reach column 3, ｸﾘｱﾎﾟｲﾝﾄ, of level 1, a cell that takes typing.
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Right);
    // Space empties the box and marks the cell yellow as edited.
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(box->text(), QString());
    auto* grid = find<QTableWidget>(screen, QStringLiteral("grid"));
    QCOMPARE(grid->item(0, 3)->background().color(), QColor(255, 255, 0));
    // Typing in the box goes straight into the grid cell.
    QTest::keyClicks(box, QStringLiteral("95"));
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("95"));

    MessageCapture boxes;
    // The one answer given is いいえ.
    boxes.answers = {false};
    QSignalSpy back(&screen, &ToolScreen::backRequested);
    find<QPushButton>(screen, QStringLiteral("backButton"))->click();
    QCOMPARE(boxes.messages().size(), size_t(1));
    QCOMPARE(boxes.messages()[0].text, QStringLiteral("データが変更されています。記録しますか？"));
    // The back signal fires even when saving is declined.
    QCOMPARE(back.count(), 1);
    QCOMPARE(e.table(), before); // いいえ writes nothing
}

void LevelEditorScreenTest::aBadCellIsRefusedAndShownAndNothingIsWritten()
{
    Editor e;
    const QByteArray before = e.table();
    FrmTimeData& screen = e.screen;
    QLineEdit* box = e.box;
    // Level 2, column 3. There is no Space first, so typing appends to the 20 already there.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClicks(box, QStringLiteral("x"));
    // Moves away from the bad cell before saving, to show that save() brings the cursor back to
    // it.
    QTest::keyClick(box, Qt::Key_Up);
    MessageCapture boxes;
    QVERIFY(!screen.save());
    QCOMPARE(boxes.messages().size(), size_t(1));
    // The message names the level and the column heading of the refused cell.
    QVERIFY2(boxes.messages()[0].text.contains(QStringLiteral("レベル2の「ｸﾘｱﾎﾟｲﾝﾄ」")), qPrintable(boxes.all()));
    QCOMPARE(screen.editor().row(), 2);
    QCOMPARE(screen.editor().column(), 3);
    QCOMPARE(box->text(), QStringLiteral("20x"));
    QCOMPARE(e.table(), before);
}

void LevelEditorScreenTest::aSavedTableIsTakenByTheRunningProgramAtOnce()
{
    Editor e;
    // Kept to check that the level keeps its name after the saved table is taken.
    const QString name = e.room.session.visit.levels().level(2).name;
    FrmTimeData& screen = e.screen;
    QLineEdit* box = e.box;
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClicks(box, QStringLiteral("77"));
    MessageCapture boxes;
    QSignalSpy back(&screen, &ToolScreen::backRequested);
    find<QPushButton>(screen, QStringLiteral("backButton"))->click(); // はい: saved first
    QCOMPARE(back.count(), 1);
    // The file keeps its own text in the derived cells; the program keeps the derived times.
    QVERIFY(e.table().contains("\r\n130,650,77,2,1,0,0,30,1,,,\r\n"));
    // The typed 77 reaches the running session's level 2 without the content being chosen again.
    QCOMPARE(e.room.session.visit.levels().level(2).setting.clearPoints, 77);
    QCOMPARE(e.room.session.visit.levels().level(2).setting.targetTime, 50);
    QCOMPARE(e.room.session.visit.levels().level(2).setting.minimumTime, 310);
    QCOMPARE(e.room.session.visit.levels().level(2).name, name); // the level keeps its name and file
    // A save clears the changed flag.
    QVERIFY(!screen.editor().changed());
}

void LevelEditorScreenTest::theTimesAWorksheetGivesAreShownAsDerivedAndTakeNoTyping()
{
    Editor e;
    const QByteArray before = e.table();
    auto* grid = find<QTableWidget>(e.screen, QStringLiteral("grid"));
    // Both derived cells show the worksheet times: level 1's target 110 and level 2's minimum 310.
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("110"));
    QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("310"));
    // A tooltip on a derived cell, along with the explanation, tells the teacher why it cannot be
    // typed into.
    QVERIFY(!grid->item(0, 1)->toolTip().isEmpty());
    QVERIFY(e.box->isReadOnly());
    QVERIFY(find<QLabel>(e.screen, QStringLiteral("explanationLabel"))->text().contains(QStringLiteral("変更できません")));
    // Space, typing and Shift+Down change nothing.
    QTest::keyClick(e.box, Qt::Key_Space);
    QTest::keyClicks(e.box, QStringLiteral("9"));
    QTest::keyClick(e.box, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("110"));
    // Level 2's target cell below is unchanged too.
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("50"));
    QVERIFY(!e.screen.editor().changed());
    // Column 3 is the teacher's again.
    QTest::keyClick(e.box, Qt::Key_Right);
    QTest::keyClick(e.box, Qt::Key_Right);
    // Column 3 takes typing again.
    QVERIFY(!e.box->isReadOnly());
    MessageCapture boxes;
    // Saving with nothing changed succeeds and leaves the file byte for byte as written, LF
    // endings included, so it was not rewritten.
    QVERIFY(e.screen.save());
    QCOMPARE(e.table(), before);
}

void LevelEditorScreenTest::aTableSavedOnAnotherPcMeanwhileAsksBeforeAnythingIsWritten_data()
{
    // Index of the button chosen in the message box: 0 読み直す, 1 上書きする, 2 やめる.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QByteArray>("level1Line");  // the file's line of level 1 afterwards
    QTest::addColumn<QString>("cellShown");      // level 1's target time on the grid afterwards
    QTest::addColumn<bool>("saved");
    // 読み直す takes the other PC's table: 55 in the file and on the grid, with nothing saved.
    QTest::newRow("読み直す") << 0 << QByteArray("\r\n120,600,55,") << QStringLiteral("55") << false;
    // 上書きする writes this screen's table, so level 1 goes back to 20 and level 2 gets 88.
    QTest::newRow("上書きする") << 1 << QByteArray("\r\n120,600,20,") << QStringLiteral("20") << true;
    // やめる leaves the other PC's file alone and keeps this screen's 20 on the grid with its edit
    // unsaved.
    QTest::newRow("やめる") << 2 << QByteArray("\r\n120,600,55,") << QStringLiteral("20") << false;
}

void LevelEditorScreenTest::aTableSavedOnAnotherPcMeanwhileAsksBeforeAnythingIsWritten()
{
    QFETCH(int, choice);
    QFETCH(QByteArray, level1Line);
    QFETCH(QString, cellShown);
    QFETCH(bool, saved);
    Editor e;
    // Level 2's ｸﾘｱﾎﾟｲﾝﾄ here (the times are the worksheets' and take no typing).
    QTest::keyClick(e.box, Qt::Key_Down);
    QTest::keyClick(e.box, Qt::Key_Right);
    QTest::keyClick(e.box, Qt::Key_Right);
    QTest::keyClick(e.box, Qt::Key_Space);
    QTest::keyClicks(e.box, QStringLiteral("88"));

    // Another PC changes level 1's ｸﾘｱﾎﾟｲﾝﾄ and saves while this screen is open.
    LevelEditor other;
    // A second editor on the same file stands in for the other PC; its rows and columns count from
    // 1 like this screen's.
    other.load(e.screen.editor().path());
    other.moveTo(1, 3);
    other.setBoxText(QStringLiteral("55"));
    PosixCatalogueLock lock;
    // The other editor's save succeeds under the catalogue lock, so the file on disk now differs
    // from what this screen loaded.
    QCOMPARE(other.save(lock).status, LevelSave::Status::Saved);
    // Snapshot of the other PC's table, compared after each choice.
    const QByteArray othersTable = e.table();

    MessageCapture boxes;
    boxes.choices = {choice};
    QCOMPARE(e.screen.save(), saved);
    QVERIFY2(boxes.all().contains(QStringLiteral("別のパソコンでこの表が記録されています")), qPrintable(boxes.all()));
    // The message names the backup file whatever the choice.
    QVERIFY2(boxes.all().contains(QStringLiteral("タイム回数データ1.txt.bak")), qPrintable(boxes.all()));
    QVERIFY2(e.table().contains(level1Line), e.table().constData());
    QCOMPARE(e.screen.editor().cell(1, 3), cellShown);
    // Whatever was chosen, the times stay the worksheets' on the grid.
    QCOMPARE(e.screen.editor().cell(1, 1), QStringLiteral("110"));
    if (saved) {
        QVERIFY(e.table().contains("\r\n130,650,88,"));
        // When overwriting, the other PC's table is kept byte for byte in the .bak file.
        QCOMPARE(e.room.tree.readBytes(QStringLiteral("タイム回数データ1.txt.bak")), othersTable);
    } else {
        QCOMPARE(e.table(), othersTable);
    }
    // Only やめる keeps the edit pending; reloading or overwriting leaves nothing changed.
    QCOMPARE(e.screen.editor().changed(), choice == 2);
}

} // namespace

// Runs each private slot as a test. The .moc include below is needed because the Q_OBJECT class is
// defined in this .cpp.
QTEST_MAIN(LevelEditorScreenTest)
#include "frmtimedata_test.moc"
