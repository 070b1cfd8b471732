// Records of the results file on disk changed, deleted and put back while other processes
// append: nothing lost, nothing doubled, whenever the rewriting program is killed; a change to a
// record that another PC changed is refused; what a rewrite cut short leaves is settled and
// never overwritten.
#include "platform/filelock.h"
#include "results/recordedit.h"
#include "accounts.h"
#include "auditentries.h"
#include "testtree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <grp.h>
#include <optional>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kz {
namespace {

const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));
const EditAuthor kTeacher{QStringLiteral("kyoushitsu-1"), QDateTime(QDate(2026, 12, 13), QTime(8, 0)),
                          QStringLiteral("sensei1")};
constexpr int kBaseStudent = 1;   // the records that the rewriting program changes and deletes
constexpr int kAppendStudent = 2; // the records that other processes append, never touched

// Base record i: its time of day tells it apart from the others whatever its time becomes.
ResultRecord base(int i)
{
    return ResultRecord::make(kNow.addSecs(i), kBaseStudent, 1 + i % 3, 100 + i, QStringLiteral("12345"));
}

// Appended record n: its result time is its number.
ResultRecord appended(int n)
{
    return ResultRecord::make(kNow, kAppendStudent, 1, n, {});
}

QString writeBase(const test::TestTree& tree, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += base(i).encode();
    return tree.writeBytes(QStringLiteral("成績累積データ1.dat"), bytes);
}

std::vector<ResultRecord> recordsOf(const QString& path)
{
    PosixRecordStore store(false);
    std::vector<ResultRecord> out;
    for (const NumberedRecord& n : ResultsFile(store, path).readAll())
        out.push_back(n.record);
    return out;
}

// A child that appends records `from`, `from` + 1, … `count` of them, and writes each number
// to `acks` once its append has returned.
// The accounts of a school: students and teachers share the students' group, which owns the
// results folder; teachers have a group of their own too.
constexpr gid_t kStudentsGroup = 7700;
constexpr gid_t kTeachersGroup = 7701;
const test::Account kStudent{7710, kStudentsGroup, {kStudentsGroup}};
const test::Account kTeacherAccount{7720, kTeachersGroup, {kStudentsGroup, kTeachersGroup}};

// This process becomes `who` (a forked child: it never returns to being root).
void become(const test::Account& who)
{
    if (::setgroups(who.groups.size(), who.groups.data()) != 0 || ::setresgid(who.gid, who.gid, who.gid) != 0
        || ::setresuid(who.uid, who.uid, who.uid) != 0)
        ::_exit(126);
}

// The folder of the results file as a school sets it up: the students' group's, setgid and
// sticky, the results file created by a student, 0664.
void makeSchoolFolder(const QString& folder, const QString& resultsFile)
{
    const QByteArray f = QFile::encodeName(folder);
    const QByteArray r = QFile::encodeName(resultsFile);
    if (::chown(f.constData(), 0, kStudentsGroup) != 0 || ::chmod(f.constData(), 03775) != 0
        || ::chown(r.constData(), kStudent.uid, kStudentsGroup) != 0 || ::chmod(r.constData(), 0664) != 0)
        ADD_FAILURE() << "cannot set up the school folder";
}

[[noreturn]] void appendRecords(const QString& path, int from, int count, int acks, int pauseUs)
{
    PosixRecordStore store(false);
    const ResultsFile file(store, path);
    for (int n = from; n < from + count; ++n) {
        file.append(appended(n));
        if (::write(acks, &n, sizeof n) != sizeof n)
            ::_exit(1);
        if (pauseUs > 0)
            ::usleep(useconds_t(pauseUs));
    }
    ::_exit(0);
}

struct Appenders {
    std::vector<pid_t> pids;
    int readEnd = -1;
    Appenders(const QString& path, int processes, int each, int pauseUs,
              const std::optional<test::Account>& as = std::nullopt)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            std::abort();
        for (int p = 0; p < processes; ++p) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                if (as)
                    become(*as);
                appendRecords(path, 1 + p * each, each, fds[1], pauseUs);
            }
            pids.push_back(pid);
        }
        ::close(fds[1]);
        readEnd = fds[0];
    }
    // Waits for every appender and returns the numbers they were told were written.
    std::set<int> finish()
    {
        std::set<int> acked;
        int n = 0;
        while (::read(readEnd, &n, sizeof n) == sizeof n)
            acked.insert(n);
        ::close(readEnd);
        for (pid_t pid : pids)
            ::waitpid(pid, nullptr, 0);
        return acked;
    }
};

