#pragma once
// ScreenLockWait: how a screen waits while another PC holds the results file. The screen keeps
// painting; a waiting panel over it counts the seconds; after a while a box says that another
// PC is holding the file and offers to keep waiting or to keep the result on this PC for later.

#include "results/resultsfile.h"

#include <QElapsedTimer>
#include <QPointer>

class QWidget;

namespace kz {

class WaitingPanel;

class ScreenLockWait final : public LockWait {
public:
    static constexpr int kSliceMs = 200;
    static constexpr int kAskAfterMs = 15000;

    explicit ScreenLockWait(QWidget* screen, int askAfterMs = kAskAfterMs);
    ~ScreenLockWait() override;

    bool waitMore() override;
    void done() override;

    // The panel's caption after `seconds` of waiting.
    static QString caption(int seconds);
    static QString question(int seconds);

private:
    QPointer<QWidget> m_screen;
    int m_askAfterMs;
    qint64 m_nextAsk = 0;
    QElapsedTimer m_waited;
    QPointer<WaitingPanel> m_panel;
};

} // namespace kz
