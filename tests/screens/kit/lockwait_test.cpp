// A screen appending a result while another process holds the results file: the screen keeps
// painting, the waiting panel counts the seconds, and the student may keep the result on this
// PC instead of waiting.
#include "testtree.h"

#include "platform/filelock.h"
#include "results/pending.h"
#include "screens/kit/lockwait.h"
#include "screens/kit/messages.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kz;

namespace {

const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));

// Another PC that took the file and hangs: a child process holding the exclusive lock.
class HangingHolder {
public:
    explicit HangingHolder(const QString& path)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0666);
            const char ok = FileLock::acquire(fd, FileLock::Mode::Exclusive) ? 1 : 0;
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        char ok = 0;
        m_holding = ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~HangingHolder() { letGo(); }
    bool holding() const { return m_holding; }
    void letGo()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};

} // namespace

class LockWaitTest : public QObject {
    Q_OBJECT
private slots:
    void aHangingPcFreezesNoScreenAndTheStudentMayKeepTheResult();
};

void LockWaitTest::aHangingPcFreezesNoScreenAndTheStudentMayKeepTheResult()
{
    test::TestTree tree;
    const QString path = tree.path("成績累積データ1.dat");
    HangingHolder other(path);
    QVERIFY(other.holding());

    QWidget screen;
    screen.resize(800, 600);
    screen.show();
    int ticks = 0;
    QStringList captions;
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, [&] {
        ++ticks;
        screen.repaint();
        if (auto* caption = screen.findChild<QLabel*>(QStringLiteral("lockWaitPanelCaption")))
            if (caption->isVisible() && !captions.contains(caption->text()))
                captions << caption->text();
    });
    painter.start(50);

    MessageCapture boxes;
    boxes.answers = {true, false}; // wait on once, then keep the result here
    PosixRecordStore store;
    PendingRecords pending(tree.path("pending"));
    ScreenLockWait wait(&screen, 1000);
    ResultsFile file(store, path);
    file.setPending(&pending);
    file.setLockWait(&wait);

    QElapsedTimer took;
    took.start();
    const AppendOutcome out = file.append(ResultRecord::make(kNow, 3, 1, 42, {}));
    QVERIFY(out.keptPending);
    QVERIFY2(took.elapsed() >= 2000 && took.elapsed() < 6000, qPrintable(QString::number(took.elapsed())));
    QVERIFY2(ticks >= 20, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
    QVERIFY2(captions.contains(ScreenLockWait::caption(1)), qPrintable(captions.join(u'\n')));
    QCOMPARE(boxes.messages().size(), size_t(2));
    QVERIFY(boxes.messages()[0].text.contains(QStringLiteral("使ったままです")));
    QCOMPARE(screen.findChild<QWidget*>(QStringLiteral("lockWaitPanel")), nullptr);
    QCOMPARE(pending.count(path), 1);

    // The other PC comes back: the next append writes the kept result first.
    other.letGo();
    const AppendOutcome next = file.append(ResultRecord::make(kNow, 4, 1, 43, {}));
    QCOMPARE(next.delivered, 1);
    QCOMPARE(next.recordNumber, 2);
    QVERIFY(!pending.any(path));
}

QTEST_MAIN(LockWaitTest)
#include "lockwait_test.moc"
