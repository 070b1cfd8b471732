/*
 * MainFrm is the drill screen. It builds a status panel, the drill area, a side panel, a bottom
 * button bar, a busy label and a waiting panel, and it passes every click, drop and timer tick to
 * a DrillController through act(), which runs one step and then calls refresh(). refresh() redraws
 * every panel from the controller, shows or hides the buttons, matches the Qt timers to the
 * controller's timers, plays any queued cues, reports errors and leaves once the controller names
 * a next screen. begin() has to run before any input does anything, because it creates the
 * controller. The flags m_dead and m_leaving are shared by act(), refresh() and leave(), and they
 * stop all further work after a fatal cue or once leaving has begun.
 */
#include "screens/drill/MainFrm.h"

#include "screens/kit/widgets.h"
#include "screens/kit/basefrm.h"
#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "drill/captions.h"
#include "screens/drill/drillscreen_area.h"
#include "screens/drill/drillscreen_panels.h"
#include "screens/drill/drillscreen_recorder.h"
#include "screens/drill/drillscreen_status.h"
#include "fieldfile/dates.h"
#include "platform/cueplayer.h"
#include "worksheet/worksheet.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <cmath>

namespace kz {

namespace {

// Each bottom button starts hidden; refresh() alone decides which ones the controller wants shown.
QPushButton* bottomButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->hide();
    return b;
}

} // namespace

MainFrm::MainFrm(Session& session, QWidget* parent) : DrillScreen(parent), m_session(session)
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QStringLiteral("関連図"));
    m_recorder = std::make_unique<DrillRecorder>(m_session, this);
    build();
    connectControls();
    // Single shot: after the waiting panel has been up for the controller's delay, it fires once
    // and emits finished, unless a fatal cue has marked the screen dead in the meantime.
    m_leaveTimer.setSingleShot(true);
    connect(&m_leaveTimer, &QTimer::timeout, this, [this] {
        if (!m_dead)
            emit finished();
    });
    resize(1024, 768);
}

MainFrm::~MainFrm()
{
    // The area keeps a pointer to the controller's page: let go of it first.
    m_area->render(nullptr, false);
}

// Every controller step that needs a time takes this value, so the controller sees seconds of the
// day on the session's clock rather than wall time read separately.
double MainFrm::now() const
{
    return dates::secondsOfDay(m_session.now());
}

// ---------------------------------------------------------------- building

void MainFrm::build()
{
    fillBackground(this, QColor(200, 215, 235));

    m_status = new DrillStatusPanel(this);
    m_area = new DrillArea(this);
    m_side = new DrillSidePanel(this);
    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("buttonBar"));
    m_start = bottomButton(m_bottom, QStringLiteral("startButton"), drilltext::start());
    m_redo = bottomButton(m_bottom, QStringLiteral("redoButton"), drilltext::redo());
    m_retry = bottomButton(m_bottom, QStringLiteral("retryButton"), drilltext::retry());
    m_prev = bottomButton(m_bottom, QStringLiteral("previousPageButton"), drilltext::previousPage());
    m_next = bottomButton(m_bottom, QStringLiteral("nextPageButton"), drilltext::nextPage());
    m_giveUp = bottomButton(m_bottom, QStringLiteral("giveUpButton"), drilltext::giveUp());
    m_practiceEnd = bottomButton(m_bottom, QStringLiteral("practiceEndButton"), drilltext::practiceEnd());
    auto* h = new QHBoxLayout(m_bottom);
    h->setContentsMargins(4, 2, 4, 2);
    // The page buttons come first: they stay where they are while "やりなおし" comes and goes, so
    // a second press of "前のページ" never lands on "次のページ".
    for (QPushButton* b : {m_prev, m_next, m_start, m_redo, m_retry})
        h->addWidget(b);
    h->addStretch(1);
    h->addWidget(m_practiceEnd);
    h->addWidget(m_giveUp);

    m_busy = new QLabel(this);
    m_busy->setObjectName(QStringLiteral("busyPanel"));
    m_busy->setAlignment(Qt::AlignCenter);
    m_busy->setStyleSheet(QStringLiteral("QLabel { background: #ffffe0; color: #c00000; border: 3px solid #c00000; font-weight: bold; }"));
    m_busy->hide();
    // A panel of the drill screen itself, not a window of its own: it is seen on top with or
    // without a window manager.
    m_waiting = new WaitingPanel(QStringLiteral("handOffWaiting"), waitingText(), false, this);

    // The slot at index t handles timer t, and syncTimers() reads timer t as DrillTimer(t), so
    // this order has to match the numbering of DrillTimer.
    static const std::array<void (MainFrm::*)(), kDrillTimers> tickSlots = {
        &MainFrm::onClockTimer, &MainFrm::onMinutesTimer, &MainFrm::onAutoAnswerTimer,
        &MainFrm::onAutoNextTimer, &MainFrm::onCommentTimer, &MainFrm::onHandOffTimer,
        &MainFrm::onStopwatchTimer};
    for (int t = 0; t < kDrillTimers; ++t) {
        m_timers[t] = new QTimer(this);
        m_timers[t]->setObjectName(QStringLiteral("drillTimer%1").arg(t));
        connect(m_timers[t], &QTimer::timeout, this, tickSlots[t]);
    }
}