// Every acknowledged append is in the file exactly once, every base record at most once, and
// nothing else is there.
void expectNothingLostOrDoubled(const QString& path, const std::set<int>& acked, int baseCount)
{
    EXPECT_EQ(QFileInfo(path).size() % ResultRecord::kSize, 0);
    std::map<int, int> appends;
    std::map<double, int> bases;
    for (const ResultRecord& r : recordsOf(path)) {
        if (r.studentNumber == kAppendStudent)
            ++appends[r.resultTime];
        else if (r.studentNumber == kBaseStudent)
            ++bases[r.recordTime];
        else
            ADD_FAILURE() << "a record neither appended nor of the base: student " << r.studentNumber;
    }
    for (int n : acked)
        EXPECT_EQ(appends[n], 1) << "appended record " << n;
    for (const auto& [n, times] : appends)
        EXPECT_EQ(times, 1) << "appended record " << n << " written twice";
    for (const auto& [t, times] : bases)
        EXPECT_EQ(times, 1) << "a base record doubled";
    EXPECT_LE(int(bases.size()), baseCount);
}

TEST(RecordEditorOnDisk, ChangesOnlyStudentAndTimeAndDeletesByNumber)
{
    test::TestTree tree;
    const QString path = writeBase(tree, 5);
    PosixRecordStore store;
    RecordEditor editor(store, path);

    ResultRecord changed = base(2);
    changed.resultTime = 95;
    changed.studentNumber = 4;
    const AuditEntry e = editor.change(3, base(2), changed, kTeacher);
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(e.before, base(2));
    std::vector<ResultRecord> records = recordsOf(path);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[2].recordDate, base(2).recordDate);
    EXPECT_EQ(records[2].recordTime, base(2).recordTime);
    EXPECT_EQ(records[2].level, base(2).level);
    EXPECT_EQ(records[2].orgCode, base(2).orgCode);
    EXPECT_EQ(records[2].resultTime, 95);
    EXPECT_EQ(records[2].studentNumber, 4);

    editor.remove(2, base(1), kTeacher);
    records = recordsOf(path);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], base(0));
    EXPECT_EQ(records[1], changed);
    EXPECT_EQ(records[3], base(4));
    EXPECT_EQ(editor.auditLog().size(), 2u);
    EXPECT_EQ(QFileInfo(tree.path(rewriteFileName())).size(), 0); // the journal stays, empty
}

TEST(RecordEditorOnDisk, RefusesAChangeToARecordThatAnotherPcChangedAndWritesNothing)
{
    test::TestTree tree;
    const QString path = writeBase(tree, 4);
    PosixRecordStore store;
    RecordEditor here(store, path);
    RecordEditor otherPc(store, path);
    // The teacher here opened record 2; meanwhile another PC deleted record 1.
    otherPc.remove(1, base(0), kTeacher);
    const QByteArray before = tree.readBytes(QStringLiteral("成績累積データ1.dat"));
    ResultRecord edited = base(1);
    edited.resultTime = 1;
    EXPECT_THROW(here.change(2, base(1), edited, kTeacher), EditRefused);
    EXPECT_THROW(here.remove(2, base(1), kTeacher), EditRefused);
    EXPECT_THROW(here.remove(4, base(3), kTeacher), EditRefused); // no longer there at all
    EXPECT_EQ(tree.readBytes(QStringLiteral("成績累積データ1.dat")), before);
    EXPECT_EQ(here.auditLog().size(), 1u);
}

