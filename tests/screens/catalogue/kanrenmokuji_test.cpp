// The catalogue screen KanrenMokuji driven through its real widgets, offscreen: loading with the
// owner labels and marks, the colours of the two lists, filtering, adding and deleting with the
// mouse and the keys, "記録" (the file's bytes and the backup), another PC's save, "戻る"; and the
// way in: the selection screen's "印刷へ" through the screen cycle, only with the teachers'
// passcode, and back to the selection screen without a chosen content.

#include "app/screencycle.h"
#include "app/screens.h"
#include "datafiles.h"
#include "fieldfile/cp932.h"
#include "platform/clock.h"
#include "platform/cueplayer.h"
#include "platform/filelock.h"
#include "platform/passcode.h"
#include "platform/soundoutput.h"
#include "results/resultrecord.h"
#include "screens/catalogue/KanrenMokuji.h"
#include "screens/catalogue/worksheetpreview.h"
#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "screens/roster/namesel.h"
#include "widgets.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kz;
using kz::test::find;

namespace {

// FixedClock, the launch date and the one result record all use this moment.
const QDateTime kNow(QDate(2026, 12, 9), QTime(15, 30, 0));
// kEnd closes each content's worksheet list in the catalogue file. The lists written by
// writeCatalogue run: heading, then for each content its name, its files and kEnd.
const QString kEnd = QStringLiteral("＊＊＊＊＊");
// A name holds the school code, a four-digit number and a title. 0012, 0007 and 0003 match roster
// entries 12, 7 and 3, 0099 matches none, and 54321 differs from the session's orgCode 12345.
const QString kMap = QStringLiteral("12345-0012地図.txt");
const QString kRiver = QStringLiteral("12345-0007日本の川.txt");
const QString kPlain = QStringLiteral("12345-0003川と平野.txt");
const QString kOther = QStringLiteral("54321-0003川.txt");
const QString kUnknown = QStringLiteral("12345-0099山.txt");

// Builds catalogue bytes in the form the screen saves: each value in double quotes followed by
// CRLF, encoded in cp932, so saved files can be compared byte for byte.
QByteArray quotedLines(const QStringList& values)
{
    QString s;
    for (const QString& v : values)
        s += u'"' + v + QStringLiteral("\"\r\n");
    return cp932::encode(s);
}

// The school 12345 with five worksheets (one of another school), a provisional file, a picture
// and a catalogue of two contents: "日本" (地図 and the other school's 川) and "世界" (none).
struct Fixture {
    test::TestTree tree;
    FixedClock clock{kNow};
    test::FixedRandom random{{0.5}};
    SilentSoundOutput output;
    CuePlayer cues{SoundCueList(), output, random};
    PosixRecordStore store{false};
    std::unique_ptr<Session> session;

