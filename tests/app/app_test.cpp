// The program's start-up, the second instance, the screen cycle and the teacher sign-in, driven
// offscreen with stand-in screens.

#include "apptree.h"
#include "classroom.h"
#include "demotree.h"
#include "fakescreens.h"
#include "widgets.h"

#include "app/application.h"
#include "screens/kit/basefrm.h"
#include "screens/start/firstfrm.h"
#include "screens/start/frmver.h"
#include "screens/kit/messages.h"
#include "app/program.h"
#include "screens/kit/session.h"
#include "screens/kit/teachersignin.h"
#include "platform/clock.h"
#include "platform/passcode.h"
#include "screens/roster/namesel.h"
#include "platform/singleinstance.h"
#include "platform/soundoutput.h"
#include "platform/cueplayer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <stdexcept>

// Registers TeacherSignIn with Qt's meta-type system so a QTest data column can hold it and QFETCH
// can read it back in teacherSignIn().
Q_DECLARE_METATYPE(kz::TeacherSignIn)

namespace kz::test {

namespace {

// The fixed moment most runs start at. The first test expects the date line and season colour that
// follow from this clock.
const QDateTime kDecember(QDate(2026, 12, 15), QTime(10, 30, 0));

// A program on the tree with stand-in screens, silent sound and the lock in the tree.
struct Run {
    // Builds StartOptions pointing at the tree and at the fixed clock, but does not start the
    // program. start() or a direct call to program->start() does that.
    explicit Run(const AppTree& t, QDateTime now = kDecember) : clock(now)
    {
        StartOptions o;
        o.appFolder = t.appFolder();
        o.clock = &clock;
        o.openSound = [] { return std::make_unique<SilentSoundOutput>(); };
        // The factory lambda captures this, so `screens` is filled in on this Run only when the
        // program asks for its factory. Until then it stays null.
        o.screens = [this] {
            auto f = std::make_unique<FakeScreens>();
            screens = f.get();
            return std::unique_ptr<ScreenFactory>(std::move(f));
        };
        // Locks live in the tree's own folder. The second-instance test passes the same folder to
        // its child process so that both copies meet the same lock.
        o.lockFolder = t.lockFolder();
        o.pendingFolder = t.lockFolder() + QStringLiteral("/pending");
        o.delayMs = 100;
        program = std::make_unique<Program>(std::move(o));
    }
    // Starts and waits for the selection screen (true) or the end (false).
    bool start()
    {
        // Both spies are attached before start(), so a ready or finished emitted during start()
        // itself is still counted.
        QSignalSpy ready(program.get(), &Program::ready);
        QSignalSpy done(program.get(), &Program::finished);
        program->start();
        // Polls in 10 ms steps for up to 10 s. qWait keeps the event loop turning, so queued
        // start-up steps get to run.
        QDeadlineTimer deadline(10000);
        while (ready.count() + done.count() == 0 && !deadline.hasExpired())
            QTest::qWait(10);
        // Records the code of the first finished signal, or -1 when none came before ready or the
        // deadline.
        finished = done.isEmpty() ? -1 : done.first().first().toInt();
        // True only when ready arrived exactly once. A finish or a timeout gives false.
        return ready.count() == 1;
    }
    FixedClock clock;
    // Null until the program has called the factory lambda set up in the constructor.
    FakeScreens* screens = nullptr;
    std::unique_ptr<Program> program;
    int finished = -1;
};

// Season colours are checked through the palette's Window role, not through any stylesheet.
QColor windowColour(QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

} // namespace

// Each private slot is a QtTest case. A slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class AppTest : public QObject {
    Q_OBJECT
private slots:
    void startUpShowsTheDateThenReachesTheSelectionScreenInTheSeasonColour();
    void startUpSeasonColour_data();
    void startUpSeasonColour();
    void aConfigurationErrorIsShownNamingTheFileAndEndsTheProgram_data();
    void aConfigurationErrorIsShownNamingTheFileAndEndsTheProgram();
    void aSecondInstanceIsRefusedAndTheFirstKeepsRunning();
    void theCycleGoesToTheStudentScreenAndBack();
    void eachScreenOfThePerStudentScreenShowsAloneAndIsMadeOnce();
    void theVersionBoxOpensOverTheSelectionScreen();
    void aScreenTheFactoryDoesNotMakeOfItsKindIsAFaultOfTheProgram();
    void aDataErrorOnTheStudentScreenReturnsToTheSelection();
    void theCatalogueOpensOnlyWithTheTeachersPasscodeAndReturnsWithoutAContent();
    void theDataScreenOpensFromTheStudentScreenAndReturnsToIt();
    void aRewriteCutShortIsSettledAtStartUp();
    void leavingStartsTheLauncherOrSaysItIsMissing();
    void teacherSignIn_data();
    void teacherSignIn();
    void waitingAndVersionWindowsShowTheirTexts();
    void thePasscodeDialogTakesTheTypedPasscode();
    void theProgramsOwnScreensStartOnTheDemonstrationTree();
    void aMissingCatalogueIsShownAndTheProgramEnds();
    void aDataErrorThatEscapesAScreenIsShownAndEndsTheProgram();
};

void AppTest::startUpShowsTheDateThenReachesTheSelectionScreenInTheSeasonColour()
{
    AppTree t;
    MessageCapture boxes;
    Run run(t);
    QSignalSpy ready(run.program.get(), &Program::ready);
    // Calls start() directly rather than Run::start, so the state right after start() returns can
    // be checked before the event loop has run.
    run.program->start();
    // The start-up screen is up with the date line before the configuration is read.
    QVERIFY(run.program->firstfrm()->isVisible());
    QCOMPARE(run.program->firstfrm()->dateLine(), QStringLiteral("令和8年 12月 15日（火）"));
    // No session exists yet: the configuration is read later, inside the event loop.
    QVERIFY(run.program->session() == nullptr);

    // Waits for up to 10 s for the selection screen. Any message box captured meanwhile fails the
    // next check.
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
    QVERIFY(!run.program->firstfrm()->isVisible());
    QCOMPARE(run.program->cycle()->current(), ScreenCycle::Screen::Selection);
    QVERIFY(run.screens->selection->isVisible());
    // The December window colour, which equals the April row of the season-colour table.
    QCOMPARE(windowColour(run.screens->selection), QColor(0xC0, 0xFF, 0xC0));

    const Session& s = *run.program->session();
    QCOMPARE(s.config.paths.dataRoot, t.dataRoot());
    QCOMPARE(s.config.common.orgName, QStringLiteral("東町教室"));
    // 12648384 is 0xC0FFC0, the same value as the window colour checked above, as the session
    // holds it.
    QCOMPARE(s.launch.seasonColour, 12648384LL);
    // Cue 1 takes its files from the lines after "正解音1" in the tree's sound list, up to the "*"
    // line.
    QCOMPARE(s.cues.cues().cue(1)->files, QStringList{QStringLiteral("ピン")});
}

void AppTest::startUpSeasonColour_data()
{
    // Each row sets the month of the clock and the window colour the selection screen must then
    // have.
    QTest::addColumn<int>("month");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("January: orange") << 1 << QColor(0xFF, 0x80, 0x00);
    QTest::newRow("April: light green") << 4 << QColor(0xC0, 0xFF, 0xC0);
    QTest::newRow("July: teal") << 7 << QColor(0x00, 0xC0, 0xC0);
    QTest::newRow("September: dark orange-brown") << 9 << QColor(0xC0, 0x40, 0x00);
}

void AppTest::startUpSeasonColour()
{
    QFETCH(int, month);
    QFETCH(QColor, colour);
    AppTree t;
    MessageCapture boxes;
    // Only the month varies between rows; the day and the time are the same for every row.
    Run run(t, QDateTime(QDate(2027, month, 3), QTime(8, 0)));
    QVERIFY(run.start());
    QCOMPARE(windowColour(run.screens->selection), colour);
}

void AppTest::aConfigurationErrorIsShownNamingTheFileAndEndsTheProgram_data()
{
    // `remove` is a path relative to the tree; `named` is the part the error text must contain,
    // namely the bare file name without its folder.
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("named");
    QTest::newRow("no path file") << "パスデータ.txt" << "パスデータ.txt";
    QTest::newRow("no common data") << "共有/共通データ.txt" << "共通データ.txt";
    QTest::newRow("no sound list") << "共有/音フォルダ/新音ファイル.txt" << "新音ファイル.txt";
}

void AppTest::aConfigurationErrorIsShownNamingTheFileAndEndsTheProgram()
{
    QFETCH(QString, remove);
    QFETCH(QString, named);
    AppTree t;
    // QVERIFY also proves the file existed, so each row really removes one of the files AppTree
    // writes.
    QVERIFY(QFile::remove(t.tree.path(remove)));
    MessageCapture boxes;
    Run run(t);
    QVERIFY(!run.start());
    // A configuration error ends the program with code 1, and ready is never emitted.
    QCOMPARE(run.finished, 1);
    QCOMPARE(boxes.messages().size(), size_t(1));
    QCOMPARE(boxes.messages()[0].icon, MessageIcon::Critical);
    QCOMPARE(boxes.messages()[0].title, QStringLiteral("注意"));
    QVERIFY2(boxes.messages()[0].text.contains(named), qPrintable(boxes.all()));
    // Once the error is shown, the start-up screen is no longer visible.
    QVERIFY(!run.program->firstfrm()->isVisible());
}

void AppTest::aSecondInstanceIsRefusedAndTheFirstKeepsRunning()
{
    AppTree t;
    MessageCapture boxes;
    Run first(t);
    QVERIFY(first.start());

    // The second copy is this test program started again in its "second instance" role.
    QProcess second;
    // main() sends these three arguments to runSecondInstance. The child therefore starts on the
    // same program folder and the same lock folder as `first`.
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--second-instance"), t.appFolder(), t.lockFolder()});
    // Up to 30 s for the child to start, hit the lock, print its messages and exit.
    QVERIFY(second.waitForFinished(30000));
    const QString out = QString::fromUtf8(second.readAllStandardOutput());
    QCOMPARE(second.exitCode(), 1);
    // The child prints each captured message as "critical [title] text" through printMessages, so
    // exactly one critical box with the second-instance text is expected.
    QCOMPARE(out.trimmed(), QStringLiteral("critical [注意] ") + Program::secondInstanceText());

    // The first is undisturbed: still on its screen and still holding the lock.
    QCOMPARE(first.program->cycle()->current(), ScreenCycle::Screen::Selection);
    QVERIFY(first.screens->selection->isVisible());
    // Preset to Acquired, so that the comparison below proves acquireIn really wrote
    // HeldByAnother.
    SingleInstance::Outcome outcome = SingleInstance::Outcome::Acquired;
    QVERIFY(!SingleInstance::acquireIn(t.lockFolder(), first.program->session()->config.paths.appFolder,
                                       nullptr, &outcome));
    QCOMPARE(outcome, SingleInstance::Outcome::HeldByAnother);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void AppTest::theCycleGoesToTheStudentScreenAndBack()
{
    AppTree t;
    MessageCapture boxes;
    Run run(t);
    QVERIFY(run.start());
    ScreenCycle* cycle = run.program->cycle();

    // The signals of the screens are emitted directly; the cycle reacts synchronously, so the
    // checks follow at once.
    emit run.screens->selection->nameConfirmed();
    QCOMPARE(cycle->current(), ScreenCycle::Screen::Student);
    FakeStudent* student = run.screens->student;
    QVERIFY(student && student->isVisible());
    QVERIFY(!run.screens->selection->isVisible());
    QCOMPARE(student->activations, 1);

    // A student is confirmed on the visit with the final flag set. The check after going back
    // shows that the return to the selection leaves no teacher signed in.
    run.program->session()->visit.confirmStudent({4, QStringLiteral("先生"), QString()}, 0, true);
    emit student->backRequested();
    QCOMPARE(cycle->current(), ScreenCycle::Screen::Selection);
    QVERIFY(run.screens->selection->isVisible() && !student->isVisible());
    QVERIFY(!run.program->session()->visit.teacherSignedIn());
    // One selection activation in all by this point.
    QCOMPARE(run.screens->selection->activations, 1);

    // The per-student screen is kept and activated afresh each time.
    emit run.screens->selection->nameConfirmed();
    // The second request reuses the same student screen rather than making a new one.
    QCOMPARE(run.screens->student, student);
    QCOMPARE(student->activations, 2);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

// Each way out of the per-student screen shows its screen alone, made the first time only, and
// its way back returns to the per-student screen.
void AppTest::eachScreenOfThePerStudentScreenShowsAloneAndIsMadeOnce()
{
    AppTree t;
    MessageCapture boxes;
    Run run(t);
    QVERIFY(run.start());
    ScreenCycle* cycle = run.program->cycle();
    FakeScreens& made = *run.screens;
    emit made.selection->nameConfirmed();
    FakeStudent* student = made.student;
    // A level is chosen on the visit before any drill is requested.
    run.program->session()->visit.chooseLevel(3, true);

    using S = ScreenCycle::Screen;
    // Each case names the student-screen signal to emit, through a member pointer, the screen that
    // must then show, and the steps that lead back to the student screen.
    struct Case {
        const char* name;
        void (StudentScreen::*request)();
        S shown;
        std::function<void()> back;
    };
    const Case cases[] = {
        {"drill, back to the student", &StudentScreen::drillRequested, S::Drill,
         [&] { emit made.drill->backToStudent(); }},
        {"drill, finish, menu", &StudentScreen::drillRequested, S::Drill,
         [&] {
             emit made.drill->finished();
             QCOMPARE(cycle->current(), S::Finish);
             QVERIFY(made.finish->isVisible() && !made.drill->isVisible());
             emit made.finish->againRequested();
             QCOMPARE(cycle->current(), S::Drill);
             emit made.drill->finished();
             emit made.finish->menuRequested();
         }},
        {"level editor", &StudentScreen::levelEditorRequested, S::LevelEditor,
         [&] { emit made.levelEditor->backRequested(); }},
        {"data screen", &StudentScreen::dataManagementRequested, S::DataManagement,
         [&] { emit made.dataScreen->backRequested(); }},
        {"graph", &StudentScreen::graphRequested, S::Graph, [&] { emit made.graph->backRequested(); }},
        {"print", &StudentScreen::printRequested, S::Graph, [&] { emit made.graph->backRequested(); }},
    };
    // Each case runs twice. The second round proves the screen is reused, because its made count
    // must still be 1.
    for (const Case& c : cases) {
        for (int time = 1; time <= 2; ++time) {
            const QByteArray what = QByteArray(c.name) + " #" + QByteArray::number(time);
            (student->*c.request)();
            QVERIFY2(cycle->current() == c.shown, what);
            QVERIFY2(cycle->currentWidget() && cycle->currentWidget()->isVisible(), what);
            // Screen ids start at 1. Ids whose screen has not been made yet return null and are
            // skipped, so only existing screens are checked as hidden.
            for (std::size_t s = 1; s < kScreenIds; ++s)
                if (S(s) != c.shown && cycle->screen(S(s)))
                    QVERIFY2(!cycle->screen(S(s))->isVisible(), what);
            // Exactly one construction of this screen, even on the second round.
            QVERIFY2(made.made[std::size_t(c.shown)] == 1, what);
            c.back();
            QVERIFY2(cycle->current() == S::Student && student->isVisible(), what);
        }
    }
    QCOMPARE(made.drill->begun, 6);   // twice each drill case, once more for "もう一度"
    // Only the "finish, menu" case reaches the finish screen, twice per round over two rounds,
    // giving 4.
    QCOMPARE(made.finish->activations, 4);
    QCOMPARE(made.levelEditor->activations, 2);
    // The graph and print requests both show the Graph screen. Graph opens without others and
    // print opens with them, each twice, under the "全学年" grade filter.
    QCOMPARE(made.graph->opened, (QStringList{QStringLiteral("全学年/own"), QStringLiteral("全学年/own"),
                                              QStringLiteral("全学年/others"), QStringLiteral("全学年/others")}));
    // Across all twelve trips the student screen was built only once.
    QCOMPARE(made.made[std::size_t(S::Student)], 1);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

// The selection screen's version label opens the version box over it; "O.K." closes it.
void AppTest::theVersionBoxOpensOverTheSelectionScreen()
{
    AppTree t;
    MessageCapture boxes;
    Run run(t);
    QVERIFY(run.start());
    QString shown;
    // Queued before the emit. The version box runs modally, so this timer fires inside its event
    // loop, reads the label and clicks O.K. If no frmver is the active modal widget, `shown` stays
    // empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<frmver*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = find<QLabel>(*box, QStringLiteral("versionLabel"))->text();
        QTest::mouseClick(find<QPushButton>(*box, QStringLiteral("okButton")), Qt::LeftButton);
    });
    // Returns only after the box has been closed by the queued click.
    emit run.screens->selection->versionRequested();
    QCOMPARE(shown, QStringLiteral("Version %1.%2.%3").arg(KZ_VERSION_MAJOR).arg(KZ_VERSION_MINOR).arg(KZ_VERSION_PATCH));
    QCOMPARE(run.program->cycle()->current(), ScreenCycle::Screen::Selection);
    QVERIFY(run.screens->selection->isVisible());
}

// Every screen of the cycle is made, and of its kind: anything else is a fault of the program,
// thrown rather than shown, and the cycle keeps no such screen.
void AppTest::aScreenTheFactoryDoesNotMakeOfItsKindIsAFaultOfTheProgram()
{
    // A factory that returns nothing for the student screen and a screen of the wrong kind for the
    // drill. It defers to FakeScreens for every other screen.
    struct Faulty : FakeScreens {
        CycleScreen* make(ScreenId screen, Session& session) override
        {
            if (screen == ScreenId::Student)
                return nullptr;
            if (screen == ScreenId::Drill)
                return new FakeTool; // a teachers' screen, no drill screen
            return FakeScreens::make(screen, session);
        }
    };
    Classroom room;
    MessageCapture boxes;
    // Drives a ScreenCycle directly on a classroom session, with no Program and no start-up.
    ScreenCycle cycle(room.session, std::make_unique<Faulty>());
    QVERIFY(cycle.openSelection());
    // The null screen becomes a std::logic_error, and the checks that follow show that neither
    // faulty screen is kept by the cycle.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, cycle.showStudent());
    QVERIFY(!cycle.screen(ScreenCycle::Screen::Student));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, cycle.startDrill());
    QVERIFY(!cycle.screen(ScreenCycle::Screen::Drill));
    // These faults are thrown, never shown: no message box is captured.
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void AppTest::aDataErrorOnTheStudentScreenReturnsToTheSelection()
{
    AppTree t;
    MessageCapture boxes;
    Run run(t);
    QVERIFY(run.start());
    // The first visit makes the student screen. Going back leaves it in place so that its failNext
    // can be armed.
    emit run.screens->selection->nameConfirmed();
    emit run.screens->student->backRequested();
    run.screens->student->failNext = true;
    emit run.screens->selection->nameConfirmed();
    // Exactly one box. Its text joins the file and the place as "file（place）", the format checked
    // next.
    QCOMPARE(boxes.messages().size(), size_t(1));
    QVERIFY2(boxes.messages()[0].text.contains(QStringLiteral("成績累積データ1.dat（3件目）")),
             qPrintable(boxes.all()));
    // After the data error the cycle is back on the selection screen, and the student screen is
    // hidden.
    QCOMPARE(run.program->cycle()->current(), ScreenCycle::Screen::Selection);
    QVERIFY(run.screens->selection->isVisible());
    QVERIFY(!run.screens->student->isVisible());
}

void AppTest::theCatalogueOpensOnlyWithTheTeachersPasscodeAndReturnsWithoutAContent()
{
    AppTree t;
    QString error;
    // Stores the teacher's passcode in the program folder; the sign-in checks the prompt's answer
    // against it.
    QVERIFY(TeacherPasscode(t.appFolder()).set(QStringLiteral("sensei"), &error));
    MessageCapture boxes;
    Run run(t);
    QVERIFY(run.start());
    ScreenCycle* cycle = run.program->cycle();
    FakeSelection* selection = run.screens->selection;
    QString entered = QStringLiteral("seito");
    // Replaces the passcode dialog. The lambda reads `entered` by reference, so changing it later
    // changes the next answer.
    cycle->setPasscodePrompt([&](QWidget*) -> std::optional<QString> { return entered; });

    emit selection->catalogueRequested();
    QCOMPARE(cycle->current(), ScreenCycle::Screen::Selection);
    QVERIFY(selection->isVisible());
    // The wrong passcode leaves the catalogue screen never activated.
    QCOMPARE(run.screens->catalogue->activations, 0);
    QCOMPARE(boxes.messages().size(), size_t(1));
    QVERIFY2(boxes.messages()[0].text.contains(QStringLiteral("目次と印刷の画面は先生だけが使えます")), qPrintable(boxes.all()));

    entered = QStringLiteral("sensei");
    emit selection->catalogueRequested();
    QCOMPARE(cycle->current(), ScreenCycle::Screen::Catalogue);
    FakeCatalogue* catalogue = run.screens->catalogue;
    QVERIFY(catalogue->isVisible());
    QVERIFY(!selection->isVisible());
    QCOMPARE(catalogue->activations, 1);

    emit catalogue->backRequested();
    QCOMPARE(cycle->current(), ScreenCycle::Screen::Selection);
    QVERIFY(selection->isVisible());
    QVERIFY(!catalogue->isVisible());
    // Returning from the catalogue calls reopenWithoutContent on the selection screen once.
    QCOMPARE(selection->reopenedWithoutContent, 1);

    // A catalogue that cannot be loaded: said, and back to the selection screen.
    catalogue->failNext = true;
    emit selection->catalogueRequested();
    QCOMPARE(cycle->current(), ScreenCycle::Screen::Selection);
    QVERIFY(boxes.all().contains(QStringLiteral("関連図目次.txt")));
    QCOMPARE(selection->reopenedWithoutContent, 2);
    QVERIFY(!catalogue->isVisible());
}

void AppTest::theDataScreenOpensFromTheStudentScreenAndReturnsToIt()
{
    AppTree t;
    MessageCapture boxes;
    Run run(t);
    QVERIFY(run.start());
    emit run.screens->selection->nameConfirmed();
    FakeStudent* student = run.screens->student;
    emit student->dataManagementRequested();
    FakeTool* data = run.screens->dataScreen;
    QVERIFY(data);
    QCOMPARE(run.program->cycle()->current(), ScreenCycle::Screen::DataManagement);
    QCOMPARE(data->activations, 1);
    QVERIFY(data->isVisible());
    QVERIFY(!student->isVisible());
    emit data->backRequested();
    QCOMPARE(run.program->cycle()->current(), ScreenCycle::Screen::Student);
    // Coming back from the data screen activates the student screen again, giving 2.
    QCOMPARE(student->activations, 2);
    emit student->dataManagementRequested();
    QCOMPARE(run.screens->dataScreen, data); // kept, and activated afresh
    QCOMPARE(data->activations, 2);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void AppTest::aRewriteCutShortIsSettledAtStartUp()
{
    AppTree t;
    // What a deletion of another program left when it stopped: a copy that is no rewrite of
    // any results file here. It is kept under a name of its own and the teacher is told.
    t.tree.writeBytes(QStringLiteral("共有/関連図/成績累積データtemp.dat"), QByteArray(88, '\x01'));
    MessageCapture boxes;
    Run run(t);
    QVERIFY(run.start());
    // programData() and the tree path above name the same file. After start-up it exists with
    // length 0.
    QCOMPARE(QFileInfo(t.programData() + QStringLiteral("成績累積データtemp.dat")).size(), qint64(0)); // emptied
    // The original bytes are kept unchanged under the name with ".残り1.bin" appended.
    QCOMPARE(t.tree.readBytes(QStringLiteral("共有/関連図/成績累積データtemp.dat.残り1.bin")), QByteArray(88, '\x01'));
    // One message tells where the leftover was kept.
    QCOMPARE(boxes.messages().size(), size_t(1));
    QVERIFY2(boxes.messages()[0].text.contains(QStringLiteral("成績累積データtemp.dat.残り1.bin")), qPrintable(boxes.all()));
}

void AppTest::leavingStartsTheLauncherOrSaysItIsMissing()
{
    {
        AppTree t;
        MessageCapture boxes;
        Run run(t);
        QVERIFY(run.start());
        QSignalSpy done(run.program.get(), &Program::finished);
        // With no launcher in the tree, leaving still finishes with code 0 but shows a message
        // naming プログラムメニュー.
        emit run.screens->selection->launcherRequested();
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toInt(), 0);
        QCOMPARE(boxes.messages().size(), size_t(1));
        QVERIFY2(boxes.messages()[0].text.contains(QStringLiteral("プログラムメニュー")), qPrintable(boxes.all()));
    }
    {
        AppTree t;
        const QString log = t.tree.path(QStringLiteral("起動/launcher.log"));
        // Writes a shell script in place of the launcher. It records its arguments in
        // launcher.log.
        t.tree.writeBytes(QStringLiteral("起動/プログラムメニューc"),
                          QStringLiteral("#!/bin/sh\necho \"$*\" > \"%1\"\n").arg(log).toUtf8());
        // Owner-execute is needed for the program to start the script.
        QFile::setPermissions(t.tree.path(QStringLiteral("起動/プログラムメニューc")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        MessageCapture boxes;
        Run run(t);
        QVERIFY(run.start());
        QSignalSpy done(run.program.get(), &Program::finished);
        emit run.screens->selection->launcherRequested();
        QCOMPARE(done.count(), 1);
        QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
        const auto logged = [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The launcher runs as a separate process and may write after finished has been emitted,
        // so this polls. The log shows it was started with the single argument "001".
        QTRY_COMPARE_WITH_TIMEOUT(logged(), QByteArray("001\n"), 10000);
    }
}

void AppTest::teacherSignIn_data()
{
    QTest::addColumn<QString>("stored");  // empty: none set
    QTest::addColumn<QString>("entered"); // "<cancel>": the dialog is cancelled
    QTest::addColumn<TeacherSignIn>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("right passcode") << "sensei" << "sensei" << TeacherSignIn::SignedIn << "";
    QTest::newRow("wrong passcode") << "sensei" << "seito" << TeacherSignIn::Refused << "パスコードが違います。";
    QTest::newRow("cancelled") << "sensei" << "<cancel>" << TeacherSignIn::Refused << "";
    // With no passcode stored, the prompt is never asked. The result is WithoutRights, and the
    // message contains this command text.
    QTest::newRow("none set: opens without rights")
        << "" << "" << TeacherSignIn::WithoutRights << "kanrenzu-tool teacher-passcode";
}

void AppTest::teacherSignIn()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(TeacherSignIn, result);
    QFETCH(QString, message);
    AppTree t;
    // An empty `stored` stands for no passcode set, so nothing is written.
    if (!stored.isEmpty()) {
        QString error;
        QVERIFY(TeacherPasscode(t.appFolder()).set(stored, &error));
    }
    MessageCapture boxes;
    Run run(t);
    QVERIFY(run.start());
    int asked = 0;
    // The prompt counts its calls; "<cancel>" answers with std::nullopt, as a cancelled dialog
    // would.
    const TeacherSignIn got = askTeacherPasscode(nullptr, t.appFolder(), [&](QWidget*) -> std::optional<QString> {
        ++asked;
        if (entered == QStringLiteral("<cancel>"))
            return std::nullopt;
        return entered;
    });
    QCOMPARE(got, result);
    // The prompt is asked exactly once when a passcode is stored, and never otherwise.
    QCOMPARE(asked, stored.isEmpty() ? 0 : 1);
    if (message.isEmpty()) {
        QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
    } else {
        QCOMPARE(boxes.messages().size(), size_t(1));
        QVERIFY2(boxes.messages()[0].text.contains(message), qPrintable(boxes.all()));
    }
}

void AppTest::waitingAndVersionWindowsShowTheirTexts()
{
    // Needs no program or tree: the window is made and shown on its own.
    BASEFRM wait;
    wait.showWaiting();
    QVERIFY(wait.isVisible());
    const auto labels = wait.findChildren<QLabel*>();
    // The waiting window has exactly one label, and its text is waitingText().
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->text(), waitingText());
    QCOMPARE(labels[0]->text(), QStringLiteral("Just a moment, please."));

    frmver box;
    QCOMPARE(find<QLabel>(box, QStringLiteral("versionLabel"))->text(),
             QStringLiteral("Version %1.%2.%3").arg(KZ_VERSION_MAJOR).arg(KZ_VERSION_MINOR).arg(KZ_VERSION_PATCH));
    // Shown without exec, so the click can be made directly. Clicking O.K. hides the box and
    // leaves its result as Accepted.
    box.show();
    QTest::mouseClick(find<QPushButton>(box, QStringLiteral("okButton")), Qt::LeftButton);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void AppTest::thePasscodeDialogTakesTheTypedPasscode()
{
    AppTree t;
    QString error;
    QVERIFY(TeacherPasscode(t.appFolder()).set(QStringLiteral("せんせい"), &error));
    MessageCapture boxes;
    Run run(t);
    QVERIFY(run.start());
    bool typed = false;
    // Fires inside the modal QInputDialog's event loop. It checks that the typed text is masked,
    // types the passcode and accepts. `typed` proves the dialog was actually reached.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
        dialog->setTextValue(QStringLiteral("せんせい"));
        typed = true;
        dialog->accept();
    });
    // No prompt is passed here, so the real input dialog is used.
    QCOMPARE(askTeacherPasscode(nullptr, t.appFolder()), TeacherSignIn::SignedIn);
    QVERIFY(typed);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
}

void AppTest::theProgramsOwnScreensStartOnTheDemonstrationTree()
{
    MessageCapture boxes;
    FixedClock clock(kDecember);
    // No `screens` factory is set, so the program makes its own screens, here on the demonstration
    // tree.
    StartOptions o;
    o.appFolder = demoAppFolder();
    o.clock = &clock;
    o.openSound = [] { return std::make_unique<SilentSoundOutput>(); };
    // Locks go to a temporary folder because the demonstration tree has no locks folder of its
    // own.
    QTemporaryDir locks;
    o.lockFolder = locks.path();
    o.pendingFolder = locks.path() + QStringLiteral("/pending");
    Program program(std::move(o));
    QSignalSpy ready(&program, &Program::ready);
    program.start();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 20000);
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
    // The cast succeeds only for the program's real selection screen type.
    auto* selection = qobject_cast<namesel*>(program.cycle()->screen(ScreenCycle::Screen::Selection));
    QVERIFY(selection && selection->isVisible());
    QCOMPARE(program.session()->visit.content(), 0);
}

void AppTest::aMissingCatalogueIsShownAndTheProgramEnds()
{
    // Real screens on AppTree. The test accepts either ready or finished, and only needs a message
    // naming the catalogue file.
    AppTree t; // no catalogue in its data folder
    MessageCapture boxes;
    FixedClock clock(kDecember);
    StartOptions o;
    o.appFolder = t.appFolder();
    o.clock = &clock;
    o.openSound = [] { return std::make_unique<SilentSoundOutput>(); };
    o.lockFolder = t.lockFolder();
    o.pendingFolder = t.lockFolder() + QStringLiteral("/pending");
    Program program(std::move(o));
    QSignalSpy ready(&program, &Program::ready);
    QSignalSpy done(&program, &Program::finished);
    program.start();
    QTRY_VERIFY_WITH_TIMEOUT(ready.count() + done.count() > 0, 20000);
    QVERIFY2(!boxes.messages().empty(), "no message about the missing catalogue");
    QVERIFY2(boxes.all().contains(QStringLiteral("関連図目次.txt")), qPrintable(boxes.all()));
}

void AppTest::aDataErrorThatEscapesAScreenIsShownAndEndsTheProgram()
{
    QProcess child;
    // The child runs runEscapingDataError through main() and must exit normally with code 1.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--escaping-data-error")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // The escaped error is reported as a critical "注意" box whose text places the error at
    // "タイム回数データ1.txt（4行目）".
    QVERIFY2(out.startsWith(QStringLiteral("critical [注意] ")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("タイム回数データ1.txt（4行目）")), qPrintable(out));
}

} // namespace kz::test

