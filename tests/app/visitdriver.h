#pragma once
// The real program on the demonstration tree, driven like a student: a fixed clock that the
// driver moves on, silent sound, the screens found by their object names, and the right answers
// of the drill taken from the page the drill screen shows.

#include "demotree.h"
#include "widgets.h"

#include "screens/kit/messages.h"
#include "app/program.h"
#include "app/screencycle.h"
#include "screens/kit/session.h"
#include "screens/drill/MainFrm.h"
#include "screens/drill/drillscreen_area.h"
#include "drill/page.h"
#include "platform/clock.h"
#include "platform/filelock.h"
#include "platform/soundoutput.h"
#include "screens/results/FrmSyuuryou.h"
#include "results/resultsfile.h"
#include "screens/results/seisekitime1.h"
#include "screens/roster/namesel.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace kz::test {

// Tuesday, four days after the demonstration's last results: nobody has an attempt today yet.
inline const QDateTime kVisitDay(QDate(2026, 12, 15), QTime(10, 30, 0));

class VisitDriver {
public:
    using Screen = ScreenCycle::Screen;

    VisitDriver() : m_clock(kVisitDay)
    {
        StartOptions o;
        o.appFolder = demoAppFolder();
        o.clock = &m_clock;
        o.openSound = [] { return std::make_unique<SilentSoundOutput>(); };
        o.lockFolder = m_locks.path();
        o.pendingFolder = m_locks.path() + QStringLiteral("/pending");
        program = std::make_unique<Program>(std::move(o));
    }

    // Starts the program; true once the selection screen is up.
    bool start()
    {
        QSignalSpy ready(program.get(), &Program::ready);
        program->start();
        QDeadlineTimer deadline(20000);
        while (ready.isEmpty() && !deadline.hasExpired())
            QTest::qWait(10);
        if (ready.isEmpty())
            return false;
        // The teacher's passcode is taken as given.
        selection()->setPasscodeAsker([](QWidget*, const QString&) { return TeacherSignIn::SignedIn; });
        return true;
    }

    Session& session() const { return *program->session(); }
    ScreenCycle& cycle() const { return *program->cycle(); }
    Screen current() const { return cycle().current(); }
    namesel* selection() const { return qobject_cast<namesel*>(cycle().screen(Screen::Selection)); }
    seisekitime1* student() const { return qobject_cast<seisekitime1*>(cycle().screen(Screen::Student)); }
    MainFrm* drill() const { return qobject_cast<MainFrm*>(cycle().screen(Screen::Drill)); }
    FrmSyuuryou* finish() const { return qobject_cast<FrmSyuuryou*>(cycle().screen(Screen::Finish)); }

    static QPushButton* button(QWidget* w, const QString& name) { return find<QPushButton>(w, name); }

    // Chooses the content at `row` of the content list and the student by number, as a student
    // clicks them; true when the per-student screen has opened.
    bool choose(int row, int studentNumber)
    {
        namesel* s = selection();
        if (session().visit.content() != row + 1) {
            if (session().visit.content() != 0)
                button(s, QStringLiteral("changeContentButton"))->click();
            auto* contents = find<QListWidget>(s, QStringLiteral("contentList"));
            contents->setCurrentRow(row);
            button(s, QStringLiteral("contentOkButton"))->click();
        }
        const int line = s->nameList().lineOf(studentNumber);
        if (line < 0)
            return false;
        auto* names = find<QListView>(s, QStringLiteral("nameList"));
        names->setCurrentIndex(names->model()->index(line, 0));
        button(s, QStringLiteral("nameOkButton"))->click();
        return current() == Screen::Student && student()->keysAccepted();
    }

    // The level's start button ("練習" with `practice`) on the per-student screen.
    bool startLevel(int level, bool practice = false)
    {
        QPushButton* b = button(student(), (practice ? QStringLiteral("practiceButton%1")
                                                     : QStringLiteral("startButton%1")).arg(level));
        if (!b->isEnabled())
            return false;
        b->click();
        return current() == Screen::Drill;
    }