TEST(RecordEditorOnDisk, EveryChangeCanBeUndoneFromTheLogExactlyOnce)
{
    test::TestTree tree;
    const QString path = writeBase(tree, 4);
    const QByteArray original = tree.readBytes(QStringLiteral("成績累積データ1.dat"));
    PosixRecordStore store;
    RecordEditor editor(store, path);
    ResultRecord edited = base(3);
    edited.resultTime = 7;
    editor.change(4, base(3), edited, kTeacher); // [1]
    editor.remove(2, base(1), kTeacher);         // [2]: record 4 is now record 3
    // Another PC appends meanwhile.
    ResultsFile(store, path).append(appended(1));

    const AuditEntry back = editor.restore(2, kTeacher); // [3]
    EXPECT_EQ(back.action, AuditEntry::Action::Restore);
    EXPECT_EQ(back.recordNumber, 2);
    editor.restore(1, kTeacher); // [4]: found where it moved to
    EXPECT_EQ(tree.readBytes(QStringLiteral("成績累積データ1.dat")), original + appended(1).encode());

    EXPECT_THROW(editor.restore(2, kTeacher), EditRefused); // already back
    EXPECT_THROW(editor.restore(1, kTeacher), EditRefused); // the changed record is gone
    EXPECT_THROW(editor.restore(9, kTeacher), EditRefused); // no such entry
    editor.restore(3, kTeacher); // undoing the putting back deletes it again
    EXPECT_EQ(recordsOf(path).size(), 4u);
    EXPECT_EQ(editor.auditLog().size(), 5u);
}

