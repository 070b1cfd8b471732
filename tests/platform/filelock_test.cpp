// The results file on disk: whole-file locks, appends from several processes at once, readers
// that never see a torn record.
#include "platform/filelock.h"
#include "testtree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace kz {
namespace {

using Status = RecordStore::Status;
// A fixed timestamp lets records built separately encode to the same bytes.
const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));

// Opens a raw read-write descriptor and returns -1 on failure. The lock tests assert on what they
// do with it.
int openFile(const QString& path) { return ::open(QFile::encodeName(path).constData(), O_RDWR); }

TEST(PosixRecordStore, AFileNotWrittenYetReadsEmptyButAMissingFolderIsNotFound)
{
    test::TestTree tree;
    PosixRecordStore store;
    const RecordStore::Window w = store.read(tree.path("成績累積データ1.dat"), 20000);
    EXPECT_EQ(w.status, Status::Ok);
    EXPECT_EQ(w.recordCount, 0);
    // The same call on a missing folder fails. ResultsFile reports each retry through the wait
    // callback, three waits of 5000 ms, and then throws DataError.
    EXPECT_FALSE(QFile::exists(tree.path("成績累積データ1.dat"))); // reading creates nothing

    std::vector<int> waits;
    const ResultsFile gone(store, tree.path("共有なし/成績累積データ1.dat"),
                           [&](int ms) { waits.push_back(ms); });
    EXPECT_THROW(gone.readAll(), DataError);
    EXPECT_EQ(waits, (std::vector<int>{5000, 5000, 5000}));
}

TEST(PosixRecordStore, AppendsWholeRecordsOverARecordCutShort)
{
    test::TestTree tree;
    PosixRecordStore store;
    const ResultsFile file(store, tree.path("成績累積データ3.dat"));
    // appendRecord returns the new record's 1-based number. Each record is 44 bytes.
    EXPECT_EQ(file.appendRecord(1, 1, 30, kNow, QStringLiteral("12345")), 1);
    EXPECT_EQ(file.appendRecord(2, 1, 31, kNow, {}), 2);
    QByteArray bytes = tree.readBytes("成績累積データ3.dat");
    EXPECT_EQ(bytes.left(44), ResultRecord::make(kNow, 1, 1, 30, QStringLiteral("12345")).encode());

    // Leaves 20 bytes of a partial record after the two whole ones. The read reports them as
    // trailingBytes and returns only the 88 bytes of whole records.
    tree.writeBytes("成績累積データ3.dat", bytes + QByteArray(20, '\x7f'));
    const RecordStore::Window w = store.read(file.path(), 0);
    EXPECT_EQ(w.recordCount, 2);
    EXPECT_EQ(w.trailingBytes, 20);
    EXPECT_EQ(w.bytes.size(), 88);

    // The third record starts at byte 88, over the partial bytes. The file ends at exactly 3*44 =
    // 132 bytes.
    EXPECT_EQ(file.appendRecord(3, 1, 32, kNow, {}), 3);
    bytes = tree.readBytes("成績累積データ3.dat");
    ASSERT_EQ(bytes.size(), 3 * 44);
    EXPECT_EQ(ResultRecord::decode(bytes.constData() + 88).studentNumber, 3);
}

TEST(PosixRecordStore, ReadsAPartOfTheFileFromARecordOnAndNothingPastItsEnd)
{
    test::TestTree tree;
    PosixRecordStore store;
    const ResultsFile file(store, tree.path("成績累積データ2.dat"));
    for (int s = 1; s <= 5; ++s)
        file.appendRecord(s, 1, 30, kNow, {});
    // Five whole records plus 7 stray bytes. Every window must still report 5 records and 7
    // trailing bytes.
    tree.writeBytes("成績累積データ2.dat", tree.readBytes("成績累積データ2.dat") + QByteArray(7, '\1'));
    struct Case {
        qint64 first, count;
        qint64 firstRecord;
        std::vector<int> students;
    };
    // first is 1-based, and 0 reads from record 1. A count past the end is clipped, so 4+10
    // returns 4 and 5. A start past the end, 6 or 9, gives firstRecord 6 (recordCount+1) and no
    // bytes. A count of 0 returns nothing but keeps firstRecord.
    for (const Case& c : {Case{1, 2, 1, {1, 2}}, Case{4, 10, 4, {4, 5}}, Case{5, 1, 5, {5}},
                          Case{6, 3, 6, {}}, Case{9, 3, 6, {}}, Case{0, 1, 1, {1}}, Case{2, 0, 2, {}}}) {
        SCOPED_TRACE(testing::Message() << c.first << "+" << c.count);
        const RecordStore::Window w = file.readPart(c.first, c.count);
        EXPECT_EQ(w.recordCount, 5);
        EXPECT_EQ(w.trailingBytes, 7);
        EXPECT_EQ(w.firstRecord, c.firstRecord);
        std::vector<int> students;
        // Decodes only whole 44-byte records. The check below makes sure the window never carries
        // part of one.
        for (qint64 at = 0; at + 44 <= w.bytes.size(); at += 44)
            students.push_back(ResultRecord::decode(w.bytes.constData() + at).studentNumber);
        EXPECT_EQ(students, c.students);
        EXPECT_EQ(w.bytes.size() % 44, 0);
    }
}

