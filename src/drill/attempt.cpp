#include "drill/attempt.h"

#include "config/leveltable.h"
#include "fieldfile/dataerror.h"
#include "fieldfile/random.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {
constexpr double kDay = 86400;

double wrapDay(double seconds)
{
    seconds = std::fmod(seconds, kDay);
    return seconds < 0 ? seconds + kDay : seconds;
}
} // namespace

DrillController::DrillController(const DrillSetup& setup, PageLoader loader,
                                 AttemptRecorder& recorder, RandomSource& random)
    : m_loader(std::move(loader)), m_recorder(recorder), m_random(random)
{
    static_cast<DrillSetup&>(m_a) = setup;
    m_a.recorded = setup.recordable && !isPracticeLevelName(setup.levelName);
    m_a.grade = setup.grade.trimmed();
    // The variant of a worksheet with variants is drawn once per drill run, before any load.
    m_a.pageFiles[1] = drawVariant(setup.firstFile, random);
    setTimer(DrillTimer::Minutes, true);
}

DrillController::~DrillController() = default;


int DrillController::elapsedSeconds(double start, double now)
{
    int e = int(std::floor(now - start + 0.5));
    if (e < 0)
        e += int(kDay);   // midnight passed
    return e;
}

bool DrillController::running() const
{
    return m_a.started && !m_a.paused && !m_a.ended && !m_a.finished && !m_a.disqualified && !m_busy;
}

// ---------------------------------------------------------------- opening

void DrillController::activate(double now)
{
    m_now = now;
    m_viewing = 1;
    m_a.pageDone.fill(false);
    // 初期設定 fills the level caption with the level's name; no fixed "---" covers it.
    初期設定(now);
    問題作成表示();
    if (!m_error.isEmpty())
        return;
    if (!m_a.practiceMode)
        start(now);
}

void DrillController::初期設定(double now)
{
    m_a.ended = false;
    m_a.finished = false;
    m_a.endReason = EndReason::Normal;
    m_tickHidden.fill(false);
    m_barElapsed = 0;
    // Every level the table lists is recordable, practice levels too: they are timed and shown
    // like the others and differ only in writing nothing at the end.
    if (m_a.recordable) {
        // A level without a minimum line (0) has no time limit rather than an instant time-out.
        m_a.timeLimit = m_a.minimumTime > 0 ? 5 * m_a.minimumTime : 0;
        m_a.elapsed = 0;
    }
    m_a.barScale = m_a.timeLimit > 0 ? m_a.barWidth / m_a.timeLimit : 0;
    minutesTick(now);
}

void DrillController::問題作成表示()
{
    if (m_a.ended || m_a.finished)
        return;
    installPage(m_a.pageFiles[m_a.pageNumber]);
}

bool DrillController::installPage(const QString& file, bool fatal)
{
    Worksheet sheet;
    try {
        sheet = m_loader(file);
    } catch (const DataError& e) {
        if (fatal)
            fail(e.text());
        else
            m_error = e.text();
        return false;
    }
    if (m_a.pageNumber < DrillAttempt::kMaxPages && !sheet.nextPage.isEmpty())
        m_a.pageFiles[m_a.pageNumber + 1] = sheet.nextPage;
    m_sheet = sheet;
    m_viewPage.reset();
    m_viewing = m_a.pageNumber;
    m_page = std::make_unique<DrillPage>(std::move(sheet), host(), m_random);
    m_practice.attach(m_page.get(), &m_random);
    // The allowance and the lamps belong to the page: every load starts them afresh.
    m_a.wrongAnswers = 0;
    m_a.allowance = allowanceFor(m_page->sheet().itemCount);
    return true;
}

void DrillController::fail(const QString& message)
{
    // A page that cannot be loaded ends the drill without a record: the attempt was not fair.
    m_error = message;
    stopAllTimers();
    if (m_page)
        m_page->setInputBlocked(true);
    m_a.ended = true;
    m_busy = false;
    m_next = NextScreen::StudentScreen;
}

void DrillController::start(double now)
{
    if (m_a.started || m_a.ended)
        return;
    m_now = now;
    m_practice.stopTimers();
    m_a.practiceMode = false;
    m_a.pageNumber = 1;
    if (!installPage(m_a.pageFiles[1]))
        return;
    m_a.started = true;
    スタート(now);
    m_page->beginFirstStage();
    settle();
}