// An appender that opened the file before a rewrite replaced it and then waited for its lock.
TEST(RecordEditorOnDisk, AnAppenderWaitingOnTheOldFileWritesToTheNewOne)
{
    test::TestTree tree;
    const QString path = writeBase(tree, 3);
    PosixRecordStore store;
    RecordEditor editor(store, path);
    std::thread appender;
    store.exclusive(
        path,
        [&](RecordStore::Locked&) {
            appender = std::thread([&] {
                PosixRecordStore own(false);
                ResultsFile(own, path).append(appended(42));
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // it opens and waits
        },
        nullptr);
    // Releasing the lock above and rewriting at once: the appender either got the old file first
    // (and the deletion kept its record) or waits on the old file while it is replaced.
    editor.remove(1, base(0), kTeacher);
    appender.join();
    const std::vector<ResultRecord> records = recordsOf(path);
    EXPECT_EQ(std::count(records.begin(), records.end(), appended(42)), 1);
    EXPECT_EQ(records.size(), 3u);
}

// A reader that opened the file before a rewrite replaced it and waited for its lock reads the
// new file, not the one that is gone.
TEST(RecordEditorOnDisk, AReaderWaitingOnTheOldFileReadsTheNewOne)
{
    test::TestTree tree;
    const QString path = writeBase(tree, 3);
    PosixRecordStore store;
    std::thread reader;
    std::vector<ResultRecord> seen;
    store.exclusive(
        path,
        [&](RecordStore::Locked&) {
            reader = std::thread([&] { seen = recordsOf(path); });
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // it opens and waits
            tree.writeBytes(QStringLiteral("新しい.dat"), base(7).encode());
            ASSERT_EQ(::rename(QFile::encodeName(tree.path(QStringLiteral("新しい.dat"))).constData(),
                               QFile::encodeName(path).constData()),
                      0);
        },
        nullptr);
    reader.join();
    EXPECT_EQ(seen, std::vector<ResultRecord>{base(7)});
}

// The new file keeps the permissions of the old one, so that every PC may still append.
TEST(RecordEditorOnDisk, TheNewFileKeepsTheOldOnesPermissions)
{
    test::TestTree tree;
    const QString path = writeBase(tree, 2);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
    PosixRecordStore store;
    RecordEditor(store, path).remove(1, base(0), kTeacher);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST(RecordEditorOnDisk, DeletionsWhileFourProcessesAppendLoseNothing)
{
    constexpr int kBase = 60;
    test::TestTree tree;
    const QString path = writeBase(tree, kBase);
    Appenders appenders(path, 4, 500, 200);
    PosixRecordStore store;
    RecordEditor editor(store, path);
    int deleted = 0;
    for (int i = 0; i < kBase; i += 2) {
        // The base record i is wherever the appends have left it.
        const std::vector<ResultRecord> now = recordsOf(path);
        const auto at = std::find(now.begin(), now.end(), base(i));
        ASSERT_NE(at, now.end());
        editor.remove(qint64(at - now.begin()) + 1, base(i), kTeacher);
        ++deleted;
    }
    const std::set<int> acked = appenders.finish();
    EXPECT_EQ(acked.size(), 2000u);
    expectNothingLostOrDoubled(path, acked, kBase);
    EXPECT_EQ(recordsOf(path).size(), size_t(2000 + kBase - deleted));
}

// A child that changes and deletes base records one after another until it is killed.
[[noreturn]] void rewriteForever(const QString& path, unsigned seed)
{
    PosixRecordStore store(false);
    RecordEditor editor(store, path);
    std::mt19937 random(seed);
    for (;;) {
        const std::vector<ResultRecord> now = recordsOf(path);
        std::vector<qint64> bases;
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i].studentNumber == kBaseStudent)
                bases.push_back(qint64(i) + 1);
        if (bases.empty())
            ::_exit(0);
        const qint64 n = bases[random() % bases.size()];
        const ResultRecord opened = now[size_t(n - 1)];
        try {
            if (random() % 2) {
                editor.remove(n, opened, kTeacher);
            } else {
                ResultRecord edited = opened;
                edited.resultTime += 1;
                editor.change(n, opened, edited, kTeacher);
            }
        } catch (const EditRefused&) {
            ::_exit(3); // nobody else changes base records: a refusal is a fault
        }
    }
}

// Who does what in a kill test: everything as this account, or, as a school runs it, the file
// created by a student in a folder with the sticky bit, students appending and a teacher
// correcting (the file cannot be replaced by a rename then: it is written in place).
struct KillCase {
    const char* name;
    bool schoolAccounts;
};

class RewriteKilled : public ::testing::TestWithParam<KillCase> {};

TEST_P(RewriteKilled, AtAnyMomentLeavesAWholeFileWithEveryAppend)
{
    const bool school = GetParam().schoolAccounts;
    if (school && !test::canSwitchAccounts())
        GTEST_SKIP() << "needs root to act as other accounts";
    constexpr int kKills = 100;
    constexpr int kBase = 400;
    test::TestTree tree;
    const QString path = writeBase(tree, kBase);
    std::optional<test::Account> student, teacher;
    if (school) {
        student = kStudent;
        teacher = kTeacherAccount;
        makeSchoolFolder(tree.root(), path);
    }
    Appenders appenders(path, 2, 600, 8000, student);
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> delayUs(0, 120000);
    QElapsedTimer spent;
    spent.start();
    int refusals = 0;
    for (int k = 0; k < kKills && spent.elapsed() < 60000; ++k) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (teacher)
                become(*teacher);
            rewriteForever(path, unsigned(k));
        }
        ::usleep(useconds_t(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
            ++refusals;
    }
    const std::set<int> acked = appenders.finish();
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(acked.size(), 1200u);

    // The next start settles what the last kill left; it is a rewrite of this file, so nothing
    // is kept aside.
    const auto settle = [&] {
        try {
            PosixRecordStore store;
            return settleRewriteLeftover(store, tree.root(), kTeacher).keptAs.isEmpty() ? 0 : 1;
        } catch (const DataError& e) {
            ADD_FAILURE() << e.text().toStdString();
            return 2;
        }
    };
    EXPECT_EQ(teacher ? test::runAs(*teacher, settle) : settle(), 0);
    EXPECT_EQ(QFileInfo(tree.path(rewriteFileName())).size(), 0);
    EXPECT_TRUE(QDir(tree.root()).entryList({QStringLiteral("*残り*")}).isEmpty());
    expectNothingLostOrDoubled(path, acked, kBase);
    EXPECT_LT(recordsOf(path).size(), size_t(1200 + kBase)); // the kills fell after some deletions
    if (school) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kStudent.uid); // the same file, corrected in place
    }

    // The change log tells exactly the deletions that happened, once its last entry is settled
    // (a kill after the rename leaves no leftover, only the entry's mark).
    PosixRecordStore store;
    ASSERT_TRUE(settleChangeLog(store, path, kTeacher));
    int deletions = 0;
    for (const AuditEntry& e : RecordEditor(store, path).auditLog()) {
        EXPECT_NE(e.state, AuditEntry::State::Unfinished) << "entry " << e.number;
        if (e.state == AuditEntry::State::Done && e.action == AuditEntry::Action::Delete)
            ++deletions;
    }
    int bases = 0;
    for (const ResultRecord& r : recordsOf(path))
        bases += r.studentNumber == kBaseStudent;
    EXPECT_EQ(deletions, kBase - bases);
}

