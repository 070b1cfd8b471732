#include "drill/attempt.h"

#include "config/leveltable.h"
#include "fieldfile/dataerror.h"

#include <cmath>

// The drill controller's page viewing, the answers it passes on to the page and what the
// status panel, the time bar and the lamps show.

namespace kz {

// ---------------------------------------------------------------- page viewing

const DrillPage* DrillController::page() const
{
    return m_viewPage ? m_viewPage.get() : m_page.get();
}

bool DrillController::nextPageEnabled() const
{
    if (m_a.ended || m_viewing >= DrillAttempt::kMaxPages)
        return false;
    if (m_a.started)
        return m_viewing < m_a.pageNumber;   // no looking ahead during an attempt
    const DrillPage* p = page();
    return p && !p->sheet().nextPage.isEmpty();
}

bool DrillController::previousPageEnabled() const
{
    // Pictures being sorted keep the student on their page.
    if (m_page && m_page->picturePanelShown())
        return false;
    return !m_a.ended && m_viewing > 1;
}

bool DrillController::pageButtonsShown() const
{
    return m_a.pageFiles[2].size() > 0;
}

void DrillController::nextPageView()
{
    if (!nextPageEnabled())
        return;
    ++m_viewing;
    if (m_a.started) {
        if (m_viewing == m_a.pageNumber) {
            m_viewPage.reset();              // back on the page being worked on, as it was left
            return;
        }
    } else {
        viewLive(m_viewing - 1);             // before an attempt every page is live
        return;
    }
    // Not reached while an attempt runs: looking ahead is refused above.
}

void DrillController::previousPageView()
{
    if (!previousPageEnabled())
        return;
    --m_viewing;
    if (!m_a.started) {
        viewLive(m_viewing + 1);
        return;
    }
    try {
        m_viewPage = std::make_unique<DrillPage>(m_loader(m_a.pageFiles[m_viewing]), host(), m_random);
        m_viewPage->setInputBlocked(true);
    } catch (const DataError& e) {
        // A page that cannot be shown again is simply not shown; the attempt goes on.
        m_error = e.text();
        m_viewPage.reset();
        m_viewing = m_a.pageNumber;
    }
}

void DrillController::viewLive(int from)
{
    const int target = m_viewing;
    m_a.pageNumber = target;
    // A page that cannot be loaded is reported and the page shown before stays.
    if (!installPage(m_a.pageFiles[target], false)) {
        m_a.pageNumber = from;
        m_viewing = from;
    }
}

void DrillController::endPractice()
{
    if (!practiceEndShown())
        return;
    stopAllTimers();
    setTimer(DrillTimer::HandOff, false);
    m_a.paused = false;
    m_a.ended = true;
    m_busy = false;
    if (m_page)
        m_page->setInputBlocked(true);
    m_next = NextScreen::StudentScreen;
}

bool DrillController::practiceEndShown() const
{
    // Before an attempt, practice may always be left. A started attempt that records nothing
    // (a practice level) may be left at any moment too, paused or not: leaving loses nothing.
    // A recorded attempt ends only by its own rules (finished, time-out, give-up, allowance).
    if (!m_a.started)
        return practiceAvailable();
    return !m_a.recorded && !ending();
}

bool DrillController::practiceAvailable() const
{
    return !viewOnly() && !m_a.ended && ((!m_a.started && m_a.practiceMode) || m_a.paused);
}

// ---------------------------------------------------------------- forwarded answers

void DrillController::chooseWord(int index, double now)
{
    m_now = now;
    if (running() && !viewOnly())
        m_page->chooseWord(index);
    settle();
}

bool DrillController::dragWordBack(int label)
{
    return running() && !viewOnly() && m_page->dragWordBack(label);
}

void DrillController::clickMarker(int slot, double now)
{
    m_now = now;
    if (running() && !viewOnly())
        m_page->clickMarker(slot);
    settle();
}

bool DrillController::dragPicture(int from, int to)
{
    return running() && !viewOnly() && m_page->dragPicture(from, to);
}


void DrillController::judgePictures(double now)
{
    m_now = now;
    if (running() && !viewOnly())
        m_page->judgePictures();
    settle();
}

void DrillController::chooseCandidate(int index, double now)
{
    m_now = now;
    if (running() && !viewOnly())
        m_page->chooseCandidate(index);
    settle();
}

void DrillController::nextSentence(double now)
{
    m_now = now;
    if (running() && !viewOnly())
        m_page->nextSentence();
    settle();
}

bool DrillController::clickLabel(int label)
{
    if (viewOnly() || m_a.ended || m_a.disqualified || !m_page)
        return false;
    return m_page->clickLabel(label);
}

void DrillController::typeCharacter(const QString& c, double now)
{
    m_now = now;
    if (!viewOnly() && !m_a.ended && !m_a.disqualified && m_page)
        m_page->typeCharacter(c);
    settle();
}

// ---------------------------------------------------------------- status panel

bool DrillController::giveUpShown() const
{
    // Offered for the whole of a recorded attempt, until its end is being recorded.
    return m_a.recorded && m_a.started && !m_a.ended && !m_a.finished && !m_a.disqualified
        && !m_busy;
}

bool DrillController::redoShown() const
{
    return running() && !viewOnly() && m_page && m_page->stage() != Stage::Finished;
}

QString DrillController::busyCaption() const
{
    return m_a.endReason == EndReason::TimeOut ? QStringLiteral("時間切れ") : QStringLiteral("成績記録中");
}

bool DrillController::lampShown(int k) const
{
    return k >= 1 && k <= DrillAttempt::kLamps && k <= m_a.allowance - 1;
}

bool DrillController::lampRed(int k) const
{
    return lampShown(k) && k <= m_a.wrongAnswers;
}

double DrillController::passMarkWidth() const
{
    return m_a.recordable ? m_a.passTime * m_a.barScale : m_a.barWidth;
}

double DrillController::minimumMarkWidth() const
{
    return m_a.recordable ? m_a.minimumTime * m_a.barScale : 0;
}

QString DrillController::counterText() const
{
    if (m_a.recordable)
        return QString::number(m_a.elapsed);
    return QString::number(int(std::floor(m_a.timeLimit + 0.5)));
}

double DrillController::nameFontSize() const
{
    return m_a.studentName.size() > 9 ? 14.0 : 16.8;
}

QString DrillController::levelAttemptText() const
{
    return isPracticeLevelName(m_a.levelName) ? QStringLiteral("－") : QString::number(m_a.levelAttempts + 1);
}

QString DrillController::totalAttemptText() const
{
    return isPracticeLevelName(m_a.levelName) ? QStringLiteral("－") : QString::number(m_a.totalAttempts + 1);
}

} // namespace kz
