// The selection screen driven through its real widgets, offscreen.

#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "config/configuration.h"
#include "platform/clock.h"
#include "platform/filelock.h"
#include "platform/soundoutput.h"
#include "results/resultrecord.h"
#include "screens/roster/namesel.h"
#include "platform/cueplayer.h"
#include "datafiles.h"
#include "widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

#include <memory>

using namespace kz;
using kz::test::find;

namespace {

// Fixed instant that the clock reports and that the result dates are built from. Its time 10:00:05
// comes back as 36005 seconds after midnight (10 × 3600 + 0 × 60 + 5) when a name is confirmed.
const QDateTime kNow(QDate(2026, 5, 20), QTime(10, 0, 5));

// A data tree with four contents: "川と平野" (one worksheet of 2 blanks), "空の内容" (none),
// "表のない内容" (a worksheet but no level table) and "壊れた表" (a table of 40 lines).
// Students of school year 2026: 12 小1 山田太郎 (two perfect attempts today and one ten days
// ago), 30 小3 佐藤, 40 中1 鈴木, 50 中3 高橋, 9 先生.
struct Fixture {
    // Temporary data tree that every session path is pointed into, so each test reads only the
    // files written below.
    test::TestTree tree;
    FixedClock clock{kNow};
    test::FixedRandom random{{0.0}};
    // Records what the cue player sends to it, so tests can count the sounds played and check
    // which file was played.
    RecordingSoundOutput output;
    // Built in the constructor body only after the sound list exists on disk, since loadSoundCues
    // reads that list.
    std::unique_ptr<CuePlayer> cues;
    PosixRecordStore store{false};
    // Declared last, so it is destroyed first, before the clock, random source, cue player and
    // store it was constructed from.
    std::unique_ptr<Session> session;