INSTANTIATE_TEST_SUITE_P(Accounts, RewriteKilled,
                         ::testing::Values(KillCase{"OneAccount", false}, KillCase{"StudentsAndATeacher", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RewriteLeftover, AChangeThatNeverReachedTheFileIsDroppedAndTheLogSaysSo)
{
    test::TestTree tree;
    const QString path = writeBase(tree, 3);
    const QByteArray file = tree.readBytes(QStringLiteral("成績累積データ1.dat"));
    // The rewrite wrote its new file and its log entry, and the PC went off before the rename;
    // one more record was appended after.
    const AuditEntry entry = test::deletionEntry(kTeacher, 2, base(1));
    tree.writeBytes(auditLogName(QStringLiteral("成績累積データ1.dat")),
                    withEntry({}, QStringLiteral("成績累積データ1.dat"), entry));
    tree.writeBytes(rewriteFileName(), base(0).encode() + base(2).encode());
    tree.writeBytes(QStringLiteral("成績累積データ1.dat"), file + appended(1).encode());

    PosixRecordStore store;
    const LeftoverOutcome left = settleRewriteLeftover(store, tree.root(), kTeacher);
    EXPECT_TRUE(left.found);
    EXPECT_EQ(left.resultsFile, path);
    EXPECT_EQ(QFileInfo(tree.path(rewriteFileName())).size(), 0);
    EXPECT_EQ(tree.readBytes(QStringLiteral("成績累積データ1.dat")), file + appended(1).encode());
    const std::vector<AuditEntry> log = RecordEditor(store, path).auditLog();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(log[0].notes.size(), 1);
    EXPECT_TRUE(log[0].notes[0].startsWith(QStringLiteral("この変更は書き換えの途中で止まったため")));
}

// A deletion of record 5 of 6 that stopped after its log entry: before its new file went in place
// (the leftover still holds it) or after (the file is the new one). One record was appended since.
struct CutShort {
    test::TestTree tree;
    QString path;
    QByteArray oldFile, newFile;

    explicit CutShort(bool renamed)
    {
        path = writeBase(tree, 6);
        oldFile = tree.readBytes(QStringLiteral("成績累積データ1.dat"));
        newFile = applyEdit(oldFile, {RecordEditor::Edit::Kind::Remove, 5, {}});
        AuditEntry entry = test::deletionEntry(kTeacher, 5, base(4));
        entry.account = QStringLiteral("sensei1");
        entry.state = AuditEntry::State::Unfinished;
        entry.oldLength = oldFile.size();
        entry.oldDigest = auditDigest(oldFile);
        entry.newLength = newFile.size();
        entry.newDigest = auditDigest(newFile);
        tree.writeBytes(auditLogName(QStringLiteral("成績累積データ1.dat")),
                        withEntry({}, QStringLiteral("成績累積データ1.dat"), entry));
        if (!renamed)
            tree.writeBytes(rewriteFileName(), newFile);
        tree.writeBytes(QStringLiteral("成績累積データ1.dat"), (renamed ? newFile : oldFile) + appended(1).encode());
    }
    QByteArray file() const { return tree.readBytes(QStringLiteral("成績累積データ1.dat")); }
    QString logText() const
    {
        return QString::fromUtf8(tree.readBytes(auditLogName(QStringLiteral("成績累積データ1.dat"))));
    }
};

TEST(RewriteLeftover, AnEntryCutShortAndSettledWhileAnotherPcHoldsTheFileNeverClaimsTheChange)
{
    CutShort cut(false);
    PosixRecordStore store;
    {
        // Another PC holds the results file all through the settling at start-up.
        const int held = ::open(QFile::encodeName(cut.path).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_TRUE(FileLock::acquire(held, FileLock::Mode::Exclusive));
        const LeftoverOutcome left = settleRewriteLeftover(store, cut.tree.root(), kTeacher);
        ::close(held);
        EXPECT_TRUE(left.deferred);
        EXPECT_TRUE(left.keptAs.isEmpty());
        EXPECT_TRUE(leftoverMessage(left).isEmpty());
    }
    EXPECT_EQ(cut.file(), cut.oldFile + appended(1).encode()) << "record 5 is still there";
    EXPECT_TRUE(cut.logText().contains(QStringLiteral("消去  レコード 5  （未完了）\r\n"))) << cut.logText().toStdString();

    // Undoing the entry first settles it: the deletion never happened, so nothing is undone.
    RecordEditor editor(store, cut.path);
    try {
        editor.restore(1, kTeacher);
        ADD_FAILURE() << "a change that never happened was undone";
    } catch (const EditRefused& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("成績ファイルに入っておらず"))) << e.text().toStdString();
    }
    EXPECT_EQ(cut.file(), cut.oldFile + appended(1).encode());
    const std::vector<AuditEntry> log = editor.auditLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].state, AuditEntry::State::Cancelled);
    EXPECT_TRUE(cut.logText().contains(QStringLiteral("消去  レコード 5  （取り消し: ")));
    EXPECT_EQ(QFileInfo(cut.tree.path(rewriteFileName())).size(), 0); // the journal stays, empty
    EXPECT_TRUE(QDir(cut.tree.root()).entryList({QStringLiteral("*残り*")}).isEmpty());
}

