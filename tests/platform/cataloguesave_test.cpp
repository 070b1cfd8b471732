// "記録" of the catalogue over the real files and locks: a program killed at any moment of a save
// leaves the old or the new catalogue whole (and a whole backup); PCs saving at the same moment
// cannot both pass the comparison with what they loaded; a PC that keeps the lock stops nobody
// for long.
#include "platform/cataloguelock.h"
#include "fieldfile/fieldwriter.h"
#include "platform/filelock.h"
#include "testtree.h"
#include "worksheet/catalogueeditor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kz {
namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A catalogue of `contents` contents of 60 worksheets each, every value quoted on its own line.
QByteArray bigCatalogue(const QString& tag, int contents)
{
    FieldWriter out;
    out.quotedLine(QStringLiteral("地理ﾎﾟｲﾝﾄ") + tag);
    for (int c = 1; c <= contents; ++c) {
        out.quotedLine(QStringLiteral("%1の内容%2").arg(tag).arg(c));
        for (int w = 1; w <= 60; ++w)
            out.quotedLine(QStringLiteral("12345-%1%2の問題%3.txt").arg(c, 4, 10, QChar(u'0')).arg(tag).arg(w));
        out.quotedLine(CatalogueEditor::endMarker());
    }
    return out.bytes();
}

// A child saves the other catalogue over the one it finds, again and again, each time from what
// it has just read (as a screen that loads and saves), and reports each finished save.
[[noreturn]] void saveForever(const CatalogueFiles& files, const QByteArray& a, const QByteArray& b, int acks)
{
    PosixCatalogueLock lock;
    for (;;) {
        const CatalogueRead now = readCatalogueFile(files.catalogue);
        const QByteArray& next = (now.bytes && *now.bytes == a) ? b : a;
        const CatalogueSave s = saveCatalogueFile(next, files, now.stamp, false, lock);
        const char ack = s.status == CatalogueSave::Status::Saved ? 'S' : 'x';
        if (::write(acks, &ack, 1) != 1)
            ::_exit(1);
    }
}

} // namespace

