#pragma once
// The start-up of the program: the start-up screen, the generator seeded from the time of day,
// after 100 ms the configuration, the sound cues and the single-instance check, then the
// selection screen; and the way back to the launcher.

#include "config/configuration.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace kz {

class Clock;
class CuePlayer;
class Firstfrm;
class RandomSource;
class ScreenCycle;
class ScreenFactory;
class SingleInstance;
class SoundOutput;
struct Session;

struct StartOptions {
    QString appFolder;       // the folder holding the program
    Clock* clock = nullptr;  // default: the system clock
    // Default: the ALSA output, or silence on a PC without a sound device.
    std::function<std::unique_ptr<SoundOutput>()> openSound;
    // Default: the program's own screens.
    std::function<std::unique_ptr<ScreenFactory>()> screens;
    QString lockFolder;      // where the single-instance lock lives; default: the runtime folder
    QString pendingFolder;   // where unwritten results wait; default: the user's data folder
    int delayMs = 100;       // the start-up screen's timer
};

class Program : public QObject {
    Q_OBJECT
public:
    explicit Program(StartOptions options, QObject* parent = nullptr);
    ~Program() override;

    // Shows the start-up screen and starts its timer; the rest runs on the event loop.
    void start();

    Firstfrm* firstfrm() const { return m_first.get(); }
    Session* session() const { return m_session.get(); }
    ScreenCycle* cycle() const { return m_cycle.get(); }

    static QString secondInstanceText();

public slots:
    // Starts the launcher (a missing one is reported) and ends the program.
    void returnToLauncher();

signals:
    void ready();               // the selection screen is on the screen
    void finished(int code);    // the program ends with `code` (0 normal, 1 after an error)

private:
    void configure();
    void fail();

    StartOptions m_options;
    std::unique_ptr<Clock> m_ownClock;
    Clock* m_clock = nullptr;
    std::unique_ptr<RandomSource> m_random;
    LaunchContext m_launch;
    std::unique_ptr<Firstfrm> m_first;
    QTimer m_timer;
    std::unique_ptr<SoundOutput> m_sound;
    std::unique_ptr<CuePlayer> m_cues;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<ScreenCycle> m_cycle;
    bool m_ended = false;
};

} // namespace kz
