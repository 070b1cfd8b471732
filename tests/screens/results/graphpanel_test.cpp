// The graph panel on the screen: how it opens, what clicks and "表示" draw, three bands a screen,
// who is offered "印刷", one document a student, and reading the results file while another PC
// writes it or when it cannot be read.
#include "classroom.h"
#include "memorystore.h"
#include "widgets.h"

#include "screens/kit/messages.h"
#include "screens/kit/printtarget.h"
#include "screens/results/graphpanel.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <cctype>

using namespace kz;
using namespace kz::test;

namespace {

// A classroom whose students have attempts at every level; the panel opened by `student`.
struct Graphs {
    // The classroom whose session the panel reads. The constructor seeds it before any panel
    // exists.
    Classroom room;
    // Held by pointer so the panel is built only after the room is seeded and counted and the
    // student is chosen.
    std::unique_ptr<GraphPanel> panel;

    // The defaults give four levels, student 1 and no sign-in. Every level gets three attempts
    // from each of students 1 to 3, so every drawn student has a figure at every level.
    explicit Graphs(int levels = 4, int student = 1, bool signedIn = false) : room(levels)
    {
        // The third argument is t + s + l. For example, student 2 at level 3 gets 95, 75 and 85.
        // All the attempts are dated three days before kWednesday.
        for (int l = 1; l <= levels; ++l)
            for (int s : {1, 2, 3})
                for (int t : {90, 70, 80})
                    room.add(s, l, t + s + l, kWednesday.addDays(-3));
        // Student 6 goes into both the listed roster and the name map, padded to 20 characters.
        // The print data row that signs in a teacher by that name uses this student.
        room.session.roster.listed.append(RosterEntry{6, 1980, 0, 0, u"田中先生"_s.leftJustified(20), 0});
        room.session.roster.names[6] = u"田中先生"_s.leftJustified(20);
        // The student and the sign-in are set before the counting and before the panel reads the
        // session.
        room.choose(student, signedIn);
        // Tallies the results file into the session's tables for the visit's levels as of
        // kWednesday, before the panel is built on that session.
        countAttempts(room.session.tables, room.session.resultsFile(), room.session.visit.levels(), kWednesday);
        panel = std::make_unique<GraphPanel>(room.session);
        // The panel must be the active window so the tests' key clicks reach it. qFatal stops the
        // whole run if it never becomes active.
        panel->show();
        QApplication::setActiveWindow(panel.get());
        if (!QTest::qWaitForWindowActive(panel.get()))
            qFatal("the graph panel did not become active");
        // Opening draws the visit's student, so every test starts from one drawn run.
        panel->open(false);
    }
    // Each finder looks up a child by its object name.
    QListWidget* levels() const { return find<QListWidget>(*panel, u"graphLevelList"_s); }
    QListWidget* others() const { return find<QListWidget>(*panel, u"otherStudentsList"_s); }
    QPushButton* button(const QString& name) const { return find<QPushButton>(*panel, name); }
    // Returns the students of the drawn runs in run order, e.g. {2, 3} after two rows are shown.
    std::vector<int> drawnStudents() const
    {
        std::vector<int> out;
        for (const GraphStudentRun& r : panel->runs())
            out.push_back(r.student);
        return out;
    }
    // Selects the other-students rows of `students` (the row of student s is s - 1).
    void selectOthers(const std::vector<int>& students)
    {
        // setSelected adds to the selection without clearing it. Unlike clickRow, it bypasses the
        // list's mouse handling.
        for (int s : students)
            others()->item(s - 1)->setSelected(true);
    }
};

// Clicks the centre of the row on the list's viewport, so the list's own mouse handling and the
// panel's reaction run as they would for a user.
void clickRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Reads a PDF's page count from the digits after the first "/Count ", so "/Count 3" gives 3.
// Returns -1 when the file cannot be opened and 0 when the key is absent.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    qsizetype at = bytes.indexOf("/Count ");
    if (at < 0)
        return 0;
    int pages = 0;
    // Adding 7 skips the key and its space. The cast keeps std::isdigit from receiving a negative
    // char.
    for (at += 7; at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])); ++at)
        pages = pages * 10 + (bytes[at] - '0');
    return pages;
}

} // namespace

class GraphPanelTest : public QObject {
    Q_OBJECT
private slots:
    void opensForTheVisitsStudentWithTheFirstThreeLevels();
    void clickingALevelRowRedrawsAndAFourthLevelTakesANewScreen();
    void showDrawsTheSelectedStudentsOneAfterAnotherOrElseTheChosenOne();
    void backLeavesThePanel();
    void printIsOfferedToSignedInTeachers_data();
    void printIsOfferedToSignedInTeachers();
    void printingTwoStudentsWritesTwoDocumentsOfThreePagesEach();
    void printingOneStudentWritesTheFileNamed();
    void aBusyResultsFileIsWaitedForAndAnUnreadableOneIsTold();
};