    // The order matters. Every data file is written first, then the cue player and session are
    // made, and the paths and launch date are set last, before any screen is opened on the
    // session.
    Fixture()
    {
        // The same worksheet file is listed under three contents, so "川と平野", "表のない内容" and "壊れた表"
        // differ only in their level tables, and "空の内容" is the one content with no worksheets.
        const QString sheet = QStringLiteral("12345-0001川の地図.txt");
        // Each blank carries its own field-10 text (語1, 語2), so the worksheet holds two separate
        // blanks.
        const auto blank = [](int i) {
            return test::record({{2, QStringLiteral("Label1")}, {7, QStringLiteral("0")}, {10, QStringLiteral("語%1").arg(i)}});
        };
        // The catalogue is read as its title followed, for each content, by the content name, its
        // worksheet files and this marker. "空の内容" has the marker straight after its name.
        const QString end = QStringLiteral("＊＊＊＊＊");
        test::writeCatalogue(tree, {QStringLiteral("地理ﾎﾟｲﾝﾄ"), QStringLiteral("川と平野"), sheet, end,
                                    QStringLiteral("空の内容"), end, QStringLiteral("表のない内容"), sheet, end,
                                    QStringLiteral("壊れた表"), sheet, end});
        test::writeWorksheet(tree, sheet, test::titleRecord(QStringLiteral("題")) + blank(1) + blank(2));
        // One level line. The table of content N is written with writeLevelTable(tree, N, …), and
        // two copies give 川と平野 its levelCount of 2.
        const QString row = QStringLiteral("0,0,100,3,1,0,0,7,7,0,0,0\n");
        test::writeLevelTable(tree, 1, row.repeated(2));
        test::writeLevelTable(tree, 2, row.repeated(2));
        // Content 3 gets no table at all and content 4 gets this long one; both are expected to be
        // refused with the file named in the message.
        test::writeLevelTable(tree, 4, row.repeated(39));
        using test::rosterEntry;
        // Against the 2026 school year these years come out in the list as 小1 (2019), 小3 (2017),
        // 中1 (2013), 中3 (2011) and 大+ (1970).
        test::writeRoster(tree, rosterEntry(12, 2019, QStringLiteral("山田太郎")) + rosterEntry(30, 2017, QStringLiteral("佐藤"))
                                    + rosterEntry(40, 2013, QStringLiteral("鈴木"))
                                    + rosterEntry(50, 2011, QStringLiteral("高橋")) + rosterEntry(9, 1970, QStringLiteral("先生")));
        // Level 1 of content 1 has a target of 20 s (2 blanks): 0 s earns 55 points, 20 s earns 5.
        test::writeResults(tree, QStringLiteral("関連図/成績累積データ1.dat"),
                           std::vector{ResultRecord::make(kNow, 12, 1, 0, {}), ResultRecord::make(kNow, 12, 1, 0, {}),
                                       ResultRecord::make(kNow.addDays(-10), 12, 1, 20, {})});
        // The list gives the cue 間違い音2 the file ng. The next line creates ng.wav so that file
        // exists when the cue player is built.
        const QString sounds = test::writeSoundList(tree, QStringLiteral("音フォルダ/"), QStringLiteral("間違い音2\nng\n*\n"));
        tree.writeBytes(QStringLiteral("音フォルダ/ng.wav"), QByteArray("RIFF"));

        cues = std::make_unique<CuePlayer>(loadSoundCues(sounds), output, random);
        // The session is handed the cue player and a pointer to the store, so both must outlive
        // it; the member order above keeps that.
        session = std::make_unique<Session>(clock, random, *cues, &store);
        // Each folder is set on its own. appFolder and programData are different folders, which
        // the passcode test relies on.
        AppPaths& p = session->config.paths;
        p.appFolder = tree.path(QStringLiteral("プログラム/"));
        p.dataRoot = tree.root();
        p.programFolderName = QStringLiteral("関連図");
        p.programData = tree.path(QStringLiteral("関連図/"));
        p.dataFolder = tree.path(QStringLiteral("関連図/data/"));
        p.soundFolder = tree.path(QStringLiteral("音フォルダ/"));
        // With the year starting in April, 20 May 2026 falls in school year 2026, the year the
        // grades in the list are counted against.
        session->config.common.schoolYearStartMonth = 4;
        session->launch = LaunchContext::at(kNow.date());
    }
};

// Reads every row of the name list as text, heading included. The static_cast holds only while
// nameList's model is a QStringListModel.
QStringList rows(namesel& w)
{
    return static_cast<QStringListModel*>(find<QListView>(w, "nameList")->model())->stringList();
}

// Clicks the centre of the row's rectangle on the viewport, the widget that takes mouse events for
// a list, so the row is selected as it would be for a user.
void clickRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

// Clicks once before the double click, so the row is already selected and current when the double
// click arrives, as with a real double click.
void doubleClickRow(QListWidget* list, int row)
{
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Centre of a row in viewport coordinates, which is where visualRect measures and where the mouse
// events are sent.
QPoint rowCentre(QListView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

} // namespace

// init builds a fresh Fixture, message capture and screen before each test slot, and cleanup tears
// them down afterwards. No test therefore sees files or state left by another.
class NameselTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Fixture> f;
    std::unique_ptr<MessageCapture> messages;
    // Built on f->session, so it must be reset before f; cleanup keeps that order.
    std::unique_ptr<namesel> screen;

    // Waits until the window is exposed, because the row rectangles used for clicking need
    // laid-out widgets. A failed wait returns from this helper only, not from the test.
    void open()
    {
        screen = std::make_unique<namesel>(*f->session);
        screen->resize(1024, 768);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

    // Chooses "川と平野" with a click and "O.K.".
    void chooseRiver()
    {
        // A click first puts the content name in the prompt. The checked label shows the row was
        // selected before O.K. is pressed.
        auto* list = find<QListWidget>(*screen, "contentList");
        clickRow(list, 0);
        QCOMPARE(find<QLabel>(*screen, "promptLabel")->text(), QStringLiteral("川と平野"));
        QTest::mouseClick(find<QPushButton>(*screen, "contentOkButton"), Qt::LeftButton);
    }

private slots:
    void init()
    {
        // The message capture is made before open(), so any message raised while the screen opens
        // is recorded too.
        f = std::make_unique<Fixture>();
        messages = std::make_unique<MessageCapture>();
        open();
    }

    void cleanup()
    {
        // The screen goes first because it was built on the fixture's session; the fixture goes
        // last.
        screen.reset();
        messages.reset();
        f.reset();
    }

    void loadingShowsTheContentPanelWithTheCatalogue()
    {
        // Before a content is chosen, the content panel is up and the name-list O.K. button is
        // hidden.
        QVERIFY(find<QWidget>(*screen, "contentPanel")->isVisible());
        QVERIFY(!find<QPushButton>(*screen, "nameOkButton")->isVisible());
        QCOMPARE(find<QLabel>(*screen, "catalogueTitle")->text(), QStringLiteral("地理ﾎﾟｲﾝﾄ"));
        QCOMPARE(find<QLabel>(*screen, "promptLabel")->text(), QStringLiteral("実施する内容を選びなさい"));
        auto* list = find<QListWidget>(*screen, "contentList");
        // All four catalogue entries are listed, including the two refused later. Worksheets and
        // tables are therefore checked when a content is taken, not when the list is filled.
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(3)->text(), QStringLiteral("壊れた表"));
        // "O.K." before any choice stays on the panel.
        QTest::mouseClick(find<QPushButton>(*screen, "contentOkButton"), Qt::LeftButton);
        QVERIFY(find<QWidget>(*screen, "contentPanel")->isVisible());
        // The button stays enabled after the empty O.K., so a choice can still be made.
        QVERIFY(find<QPushButton>(*screen, "contentOkButton")->isEnabled());
        // "1" means nothing while the content is being chosen.
        QTest::keyClick(list, Qt::Key_1);
        QVERIFY(f->output.played().isEmpty());
        QVERIFY(messages->messages().empty());
    }

    void clickAndOkOpenTheNameList()
    {
        chooseRiver();
        QVERIFY(!find<QWidget>(*screen, "contentPanel")->isVisible());
        QVERIFY(!find<QWidget>(*screen, "waitingPanel")->isVisible());
        QCOMPARE(find<QLabel>(*screen, "contentTitle")->text(), QStringLiteral("川と平野"));
        // Contents are numbered from 1 in the visit, so row 0 becomes content 1; 0 means none is
        // chosen.
        QCOMPARE(f->session->visit.content(), 1);
        // Two levels, one for each line of table 1.
        QCOMPARE(f->session->visit.levels().levelCount, 2);
        QCOMPARE(find<QLabel>(*screen, "nameLabel")->text(), QStringLiteral("名前を選びなさい"));
        QVERIFY(find<QRadioButton>(*screen, "displayMode2")->isChecked());
        // Opens with no grade filter and display mode 2. The combo holds 12 filter entries.
        QCOMPARE(find<QComboBox>(*screen, "gradeFilter")->currentText(), QStringLiteral("全学年"));
        QCOMPARE(find<QComboBox>(*screen, "gradeFilter")->count(), 12);
        const QStringList r = rows(*screen);
        // A heading row plus the five roster entries, highest grade first: 先生 at row 1 down to
        // 山田太郎 at row 5.
        QCOMPARE(r.size(), 6);
        QCOMPARE(r[0], QStringLiteral("－－－－－－"));
        // 先生 has no results, so the figures around the slash are blank.
        QCOMPARE(r[1], QStringLiteral("大+ 先生　　　　  　/       "));
        // Mode 2 shows points: 110 for the two 0-second attempts on kNow's day (55 each), and 115
        // for all three, adding the 5 points of the 20-second attempt ten days earlier.
        QCOMPARE(r[5], QStringLiteral("小1 山田太郎　　 110/    115"));
        // The heading row is current, so no name is chosen yet.
        QCOMPARE(find<QListView>(*screen, "nameList")->currentIndex().row(), 0);
        QVERIFY(messages->messages().empty());
    }

    void doubleClickOpensTheNameList()
    {
        // A double click both selects and takes the content, with no O.K. needed.
        doubleClickRow(find<QListWidget>(*screen, "contentList"), 0);
        QVERIFY(!find<QWidget>(*screen, "contentPanel")->isVisible());
        QCOMPARE(rows(*screen).size(), 6);
    }

    void aContentWithoutWorksheetsIsRefused_data()
    {
        // Both ways of taking a content go through the same check.
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double click") << true;
        QTest::newRow("O.K.") << false;
    }

    void aContentWithoutWorksheetsIsRefused()
    {
        QFETCH(bool, doubleClick);
        auto* list = find<QListWidget>(*screen, "contentList");
        // Row 1 is "空の内容", the content listed without worksheets.
        if (doubleClick) {
            doubleClickRow(list, 1);
        } else {
            clickRow(list, 1);
            QTest::mouseClick(find<QPushButton>(*screen, "contentOkButton"), Qt::LeftButton);
        }
        QCOMPARE(messages->messages().size(), size_t(1));
        QCOMPARE(messages->messages()[0].text, QStringLiteral("まだ空の内容の問題がありません。他の項目を選びなさい"));
        QVERIFY(find<QWidget>(*screen, "contentPanel")->isVisible());
        QVERIFY(find<QPushButton>(*screen, "contentOkButton")->isEnabled());
        // The panel is left as it was before the choice: list enabled, nothing selected, waiting
        // panel hidden and the visit's content still 0.
        QVERIFY(list->isEnabled());
        QVERIFY(list->selectedItems().isEmpty());
        QVERIFY(!find<QWidget>(*screen, "waitingPanel")->isVisible());
        QCOMPARE(f->session->visit.content(), 0);
    }

    void aMissingOrBrokenLevelTableKeepsThePanelOpen_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("file");
        // Row 2 is content 3, which has no table file; row 3 is content 4, whose table is the long
        // one.
        QTest::newRow("missing") << 2 << QStringLiteral("タイム回数データ3.txt");
        QTest::newRow("40 lines") << 3 << QStringLiteral("タイム回数データ4.txt");
    }

