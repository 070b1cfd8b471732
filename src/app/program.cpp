/*
 * Runs the program from start-up to its end. start shows the start-up screen, seeds the generator
 * and fixes the launch date, then arms the single-shot timer whose timeout runs configure.
 * configure loads the configuration and sound cues, takes the single-instance lock, builds the
 * session, settles an unfinished results rewrite, delivers the pending results and opens the
 * selection screen through the screen cycle. Every way out checks and sets m_ended, so finished is
 * emitted at most once: 1 from fail, 0 from the launcher or a close by the user.
 */
#include "app/program.h"

#include "screens/start/firstfrm.h"
#include "screens/kit/messages.h"
#include "app/screencycle.h"
#include "app/screens.h"
#include "screens/kit/session.h"
#include "fieldfile/random.h"
#include "platform/account.h"
#include "platform/clock.h"
#include "platform/filelock.h"
#include "platform/journaltrust.h"
#include "platform/launcher.h"
#include "platform/singleinstance.h"
#include "platform/soundoutput.h"
#include "platform/cueplayer.h"
#include "results/recordedit.h"
#include "sound/soundcues.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kz {

QString Program::secondInstanceText()
{
    return QStringLiteral("このプログラムと同じプログラムがすでに起動され、完全に終了されていません。"
                          "同じプログラムを完全に終了させてから実行してください。");
}

Program::Program(StartOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    // A clock given in the options is borrowed; otherwise the program owns a system clock, and
    // m_clock points at whichever is in use.
    if (m_options.clock) {
        m_clock = m_options.clock;
    } else {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    // The timer runs configure once, delayMs after start (100 ms by default).
    m_timer.setSingleShot(true);
    m_timer.setInterval(m_options.delayMs);
    connect(&m_timer, &QTimer::timeout, this, &Program::configure);
}

Program::~Program()
{
    // Screens first: they hold the session by reference.
    m_cycle.reset();
    m_session.reset();
}

void Program::start()
{
    m_first = std::make_unique<Firstfrm>();
    m_first->show();
    // Lets the start-up screen paint before the clock is read.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const QDateTime now = m_clock->now();
    // The seed is the seconds since midnight: at 10:00:30 it is 36030.
    m_random = std::make_unique<SeededRandom>(std::uint64_t(now.time().msecsSinceStartOfDay() / 1000));
    m_launch = LaunchContext::at(now.date());
    m_first->setDateLine(m_launch.startDateText);

    // Shown, raised and painted again once the date line is set, before the timer starts.
    m_first->show();
    m_first->raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_timer.start();
}

void Program::fail()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_first)
        m_first->hide();
    emit finished(1);
}

void Program::configure()
{
    m_timer.stop();
    Configuration config;
    try {
        config = loadConfiguration(m_options.appFolder);
        SoundCueList cues = loadSoundCues(config.paths.soundListFile());
        // A DataError from the configuration, the cues or the sound output is shown over the
        // start-up screen and ends the program with code 1.
        m_sound = m_options.openSound ? m_options.openSound() : openSoundOutput();
        m_cues = std::make_unique<CuePlayer>(std::move(cues), *m_sound, *m_random);
    } catch (const DataError& e) {
        showDataError(m_first.get(), e);
        fail();
        return;
    }

    QString why;
    SingleInstance::Outcome outcome = SingleInstance::Outcome::Failed;
    // The lock is keyed by the configured program folder, or by the given one if the configuration
    // leaves it empty.
    const QString key = config.paths.appFolder.isEmpty() ? m_options.appFolder : config.paths.appFolder;
    m_instance = m_options.lockFolder.isEmpty()
                     ? SingleInstance::acquire(key, &why, &outcome)
                     : SingleInstance::acquireIn(m_options.lockFolder, key, &why, &outcome);
    // Only a lock held by another copy stops the program; any other failure to lock only warns.
    if (outcome == SingleInstance::Outcome::HeldByAnother) {
        showMessage(m_first.get(), MessageIcon::Critical, secondInstanceText());
        fail();
        return;
    }
    if (!m_instance) {
        // Without the lock a second copy could not be told apart; the class may still work.
        showMessage(m_first.get(), MessageIcon::Warning,
                    QStringLiteral("二重起動を確かめる仕組みが使えません。このまま続けます。\n%1").arg(why));
    }

    // The session holds the clock, the generator and the cue player by reference; they are
    // declared before m_session, so they are destroyed after it.
    m_session = std::make_unique<Session>(*m_clock, *m_random, *m_cues);
    m_session->config = config;
    m_session->launch = m_launch;
    m_session->pendingFolder =
        m_options.pendingFolder.isEmpty() ? userPendingFolder() : m_options.pendingFolder;
    // A rewrite of a results file that was cut short (a PC switched off while a teacher
    // deleted a record) is settled first; then the results kept on this PC by an earlier run
    // go to their files.
    // A journal set aside (nobody follows it) is told to an account that may settle it, and the
    // program goes on; a student's account has nothing to do with the journal.
    const QString resultsFolder = QFileInfo(config.paths.resultsFile(1)).absolutePath();
    // When a journal was set aside, the notice is shown and the settlement is skipped.
    if (const QString told = journal::setAsideNotice(resultsFolder); !told.isEmpty()) {
        showMessage(m_first.get(), MessageIcon::Warning, told);
    } else {
        try {
            const LeftoverOutcome left =
                settleRewriteLeftover(m_session->store(), resultsFolder, editAuthorHere(m_clock->now()));
            if (const QString leftTold = leftoverMessage(left); !leftTold.isEmpty())
                showMessage(m_first.get(), MessageIcon::Warning, leftTold);
        } catch (const DataError& e) {
            // A data error while settling is shown, but start-up goes on.
            showDataError(m_first.get(), e);
        }
    }
    // Pending results are delivered only after any cut-short rewrite has been dealt with.
    m_session->deliverPending();
    m_cycle = std::make_unique<ScreenCycle>(
        *m_session, m_options.screens ? m_options.screens() : makeProgramScreens());
    connect(m_cycle.get(), &ScreenCycle::launcherRequested, this, &Program::returnToLauncher);
    connect(m_cycle.get(), &ScreenCycle::fatalErrorMet, this, &Program::fail);
    connect(m_cycle.get(), &ScreenCycle::closedByUser, this, [this] {
        if (!m_ended) {
            m_ended = true;
            emit finished(0);
        }
    });
    // If the selection screen cannot be opened, the program ends with code 1.
    if (!m_cycle->openSelection()) {
        fail();
        return;
    }
    // The start-up screen closes only once the selection screen is open.
    m_first->close();
    emit ready();
}

void Program::returnToLauncher()
{
    if (m_ended)
        return;
    QString error;
    // Before configure has built a session, the folder given in the options is used.
    const QString folder = m_session ? m_session->config.paths.appFolder : m_options.appFolder;
    // A launcher that cannot be started is reported, but the program still ends with code 0.
    if (!startLauncher(folder, &error))
        showMessage(nullptr, MessageIcon::Critical,
                    error + QStringLiteral("\nプログラムを終了します。"));
    m_ended = true;
    emit finished(0);
}

} // namespace kz
