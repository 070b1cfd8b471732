/*
 * Lets the results file wait on a lock held by another PC. The file calls waitMore over and over
 * while the lock is held, and done when the wait ends. The first call starts the timer and puts a
 * waiting panel over the screen. Each call updates the seconds shown, asks the student every
 * askAfterMs whether to keep waiting, and then waits one slice with events running.
 */
#include "screens/kit/lockwait.h"

#include "screens/kit/basefrm.h"
#include "screens/kit/messages.h"
#include "screens/kit/twipslayout.h"

#include <QLabel>
#include <QWidget>

namespace kz {

ScreenLockWait::ScreenLockWait(QWidget* screen, int askAfterMs)
    : m_screen(screen), m_askAfterMs(askAfterMs)
{
}

ScreenLockWait::~ScreenLockWait()
{
    done();
}

QString ScreenLockWait::caption(int seconds)
{
    return QStringLiteral("ほかのパソコンが成績ファイルを使っています。待っています（%1秒）").arg(seconds);
}

QString ScreenLockWait::question(int seconds)
{
    return QStringLiteral("ほかのパソコンが成績ファイルを%1秒以上使ったままです。"
                          "そのパソコンが止まっているのかもしれません。\n\n"
                          "このまま待ちますか？\n"
                          "「いいえ」を選ぶと、この成績はこのパソコンに保管し、"
                          "あとで成績ファイルに書き込みます。")
        .arg(seconds);
}

bool ScreenLockWait::waitMore()
{
    // An invalid timer marks the first call of a wait; done invalidates it again, so a later wait
    // starts its count from zero.
    if (!m_waited.isValid()) {
        m_waited.start();
        m_nextAsk = m_askAfterMs;
    }
    const int seconds = int(m_waited.elapsed() / 1000);
    if (m_screen && !m_panel) {
        m_panel = new WaitingPanel(QStringLiteral("lockWaitPanel"), caption(seconds), false, m_screen);
        const QRect r = m_screen->rect();
        // The panel is two thirds of the screen's width and one eighth of its height, at least 200
        // × 60; a 1024 × 768 screen gives 682 × 96.
        const int w = std::max(200, r.width() * 2 / 3), h = std::max(60, r.height() / 8);
        m_panel->setGeometry(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
        m_panel->caption()->setGeometry(0, 0, w, h);
        m_panel->caption()->setWordWrap(true);
        m_panel->showNow();
    } else if (m_panel) {
        m_panel->caption()->setText(caption(seconds));
    }
    // The next question comes askAfterMs after the last answer, not after the first question. With
    // 15000 ms, a question at 15 s that is answered at 20 s brings the next one at 35 s.
    if (m_waited.elapsed() >= m_nextAsk) {
        // "いいえ" returns false, which ends the wait.
        if (!askYesNo(m_screen, question(seconds)))
            return false;
        m_nextAsk = m_waited.elapsed() + m_askAfterMs;
    }
    waitWithEvents(kSliceMs);
    return true;
}

void ScreenLockWait::done()
{
    // The QPointer is null if the panel is already gone, for example because the screen that owns
    // it was deleted.
    if (m_panel)
        delete m_panel;
    m_waited.invalidate();
}

} // namespace kz