    Fixture()
    {
        // The （仮） copy of 地図 is written too, yet the file list expects five rows, so it is never
        // offered; the .bmp written next is not listed either.
        for (const QString& name : {kMap, kRiver, kPlain, kOther, kUnknown, QStringLiteral("12345-0012地図（仮）.txt")})
            test::writeWorksheet(tree, name, test::titleRecord(name));
        tree.writeBytes(QStringLiteral("関連図/data/地図.bmp"), QByteArray("BM"));
        // The two contents have time tables 1 and 2; a third content saved later has no table,
        // which brings up the offer of a starting one.
        writeCatalogue({QStringLiteral("地理"), QStringLiteral("日本"), kMap, kOther, kEnd, QStringLiteral("世界"), kEnd});
        for (int c : {1, 2})
            tree.writeText(QStringLiteral("関連図/タイム回数データ%1.txt").arg(c), QStringLiteral("h,,,,,,,,,,,\n"));
        using test::rosterEntry;
        test::writeRoster(tree, rosterEntry(12, 2019, QStringLiteral("山田 太郎")) + rosterEntry(7, 2017, QStringLiteral("森"))
                                    + rosterEntry(3, 2015, QStringLiteral("長谷川　由美子")));

        // The session is made after the files exist. orgCode 12345, set below, decides which
        // worksheets are labelled 他塾.
        session = std::make_unique<Session>(clock, random, cues, &store);
        AppPaths& p = session->config.paths;
        p.appFolder = tree.path(QStringLiteral("プログラム/"));
        p.dataRoot = tree.root();
        p.programFolderName = QStringLiteral("関連図");
        p.programData = tree.path(QStringLiteral("関連図/"));
        p.dataFolder = tree.path(QStringLiteral("関連図/data/"));
        p.soundFolder = tree.path(QStringLiteral("音フォルダ/"));
        tree.makeFolder(QStringLiteral("プログラム"));
        session->config.common.orgCode = QStringLiteral("12345");
        session->config.common.schoolYearStartMonth = 4;
        session->launch = LaunchContext::at(kNow.date());
    }
    void writeCatalogue(const QStringList& values) const
    {
        tree.writeBytes(QStringLiteral("関連図/data/関連図目次.txt"), quotedLines(values));
    }
    QByteArray catalogue() const { return tree.readBytes(QStringLiteral("関連図/data/関連図目次.txt")); }
    QByteArray backup() const { return tree.readBytes(QStringLiteral("関連図/data/関連図目次（前回分）.txt")); }
    // This is the full path the screen must emit alongside a file name; lastShown checks both.
    QString data(const QString& name) const { return session->config.paths.dataFolder + name; }
};

QStringList rowsOf(QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

void clickRow(QListWidget* list, int row)
{
    list->scrollToItem(list->item(row));
    // Scrolling first keeps visualItemRect inside the viewport, so the click lands on the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Typing into a box (QTest types ASCII only).
void type(QLineEdit* box, const QString& text)
{
    // Focusing first means key clicks sent afterwards, such as Return, reach this box.
    box->setFocus();
    box->insert(text);
}

QColor baseOf(QListWidget* list)
{
    return list->palette().color(QPalette::Base);
}

const QColor kGreen(0, 255, 0);      // 65280
const QColor kGrey(192, 192, 192);   // 12632256

} // namespace

class KanrenMokujiTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Fixture> f;
    std::unique_ptr<MessageCapture> boxes;
    std::unique_ptr<KanrenMokuji> screen;
    std::unique_ptr<QSignalSpy> shown;

    QListWidget* files() { return find<QListWidget>(*screen, "fileList"); }
    QListWidget* programs() { return find<QListWidget>(*screen, "programList"); }
    QListWidget* levels() { return find<QListWidget>(*screen, "levelList"); }
    QPushButton* button(const char* name) { return find<QPushButton>(*screen, name); }
    QLineEdit* box(const char* name) { return find<QLineEdit>(*screen, name); }

    void open()
    {
        screen = std::make_unique<KanrenMokuji>(*f->session);
        screen->resize(1024, 768);
        // The spy is attached before show and activate, so the worksheet shown while loading is
        // counted; the first test expects exactly that one emission.
        shown = std::make_unique<QSignalSpy>(screen.get(), &KanrenMokuji::worksheetSelected);
        screen->show();
        // Waiting until the window is active makes the later focusWidget comparisons meaningful.
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        // activate is what loads the catalogue and the lists; everyActivationLoadsTheFileAgain
        // calls it again to reload.
        screen->activate();
    }
    // The last worksheet handed to the preview: its file name (the full path checked with it).
    QString lastShown()
    {
        if (shown->isEmpty())
            return QStringLiteral("<none>");
        // The signal's arguments are the full path first, then the file name.
        const QList<QVariant> last = shown->last();
        const QString name = last.at(1).toString();
        // A path other than data folder + name becomes "<path …>", so a comparison with a file
        // name fails and shows the wrong path.
        if (last.at(0).toString() != f->data(name))
            return QStringLiteral("<path %1>").arg(last.at(0).toString());
        return name;
    }

private slots:
    void init()
    {
        f = std::make_unique<Fixture>();
        boxes = std::make_unique<MessageCapture>();
    }
    void cleanup()
    {
        // The order of resets matters: the spy refers to the screen, and the screen was built on
        // the fixture's session.
        shown.reset();
        screen.reset();
        boxes.reset();
        f.reset();
    }

    void loadsTheCatalogueWithLabelsAndMarksAndShowsTheFirstWorksheet()
    {
        open();
        QVERIFY2(boxes->messages().empty(), qPrintable(boxes->all()));
        QCOMPARE(rowsOf(programs()), (QStringList{QStringLiteral("日本"), QStringLiteral("世界")}));
        QCOMPARE(programs()->currentRow(), 0);
        QCOMPARE(box("programNameBox")->text(), QStringLiteral("日本"));
        // A level row is the owner label, '*', then the file name without .txt.
        QCOMPARE(rowsOf(levels()), (QStringList{QStringLiteral("山田 太郎*12345-0012地図"), QStringLiteral("他塾　　　*54321-0003川")}));
        QCOMPARE(levels()->currentRow(), 0);
        // The eligible files in name order, "＊" before those in the catalogue.
        QCOMPARE(rowsOf(files()), (QStringList{QStringLiteral(" 長谷川　由*12345-0003川と平野"),
                                               QStringLiteral(" 森＊＊＊＊*12345-0007日本の川"),
                                               QStringLiteral("＊山田 太郎*12345-0012地図"),
                                               QStringLiteral(" ？？？　　*12345-0099山"),
                                               QStringLiteral("＊他塾　　　*54321-0003川")}));
        // No file row is current until one is chosen, because loading chooses the level list.
        QCOMPARE(files()->currentRow(), -1);
        // The first worksheet is shown: the level list is the chosen one.
        QCOMPARE(shown->count(), 1);
        QCOMPARE(lastShown(), kMap);
        // The colours show which list holds the shown worksheet: green for the chosen list, grey
        // for the other.
        QCOMPARE(baseOf(levels()), kGreen);
        QCOMPARE(baseOf(files()), kGrey);
        QVERIFY(button("filterButton")->isVisible());
        QVERIFY(!button("restoreButton")->isVisible());
        QVERIFY(find<QLabel>(*screen, "headingLabel")->text().contains(QStringLiteral("地理")));
        QVERIFY(find<QLabel>(*screen, "noteLabel")->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), levels());
        // The preview's place, with a layout to put it in.
        QWidget* area = find<QWidget>(*screen, "previewArea");
        QVERIFY(area->layout());
        QVERIFY(area->isVisible());
        QVERIFY(area->geometry().left() > levels()->geometry().right());
        QVERIFY(area->width() > screen->width() / 2);
    }