    // Moves the clock on and lets the drill's clock tick.
    void pass(int seconds)
    {
        m_clock.set(m_clock.now().addSecs(seconds));
        if (drill() && current() == Screen::Drill)
            drill()->onClockTimer();
    }
    QDateTime now() const { return m_clock.now(); }

    const DrillController& controller() const { return *drill()->controller(); }
    const DrillPage& page() const { return *drill()->controller()->page(); }

    // Answers the question on screen once, rightly or wrongly, `seconds` after the last answer.
    bool answer(bool right, int seconds = 2)
    {
        pass(seconds);
        if (current() != Screen::Drill || !controller().page())
            return false;
        const DrillPage& p = page();
        MainFrm* f = drill();
        switch (p.stage()) {
        case Stage::Markers: {
            markerComments << find<QLabel>(f, QStringLiteral("markerCommentLabel"))->text();
            const int box = right ? p.markerQuestion() : p.markerQuestion() % 7 + 1;
            emit f->area()->markerClicked(box);
            return true;
        }
        case Stage::PicturesFirst:
        case Stage::PicturesLast:
            if (right)
                for (int i = 1; i <= 10; ++i)
                    for (int j = 1; j <= 10; ++j) {
                        const Picture& want = p.sheet().pictures[i];
                        if (want.used && want.placed != want.file && p.sheet().pictures[j].placed == want.file)
                            emit f->area()->pictureDropped(j, i);
                    }
            button(f, QStringLiteral("judgeButton"))->click();
            return true;
        case Stage::Blanks: {
            auto* list = find<QListWidget>(f, QStringLiteral("wordList"));
            const QString wanted = p.sheet().labels[p.currentQuestion()].answer;
            for (int r = 0; r < list->count(); ++r)
                if ((list->item(r)->text() == wanted) == right) {
                    emit list->itemDoubleClicked(list->item(r));
                    return true;
                }
            return false;
        }
        case Stage::Sentences: {
            auto* list = find<QListWidget>(f, QStringLiteral("candidateList"));
            const QStringList open = p.sentences().openAnswers();
            if (p.sentences().nextShown()) {
                button(f, QStringLiteral("sentenceNextButton"))->click();
                return true;
            }
            for (int r = 0; r < list->count(); ++r)
                if (!open.isEmpty() && (list->item(r)->text() == open.first()) == right) {
                    emit list->itemDoubleClicked(list->item(r));
                    return true;
                }
            return false;
        }
        default:
            return false;
        }
    }

    // Answers everything rightly; returns the seconds the attempt took, or -1 when it got stuck.
    // `stages` collects the stages met on the way and `pages` the highest page number reached.
    int answerAll(QList<Stage>* stages = nullptr, int* pages = nullptr)
    {
        int seconds = 0;
        for (int guard = 0; guard < 400; ++guard) {
            if (current() != Screen::Drill)
                return -1;
            const DrillAttempt& a = controller().attempt();
            if (a.finished || controller().busyShown())
                return seconds;
            if (stages && !stages->contains(page().stage()))
                stages->append(page().stage());
            if (pages)
                *pages = std::max(*pages, a.pageNumber);
            if (!answer(true))
                return -1;
            seconds += 2;
        }
        return -1;
    }

    // The end of the attempt: the hand-off runs (its 1.5 s timer, taken at once) and the screen
    // after it comes up.
    bool handOff(Screen expected)
    {
        if (current() == Screen::Drill && controller().busyShown())
            drill()->onHandOffTimer();
        QDeadlineTimer deadline(5000);
        while (current() != expected && !deadline.hasExpired())
            QTest::qWait(20);
        return current() == expected;
    }

    // The finish screen's buttons once its half-second timer has fired.
    bool finishButtonsShown()
    {
        QDeadlineTimer deadline(5000);
        while (!button(finish(), QStringLiteral("menuButton"))->isVisible() && !deadline.hasExpired())
            QTest::qWait(20);
        return button(finish(), QStringLiteral("menuButton"))->isVisible();
    }

    std::vector<NumberedRecord> records() const
    {
        return session().resultsFile().readAll();
    }

    std::unique_ptr<Program> program;
    QStringList markerComments;   // as the marker panel showed them

private:
    FixedClock m_clock;
    QTemporaryDir m_locks;
};

} // namespace kz::test