// Input that arrives with no controller, after a fatal cue, or while leaving is dropped. Otherwise
// the step runs and the whole screen is redrawn from the controller's new state.
template <typename F>
void MainFrm::act(F f)
{
    if (!m_ctrl || m_dead || m_leaving)
        return;
    f(*m_ctrl);
    refresh();
}

void MainFrm::connectControls()
{
    connect(m_start, &QPushButton::clicked, this, [this] { act([&](DrillController& c) { c.start(now()); }); });
    connect(m_redo, &QPushButton::clicked, this, [this] { act([&](DrillController& c) { c.redo(now()); }); });
    connect(m_retry, &QPushButton::clicked, this, [this] { act([&](DrillController& c) { c.retry(now()); }); });
    connect(m_prev, &QPushButton::clicked, this, [this] { act([](DrillController& c) { c.previousPageView(); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { act([](DrillController& c) { c.nextPageView(); }); });
    connect(m_giveUp, &QPushButton::clicked, this, &MainFrm::giveUp);
    connect(m_practiceEnd, &QPushButton::clicked, this, [this] {
        act([](DrillController& c) { c.endPractice(); });
    });

    DrillSidePanel* s = m_side;
    // The row is taken from the list before the step runs, and the controller works with that row
    // index, not with the list item.
    connect(s->wordList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = m_side->wordList->row(item);
        act([&](DrillController& c) { c.chooseWord(row, now()); });
    });
    connect(s->candidateList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = m_side->candidateList->row(item);
        act([&](DrillController& c) { c.chooseCandidate(row, now()); });
    });
    connect(s->sentenceNextButton, &QPushButton::clicked, this,
            [this] { act([&](DrillController& c) { c.nextSentence(now()); }); });
    connect(s->judgeButton, &QPushButton::clicked, this,
            [this] { act([&](DrillController& c) { c.judgePictures(now()); }); });
    // The caption a choice button carries at the time of the click is the character typed, so
    // whatever the side panel last wrote on the button is what gets sent.
    for (QPushButton* b : s->choiceButtons)
        connect(b, &QPushButton::clicked, this, [this, b] {
            const QString ch = b->text();
            act([&](DrillController& c) { c.typeCharacter(ch, now()); });
        });
    // The key array can hold null entries, and these get no connection.
    for (QPushButton* b : s->kanaKeys)
        if (b)
            connect(b, &QPushButton::clicked, this, [this, b] {
                const QString ch = b->text();
                act([&](DrillController& c) { c.typeCharacter(ch, now()); });
            });
    connect(s->charCloseButton, &QPushButton::clicked, this, [this] {
        act([](DrillController& c) {
            if (c.workingPage())
                c.workingPage()->closeCharacterPanel();
        });
    });

    // Practice
    auto practice = [this](auto f) {
        return [this, f] { act([&](DrillController& c) {
            if (c.practiceAvailable())
                f(c.practice());
        }); };
    };
    connect(s->toPracticeButton, &QPushButton::clicked, this,
            practice([this](PracticeSession& p) { p.toPractice(m_side->speedSlider->value()); }));
    connect(s->fromStartButton, &QPushButton::clicked, this, practice([](PracticeSession& p) { p.restart(); }));
    connect(s->practiceNextButton, &QPushButton::clicked, this, practice([](PracticeSession& p) { p.next(); }));
    connect(s->showAnswerButton, &QPushButton::clicked, this, practice([](PracticeSession& p) { p.showAnswer(); }));
    connect(s->memorisedButton, &QPushButton::clicked, this, practice([](PracticeSession& p) { p.markMemorised(); }));
    connect(s->autoButton, &QPushButton::clicked, this, practice([](PracticeSession& p) { p.startAuto(); }));
    connect(s->stopAutoButton, &QPushButton::clicked, this, practice([](PracticeSession& p) { p.stopAuto(); }));
    connect(s->showAllButton, &QPushButton::clicked, this, practice([](PracticeSession& p) { p.showAll(); }));
    connect(s->sentencePracticeButton, &QPushButton::clicked, this,
            practice([](PracticeSession& p) { p.startSentences(); }));
    connect(s->sentencePracticeNextButton, &QPushButton::clicked, this,
            practice([](PracticeSession& p) { p.nextSentence(); }));
    connect(s->sentencePracticeEndButton, &QPushButton::clicked, this,
            practice([](PracticeSession& p) { p.endSentences(); }));
    connect(s->speedSlider, &QSlider::valueChanged, this, [this](int v) {
        act([&](DrillController& c) { c.practice().setSpeed(v); });
    });

    // The page
    connect(m_area, &DrillArea::labelClicked, this,
            [this](int label) { act([&](DrillController& c) { c.clickLabel(label); }); });
    // Pointing at a label only matters while memorising. Returning early in every other mode also
    // spares a full refresh on each pointer movement.
    connect(m_area, &DrillArea::labelPointed, this, [this](int label) {
        if (!m_ctrl || !m_ctrl->practiceAvailable() || m_ctrl->practice().mode() != PracticeSession::Mode::Memorise)
            return;
        act([&](DrillController& c) { c.practice().pointAt(label); });
    });
    connect(m_area, &DrillArea::markerClicked, this,
            [this](int slot) { act([&](DrillController& c) { c.clickMarker(slot, now()); }); });
    connect(m_area, &DrillArea::pictureDropped, this,
            [this](int from, int to) { act([&](DrillController& c) { c.dragPicture(from, to); }); });
    connect(m_area, &DrillArea::wordDropped, this, &MainFrm::wordDropped);
}

void MainFrm::wordDropped(int label, QPoint globalPos)
{
    QListWidget* list = m_side->wordList;
    // The drop point arrives in global coordinates. It is mapped into the word list, and a drop
    // counts only when the list is visible and the point falls inside it.
    if (!list->isVisible() || !list->rect().contains(list->mapFromGlobal(globalPos)))
        return;   // dropped anywhere but the word list: nothing happens
    act([&](DrillController& c) { c.dragWordBack(label); });
}

void MainFrm::giveUp()
{
    // Asking is skipped when the controller would not show the give-up button, so the question
    // never appears when giving up is not possible.
    if (!m_ctrl || !m_ctrl->giveUpShown())
        return;
    // OK and Cancel under the application's title; OK gives up.
    if (!confirmOkCancel(this, drilltext::giveUpQuestion(), QStringLiteral("関連図")))
        return;
    act([&](DrillController& c) { c.giveUp(now()); });
}

// ---------------------------------------------------------------- the attempt

void MainFrm::begin()
{
    // Everything left from an earlier attempt is reset. The area lets go of the page before the
    // old controller is destroyed, for the same reason as in the destructor.
    stopTimers();
    m_leaveTimer.stop();
    m_leaving = false;
    m_dead = false;
    m_area->render(nullptr, false);
    m_ctrl.reset();
    m_busy->hide();
    m_waiting->hide();
    m_commentShows = 0;

    DrillSetup setup;
    // If the setup cannot be built from the data, the error is shown, m_leaving is set so act()
    // ignores input, and the screen goes back to the student. beginAttempt() is then never called.
    try {
        setup = m_session.visit.drillSetup(m_session.tables, m_session.config.common, kBarWidth);
    } catch (const DataError& e) {
        showDataError(this, e);
        m_leaving = true;
        emit backToStudent();
        return;
    }
    m_session.visit.beginAttempt();

    WorksheetContext context;
    context.dataFolder = m_session.config.paths.dataFolder;
    context.common = &m_session.config.common;
    context.roster = &m_session.roster;
    RandomSource& random = m_session.random;
    // The loader keeps its own copy of the context and refers to the session's random source, so
    // the controller can load later worksheets on its own.
    PageLoader loader = [context, &random](const QString& file) { return loadWorksheet(context, file, random); };
    m_ctrl = std::make_unique<DrillController>(setup, std::move(loader), *m_recorder, m_session.random);
    // Signals are blocked so that resetting the slider does not go through act() and setSpeed() on
    // the new controller before activate() has run.
    m_side->speedSlider->blockSignals(true);
    m_side->speedSlider->setValue(PracticeSession::kSliderStart);
    m_side->speedSlider->blockSignals(false);
    m_ctrl->activate(now());
    refresh();
}

void MainFrm::onClockTimer() { act([&](DrillController& c) { c.tick(now()); }); }
void MainFrm::onMinutesTimer() { act([&](DrillController& c) { c.minutesTick(now()); }); }
// The automatic practice's delays belong to the practice session of the page on screen.
void MainFrm::onAutoAnswerTimer() { act([](DrillController& c) { c.practice().autoAnswerTick(); }); }
void MainFrm::onAutoNextTimer() { act([](DrillController& c) { c.practice().autoNextTick(); }); }
void MainFrm::onCommentTimer() { act([](DrillController& c) { c.commentTick(); }); }
void MainFrm::onHandOffTimer() { act([&](DrillController& c) { c.handOffTick(now()); }); }
void MainFrm::onStopwatchTimer() { act([&](DrillController& c) { c.stopwatchTick(now()); }); }

void MainFrm::stopTimers()
{
    for (QTimer* t : m_timers)
        t->stop();
}

// A timer the controller has off is stopped. A running one is restarted only if it was idle or its
// interval changed; for example, a clock already ticking at the same interval is left alone, so
// frequent refreshes do not keep pushing its next tick back.
void MainFrm::syncTimers()
{
    for (int t = 0; t < kDrillTimers; ++t) {
        QTimer* timer = m_timers[t];
        const bool on = m_ctrl->timerRunning(DrillTimer(t));
        const int interval = m_ctrl->timerInterval(DrillTimer(t));
        if (!on)
            timer->stop();
        else if (!timer->isActive() || timer->interval() != interval)
            timer->start(interval);
    }
    // A comment shown again while the last one is still up gets its own three seconds.
    if (m_ctrl->commentShows() != m_commentShows) {
        m_commentShows = m_ctrl->commentShows();
        if (m_ctrl->timerRunning(DrillTimer::Comment))
            m_timers[int(DrillTimer::Comment)]->start(m_ctrl->timerInterval(DrillTimer::Comment));
    }
}

void MainFrm::refresh()
{
    if (!m_ctrl || m_dead)
        return;
    ++m_refreshDepth;
    DrillController& c = *m_ctrl;
    m_status->render(c, kBarWidth);
    // The area is told whether practice is possible, either because the attempt is in practice
    // mode or because the controller offers practice now.
    m_area->render(c.page(), c.attempt().practiceMode || c.practiceAvailable());
    m_side->render(c);

    m_start->setVisible(c.startShown());
    // A pause is left with "再トライ"; the screen offers no "続き".
    m_redo->setVisible(c.redoShown());
    m_retry->setVisible(c.retryShown());
    m_prev->setVisible(c.pageButtonsShown());
    m_next->setVisible(c.pageButtonsShown());
    m_prev->setEnabled(c.previousPageEnabled());
    m_next->setEnabled(c.nextPageEnabled());
    // Once the end is being recorded there is nothing left to give up.
    m_giveUp->setVisible(c.giveUpShown());
    // Practice ends here before an attempt and throughout one that records nothing; a pause of
    // a recorded attempt is left with "再トライ" (or a give-up), never without a record.
    m_practiceEnd->setVisible(c.practiceEndShown());
    m_busy->setVisible(c.busyShown());
    m_busy->setText(c.busyCaption());
    if (m_busy->isVisible())
        m_busy->raise();

    syncTimers();
    // If a cue ended the program, nothing after this point runs: no error message and no leave().
    const bool alive = playCues();
    --m_refreshDepth;
    if (!alive)
        return;

    // The error is cleared before the message box opens, so it is reported once.
    if (!c.errorMessage().isEmpty()) {
        const QString text = c.errorMessage();
        c.clearError();
        showMessage(this, MessageIcon::Warning, text);
    }
    if (c.nextScreen() != NextScreen::None)
        leave();
}

// The window is painted and pending events other than user input are processed before any sound
// plays. Clicks made meanwhile are not handled in the middle of the cues.
bool MainFrm::playCues()
{
    std::vector<Cue> cues = m_ctrl->takeCues();
    if (cues.empty())
        return true;
    // The student sees the answer before hearing about it.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (Cue cue : cues) {
        const SoundOutcome outcome = m_session.cues.playCue(int(cue));
        // A cue that ends the program marks the screen dead and stops every timer, including the
        // leave timer, before the message and fatalError, so that no tick or delayed finished
        // follows.
        if (outcome.endProgram) {
            m_dead = true;
            stopTimers();
            m_leaveTimer.stop();
            showMessage(this, MessageIcon::Critical, outcome.message, outcome.title);
            emit fatalError(outcome.message);
            return false;
        }
    }
    return !m_dead;
}

