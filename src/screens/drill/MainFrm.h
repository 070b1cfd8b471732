#pragma once
// MainFrm: the drill screen. It shows the attempt of the drill controller (status panel, time bar,
// lamps, the worksheet page and the panels beside it), forwards clicks, drags and timer ticks to
// the controller, plays its cues after painting and tells the screen cycle where to go next.

#include "drill/attempt.h"
#include "screens/kit/screen.h"

#include <QTimer>
#include <array>
#include <memory>

class QLabel;
class QPushButton;

namespace kz {

struct Session;
class DrillArea;
class DrillSidePanel;
class DrillStatusPanel;
class DrillRecorder;
class WaitingPanel;

class MainFrm : public DrillScreen {
    Q_OBJECT
public:
    explicit MainFrm(Session& session, QWidget* parent = nullptr);
    ~MainFrm() override;

    const DrillController* controller() const { return m_ctrl.get(); }
    DrillController* controller() { return m_ctrl.get(); }
    DrillArea* area() const { return m_area; }
    static constexpr double kBarWidth = 1000;   // the controller's bar units

public slots:
    // Starts an attempt at the visit's chosen level (as practice when "練習" chose it).
    void begin() override;

    // The controller's timers (each QTimer calls these; tests call them directly).
    void onClockTimer();
    void onMinutesTimer();
    void onAutoAnswerTimer();
    void onAutoNextTimer();
    void onCommentTimer();
    void onHandOffTimer();
    void onStopwatchTimer();

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    double now() const;
    void build();
    void connectControls();
    // Shows the controller's state, sets the timers, plays cues, reports errors and leaves the
    // screen when the controller says so. Every input ends with it.
    void refresh();
    void syncTimers();
    bool playCues();
    void leave();
    void stopTimers();
    template <typename F> void act(F f);
    void giveUp();
    void wordDropped(int label, QPoint globalPos);

    Session& m_session;
    std::unique_ptr<DrillRecorder> m_recorder;
    std::unique_ptr<DrillController> m_ctrl;

    DrillStatusPanel* m_status = nullptr;
    DrillArea* m_area = nullptr;
    DrillSidePanel* m_side = nullptr;
    QWidget* m_bottom = nullptr;
    QPushButton *m_start, *m_redo, *m_retry, *m_prev, *m_next, *m_giveUp, *m_practiceEnd;
    QLabel* m_busy = nullptr;
    WaitingPanel* m_waiting = nullptr;   // "Just a moment, please." for the second before the finish screen
    std::array<QTimer*, kDrillTimers> m_timers{};
    int m_commentShows = 0;
    bool m_leaving = false;
    bool m_dead = false;
    int m_refreshDepth = 0;
    QTimer m_leaveTimer;
};

} // namespace kz