    void clickingARowShowsItAndColoursTheLists()
    {
        open();
        // Row 1 is 日本の川. Choosing a file empties the program name box and swaps the colours.
        clickRow(files(), 1);
        QCOMPARE(lastShown(), kRiver);
        QCOMPARE(screen->editor().selectedFile(), kRiver);
        QCOMPARE(baseOf(files()), kGreen);
        QCOMPARE(baseOf(levels()), kGrey);
        QCOMPARE(box("programNameBox")->text(), QString());
        QCOMPARE(shown->count(), 2);
        clickRow(files(), 1); // again: shown again
        QCOMPARE(shown->count(), 3);

        clickRow(levels(), 1);
        QCOMPARE(lastShown(), kOther);
        QCOMPARE(baseOf(levels()), kGreen);
        QCOMPARE(baseOf(files()), kGrey);
        QCOMPARE(shown->count(), 4);

        // A content: its name, its worksheets, the first shown and the level list in focus.
        clickRow(programs(), 1);
        QCOMPARE(box("programNameBox")->text(), QStringLiteral("世界"));
        QCOMPARE(levels()->count(), 0);
        QCOMPARE(shown->count(), 4); // nothing to show
        clickRow(programs(), 0);
        // Choosing 日本 again makes its first level row current and shows 地図 again.
        QCOMPARE(levels()->currentRow(), 0);
        QCOMPARE(lastShown(), kMap);
        QCOMPARE(QApplication::focusWidget(), levels());
    }

    void theKeysMoveOnTheListsAndEnterAddsAFile()
    {
        open();
        files()->setFocus();
        QTest::keyClick(files(), Qt::Key_Down); // to the first row
        QCOMPARE(files()->currentRow(), 0);
        QCOMPARE(lastShown(), kPlain);
        QTest::keyClick(files(), Qt::Key_Down);
        QCOMPARE(lastShown(), kRiver);
        QCOMPARE(baseOf(files()), kGreen);
        const int before = shown->count();
        // Enter in the file list: "レベル追加"; the level list takes the focus.
        QTest::keyClick(files(), Qt::Key_Return);
        QCOMPARE(rowsOf(levels()).last(), QStringLiteral("森＊＊＊＊*12345-0007日本の川"));
        QCOMPARE(QApplication::focusWidget(), levels());
        QCOMPARE(shown->count(), before + 1);
        QCOMPARE(lastShown(), kMap); // the level list's first row
        // End and Up move within the level list and show each row: the last row is the added 日本の川,
        // and the one before it is the other school's 川.
        QTest::keyClick(levels(), Qt::Key_End);
        QCOMPARE(lastShown(), kRiver);
        QTest::keyClick(levels(), Qt::Key_Up);
        QCOMPARE(lastShown(), kOther);

        // The program list: Down chooses the next content, Enter goes on to its levels.
        programs()->setFocus();
        QTest::keyClick(programs(), Qt::Key_Down);
        // currentContent counts from 1, so 世界 is 2.
        QCOMPARE(screen->editor().currentContent(), 2);
        QCOMPARE(box("programNameBox")->text(), QStringLiteral("世界"));
        programs()->setFocus();
        // Return in the program list moves the focus on to the level list.
        QTest::keyClick(programs(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), levels());
        QVERIFY2(boxes->messages().empty(), qPrintable(boxes->all()));
    }