void MainFrm::leave()
{
    // Only the first call has any effect; refresh() can reach this on every later step while a
    // next screen is still set.
    if (m_leaving || m_dead)
        return;
    m_leaving = true;
    stopTimers();
    const DrillAttempt& a = m_ctrl->attempt();
    // For the finish screen, the visit records the end time and reason at once, and finished is
    // emitted later by the leave timer. Every other next screen goes back to the student
    // immediately.
    if (m_ctrl->nextScreen() == NextScreen::FinishScreen) {
        m_session.visit.ended(a.resultTime, a.endReason);
        // The record is written: the waiting screen comes up and is painted, and a second
        // later the finish screen opens.
        m_waiting->showNow();
        m_waiting->repaint();
        m_leaveTimer.start(m_ctrl->waitBeforeNextMs());
        return;
    }
    emit backToStudent();
}

// ---------------------------------------------------------------- geometry and keys

void MainFrm::resizeEvent(QResizeEvent*)
{
    // The scale is the smaller of width/1024 and height/768, and never less than 0.5. At 1280×720
    // it is 0.9375, which gives a 14 px button font, a 90 px status bar, a 244 px side panel and a
    // 38 px button bar. At 400×300 it is held at 0.5, so fonts reach the 8 px floor.
    const double u = std::max(0.5, std::min(width() / 1024.0, height() / 768.0));
    QFont f(QStringLiteral("IPAGothic"));
    f.setPixelSize(std::max(8, int(std::lround(15 * u))));
    m_bottom->setFont(f);
    QFont small = f;
    small.setPixelSize(std::max(8, int(std::lround(13 * u))));
    m_giveUp->setFont(small);
    m_status->setUnit(u);
    m_side->setUnit(u);

    const int statusH = int(std::lround(96 * u));
    const int sideW = int(std::lround(260 * u));
    const int bottomH = int(std::lround(40 * u));
    // The status panel spans the top. The side panel fills the right below it. The drill area and
    // the button bar share the rest, with the bar at the bottom.
    m_status->setGeometry(0, 0, width(), statusH);
    m_side->setGeometry(width() - sideW, statusH, sideW, height() - statusH);
    m_area->setGeometry(0, statusH, width() - sideW, height() - statusH - bottomH);
    m_bottom->setGeometry(0, height() - bottomH, width() - sideW, bottomH);

    QFont busy = f;
    busy.setPixelSize(int(std::lround(40 * u)));
    m_busy->setFont(busy);
    // The busy label and the waiting panel take the same centred box, 420×120 scaled and truncated
    // to whole pixels, so one always covers the other.
    const QSize bs(int(420 * u), int(120 * u));
    m_busy->setGeometry(QRect(QPoint((width() - bs.width()) / 2, (height() - bs.height()) / 2), bs));
    m_waiting->setGeometry(QRect(QPoint((width() - bs.width()) / 2, (height() - bs.height()) / 2), bs));
    QFont wait = f;
    wait.setPixelSize(int(std::lround(28 * u)));
    wait.setBold(true);
    m_waiting->caption()->setFont(wait);
    m_waiting->caption()->setGeometry(m_waiting->rect());
}

// Escape is handled only while the working page has its character panel open. Any other key, or
// Escape at any other time, goes to QWidget's default handling.
void MainFrm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes the character panel without answering.
    if (e->key() == Qt::Key_Escape && m_ctrl && m_ctrl->workingPage()
        && m_ctrl->workingPage()->characterPanel().shown()) {
        act([](DrillController& c) { c.workingPage()->closeCharacterPanel(); });
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace kz