void DrillController::スタート(double now)
{
    m_a.startTime = wrapDay(now);
    m_a.pausedLength = 0;
    setTimer(DrillTimer::Clock, true);
}

// ---------------------------------------------------------------- clock

void DrillController::updateTicks()
{
    const int e = m_a.elapsed;
    auto hideUpTo = [&](int last) {
        for (int t = 30; t <= std::min(last, 39); ++t)
            m_tickHidden[t] = true;
    };
    // One more red tick per second over the last ten seconds before each line; a second the
    // clock skipped still hides its tick.
    if (m_a.passTime > 0 && e >= m_a.passTime - 9)
        hideUpTo(30 + (e - (m_a.passTime - 9)));
    if (m_a.minimumTime > 0 && e >= m_a.minimumTime - 9)
        hideUpTo(39 - std::max(0, m_a.minimumTime - e));
}

void DrillController::tick(double now)
{
    if (!timerRunning(DrillTimer::Clock))
        return;
    m_now = now;
    m_a.elapsed = elapsedSeconds(m_a.startTime, now);
    updateTicks();
    if (m_a.timeLimit <= 0 || m_a.elapsed < m_a.timeLimit) {
        m_barElapsed = m_a.elapsed * m_a.barScale;
        return;
    }
    m_barElapsed = m_a.barWidth;
    if (ending())
        return;
    m_a.endReason = EndReason::TimeOut;
    stopAllTimers();
    m_page->setInputBlocked(true);
    終了sub2(now);
}

void DrillController::minutesTick(double now)
{
    m_minutes = int(wrapDay(now - m_a.nameChosenAt) / 60);
}

void DrillController::stopwatchTick(double now)
{
    if (m_a.paused)
        m_a.pausedLength = wrapDay(now - m_a.pauseStart);
}

void DrillController::commentTick()
{
    setTimer(DrillTimer::Comment, false);
    if (m_page)
        m_page->hideComment();
}

void DrillController::stopAllTimers()
{
    for (int t = 0; t < kDrillTimers; ++t)
        if (t != int(DrillTimer::HandOff))
            m_timers[t] = false;
    m_practice.stopTimers();
}

bool DrillController::timerRunning(DrillTimer t) const
{
    switch (t) {
    case DrillTimer::AutoAnswer:
        return m_practice.answerTimerRunning();
    case DrillTimer::AutoNext:
        return m_practice.nextTimerRunning();
    default:
        return m_timers[int(t)];
    }
}

int DrillController::timerInterval(DrillTimer t) const
{
    switch (t) {
    case DrillTimer::Clock: return 1000;
    case DrillTimer::Minutes: return 10000;
    case DrillTimer::AutoAnswer: return m_practice.answerDelay();
    case DrillTimer::AutoNext: return m_practice.nextDelay();
    case DrillTimer::Comment: return 3000;
    case DrillTimer::HandOff: return 1500;
    case DrillTimer::Stopwatch: return 1000;
    }
    return 1000;
}

std::vector<Cue> DrillController::takeCues()
{
    std::vector<Cue> out;
    out.swap(m_cues);
    return out;
}

// ---------------------------------------------------------------- answers and ends

void DrillController::wrongAnswer()
{
    // Only a running attempt counts: practice and the pause of "やりなおし" never disqualify.
    if (!running())
        return;
    ++m_a.wrongAnswers;
    if (m_a.wrongAnswers >= m_a.allowance)
        disqualify();
}

void DrillController::disqualify()
{
    m_barElapsed = m_a.barWidth;
    if (ending())
        return;
    m_a.endReason = EndReason::Disqualified;
    m_a.disqualified = true;
    m_page->setInputBlocked(true);
    stopAllTimers();
    終了sub2(m_now);
}

void DrillController::lastStageFinished()
{
    // The page is still inside its own input handler: the next page must not replace it now.
    m_finishPending = true;
}

void DrillController::settle()
{
    // A loop, for a following page that has nothing to ask finishes as soon as it begins.
    while (m_finishPending) {
        m_finishPending = false;
        if (!m_a.started || ending())
            return;
        finishPage();
    }
}

void DrillController::finishPage()
{
    // The time counts up to the answer that finished the page, not to the last clock tick.
    m_a.elapsed = elapsedSeconds(m_a.startTime, m_now);
    stopAllTimers();
    m_a.finished = true;
    終了sub2(m_now);
}

