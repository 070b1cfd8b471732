/*
 * Tests a lock that lets one process hold a given key in a folder. It is refused while another
 * live process holds it and freed when that process is killed or aborts. A second acquire in the
 * same process is refused until the returned handle is reset. A folder that cannot be made fails
 * with a message. LockingChild forks a process that takes the lock and sends one byte back through
 * a pipe before the parent checks, so the parent never races the child.
 */
#include "platform/singleinstance.h"
#include "testtree.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using kz::SingleInstance;
using kz::test::TestTree;
using Outcome = SingleInstance::Outcome;

namespace {

// The key is a path-like string; appending "2" makes a different key that locks on its own.
const QString kKey = QStringLiteral("/srv/教材/関連図");

// A child process that takes the lock, tells the parent through a pipe and then either holds it
// until it is killed or dies at once without releasing anything.
class LockingChild {
public:
    enum class Then { Hold, Crash };

    // If pipe or fork fails, no child writes and m_locked stays false, so
    // ASSERT_TRUE(child.locked()) stops the test.
    LockingChild(const QString& folder, Then then)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            auto lock = SingleInstance::acquireIn(folder, kKey);
            const char ok = lock ? '1' : '0';
            [[maybe_unused]] ssize_t n = ::write(fds[1], &ok, 1);
            if (then == Then::Crash)
                ::abort(); // no destructor runs
            // The loop keeps the child alive, and so holding the lock, until stop() sends SIGKILL.
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char ok = 0;
        m_locked = ::read(fds[0], &ok, 1) == 1 && ok == '1';
        ::close(fds[0]);
    }
    ~LockingChild() { stop(); }

    bool locked() const { return m_locked; }
    // waitpid after SIGKILL makes sure the process is gone before the test tries the lock again;
    // setting m_pid to -1 makes a second stop(), or the destructor's, do nothing.
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    // Used for the Crash child, which aborts by itself, so it only waits and sends no signal.
    void reap()
    {
        if (m_pid > 0) {
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

} // namespace

TEST(SingleInstance, isRefusedWhileAnotherLiveProcessHoldsTheLock)
{
    TestTree tree;
    LockingChild child(tree.root(), LockingChild::Then::Hold);
    ASSERT_TRUE(child.locked());

    // Outcome and error are given other values first, so the checks show that acquireIn overwrites
    // both.
    Outcome outcome = Outcome::Acquired;
    QString error = QStringLiteral("stale");
    EXPECT_EQ(SingleInstance::acquireIn(tree.root(), kKey, &error, &outcome), nullptr);
    EXPECT_EQ(outcome, Outcome::HeldByAnother);
    EXPECT_TRUE(error.isEmpty());
    // Another program folder is another program.
    EXPECT_NE(SingleInstance::acquireIn(tree.root(), kKey + QStringLiteral("2")), nullptr);

    child.stop(); // killed: the lock goes with it
    EXPECT_NE(SingleInstance::acquireIn(tree.root(), kKey, nullptr, &outcome), nullptr);
    EXPECT_EQ(outcome, Outcome::Acquired);
}

TEST(SingleInstance, aCrashedInstanceLeavesNoLockBehind)
{
    TestTree tree;
    LockingChild child(tree.root(), LockingChild::Then::Crash);
    ASSERT_TRUE(child.locked());
    child.reap();
    // The lock file stays after the crash, yet the next acquire succeeds, so the file being there
    // does not mean the key is held.
    EXPECT_TRUE(QFile::exists(SingleInstance::lockFilePath(tree.root(), kKey)));
    EXPECT_NE(SingleInstance::acquireIn(tree.root(), kKey), nullptr);
}

TEST(SingleInstance, isHeldAgainstASecondCheckInTheSameProcessUntilReleased)
{
    TestTree tree;
    auto first = SingleInstance::acquireIn(tree.root(), kKey);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleInstance::acquireIn(tree.root(), kKey), nullptr);
    first.reset();
    EXPECT_NE(SingleInstance::acquireIn(tree.root(), kKey), nullptr);
}

TEST(SingleInstance, usesTheRuntimeFolderByDefault)
{
    // The process id in the key keeps test runs on the same machine from sharing one lock in the
    // common runtime folder.
    const QString key = kKey + QString::number(::getpid());
    auto first = SingleInstance::acquire(key);
    ASSERT_NE(first, nullptr);
    Outcome outcome = Outcome::Acquired;
    EXPECT_EQ(SingleInstance::acquire(key, nullptr, &outcome), nullptr);
    EXPECT_EQ(outcome, Outcome::HeldByAnother);
    const QString file = first->lockFile();
    first.reset();
    QFile::remove(file);
}

TEST(SingleInstance, reportsAFolderItCannotUse)
{
    TestTree tree;
    // "file" is a regular file, so "file/sub" cannot be used as a folder.
    tree.writeText(QStringLiteral("file"), QStringLiteral("x"));
    Outcome outcome = Outcome::Acquired;
    QString error;
    EXPECT_EQ(SingleInstance::acquireIn(tree.path(QStringLiteral("file/sub")), kKey, &error, &outcome),
              nullptr);
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_FALSE(error.isEmpty());
}