TEST(FileLock, BelongsToTheOpenFileNotToTheProcess)
{
    test::TestTree tree;
    const QString path = tree.writeBytes("f.dat", QByteArray(44, '\0'));
    const int writer = openFile(path);
    ASSERT_TRUE(FileLock::acquire(writer, FileLock::Mode::Exclusive));
    // Closing some other descriptor of the same file does not drop the lock (a classic fcntl
    // lock would be gone now, and would not even exclude this same process).
    ::close(openFile(path));
    const int other = openFile(path);
    // The lock is held through the other descriptor, so even this same process is refused. The
    // refusal is reported as contention through errno rather than as a hard error.
    EXPECT_FALSE(FileLock::tryAcquire(other, FileLock::Mode::Shared));
    EXPECT_TRUE(FileLock::isContention(errno));
    ::close(other);
    ::close(writer);
}

TEST(PosixRecordStore, AReaderWaitsWhileAWriterHoldsTheFile)
{
    test::TestTree tree;
    PosixRecordStore store;
    // Passes an empty wait function. The append below is made before any lock is taken, so there
    // is nothing to wait for.
    const ResultsFile file(store, tree.path("成績累積データ1.dat"), {});
    file.appendRecord(5, 2, 40, kNow, {});

    int writer = openFile(file.path());
    ASSERT_TRUE(FileLock::acquire(writer, FileLock::Mode::Exclusive));
    // store.read doesn't wait by itself. It returns Busy while the exclusive lock is held.
    EXPECT_EQ(store.read(file.path(), 0).status, Status::Busy);

    std::vector<int> waits;
    const ResultsFile patient(store, file.path(), [&](int ms) {
        waits.push_back(ms);
        if (waits.size() == 3) { // the other PC finishes while we wait
            ::close(writer);
            writer = -1;
        }
    });
    const auto records = patient.readAll();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].record.studentNumber, 5);
    // ResultsFile retries every 1000 ms. The writer's lock goes away during the third wait, so the
    // read after it succeeds.
    EXPECT_EQ(waits, (std::vector<int>{1000, 1000, 1000}));
}

// Eight processes append 500 records each at the same time while this one keeps reading.
TEST(PosixRecordStore, ConcurrentAppendsLandWholeAndReadersNeverSeeATornRecord)
{
    constexpr int kWriters = 8;
    constexpr int kEach = 500;
    test::TestTree tree;
    const QString path = tree.path("成績累積データ7.dat");

    std::vector<pid_t> children;
    for (int w = 1; w <= kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                // Each child builds its own store and file after fork. Any exception becomes exit
                // status 1.
                PosixRecordStore store(false);
                const ResultsFile file(store, path);
                for (int i = 0; i < kEach; ++i)
                    file.appendRecord(w, 1 + i % 35, i, kNow.addSecs(i), QStringLiteral("12345"));
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }

    PosixRecordStore store;
    // Re-encodes a fresh record from the decoded fields and compares bytes. A record mixing bytes
    // of two appends can't match.
    const auto wholeRecord = [](const ResultRecord& r) {
        return r.studentNumber >= 1 && r.studentNumber <= kWriters && r.resultTime >= 0
            && r.resultTime < kEach && r.level == 1 + r.resultTime % 35
            && r.encode() == ResultRecord::make(kNow.addSecs(r.resultTime), r.studentNumber,
                                                r.level, r.resultTime, QStringLiteral("12345"))
                                 .encode();
    };
    int reads = 0, torn = 0, running = kWriters;
    while (running > 0) {
        const RecordStore::Window w = store.read(path, 0);
        if (w.status == Status::Ok) {
            ++reads;
            // A read that ends in part of a record counts as torn, as well as any record that
            // fails the check.
            torn += w.trailingBytes != 0;
            for (qint64 i = 0; i + 44 <= w.bytes.size(); i += 44)
                torn += !wholeRecord(ResultRecord::decode(w.bytes.constData() + i));
        }
        int status = 0;
        // WNOHANG reaps the children that have already exited without blocking. That way the reads
        // continue until all eight are gone.
        while (running > 0 && ::waitpid(-1, &status, WNOHANG) > 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            --running;
        }
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);

    const auto all = ResultsFile(store, path).readAll();
    ASSERT_EQ(all.size(), size_t(kWriters * kEach));
    std::set<std::pair<int, int>> seen;
    for (const NumberedRecord& nr : all) {
        EXPECT_TRUE(wholeRecord(nr.record));
        seen.insert({nr.record.studentNumber, nr.record.resultTime});
    }
    // Same size as the file and no duplicate (writer, i) pair, so each of the 4000 appends appears
    // exactly once.
    EXPECT_EQ(seen.size(), size_t(kWriters * kEach)); // every append exactly once
}

} // namespace
} // namespace kz