TEST(RewriteLeftover, AnUnfinishedEntryIsSettledByTheFileBeforeItsNextRewrite)
{
    const struct {
        const char* name;
        bool renamed;
        AuditEntry::State settled;
    } cases[] = {{"stopped before the new file went in place", false, AuditEntry::State::Cancelled},
                 {"stopped after the new file went in place", true, AuditEntry::State::Done}};
    for (const auto& c : cases) {
        CutShort cut(c.renamed);
        PosixRecordStore store;
        // The next rewrite of the file (here a change of record 1) settles the entry first.
        RecordEditor editor(store, cut.path);
        ResultRecord edited = base(0);
        edited.resultTime = 1;
        editor.change(1, base(0), edited, kTeacher);
        const std::vector<AuditEntry> log = editor.auditLog();
        ASSERT_EQ(log.size(), 2u) << c.name;
        EXPECT_EQ(log[0].state, c.settled) << c.name;
        EXPECT_EQ(log[1].state, AuditEntry::State::Done) << c.name;
        EXPECT_EQ(log[1].account, kTeacher.account) << c.name;
        EXPECT_EQ(recordsOf(cut.path).size(), c.renamed ? 6u : 7u) << c.name;
        EXPECT_EQ(QFileInfo(cut.tree.path(rewriteFileName())).size(), 0) << c.name; // the journal stays, empty
        if (c.renamed) {
            editor.restore(1, kTeacher); // the deletion happened: undone, at its place
            EXPECT_EQ(recordsOf(cut.path)[4], base(4)) << c.name;
        }
    }
}