    void aMissingOrBrokenLevelTableKeepsThePanelOpen()
    {
        QFETCH(int, row);
        QFETCH(QString, file);
        doubleClickRow(find<QListWidget>(*screen, "contentList"), row);
        QCOMPARE(messages->messages().size(), size_t(1));
        // The message must name the table file, so the teacher can tell which one to mend.
        QVERIFY2(messages->all().contains(file), qPrintable(messages->all()));
        QVERIFY(find<QWidget>(*screen, "contentPanel")->isVisible());
        QCOMPARE(f->session->visit.content(), 0);
        // The other contents stay usable.
        messages->clear();
        chooseRiver();
        QVERIFY(!find<QWidget>(*screen, "contentPanel")->isVisible());
        QCOMPARE(f->session->visit.content(), 1);
    }

    void eachDisplayModeShowsItsColumns_data()
    {
        // Traced from the results, 山田太郎 has 2 attempts on kNow's day and 3 in all, worth 110 and
        // 110 + 5 = 115 points. Mode 1 shows the counts 2回/3回 and mode 2 the points 110/115. Mode
        // 3 pairs the first points figure with the first count, and mode 4 pairs the second points
        // figure with the second count. 佐藤 has no results, so only padding shows.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("yamada");
        QTest::addColumn<QString>("sato");
        QTest::newRow("1") << 1 << QStringLiteral("小1 山田太郎　　  2回/    3回") << QStringLiteral("小3 佐藤　　　　     /     　");
        QTest::newRow("2") << 2 << QStringLiteral("小1 山田太郎　　 110/    115") << QStringLiteral("小3 佐藤　　　　  　/       ");
        QTest::newRow("3") << 3 << QStringLiteral("小1 山田太郎　　 110/  2回") << QStringLiteral("小3 佐藤　　　　  　/     ");
        QTest::newRow("4") << 4 << QStringLiteral("小1 山田太郎　　    115/    3回") << QStringLiteral("小3 佐藤　　　　       /     　");
    }