void DrillController::giveUp(double now)
{
    if (!m_a.started)
        return;
    m_now = now;
    m_barElapsed = m_a.barWidth;
    if (ending())
        return;
    m_a.endReason = EndReason::GiveUp;
    m_a.paused = false;
    m_page->setInputBlocked(true);
    stopAllTimers();
    終了sub2(now);
}

void DrillController::終了sub2(double now)
{
    m_now = now;
    // Only a page finished normally moves on to the next page; a time-out, give-up or
    // disqualification on a page that names a next page ends the whole attempt at once.
    const bool moveOn = m_a.endReason == EndReason::Normal && m_page && !m_page->sheet().nextPage.isEmpty()
        && m_a.pageNumber < DrillAttempt::kMaxPages;
    if (moveOn) {
        m_a.pageDone[m_a.pageNumber] = true;
        ++m_a.pageNumber;
        if (!installPage(m_a.pageFiles[m_a.pageNumber]))
            return;
        // The new page must be able to end by the clock, a give-up or the allowance again.
        m_a.finished = false;
        m_a.startTime = wrapDay(m_a.startTime + m_a.pausedLength);
        m_a.pausedLength = 0;
        setTimer(DrillTimer::Clock, true);
        setTimer(DrillTimer::Minutes, true);
        m_page->beginFirstStage();
        return;
    }
    m_busy = true;
    setTimer(DrillTimer::HandOff, true);
}

void DrillController::handOffTick(double now)
{
    setTimer(DrillTimer::HandOff, false);
    m_now = now;
    if (!m_busy && !m_a.ended)
        return;            // no end was requested: a stray tick records nothing
    if (m_a.ended)
        return;            // a second request changes nothing
    m_a.ended = true;
    m_busy = true;
    stopAllTimers();
    if (m_page)
        m_page->setInputBlocked(true);
    if (isPracticeLevelName(m_a.levelName) || !m_a.recorded) {
        // Practice levels (and levels that are not recorded) write nothing and go back to the
        // per-student screen.
        m_next = NextScreen::StudentScreen;
        return;
    }
    switch (m_a.endReason) {
    case EndReason::Normal: m_a.resultTime = m_a.elapsed; break;
    case EndReason::GiveUp: m_a.resultTime = resultcode::kGivenUp; break;
    case EndReason::Disqualified: m_a.resultTime = resultcode::kDisqualified; break;
    case EndReason::TimeOut: m_a.resultTime = resultcode::kTimeRanOut; break;
    }
    try {
        m_recorder.record(m_a.level, m_a.resultTime);
    } catch (const DataError& e) {
        m_error = e.text();
    }
    m_next = NextScreen::FinishScreen;
}

// ---------------------------------------------------------------- pauses

void DrillController::redo(double now)
{
    if (!running() || viewOnly())
        return;
    m_now = now;
    setTimer(DrillTimer::Clock, false);
    m_a.paused = true;
    m_a.pauseStart = wrapDay(now);
    m_a.pausedLength = 0;
    setTimer(DrillTimer::Stopwatch, true);
    // The page starts over from its loaded state (every label shows its text meanwhile).
    m_page = std::make_unique<DrillPage>(m_sheet, host(), m_random);
    m_practice.attach(m_page.get(), &m_random);
    m_a.wrongAnswers = 0;
}

void DrillController::endPause(double now)
{
    m_a.pausedLength = wrapDay(now - m_a.pauseStart);
    m_a.startTime = wrapDay(m_a.startTime + m_a.pausedLength);
    m_a.pausedLength = 0;
    m_a.paused = false;
    setTimer(DrillTimer::Stopwatch, false);
    setTimer(DrillTimer::Clock, true);
}

void DrillController::retry(double now)
{
    if (!m_a.paused || m_a.ended)
        return;
    m_now = now;
    endPause(now);
    m_practice.stopTimers();
    m_viewPage.reset();
    m_viewing = m_a.pageNumber;
    m_page = std::make_unique<DrillPage>(m_sheet, host(), m_random);
    m_practice.attach(m_page.get(), &m_random);
    m_a.wrongAnswers = 0;
    m_page->beginFirstStage();
    settle();
}

void DrillController::resume(double now)
{
    if (!m_a.paused || m_a.ended)
        return;
    m_now = now;
    endPause(now);
    m_practice.stopTimers();
    if (m_page->stage() == Stage::Idle)
        m_page->beginFirstStage();
    settle();
}

} // namespace kz