namespace {

// Writes one line per captured box to standard output: "critical" or "other", the title in
// brackets, then the text. The parent tests read these lines.
void printMessages(const kz::MessageCapture& boxes)
{
    for (const kz::MessageRequest& m : boxes.messages())
        std::printf("%s [%s] %s\n", m.icon == kz::MessageIcon::Critical ? "critical" : "other",
                    m.title.toUtf8().constData(), m.text.toUtf8().constData());
}

// An object whose event handler fails as a screen would on a broken file.
class FailingScreen : public QObject {
public:
    // Throws on the user event posted by runEscapingDataError; every other event goes to QObject.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw kz::DataError(QStringLiteral("タイム回数データ1.txt"), QStringLiteral("4行目"),
                                QStringLiteral("値が範囲の外です"));
        return QObject::event(e);
    }
};

// Posts the event and enters the event loop, so the throw happens inside event dispatch. The
// parent expects exec() to return 1 with one critical box captured.
int runEscapingDataError()
{
    kz::MessageCapture boxes;
    FailingScreen screen;
    QCoreApplication::postEvent(&screen, new QEvent(QEvent::User));
    const int code = QCoreApplication::exec();
    printMessages(boxes);
    return code;
}

// The second copy of the program: runs the start-up on the given tree with the message boxes
// written to the standard output, and ends with the program's code.
int runSecondInstance(const QString& appFolder, const QString& lockFolder)
{
    // No clock is given, unlike Run; the run ends either at the lock or at the selection screen.
    kz::MessageCapture boxes;
    kz::StartOptions o;
    o.appFolder = appFolder;
    o.lockFolder = lockFolder;
    o.pendingFolder = lockFolder + QStringLiteral("/pending");
    o.openSound = [] { return std::make_unique<kz::SilentSoundOutput>(); };
    o.screens = [] { return std::unique_ptr<kz::ScreenFactory>(new kz::test::FakeScreens); };
    kz::Program program(std::move(o));
    // Stays -1 only if the loop ends without ready or finished.
    int code = -1;
    // A refusal finishes the program. Its code is kept and the event loop is left so that the
    // messages can be printed.
    QObject::connect(&program, &kz::Program::finished, [&](int c) {
        code = c;
        QCoreApplication::quit();
    });
    // Reaching the selection screen means the lock was not held; it ends with 0.
    QObject::connect(&program, &kz::Program::ready, [&] {
        code = 0;
        QCoreApplication::quit();
    });
    program.start();
    QCoreApplication::exec();
    printMessages(boxes);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object is made before anything else, for the child roles as well as for the
    // tests.
    kz::Application app(argc, argv);
    const QStringList args = app.arguments();
    // The argument count includes the program path, so four means the role plus the two folders.
    if (args.size() == 4 && args[1] == QStringLiteral("--second-instance"))
        return runSecondInstance(args[2], args[3]);
    if (args.size() == 2 && args[1] == QStringLiteral("--escaping-data-error"))
        return runEscapingDataError();
    kz::test::AppTest test;
    // Without a recognised role, the arguments go to QtTest to select and run the test slots.
    return QTest::qExec(&test, argc, argv);
}

#include "app_test.moc"