// A deletion of one record of six that stopped after its log entry, its rewrite line of either
// form: this program's (digests from the first byte the rewrite changed on) or that of earlier
// versions (digests of the whole files). The entry is settled by what the file holds then.
TEST(RewriteLeftover, AnUnfinishedEntryIsSettledByTheFileFromTheByteItsDigestsStartAt)
{
    enum class Holds { Old, New, Neither };
    using State = AuditEntry::State;
    const struct {
        const char* name;
        int removed; // record number, of 6
        bool wholeFiles;
        Holds holds;
        int appendedSince;
        std::optional<State> settled; // none: left unfinished
    } cases[] = {
        {"from the record on, not made", 3, false, Holds::Old, 1, State::Cancelled},
        {"from the record on, made", 3, false, Holds::New, 1, State::Done},
        {"from the record on, made, nothing appended", 3, false, Holds::New, 0, State::Done},
        {"the first record, not made", 1, false, Holds::Old, 1, State::Cancelled},
        {"the first record, made", 1, false, Holds::New, 1, State::Done},
        {"the last record, not made", 6, false, Holds::Old, 0, State::Cancelled},
        {"the last record, made, one appended since", 6, false, Holds::New, 1, State::Done},
        {"from the record on, the file neither", 3, false, Holds::Neither, 0, std::nullopt},
        {"whole files, not made", 3, true, Holds::Old, 1, State::Cancelled},
        {"whole files, made", 3, true, Holds::New, 1, State::Done},
        {"whole files, the file neither", 3, true, Holds::Neither, 0, std::nullopt},
    };
    const QString name = QStringLiteral("成績累積データ1.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry as the deletion wrote it, and the old and the new file.
        test::TestTree made;
        const QString madePath = writeBase(made, 6);
        const QByteArray oldFile = made.readBytes(name);
        PosixRecordStore store;
        AuditEntry entry = RecordEditor(store, madePath).remove(c.removed, base(c.removed - 1), kTeacher);
        const QByteArray newFile = made.readBytes(name);
        EXPECT_EQ(entry.digestFrom, (c.removed - 1) * ResultRecord::kSize);
        if (c.wholeFiles) {
            entry.digestFrom = 0;
            entry.oldDigest = auditDigest(oldFile);
            entry.newDigest = auditDigest(newFile);
        }
        entry.state = State::Unfinished;

        test::TestTree tree;
        QByteArray file = c.holds == Holds::New ? newFile : oldFile;
        if (c.holds == Holds::Neither)
            file.replace(4 * ResultRecord::kSize, ResultRecord::kSize, appended(9).encode());
        for (int n = 1; n <= c.appendedSince; ++n)
            file += appended(n).encode();
        const QString path = tree.writeBytes(name, file);
        tree.writeBytes(auditLogName(name), withEntry({}, name, entry));
        EXPECT_TRUE(settleChangeLog(store, path, kTeacher));
        const std::vector<AuditEntry> log = RecordEditor(store, path).auditLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].state, c.settled.value_or(State::Unfinished));
        EXPECT_EQ(tree.readBytes(name), file);
    }
}

// Old files can hold exact duplicates: the record a deletion removed goes back to where it was.
TEST(RecordEditorOnDisk, ADeletedRecordGoesBackToItsPlaceWhateverDuplicatesStandElsewhere)
{
    test::TestTree tree;
    QByteArray bytes;
    for (int i : {0, 1, 2, 1, 3})
        bytes += base(i).encode();
    const QString path = tree.writeBytes(QStringLiteral("成績累積データ1.dat"), bytes);
    PosixRecordStore store;
    RecordEditor editor(store, path);
    editor.remove(2, base(1), kTeacher);
    editor.restore(1, kTeacher);
    EXPECT_EQ(tree.readBytes(QStringLiteral("成績累積データ1.dat")), bytes);
    try {
        editor.restore(1, kTeacher);
        ADD_FAILURE() << "put back twice";
    } catch (const EditRefused& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("もう元に戻してあります"))) << e.text().toStdString();
    }
    EXPECT_EQ(tree.readBytes(QStringLiteral("成績累積データ1.dat")), bytes);
}

TEST(RewriteLeftover, AnythingElseIsKeptAsideAndTheNextChangeStillWorks)
{
    test::TestTree tree;
    const QString path = writeBase(tree, 2);
    // A whole copy of a file that is not here any more (a deletion of another program stopped
    // after it had removed the results file).
    QByteArray copy;
    for (int n = 1; n <= 3; ++n)
        copy += appended(n).encode();
    tree.writeBytes(rewriteFileName(), copy);
    tree.writeBytes(rewriteFileName() + QStringLiteral(".残り1.bin"), QByteArray("older"));

    PosixRecordStore store;
    RecordEditor editor(store, path);
    ResultRecord edited = base(0);
    edited.resultTime = 5;
    editor.change(1, base(0), edited, kTeacher);
    EXPECT_EQ(recordsOf(path)[0].resultTime, 5);
    EXPECT_EQ(tree.readBytes(rewriteFileName() + QStringLiteral(".残り2.bin")), copy);
    EXPECT_EQ(tree.readBytes(rewriteFileName() + QStringLiteral(".残り1.bin")), QByteArray("older"));
    EXPECT_EQ(QFileInfo(tree.path(rewriteFileName())).size(), 0);
    EXPECT_FALSE(leftoverMessage({true, {}, rewriteFileName() + QStringLiteral(".残り2.bin")}).isEmpty());
}

} // namespace
} // namespace kz