TEST(CatalogueSave, AProgramKilledAtAnyMomentLeavesTheOldOrTheNewCatalogueWhole)
{
    constexpr int kKills = 100;
    test::TestTree tree;
    const CatalogueFiles files = CatalogueFiles::inFolder(tree.root());
    const QByteArray a = bigCatalogue(QStringLiteral("甲"), 40);
    const QByteArray b = bigCatalogue(QStringLiteral("乙乙"), 45);
    ASSERT_NE(a.size(), b.size());
    tree.writeBytes(QStringLiteral("関連図目次.txt"), a);

    std::mt19937 random(4711);
    std::uniform_int_distribution<int> shortDelayUs(0, 5000);  // mostly inside the first save
    std::uniform_int_distribution<int> longDelayUs(0, 80000);  // after some saves, or inside one
    int saves = 0, otherAnswers = 0, killsAfterASave = 0;
    QElapsedTimer spent;
    spent.start();
    int k = 0;
    // At least kKills kills, and enough of them after finished saves (a busy PC saves slowly).
    for (; (k < kKills || killsAfterASave < 20) && spent.elapsed() < 120000; ++k) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            saveForever(files, a, b, fds[1]);
        }
        ::close(fds[1]);
        ::usleep(useconds_t(k % 2 == 0 ? shortDelayUs(random) : longDelayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        char ack = 0;
        int savedNow = 0;
        while (::read(fds[0], &ack, 1) == 1)
            (ack == 'S' ? savedNow : otherAnswers) += 1;
        ::close(fds[0]);
        saves += savedNow;
        killsAfterASave += savedNow > 0;

        const QByteArray now = readAll(files.catalogue);
        ASSERT_TRUE(now == a || now == b) << "kill " << k << ": the catalogue is " << now.size()
                                          << " bytes, neither the old nor the new one";
        if (QFile::exists(files.backup)) {
            const QByteArray backup = readAll(files.backup);
            ASSERT_TRUE(backup == a || backup == b) << "kill " << k << ": the backup is not whole";
        }
    }
    testing::Test::RecordProperty("kills", k);
    testing::Test::RecordProperty("finishedSaves", saves);
    testing::Test::RecordProperty("killsAfterAFinishedSave", killsAfterASave);
    EXPECT_GE(k, kKills) << "only " << k << " kills in the time";
    EXPECT_EQ(otherAnswers, 0) << "a save was refused (a lock left behind, or a conflict with itself)";
    // The kills fell after finished saves too, not only before the first.
    EXPECT_GE(killsAfterASave, 20) << k << " kills, " << saves << " saves";

    // Nothing left in the folder is listed as a worksheet, and the lock is free again.
    for (const QString& name : QDir(tree.root()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(fileListTakes(name)) << name.toStdString();
    PosixCatalogueLock lock(200);
    const CatalogueRead now = readCatalogueFile(files.catalogue);
    EXPECT_EQ(saveCatalogueFile(a, files, now.stamp, false, lock).status, CatalogueSave::Status::Saved);
}

TEST(CatalogueSave, OfPcsSavingAtTheSameMomentFromTheSameLoadOnlyOneGetsThrough)
{
    constexpr int kPcs = 6;
    constexpr int kRounds = 25;
    test::TestTree tree;
    const CatalogueFiles files = CatalogueFiles::inFolder(tree.root());
    const QByteArray base = bigCatalogue(QStringLiteral("元"), 5);
    for (int round = 0; round < kRounds; ++round) {
        tree.writeBytes(QStringLiteral("関連図目次.txt"), base);
        const FileStamp loaded = readCatalogueFile(files.catalogue).stamp;
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<CatalogueSave::Status> statuses(kPcs);
        std::vector<QByteArray> mine(kPcs);
        std::vector<std::thread> pcs;
        for (int p = 0; p < kPcs; ++p) {
            mine[p] = bigCatalogue(QStringLiteral("PC%1").arg(p), 5);
            pcs.emplace_back([&, p] {
                PosixCatalogueLock lock; // each PC opens the lock file itself
                ++ready;
                while (!go)
                    std::this_thread::yield();
                statuses[p] = saveCatalogueFile(mine[p], files, loaded, false, lock).status;
            });
        }
        while (ready < kPcs)
            std::this_thread::yield();
        go = true;
        for (std::thread& t : pcs)
            t.join();
        int winner = -1, refused = 0;
        for (int p = 0; p < kPcs; ++p) {
            if (statuses[p] == CatalogueSave::Status::Saved) {
                ASSERT_EQ(winner, -1) << "round " << round << ": two PCs overwrote each other";
                winner = p;
            } else if (statuses[p] == CatalogueSave::Status::ChangedElsewhere) {
                ++refused;
            }
        }
        ASSERT_NE(winner, -1) << "round " << round;
        EXPECT_EQ(refused, kPcs - 1);
        EXPECT_EQ(readAll(files.catalogue), mine[winner]);
        EXPECT_EQ(readAll(files.backup), base);
    }
}

TEST(CatalogueSave, APcKeepingTheLockMakesASaveBusyAfterAMomentAndWritesNothing)
{
    test::TestTree tree;
    const CatalogueFiles files = CatalogueFiles::inFolder(tree.root());
    const QByteArray old = bigCatalogue(QStringLiteral("元"), 1);
    tree.writeBytes(QStringLiteral("関連図目次.txt"), old);
    const FileStamp loaded = readCatalogueFile(files.catalogue).stamp;

    const int holder = ::open(QFile::encodeName(files.lock).constData(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(FileLock::acquire(holder, FileLock::Mode::Exclusive));
    PosixCatalogueLock lock(300);
    QElapsedTimer took;
    took.start();
    const CatalogueSave s = saveCatalogueFile(bigCatalogue(QStringLiteral("新"), 1), files, loaded, false, lock);
    EXPECT_EQ(s.status, CatalogueSave::Status::Busy);
    EXPECT_TRUE(s.error.contains(QStringLiteral("別のパソコン"))) << s.error.toStdString();
    EXPECT_GE(took.elapsed(), 250);
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(readAll(files.catalogue), old);
    ::close(holder); // the other PC is done
    EXPECT_EQ(saveCatalogueFile(bigCatalogue(QStringLiteral("新"), 1), files, loaded, false, lock).status,
              CatalogueSave::Status::Saved);
}

TEST(CatalogueSave, ALockFileThatCannotBeMadeFailsTheSave)
{
    test::TestTree tree;
    const CatalogueFiles files = CatalogueFiles::inFolder(tree.path(QStringLiteral("no-such-folder")));
    PosixCatalogueLock lock(100);
    const CatalogueSave s = saveCatalogueFile(QByteArray("\"x\"\r\n"), files, FileStamp(), false, lock);
    EXPECT_EQ(s.status, CatalogueSave::Status::Failed);
    EXPECT_TRUE(s.error.contains(CatalogueFiles::lockName())) << s.error.toStdString();
}

} // namespace kz