void GraphPanelTest::opensForTheVisitsStudentWithTheFirstThreeLevels()
{
    Graphs g(5);
    QVERIFY(!g.others()->isVisible());
    QVERIFY(g.button(u"showOthersButton"_s)->isVisible());
    QCOMPARE(g.levels()->count(), 5);
    QCOMPARE(g.levels()->selectedItems().size(), 3);
    QVERIFY(g.levels()->item(2)->isSelected() && !g.levels()->item(3)->isSelected());
    QCOMPARE(g.panel->textSize(), 6.0);
    QCOMPARE(g.panel->chosenStudent(), 1);
    QCOMPARE(g.drawnStudents(), std::vector<int>{1});
    QCOMPARE(g.panel->runs()[0].figures.size(), size_t(3));
    QCOMPARE(g.panel->screenCount(), 1);
    // Row 1 of the others list belongs to student 2, in the padded form the list uses.
    QCOMPARE(g.others()->item(1)->text(), u"中２ /  佐藤    /2"_s);

    // "他の人のデータを見る" hides itself and shows the list, with nothing selected.
    QTest::mouseClick(g.button(u"showOthersButton"_s), Qt::LeftButton);
    QVERIFY(g.others()->isVisible());
    QVERIFY(!g.button(u"showOthersButton"_s)->isVisible());
    QVERIFY(g.others()->selectedItems().isEmpty());
}

void GraphPanelTest::clickingALevelRowRedrawsAndAFourthLevelTakesANewScreen()
{
    Graphs g(5);
    // Clicking row 3 adds level 4 to the three levels already selected. Four bands exceed three a
    // screen, so a second screen appears.
    clickRow(g.levels(), 3);
    QCOMPARE(g.panel->runs()[0].figures.size(), size_t(4));
    QCOMPARE(g.panel->screenCount(), 2);
    // The new screen is the one left in sight.
    QCOMPARE(g.panel->shownScreen(), 1);
    // PageUp in the level list steps back to the first screen.
    QTest::keyClick(g.levels(), Qt::Key_PageUp);
    QCOMPARE(g.panel->shownScreen(), 0);

    // Clicking rows 0 and 1 deselects levels 1 and 2. That leaves levels 3 and 4: two figures
    // starting at level 3, back on one screen.
    clickRow(g.levels(), 0);
    clickRow(g.levels(), 1);
    QCOMPARE(g.panel->runs()[0].figures.size(), size_t(2));
    QCOMPARE(g.panel->runs()[0].figures[0].level, 3);
    QCOMPARE(g.panel->screenCount(), 1);
}

void GraphPanelTest::showDrawsTheSelectedStudentsOneAfterAnotherOrElseTheChosenOne()
{
    // Four levels leave three selected, so each drawn student fills one screen of three bands.
    Graphs g(4);
    g.panel->showOthers();
    // A single click on row 2 draws student 3 at once and makes that student the chosen one.
    clickRow(g.others(), 2); // 鈴木
    QCOMPARE(g.drawnStudents(), std::vector<int>{3});
    // Adds row 1, so students 2 and 3 are both selected.
    g.selectOthers({2});
    QTest::mouseClick(g.button(u"graphShowButton"_s), Qt::LeftButton);
    // In list order.
    QCOMPARE(g.drawnStudents(), (std::vector<int>{2, 3}));
    QCOMPARE(g.panel->chosenStudent(), 3);
    // Two runs of three figures make two screens, and the last screen is left in sight.
    QCOMPARE(g.panel->screenCount(), 2);
    QCOMPARE(g.panel->shownScreen(), 1);

    g.others()->clearSelection();
    QTest::mouseClick(g.button(u"graphShowButton"_s), Qt::LeftButton);
    // With no row selected, the chosen student.
    QCOMPARE(g.drawnStudents(), std::vector<int>{3});

    // Opening again starts from the visit's student.
    g.panel->open(false);
    QCOMPARE(g.panel->chosenStudent(), 1);
}

void GraphPanelTest::backLeavesThePanel()
{
    Graphs g;
    // Both the button and Escape in the level list must emit backRequested, once each.
    QSignalSpy back(g.panel.get(), &ToolScreen::backRequested);
    QTest::mouseClick(g.button(u"graphBackButton"_s), Qt::LeftButton);
    QTest::keyClick(g.levels(), Qt::Key_Escape);
    QCOMPARE(back.count(), 2);
}

void GraphPanelTest::printIsOfferedToSignedInTeachers_data()
{
    // Each row gives the student, whether they are signed in, and whether printing is offered.
    QTest::addColumn<int>("student");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("offered");
    QTest::newRow("a student") << 1 << false << false;
    QTest::newRow("the teacher") << 4 << true << true;
    // Student 6 is the roster entry that the Graphs fixture adds.
    QTest::newRow("a teacher named 田中先生") << 6 << true << true;
    QTest::newRow("山田先生 without the passcode") << 5 << false << false;
}

void GraphPanelTest::printIsOfferedToSignedInTeachers()
{
    QFETCH(int, student);
    QFETCH(bool, signedIn);
    QFETCH(bool, offered);
    Graphs g(4, student, signedIn);
    // The button's visibility and printOffered() must agree.
    QCOMPARE(g.button(u"graphPrintButton"_s)->isVisible(), offered);
    QCOMPARE(g.panel->printOffered(), offered);
}