    void eachDisplayModeShowsItsColumns()
    {
        QFETCH(int, mode);
        QFETCH(QString, yamada);
        QFETCH(QString, sato);
        chooseRiver();
        // Clicking the radio button alone rebuilds the list in the new mode.
        QTest::mouseClick(find<QRadioButton>(*screen, QStringLiteral("displayMode%1").arg(mode)),
                          Qt::LeftButton);
        QCOMPARE(screen->displayMode(), mode);
        const QStringList r = rows(*screen);
        // Switching mode changes the text, not the number or order of the rows.
        QCOMPARE(r.size(), 6);
        QCOMPARE(r[4], sato);
        QCOMPARE(r[5], yamada);
    }

    void theGradeFilterNarrowsTheList_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        // Rows come highest grade first, so 中3 高橋 precedes 中1 鈴木. The filter entries use
        // full-width digits (小３), while the rows use ASCII ones.
        QTest::newRow("中学生全体") << QStringLiteral("中学生全体") << QStringList{QStringLiteral("中3 高橋"), QStringLiteral("中1 鈴木")};
        QTest::newRow("小３") << QStringLiteral("小３") << QStringList{QStringLiteral("小3 佐藤")};
        // There is no 小2 student, so only the heading remains and the collected list is empty.
        QTest::newRow("小２") << QStringLiteral("小２") << QStringList{};
    }

    void theGradeFilterNarrowsTheList()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        chooseRiver();
        auto* combo = find<QComboBox>(*screen, "gradeFilter");
        combo->setFocus();
        // Keyboard choice in the drop-down, as a teacher would make it.
        while (combo->currentText() != filter)
            QTest::keyClick(combo, Qt::Key_Down);
        // Row 0 is the heading, so collection starts at 1. The U+3000 ideographic spaces that pad
        // names to a fixed width are stripped before comparing.
        QStringList shown;
        const QStringList r = rows(*screen);
        for (int i = 1; i < r.size(); ++i)
            shown << screen->nameList().nameLabelOnClick(i).remove(QChar(0x3000));
        QCOMPARE(shown, names);
        // The filter is kept in the session, not only in the combo.
        QCOMPARE(f->session->gradeFilter, filter);
        // After a filter is picked, focus goes back to the name list.
        QVERIFY(find<QListView>(*screen, "nameList")->hasFocus());
    }

    void clickingANameAndPressingOneConfirms()
    {
        chooseRiver();
        // Counts nameConfirmed emissions; picking a row alone must not emit it.
        QSignalSpy confirmed(screen.get(), &namesel::nameConfirmed);
        auto* view = find<QListView>(*screen, "nameList");
        // Row 5 is 山田太郎, number 12. The label keeps the full-width padding of the list.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 5));
        QCOMPARE(find<QLabel>(*screen, "nameLabel")->text(), QStringLiteral("小1 山田太郎　　"));
        QCOMPARE(find<QLabel>(*screen, "numberLabel")->text(), QStringLiteral("12"));
        // The header line takes the name back.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 0));
        QCOMPARE(find<QLabel>(*screen, "nameLabel")->text(), QStringLiteral("名前を選びなさい"));
        // From the heading, Down moves to row 1, 先生, number 9.
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(find<QLabel>(*screen, "numberLabel")->text(), QStringLiteral("9"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 5));
        QTest::keyClick(find<QComboBox>(*screen, "gradeFilter"), Qt::Key_1); // anywhere on the screen
        QCOMPARE(confirmed.count(), 1);
        // The visit now holds 山田太郎, with his grade label in full-width digits, 小１.
        QCOMPARE(f->session->visit.student().number, 12);
        QCOMPARE(f->session->visit.student().trimmedName(), QStringLiteral("山田太郎"));
        QCOMPARE(f->session->visit.student().gradeLabel, QStringLiteral("小１"));
        // Seconds after midnight at kNow: 10 × 3600 + 5 = 36005.
        QCOMPARE(f->session->visit.nameChosenAt(), 36005);
        QCOMPARE(f->session->visit.levels().highestLevel, 2);
        QVERIFY(f->session->visit.levels().level(2).recordable);
        QVERIFY(!find<QPushButton>(*screen, "nameOkButton")->isVisible());
        // Confirming a name plays no sound; the error cue is for confirming without one.
        QVERIFY(f->output.played().isEmpty());
        // Coming back from the per-student screen rebuilds the list and offers "O.K." again.
        screen->activate();
        QVERIFY(find<QPushButton>(*screen, "nameOkButton")->isVisible());
        QCOMPARE(find<QLabel>(*screen, "nameLabel")->text(), QStringLiteral("名前を選びなさい"));
    }

    void enterSpaceAndDoubleClickConfirm_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Enter") << 0;
        QTest::newRow("space") << 1;
        QTest::newRow("double click") << 2;
        QTest::newRow("O.K.") << 3;
    }

    void enterSpaceAndDoubleClickConfirm()
    {
        QFETCH(int, how);
        chooseRiver();
        QSignalSpy confirmed(screen.get(), &namesel::nameConfirmed);
        auto* view = find<QListView>(*screen, "nameList");
        // Row 4 is 佐藤, number 30, under the default display mode.
        const QPoint at = rowCentre(view, 4);
        // Every way is preceded by the same click, so the name is chosen before it is confirmed.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (how == 0)
            QTest::keyClick(view, Qt::Key_Return);
        else if (how == 1)
            QTest::keyClick(view, Qt::Key_Space);
        else if (how == 2)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(find<QPushButton>(*screen, "nameOkButton"), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 1);
        QCOMPARE(f->session->visit.student().number, 30);
        // Checked only after a double click, whose extra press must leave the chosen name in the
        // label.
        if (how == 2)
            QCOMPARE(find<QLabel>(*screen, "nameLabel")->text(), QStringLiteral("小3 佐藤　　　　  　"));
    }

    void oneWithoutANamePlaysTheCueAndStays()
    {
        chooseRiver();
        QSignalSpy confirmed(screen.get(), &namesel::nameConfirmed);
        // The main-row 1 and the keypad 1 both count as confirm. With O.K., that makes three
        // attempts with no name chosen.
        QTest::keyClick(find<QListView>(*screen, "nameList"), Qt::Key_1);
        QTest::keyClick(find<QListView>(*screen, "nameList"), Qt::Key_1, Qt::KeypadModifier);
        QTest::mouseClick(find<QPushButton>(*screen, "nameOkButton"), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 0);
        // Three sounds, one for each attempt; the first must be the 間違い音2 cue's ng.wav.
        QCOMPARE(f->output.played().size(), 3);
        QVERIFY(f->output.played().first().endsWith(QStringLiteral("音フォルダ/ng.wav")));
        QVERIFY(find<QPushButton>(*screen, "nameOkButton")->isVisible());
        // Number 0 means no student is in the visit.
        QCOMPARE(f->session->visit.student().number, 0);
    }

    void theTeacherGivesThePasscode_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }

    void theTeacherGivesThePasscode()
    {
        QFETCH(bool, accepted);
        chooseRiver();
        // The asker stands in for the passcode dialog: it counts its calls, records the folder it
        // is given and returns the answer chosen by the data row.
        int asked = 0;
        QString askedIn;
        screen->setPasscodeAsker([&](QWidget*, const QString& folder) {
            askedIn = folder;
            ++asked;
            return accepted ? TeacherSignIn::SignedIn : TeacherSignIn::Refused;
        });
        QSignalSpy confirmed(screen.get(), &namesel::nameConfirmed);
        auto* view = find<QListView>(*screen, "nameList");
        // Row 1 is 先生. The click alone must not ask, since asked is exactly 1 after the click and
        // the double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 1));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 1));
        QCOMPARE(asked, 1);
        QCOMPARE(askedIn, f->session->config.paths.appFolder); // the program folder, not the shared data
        // A refused passcode confirms nothing and leaves the name-list O.K. button showing.
        QCOMPARE(confirmed.count(), accepted ? 1 : 0);
        QCOMPARE(f->session->visit.teacherSignedIn(), accepted);
        QCOMPARE(find<QPushButton>(*screen, "nameOkButton")->isVisible(), !accepted);
        // Confirmed, the waiting panel covers the change to the next screen.
        QCOMPARE(find<QWidget>(*screen, "waitingPanel")->isVisible(), accepted);
    }

    void aFaultyRosterLineIsToldOnceAndTheOthersAreListed()
    {
        // Rewritten after init opened the screen, yet the fault is reported at chooseRiver, so the
        // roster is read when a content is taken.
        test::writeRoster(f->tree, test::rosterEntry(12, 2019, QStringLiteral("山田太郎"))
                                       + QStringLiteral("30,2017,0,0,\"佐藤\"\n")
                                       + test::rosterEntry(40, 2013, QStringLiteral("鈴木")));
        chooseRiver();
        QCOMPARE(messages->messages().size(), size_t(1));
        QVERIFY2(messages->messages()[0].text.contains(QStringLiteral("2番目の生徒（2行目）")), qPrintable(messages->all()));
        // 佐藤's line is left out, while 山田太郎 and 鈴木 stay.
        QCOMPARE(rows(*screen).size(), 3); // the heading and the two whole entries
        screen->setDisplayMode(2);          // rebuilt: the same problem is not told again
        QCOMPARE(messages->messages().size(), size_t(1));
    }

    void theSignedInTeacherIsToldOfALevelTableCellOnce()
    {
        // The third cell of each line is not written in digits. The single message that results
        // must name the cell by line and column.
        test::writeLevelTable(f->tree, 1, QStringLiteral("0,0,百,3,1,0,0,7,7,0,0,0\n").repeated(2));
        chooseRiver();
        // Set after chooseRiver; the asker only has to be in place before the double click.
        screen->setPasscodeAsker([](QWidget*, const QString&) { return TeacherSignIn::SignedIn; });
        auto* view = find<QListView>(*screen, "nameList");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 1));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 1));
        QCOMPARE(messages->messages().size(), size_t(1));
        QVERIFY2(messages->messages()[0].text.contains(QStringLiteral("2行目 3列目")), qPrintable(messages->all()));
        // take() returns what is still pending for these levels; an empty result means the notice
        // has been handed out and is not given again.
        QVERIFY(f->session->levelNotices.take(f->session->visit.levels()).isEmpty()); // told once
    }

    void aSharedNumberIsToldOnlyToASignedInTeacherAndOnce_data()
    {
        QTest::addColumn<int>("row");    // of the name list
        QTest::addColumn<int>("answer"); // a TeacherSignIn, for a name with "先生"
        QTest::addColumn<bool>("told");
        // The answer is stored as an int and turned back into a TeacherSignIn in the asker, so the
        // column needs no registered enum type.
        QTest::newRow("a student") << 4 << int(TeacherSignIn::SignedIn) << false;
        QTest::newRow("a teacher signed in") << 1 << int(TeacherSignIn::SignedIn) << true;
        QTest::newRow("a teacher where no passcode is set") << 1 << int(TeacherSignIn::WithoutRights) << false;
        QTest::newRow("a wrong passcode") << 1 << int(TeacherSignIn::Refused) << false;
    }

    void aSharedNumberIsToldOnlyToASignedInTeacherAndOnce()
    {
        QFETCH(int, row);
        QFETCH(int, answer);
        QFETCH(bool, told);
        // Rows: 1 先生, 2 佐藤, 3 田中花子 (12), 4 山田太郎 (12).
        using test::rosterEntry;
        // Number 12 is given to 山田太郎 on the first line and to 田中花子 on the third; the message is
        // expected to name both with their positions.
        test::writeRoster(f->tree, rosterEntry(12, 2019, QStringLiteral("山田太郎")) + rosterEntry(30, 2017, QStringLiteral("佐藤"))
                                       + rosterEntry(12, 2018, QStringLiteral("田中花子")) + rosterEntry(9, 1970, QStringLiteral("先生")));
        // Captures answer by reference; answer is a local of this test and outlives every call.
        screen->setPasscodeAsker([&](QWidget*, const QString&) { return TeacherSignIn(answer); });
        chooseRiver();
        QCOMPARE(rows(*screen).size(), 5); // both of number 12 stay listed
        auto* view = find<QListView>(*screen, "nameList");
        // Two visits to the same row. The count is checked against the same total both times, so
        // the second visit must not add a second message.
        for (int visit = 0; visit < 2; ++visit) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, row));
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, row));
            QCOMPARE(messages->messages().size(), size_t(told ? 1 : 0));
            screen->activate(); // back from the per-student screen, the list read again
        }
        if (told) {
            // Only the first message is read; the count above already shows there is no other.
            const QString text = messages->messages()[0].text;
            QVERIFY2(text.contains(QStringLiteral("生徒番号 12")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("「山田太郎」（1番目の生徒、1行目）と「田中花子」（3番目の生徒、3行目）")),
                     qPrintable(text));
        } else if (row == 4) {
            // The student chose 山田太郎 and opens as the later entry of his number, untold.
            QCOMPARE(f->session->visit.student().trimmedName(), QStringLiteral("田中花子"));
        }
    }

    void theButtonsAndKeysLeaveTheScreen()
    {
        QSignalSpy launcher(screen.get(), &namesel::launcherRequested);
        QSignalSpy catalogue(screen.get(), &namesel::catalogueRequested);
        QSignalSpy version(screen.get(), &namesel::versionRequested);
        QTest::keyClick(find<QListWidget>(*screen, "contentList"), Qt::Key_0); // not on the panel
        QCOMPARE(launcher.count(), 0);
        // The print button emits catalogueRequested, the launcher button launcherRequested, and a
        // click on the version label versionRequested, each once.
        QTest::mouseClick(find<QPushButton>(*screen, "printButton"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(*screen, "launcherButton"), Qt::LeftButton);
        QTest::mouseClick(find<QLabel>(*screen, "versionLabel"), Qt::LeftButton);
        QCOMPARE(catalogue.count(), 1);
        QCOMPARE(launcher.count(), 1);
        QCOMPARE(version.count(), 1);
        chooseRiver();
        // On the name list, 0 leaves for the launcher, the same as the launcher button.
        QTest::keyClick(find<QListView>(*screen, "nameList"), Qt::Key_0);
        QCOMPARE(launcher.count(), 2);
        // A second launcher button on the name page does the same.
        QTest::mouseClick(find<QPushButton>(*screen, "launcherButton0"), Qt::LeftButton);
        QCOMPARE(launcher.count(), 3);
        // "実施内容の変更" brings the panel back, ready for another choice.
        QTest::mouseClick(find<QPushButton>(*screen, "changeContentButton"), Qt::LeftButton);
        QVERIFY(find<QWidget>(*screen, "contentPanel")->isVisible());
        QVERIFY(find<QListWidget>(*screen, "contentList")->selectedItems().isEmpty());
        QVERIFY(!find<QPushButton>(*screen, "nameOkButton")->isVisible());
    }

    void theScreenScalesToTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }

    void theScreenScalesToTheWindow()
    {
        QFETCH(QSize, size);
        chooseRiver();
        screen->resize(size);
        // Scale of a 15360 × 11520 design page fitted into the window. At 1024x768 both ratios are
        // 1/15, so the list is 8640/15 = 576 px wide. At 1920x1080 the height ratio 1080/11520 =
        // 0.09375 is the smaller, so the list is 810 px wide.
        const double s = std::min(size.width() / 15360.0, size.height() / 11520.0);
        auto* view = find<QListView>(*screen, "nameList");
        QCOMPARE(view->width(), qRound(8640 * s));
        // The title font is checked only against a floor of 60 px at both sizes.
        QVERIFY(find<QLabel>(*screen, "contentTitle")->font().pixelSize() >= 60);
        // The page keeps its proportions and sits in the middle.
        const QWidget* page = find<QWidget>(*screen, "namePage");
        // At 1920x1080 the height sets the scale and leaves spare width, so the page must sit
        // centred horizontally.
        QCOMPARE(page->geometry().center().x(), screen->rect().center().x());
        // Screenshots are saved only when KZ_SCREENSHOT_DIR is set; otherwise the test ends after
        // the checks.
        const QString dir = qEnvironmentVariable("KZ_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            auto* list = view;
            // Row 5, 山田太郎, is chosen so the first picture shows a filled name label; the second
            // picture shows the content panel brought back.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 5));
            screen->grab().save(dir + QStringLiteral("/namesel-%1x%2.png").arg(size.width()).arg(size.height()));
            QTest::mouseClick(find<QPushButton>(*screen, "changeContentButton"), Qt::LeftButton);
            screen->grab().save(dir + QStringLiteral("/namesel-content-%1x%2.png").arg(size.width()).arg(size.height()));
        }
    }
};

// Runs each private slot as a test, with init and cleanup around it. The .moc include below is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(NameselTest)
#include "namesel_test.moc"
