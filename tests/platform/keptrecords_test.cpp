// Results kept on this PC reach the results file on disk exactly once, however often the
// program is killed on the way; a program holding the file on another PC stops nobody for long.
#include "platform/filelock.h"
#include "results/pending.h"
#include "testtree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace kz {
namespace {

using Status = RecordStore::Status;
const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));

// The share comes and goes: every other try at the lock finds it gone, so records pile up on
// this PC and are delivered several at a time.
class FlakyShare : public RecordStore {
public:
    Window read(const QString& path, qint64 last) override { return m_disk.read(path, last); }
    Status exclusive(const QString& path, const LockedWork& work, QString* error) override
    {
        if (m_draw(m_random) == 0)
            return Status::NotFound;
        return m_disk.exclusive(path, work, error);
    }

private:
    PosixRecordStore m_disk{false};
    std::mt19937 m_random{std::random_device{}()};
    std::uniform_int_distribution<int> m_draw{0, 1};
};

// A child appends attempts 1, 2, 3, … (the attempt's number is its result time) and writes the
// number to `acks` once the append has returned, that is once the student would have been told.
[[noreturn]] void appendForever(const QString& results, const QString& pendingFolder, int from,
                                int acks)
{
    FlakyShare share;
    PendingRecords pending(pendingFolder);
    ResultsFile file(share, results);
    file.setPending(&pending);
    for (int n = from;; ++n) {
        try {
            file.append(ResultRecord::make(kNow, 1, 1, n, {}));
        } catch (const DataError&) {
            continue; // not told: may be missing
        }
        if (::write(acks, &n, sizeof n) != sizeof n)
            ::_exit(1);
    }
}

TEST(KeptRecords, AProgramKilledAtAnyMomentNeitherLosesNorDoublesARecord)
{
    constexpr int kKills = 120;
    test::TestTree tree;
    const QString results = tree.path("成績累積データ1.dat");
    const QString pendingFolder = tree.path("pending");
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 80000);

    std::set<int> acked;
    int next = 1;
    QElapsedTimer spent;
    spent.start();
    for (int k = 0; k < kKills && spent.elapsed() < 30000; ++k) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            appendForever(results, pendingFolder, next, fds[1]);
        }
        ::close(fds[1]);
        ::usleep(useconds_t(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        int n = 0;
        while (::read(fds[0], &n, sizeof n) == sizeof n)
            acked.insert(n);
        ::close(fds[0]);
        next += 1000; // the next child's attempts never share a number with this one's
    }

    // The next start of the program on this PC.
    PosixRecordStore disk;
    PendingRecords pending(pendingFolder);
    ResultsFile file(disk, results);
    file.setPending(&pending);
    file.deliverPending();
    EXPECT_FALSE(pending.any(results));

    std::vector<int> written;
    for (const NumberedRecord& r : file.readAll())
        written.push_back(r.record.resultTime);
    const std::set<int> distinct(written.begin(), written.end());
    EXPECT_EQ(distinct.size(), written.size()) << "a record was written twice";
    for (int n : acked)
        EXPECT_TRUE(distinct.count(n)) << "attempt " << n << " was lost";
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end())) << "records out of order";
    EXPECT_GT(acked.size(), 30u); // the kills fell at every stage, not only before the first append
}

// The share behind the results file goes away and comes back at the same moments for every PC
// (a server restarting): away for 60 ms of every 150.
class ShareWithOutages : public RecordStore {
public:
    Window read(const QString& path, qint64 last) override { return m_disk.read(path, last); }
    Status exclusive(const QString& path, const LockedWork& work, QString* error) override
    {
        if (QDateTime::currentMSecsSinceEpoch() % 150 < 60) {
            *error = QStringLiteral("Host is down");
            return Status::NotFound;
        }
        return m_disk.exclusive(path, work, error);
    }

private:
    PosixRecordStore m_disk{false};
};

// What a child was told about attempt `number` of student `student`.
struct Ack {
    int student = 0;
    int number = 0;
};

// A child on one of the PCs of one account (one home folder): appends attempts `from`, `from` +
// 1, … of its student and writes each to `acks` once it was told written or kept.
[[noreturn]] void appendFromOnePc(const QString& results, const QString& pendingFolder, int student,
                                  int from, int acks)
{
    ShareWithOutages share;
    PendingRecords pending(pendingFolder);
    ResultsFile file(share, results);
    file.setPending(&pending);
    for (int n = from;; ++n) {
        try {
            file.append(ResultRecord::make(kNow, student, 1, n, {}));
        } catch (const DataError&) {
            continue; // not told: may be missing
        }
        const Ack ack{student, n};
        if (::write(acks, &ack, sizeof ack) != sizeof ack)
            ::_exit(1);
    }
}