void GraphPanelTest::printingTwoStudentsWritesTwoDocumentsOfThreePagesEach()
{
    // Seven levels, with student 4 signed in. Selecting all seven gives seven bands per student at
    // three a page, so 3 + 3 + 1 makes three pages.
    Graphs g(7, 4, true);
    QTemporaryDir dir;
    // The capture answers the file dialog with a base name. The documents come out as
    // base_number_name.pdf.
    DialogCapture dialogs;
    dialogs.fileNames = {dir.filePath(u"面談"_s)};
    MessageCapture boxes;
    g.levels()->selectAll();
    g.panel->showOthers();
    // Rows 1 and 2 belong to students 2 and 3.
    g.selectOthers({2, 3});
    QTest::mouseClick(g.button(u"graphPrintButton"_s), Qt::LeftButton);

    // One question for both students.

    QCOMPARE(dialogs.captions.size(), 1);
    const QString sato = dir.filePath(u"面談_2_佐藤.pdf"_s);
    const QString suzuki = dir.filePath(u"面談_3_鈴木.pdf"_s);
    QCOMPARE(pdfPages(sato), 3);
    QCOMPARE(pdfPages(suzuki), 3);
    QCOMPARE(boxes.messages().size(), size_t(1));
    QVERIFY2(boxes.messages()[0].text.contains(sato) && boxes.messages()[0].text.contains(suzuki),
             qPrintable(boxes.all()));
    // The screen shows what was printed.
    QCOMPARE(g.drawnStudents(), (std::vector<int>{2, 3}));

    // Printing them again asks before the files are replaced; "いいえ" keeps them.
    dialogs.fileNames = {dir.filePath(u"面談.pdf"_s)};
    // The replace question is answered no.
    boxes.answers = {false};
    // Shrinking the file to 10 bytes marks it, so an unchanged size proves the file was not
    // rewritten.
    QFile::resize(sato, 10);
    QTest::mouseClick(g.button(u"graphPrintButton"_s), Qt::LeftButton);
    QCOMPARE(QFileInfo(sato).size(), 10);
}

void GraphPanelTest::printingOneStudentWritesTheFileNamed()
{
    // Four levels with three selected and one student give three bands, which make one page.
    Graphs g(4, 4, true);
    QTemporaryDir dir;
    DialogCapture dialogs;
    dialogs.fileNames = {dir.filePath(u"先生.pdf"_s)};
    MessageCapture boxes;
    g.panel->print();
    QCOMPARE(pdfPages(dir.filePath(u"先生.pdf"_s)), 1);

    // Cancelling the dialog prints nothing and says nothing.
    boxes.clear();
    g.panel->print();
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));

    // A printer whose queue refuses the job: the teacher is told.
    dialogs.printDialog = [](QPrinter&, const PrintDialogSetup&) { return true; };
    // The print dialog is accepted, and the capture reports this failure text for the job.
    dialogs.failure = u"プリンター「教室」は今、印刷を受け付けていません。"_s;
    g.panel->print();
    QCOMPARE(boxes.messages().size(), size_t(1));
    QCOMPARE(boxes.messages()[0].icon, MessageIcon::Warning);
    QVERIFY2(boxes.messages()[0].text.contains(dialogs.failure), qPrintable(boxes.all()));
}

void GraphPanelTest::aBusyResultsFileIsWaitedForAndAnUnreadableOneIsTold()
{
    // Builds its own session over a MemoryRecordStore instead of the classroom's file, so each
    // read's status can be scripted.
    Classroom room(3);
    MemoryRecordStore store;
    // Two attempts by student 1 at level 1, the day before kWednesday.
    for (int t : {90, 80})
        store.add(ResultRecord::make(kWednesday.addDays(-1), 1, 1, t, QString()));
    Session session(room.clock, room.random, room.cues, &store);
    // Roster, catalogue and visit come from the classroom, so the panel draws the visit's student.
    session.roster = room.session.roster;
    session.catalogue = room.session.catalogue;
    session.visit = room.session.visit;
    MessageCapture boxes;
    GraphPanel panel(session);
    panel.show();

    // The first read reports Busy. The panel must read again without a message, which gives two
    // reads and a dot for each of the two records.
    store.script = {RecordStore::Status::Busy};
    panel.open(false);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
    QCOMPARE(store.reads, 2);
    QCOMPARE(panel.runs().size(), size_t(1));
    QCOMPARE(panel.runs()[0].figures[0].dots.size(), size_t(2));

    // A Failed read is reported in one message. The panel then drops its runs, leaving no screens.
    store.script = {RecordStore::Status::Failed};
    panel.draw();
    QCOMPARE(boxes.messages().size(), size_t(1));
    QVERIFY2(boxes.messages()[0].text.contains(u"成績ファイルを読めません"_s), qPrintable(boxes.all()));
    QVERIFY(panel.runs().empty());
    QCOMPARE(panel.screenCount(), 0);
}

QTEST_MAIN(GraphPanelTest)
#include "graphpanel_test.moc"