    void theTabKeyGoesThroughTheScreenInOrder()
    {
        open();
        box("filterBox")->setFocus();
        QStringList order;
        // Eleven presses go once through the tab chain, recording each widget before moving on.
        for (int i = 0; i < 11; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"filterBox", "filterButton", "fileList", "programList", "newProgramBox",
                                     "addProgramButton", "levelList", "addLevelButton", "deleteLastButton",
                                     "saveButton", "backButton"}));
        // Ctrl+F: back to the filter box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), box("filterBox"));
    }

    void filteringAndRestoring()
    {
        open();
        // 川 matches three titles, and filtering swaps which of the filter and restore buttons is
        // visible.
        type(box("filterBox"), QStringLiteral("川"));
        button("filterButton")->click();
        QCOMPARE(rowsOf(files()), (QStringList{QStringLiteral(" 長谷川　由*12345-0003川と平野"), QStringLiteral(" 森＊＊＊＊*12345-0007日本の川"),
                                               QStringLiteral("＊他塾　　　*54321-0003川")}));
        QVERIFY(!button("filterButton")->isVisible());
        QVERIFY(button("restoreButton")->isVisible());
        // Rows now count in the filtered list, so row 2 is the other school's 川.
        clickRow(files(), 2);
        QCOMPARE(lastShown(), kOther);

        // Restore empties the box and brings back all five rows.
        button("restoreButton")->click();
        QCOMPARE(files()->count(), 5);
        QCOMPARE(box("filterBox")->text(), QString());
        QVERIFY(button("filterButton")->isVisible());
        QVERIFY(!button("restoreButton")->isVisible());

        // Enter in the box filters; Enter again with another text filters the whole list anew.
        type(box("filterBox"), QStringLiteral("＊"));
        QTest::keyClick(box("filterBox"), Qt::Key_Return);
        QCOMPARE(files()->count(), 3); // the two marked rows and the padded label of 森
        // Backspace removes ＊, so the next Return filters with 山 alone. 12345-0099山 was not among
        // the three ＊ rows yet appears, which shows the filter starts over from the full list.
        QTest::keyClick(box("filterBox"), Qt::Key_Backspace);
        type(box("filterBox"), QStringLiteral("山"));
        QTest::keyClick(box("filterBox"), Qt::Key_Return);
        QCOMPARE(rowsOf(files()), (QStringList{QStringLiteral("＊山田 太郎*12345-0012地図"), QStringLiteral(" ？？？　　*12345-0099山")}));
        QCOMPARE(box("filterBox")->text(), QStringLiteral("山"));
        QVERIFY(button("restoreButton")->isVisible());
    }

    void addingAProgramAndLevelsAndDeletingTheLast()
    {
        open();
        type(box("newProgramBox"), QStringLiteral("江戸時代"));
        // The new program becomes current at row 2 with an empty level list, and its entry box is
        // emptied.
        button("addProgramButton")->click();
        QCOMPARE(rowsOf(programs()).last(), QStringLiteral("江戸時代"));
        QCOMPARE(programs()->currentRow(), 2);
        QCOMPARE(box("programNameBox")->text(), QStringLiteral("江戸時代"));
        QCOMPARE(box("newProgramBox")->text(), QString());
        QCOMPARE(levels()->count(), 0);

        // Rows 0 and 3 are 川と平野 and 山; level rows drop the mark column that file rows start with.
        clickRow(files(), 0);
        button("addLevelButton")->click();
        clickRow(files(), 3);
        button("addLevelButton")->click();
        QCOMPARE(rowsOf(levels()), (QStringList{QStringLiteral("長谷川　由*12345-0003川と平野"), QStringLiteral("？？？　　*12345-0099山")}));
        // After adding, the first level row is current and shown, and the level list is coloured
        // as chosen.
        QCOMPARE(levels()->currentRow(), 0);
        QCOMPARE(lastShown(), kPlain);
        QCOMPARE(baseOf(levels()), kGreen);
        // The marks stay those of the catalogue as loaded.
        QVERIFY(files()->item(0)->text().startsWith(u' '));

        button("deleteLastButton")->click();
        QCOMPARE(rowsOf(levels()), QStringList{QStringLiteral("長谷川　由*12345-0003川と平野")});
        button("deleteLastButton")->click();
        button("deleteLastButton")->click(); // not below zero
        QCOMPARE(levels()->count(), 0);
        QVERIFY2(boxes->messages().empty(), qPrintable(boxes->all()));

        // A program without a name is refused, with the reason.
        button("addProgramButton")->click();
        QCOMPARE(boxes->messages().size(), size_t(1));
        QVERIFY(boxes->messages()[0].text.contains(QStringLiteral("名前")));
        QCOMPARE(programs()->count(), 3);
        // Enter in the new program box adds.
        type(box("newProgramBox"), QStringLiteral("明治"));
        // Return in the new program box adds, just as the button does.
        QTest::keyClick(box("newProgramBox"), Qt::Key_Return);
        QCOMPARE(rowsOf(programs()).last(), QStringLiteral("明治"));
    }

    void aWorksheetTakingLevelsWithResultsAsksWhetherToKeepThemOrAddANewLevel()
    {
        // 日本's second worksheet (the other school's 川, levels 3-4) has results.
        test::writeResults(f->tree, QStringLiteral("関連図/成績累積データ1.dat"),
                           std::vector<ResultRecord>{ResultRecord::make(kNow, 12, 3, 95, QStringLiteral("12345"))});
        open();
        // Deleting the last worksheet and adding another would put the new one on levels 3–4.
        // Those levels hold the level-3 result of student 12, so the question names the file that
        // held them.
        button("deleteLastButton")->click();
        clickRow(files(), 1); // 日本の川
        boxes->choices = {2}; // "やめる"
        button("addLevelButton")->click();
        QCOMPARE(boxes->messages().size(), size_t(1));
        const QString asked = boxes->messages()[0].text;
        QVERIFY2(asked.contains(QStringLiteral("レベル3・4には成績の記録があります（前は「54321-0003川.txt」のレベルでした）")),
                 qPrintable(asked));
        // Cancelling adds nothing, leaving 日本 with only 地図 after the delete.
        QCOMPARE(screen->editor().contents()[0].worksheets.size(), 1);

        boxes->choices = {1}; // "新しいレベルとして追加"
        // Adding as a new level keeps the other school's 川 on levels 3–4 and puts 日本の川 after it.
        button("addLevelButton")->click();
        QCOMPARE(rowsOf(levels()), (QStringList{QStringLiteral("山田 太郎*12345-0012地図"), QStringLiteral("他塾　　　*54321-0003川"),
                                                QStringLiteral("森＊＊＊＊*12345-0007日本の川")}));
    }

    void savingWritesEveryFieldQuotedAndKeepsTheOldCatalogue()
    {
        const QByteArray old = f->catalogue();
        open();
        clickRow(files(), 1);
        // 日本の川 goes to the end of 日本, and an empty content follows before the save.
        button("addLevelButton")->click();
        type(box("newProgramBox"), QStringLiteral("江戸時代"));
        button("addProgramButton")->click();
        button("saveButton")->click();
        // Every value is quoted and CRLF-terminated, contents keep their order, and each is closed
        // by kEnd, even when empty.
        QCOMPARE(f->catalogue(), quotedLines({QStringLiteral("地理"), QStringLiteral("日本"), kMap, kOther, kRiver, kEnd,
                                              QStringLiteral("世界"), kEnd, QStringLiteral("江戸時代"), kEnd}));
        // The new content has no level table: the teacher is offered a starting one ("はい").
        QCOMPARE(boxes->messages().size(), size_t(1));
        QVERIFY2(boxes->messages()[0].text.contains(QStringLiteral("3「江戸時代」→「タイム回数データ3.txt」")),
                 qPrintable(boxes->all()));
        const QStringList table = f->tree.readText(QStringLiteral("関連図/タイム回数データ3.txt")).split(QStringLiteral("\r\n"));
        QCOMPARE(table.size(), 37); // the header, 35 levels and the end of the last line
        QCOMPARE(table[0], QStringLiteral("目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,"));
        // This is the first level line of the starting table written for content 3.
        QCOMPARE(table[1], QStringLiteral("100,500,15,3,1,0,0,30,1,,,"));
        // The backup holds the catalogue as it was before this save.
        QCOMPARE(f->backup(), old);
        QVERIFY(find<QLabel>(*screen, "noteLabel")->text().contains(QStringLiteral("記録しました")));
        // After a save the editor reports no unsaved change.
        QVERIFY(!screen->editor().changed());
        // The marks now follow the saved catalogue.
        QVERIFY(files()->item(1)->text().startsWith(QStringLiteral("＊")));
        // Ctrl+S saves as well; nothing changed: the same file again, and nothing more to offer.
        QTest::keyClick(levels(), Qt::Key_S, Qt::ControlModifier);
        // A second save with no change writes the same bytes and backs up the previous save, so
        // the file and its backup match. Table 3 now exists, so nothing is offered.
        QCOMPARE(f->catalogue(), f->backup());
        QCOMPARE(boxes->messages().size(), size_t(1));
        // Nothing of this is listed as a worksheet.
        screen->activate();
        // Activating again lists five files: neither the new time table nor the backup counts as a
        // worksheet.
        QCOMPARE(files()->count(), 5);
    }

    void anotherPcsSaveIsToldAndTheTeacherReloadsOrOverwrites()
    {
        open();
        clickRow(files(), 1);
        button("addLevelButton")->click();
        // Meanwhile another PC saves.
        const QStringList other{QStringLiteral("地理"), QStringLiteral("日本"), kMap, kEnd, QStringLiteral("歴史"), kEnd};
        // The file on disk now differs from what the screen loaded, so the next save asks before
        // writing.
        f->writeCatalogue(other);

        boxes->choices = {2}; // "やめる"
        button("saveButton")->click();
        QCOMPARE(boxes->messages().size(), size_t(1));
        QVERIFY2(boxes->messages()[0].text.contains(QStringLiteral("別のパソコン")), qPrintable(boxes->all()));
        // Cancelling leaves the other PC's file untouched and the edit still pending.
        QCOMPARE(f->catalogue(), quotedLines(other));
        QVERIFY(screen->editor().changed());

        boxes->choices = {0}; // "読み直す"
        button("saveButton")->click();
        // Reloading replaces the edit with the file's contents, 日本 and 歴史, and leaves nothing to
        // save.
        QCOMPARE(rowsOf(programs()), (QStringList{QStringLiteral("日本"), QStringLiteral("歴史")}));
        QVERIFY(!screen->editor().changed());
        // Reloading does not write the file.
        QCOMPARE(f->catalogue(), quotedLines(other));

        // Changed here and there again; this time the teacher overwrites.
        button("deleteLastButton")->click();
        f->writeCatalogue({QStringLiteral("地理"), QStringLiteral("三つ目"), kEnd});
        boxes->choices = {1}; // "上書きする"
        button("saveButton")->click();
        // There is one message per save that met a change from elsewhere: three in all.
        QCOMPARE(boxes->messages().size(), size_t(3));
        // Overwriting writes this screen's state, with 日本 emptied by the delete, and backs up the
        // other PC's newest version.
        QCOMPARE(f->catalogue(), quotedLines({QStringLiteral("地理"), QStringLiteral("日本"), kEnd, QStringLiteral("歴史"), kEnd}));
        QCOMPARE(f->backup(), quotedLines({QStringLiteral("地理"), QStringLiteral("三つ目"), kEnd}));
    }

    void backAsksOnlyWhenSomethingIsUnsaved()
    {
        open();
        // Each emission of backRequested counts as one return to the previous screen.
        QSignalSpy back(screen.get(), &CatalogueScreen::backRequested);
        button("backButton")->click();
        QCOMPARE(back.count(), 1);
        QVERIFY(boxes->messages().empty());

        const QByteArray before = f->catalogue();
        button("deleteLastButton")->click();
        boxes->choices = {2}; // "やめる": stays
        button("backButton")->click();
        QCOMPARE(back.count(), 1);
        QCOMPARE(boxes->messages().size(), size_t(1));
        boxes->choices = {1}; // "記録しないで戻る"
        // Escape acts as the back button; with choice 1 it leaves without writing.
        QTest::keyClick(levels(), Qt::Key_Escape);
        QCOMPARE(back.count(), 2);
        QCOMPARE(f->catalogue(), before);
        // "記録して戻る" saves first.
        boxes->choices = {0};
        // The edit is still unsaved, so the third back asks again; choice 0 saves 日本 without the
        // other school's 川, then leaves.
        button("backButton")->click();
        QCOMPARE(back.count(), 3);
        QCOMPARE(f->catalogue(), quotedLines({QStringLiteral("地理"), QStringLiteral("日本"), kMap, kEnd, QStringLiteral("世界"), kEnd}));
    }

    void everyActivationLoadsTheFileAgain()
    {
        open();
        // The file changes between two activations of the same screen.
        f->writeCatalogue({QStringLiteral("理科"), QStringLiteral("植物"), kRiver, kEnd});
        screen->activate();
        QCOMPARE(rowsOf(programs()), QStringList{QStringLiteral("植物")});
        QVERIFY(find<QLabel>(*screen, "headingLabel")->text().contains(QStringLiteral("理科")));
        QCOMPARE(lastShown(), kRiver);
        // The marks follow the new catalogue: 日本の川 (row 1) is in it, and 地図 (row 2) no longer is.
        QVERIFY(files()->item(1)->text().startsWith(QStringLiteral("＊")));
        QVERIFY(files()->item(2)->text().startsWith(u' '));
    }

    void aMissingCatalogueLoadsEmptyAndSavingMakesIt()
    {
        QFile::remove(f->data(QStringLiteral("関連図目次.txt")));
        open();
        QVERIFY2(boxes->messages().empty(), qPrintable(boxes->all()));
        // Instead of an error box there is only a note, and the heading falls back to 地理ﾎﾟｲﾝﾄ,
        // which the save later writes as the first value.
        QVERIFY(find<QLabel>(*screen, "noteLabel")->text().contains(QStringLiteral("ありません")));
        QVERIFY(find<QLabel>(*screen, "headingLabel")->text().contains(QStringLiteral("地理ﾎﾟｲﾝﾄ")));
        QCOMPARE(programs()->count(), 0);
        QCOMPARE(shown->count(), 0);
        // "レベル追加" without a program says what to do first.
        clickRow(files(), 0);
        button("addLevelButton")->click();
        // Adding a level while no content exists gives one message and adds nothing.
        QCOMPARE(boxes->messages().size(), size_t(1));
        type(box("newProgramBox"), QStringLiteral("日本"));
        button("addProgramButton")->click();
        clickRow(files(), 0);
        button("addLevelButton")->click();
        button("saveButton")->click();
        QCOMPARE(f->catalogue(), quotedLines({QStringLiteral("地理ﾎﾟｲﾝﾄ"), QStringLiteral("日本"), kPlain, kEnd}));
        // There was no earlier file, so no backup is written.
        QVERIFY(!QFile::exists(f->data(QStringLiteral("関連図目次（前回分）.txt"))));
    }

    void aCatalogueReadOnlyInPartAsksBeforeSaving()
    {
        QByteArray bytes = quotedLines({QStringLiteral("地理"), QStringLiteral("日本"), kMap, kEnd});
        // Appends a fifth quoted line of raw bytes that the reader does not take in, while the
        // four lines before it still load.
        bytes += "\"\x81\x20\"\r\n";
        f->tree.writeBytes(QStringLiteral("関連図/data/関連図目次.txt"), bytes);
        open();
        QVERIFY(find<QLabel>(*screen, "noteLabel")->text().contains(QStringLiteral("5行目")));
        // answers feed yes/no questions: false refuses the save and leaves the file as it was;
        // true saves and backs up the original bytes, unreadable line included.
        boxes->answers = {false};
        QVERIFY(!screen->save());
        QCOMPARE(boxes->messages().size(), size_t(1));
        QCOMPARE(f->catalogue(), bytes);
        boxes->answers = {true};
        QVERIFY(screen->save());
        QCOMPARE(f->backup(), bytes);
    }

    void aNameLeadingOutOfTheDataFolderIsNeverShown()
    {
        // The name that climbs out of the data folder comes first in 日本, so loading shows nothing
        // and the note reports it.
        f->writeCatalogue({QStringLiteral("地理"), QStringLiteral("日本"), QStringLiteral("..\\..\\新名簿.txt"), kMap, kEnd});
        open();
        QCOMPARE(shown->count(), 0);
        QVERIFY(find<QLabel>(*screen, "noteLabel")->text().contains(QStringLiteral("外")));
        clickRow(levels(), 1);
        QCOMPARE(lastShown(), kMap);
        clickRow(levels(), 0);
        // Clicking that row again emits nothing, so the count stays at the single emission for 地図.
        QCOMPARE(shown->count(), 1);
    }

    void theSelectedWorksheetIsShownInThePreview()
    {
        open();
        auto* preview = find<WorksheetPreview>(*screen, "worksheetPreview");
        QVERIFY(preview->scene());
        // The preview's scene follows the first worksheet, then the clicked one.
        QCOMPARE(preview->scene()->fileName, kMap);
        clickRow(files(), 1);
        QCOMPARE(preview->scene()->fileName, lastShown());
        // QTRY waits, because the preview's geometry settles only after pending layout events.
        QTRY_COMPARE(preview->geometry(), find<QWidget>(*screen, "previewArea")->rect());
    }

    void thePreviewsDiagramUsesTheRoomAndTallMakesItBigger_data()
    {
        // The same checks run for each of three screen sizes.
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void thePreviewsDiagramUsesTheRoomAndTallMakesItBigger()
    {
        QFETCH(QSize, size);
        open();
        screen->resize(size);
        auto* view = find<PreviewDiagramView>(*screen, "previewDiagram");
        auto* area = find<QWidget>(*screen, "previewArea");
        QTRY_COMPARE(screen->size(), size);
        // Processing events lets the pending resize reach the layout before anything is measured.
        QCoreApplication::processEvents();
        // The page fills the diagram's widget: as wide as the preview, no band below it.
        const QRectF page = view->pageRect();
        // The page may fall short by 2 pixels against its view and by 20 against the preview area.
        QVERIFY2(page.width() >= view->width() - 2 && page.height() >= view->height() - 2,
                 qPrintable(QStringLiteral("page %1x%2 in %3x%4").arg(page.width()).arg(page.height())
                                .arg(view->width()).arg(view->height())));
        QVERIFY(page.width() >= area->width() - 20);

        // "図を縦いっぱいに": the preview takes the whole screen and the diagram grows; again: back.
        const QRect normal = area->geometry();
        button("tallDiagram")->click();
        QCOMPARE(area->geometry(), screen->rect());
        // Growing the area to the whole screen must enlarge the page's area by more than 1.3
        // times.
        QTRY_VERIFY(view->pageRect().width() * view->pageRect().height() > 1.3 * page.width() * page.height());
        button("tallDiagram")->click();
        QCOMPARE(area->geometry(), normal);
        // The second click restores both the area and the page size exactly.
        QTRY_COMPARE(view->pageRect().size(), page.size());
    }

    // ---- The way in and out: the selection screen's "印刷へ" through the cycle ----

    void theCatalogueOpensThroughTheCycleOnlyWithTheTeachersPasscode()
    {
        // The directly made screen is dropped so that only the cycle's screens exist.
        screen.reset();
        ScreenCycle cycle(*f->session, makeProgramScreens());
        QVERIFY(cycle.openSelection());
        auto* selection = qobject_cast<namesel*>(cycle.screen(ScreenCycle::Screen::Selection));
        QVERIFY(selection);
        QPushButton* print = find<QPushButton>(*selection, "printButton");
        QVERIFY(print->isVisible());

        // No passcode set: the screen stays closed and the message says why and what to do.
        print->click();
        QCOMPARE(cycle.current(), ScreenCycle::Screen::Selection);
        QCOMPARE(boxes->messages().size(), size_t(1));
        // The message names both the command that sets the passcode and the screen it guards.
        QVERIFY2(boxes->messages()[0].text.contains(QStringLiteral("kanrenzu-tool teacher-passcode")), qPrintable(boxes->all()));
        QVERIFY2(boxes->messages()[0].text.contains(QStringLiteral("目次と印刷の画面")), qPrintable(boxes->all()));

        QString error;
        QVERIFY2(TeacherPasscode(f->session->config.paths.appFolder).set(QStringLiteral("sensei"), &error), qPrintable(error));
        QString answer;
        int asked = 0;
        // The prompt stands in for the dialog: it counts calls and returns nullopt for "<cancel>",
        // as if nothing had been typed.
        cycle.setPasscodePrompt([&](QWidget*) -> std::optional<QString> {
            ++asked;
            if (answer == QStringLiteral("<cancel>"))
                return std::nullopt;
            return answer;
        });
        // A wrong passcode, and none given: closed, with the reason.
        answer = QStringLiteral("seito");
        print->click();
        QCOMPARE(cycle.current(), ScreenCycle::Screen::Selection);
        QVERIFY(boxes->messages().back().text.startsWith(QStringLiteral("パスコードが違います。")));
        answer = QStringLiteral("<cancel>");
        print->click();
        QCOMPARE(cycle.current(), ScreenCycle::Screen::Selection);
        QVERIFY(boxes->messages().back().text.contains(QStringLiteral("入力されなかった")));
        // Only two prompts were made, because the first click, before any passcode existed, did
        // not ask.
        QCOMPARE(asked, 2);
        QVERIFY(selection->isVisible());

        // The right one opens it, loaded.
        answer = QStringLiteral("sensei");
        boxes->clear();
        print->click();
        QCOMPARE(cycle.current(), ScreenCycle::Screen::Catalogue);
        auto* catalogue = qobject_cast<KanrenMokuji*>(cycle.screen(ScreenCycle::Screen::Catalogue));
        QVERIFY(catalogue && catalogue->isVisible());
        QVERIFY(!selection->isVisible());
        QVERIFY2(boxes->messages().empty(), qPrintable(boxes->all()));
        // The screen opens already loaded with the fixture's two contents.
        QCOMPARE(find<QListWidget>(*catalogue, "programList")->count(), 2);

        // A program added and saved, then "戻る": the selection screen without a chosen content,
        // listing the catalogue as saved.
        type(find<QLineEdit>(*catalogue, "newProgramBox"), QStringLiteral("江戸時代"));
        find<QPushButton>(*catalogue, "addProgramButton")->click();
        // answers false declines the starting table for 江戸時代, so that table file is never made.
        boxes->answers = {false}; // no starting level table this time
        find<QPushButton>(*catalogue, "saveButton")->click();
        QCOMPARE(boxes->messages().size(), size_t(1));
        QVERIFY(!QFileInfo::exists(f->tree.path(QStringLiteral("関連図/タイム回数データ3.txt"))));
        boxes->clear();
        // A content is opened in the visit beforehand, so the test can show that going back resets
        // it to 0.
        f->session->visit.open(1, QStringLiteral("日本"), LevelTable());
        find<QPushButton>(*catalogue, "backButton")->click();
        QCOMPARE(cycle.current(), ScreenCycle::Screen::Selection);
        QVERIFY(selection->isVisible());
        QVERIFY(!catalogue->isVisible());
        QCOMPARE(f->session->visit.content(), 0);
        QVERIFY(find<QWidget>(*selection, "contentPanel")->isVisible());
        QCOMPARE(find<QLabel>(*selection, "promptLabel")->text(), namesel::promptText());
        // The selection screen lists the catalogue as saved, including the new third content.
        QCOMPARE(rowsOf(find<QListWidget>(*selection, "contentList")),
                 (QStringList{QStringLiteral("日本"), QStringLiteral("世界"), QStringLiteral("江戸時代")}));
        QVERIFY2(boxes->messages().empty(), qPrintable(boxes->all()));

        // Every visit asks again.
        answer = QStringLiteral("seito");
        // A wrong passcode is refused again, so the earlier correct one is not remembered between
        // visits.
        print->click();
        QCOMPARE(cycle.current(), ScreenCycle::Screen::Selection);
    }
};

QTEST_MAIN(KanrenMokujiTest)
#include "kanrenmokuji_test.moc"