TEST(KeptRecords, ThreePcsSharingOneHomeWhileTheShareComesAndGoesLoseAndDoubleNothing)
{
    constexpr int kRounds = 12;
    constexpr int kPcs = 3;
    test::TestTree tree;
    const QString results = tree.path("成績累積データ1.dat");
    const QString pendingFolder = tree.path("home/.local/share/kanrenzu/未送信の成績");
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> delayUs(50000, 400000);

    std::set<std::pair<int, int>> acked;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::vector<pid_t> pids;
        for (int pc = 1; pc <= kPcs; ++pc) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(fds[0]);
                appendFromOnePc(results, pendingFolder, pc, 1 + round * 100000, fds[1]);
            }
            pids.push_back(pid);
        }
        ::close(fds[1]);
        ::usleep(useconds_t(delayUs(random)));
        for (pid_t pid : pids) // the PCs are switched off, each at any moment of its work
            ::kill(pid, SIGKILL);
        for (pid_t pid : pids)
            ::waitpid(pid, nullptr, 0);
        Ack ack;
        while (::read(fds[0], &ack, sizeof ack) == sizeof ack)
            acked.insert({ack.student, ack.number});
        ::close(fds[0]);
    }

    // The share is back; the next start of the program on one of the PCs.
    PosixRecordStore disk;
    PendingRecords pending(pendingFolder);
    ResultsFile file(disk, results);
    file.setPending(&pending);
    file.deliverPending();
    EXPECT_FALSE(pending.any(results));

    std::map<int, std::vector<int>> written;
    std::set<std::pair<int, int>> distinct;
    for (const NumberedRecord& r : file.readAll()) {
        written[r.record.studentNumber].push_back(r.record.resultTime);
        EXPECT_TRUE(distinct.insert({r.record.studentNumber, r.record.resultTime}).second)
            << "attempt " << r.record.resultTime << " of PC " << r.record.studentNumber << " written twice";
    }
    for (const auto& a : acked)
        EXPECT_TRUE(distinct.count(a)) << "attempt " << a.second << " of PC " << a.first << " was lost";
    for (const auto& [pc, times] : written)
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << "PC " << pc << "'s records out of order";
    EXPECT_GT(acked.size(), size_t(kRounds * kPcs)); // every PC was told of attempts in every round, roughly
    EXPECT_TRUE(QDir(pendingFolder).entryList({QStringLiteral("*書き込み中*")}, QDir::Files).isEmpty())
        << "copies left by the PCs switched off are cleared";
}

// Another process holds the file (a PC that hangs while writing): an append does not block.
TEST(PosixRecordStore, AnAppendGivesUpAfterAMomentWhileAnotherHoldsTheFile)
{
    test::TestTree tree;
    const QString path = tree.writeBytes("成績累積データ1.dat", QByteArray(44, '\0'));
    const int holder = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_TRUE(FileLock::acquire(holder, FileLock::Mode::Exclusive));

    PosixRecordStore store;
    QElapsedTimer took;
    took.start();
    bool ran = false;
    EXPECT_EQ(store.exclusive(path, [&](RecordStore::Locked&) { ran = true; }, nullptr), Status::Busy);
    EXPECT_FALSE(ran);
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_EQ(store.read(path, 0).status, Status::Busy);
    ::close(holder);
    EXPECT_EQ(store.exclusive(path, [&](RecordStore::Locked&) { ran = true; }, nullptr), Status::Ok);
    EXPECT_TRUE(ran);
}

// The side file of a record cut short lies beside the results file and `problems` names it.
TEST(PosixRecordStore, SetsARecordCutShortAsideBesideTheResultsFile)
{
    test::TestTree tree;
    const QByteArray whole = ResultRecord::make(kNow, 1, 1, 30, {}).encode();
    const QString path = tree.writeBytes("成績累積データ1.dat", whole + whole.left(17));
    PosixRecordStore store;
    const ResultsFile file(store, path);
    file.appendRecord(2, 1, 31, kNow, {});
    EXPECT_EQ(tree.readBytes("成績累積データ1.dat").size(), 88);
    EXPECT_EQ(tree.readBytes("成績累積データ1.dat.切れ端2.bin"), whole.left(17));
    const auto problems = file.problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].where, QStringLiteral("成績累積データ1.dat.切れ端2.bin"));
}

} // namespace
} // namespace kz
