// The journal of an in-place rewrite of a results file: what it says in either format, who
// finishes a rewrite cut short, what a planted object under its name gets, a disk that fails
// midway, and a teacher's correction of a student's file in a folder with the sticky bit.
#include "fieldfile/sharedfile.h"
#include "platform/filelock.h"
#include "platform/rewritejournal.h"
#include "results/recordedit.h"
#include "accounts.h"
#include "auditentries.h"
#include "testtree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kz {
namespace {

const QString kResults = QStringLiteral("成績累積データ1.dat");
const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));
const EditAuthor kTeacher{QStringLiteral("kyoushitsu-1"), QDateTime(QDate(2026, 12, 13), QTime(8, 0))};

ResultRecord rec(int i)
{
    return ResultRecord::make(kNow.addSecs(i), 1, 1, 100 + i, QStringLiteral("12345"));
}

QByteArray records(std::initializer_list<int> which)
{
    QByteArray out;
    for (int i : which)
        out += rec(i).encode();
    return out;
}

QByteArray due(const QByteArray& content, const QString& target)
{
    QByteArray j = journal::prepared(content);
    const QByteArray commit = journal::commitBlock(content, target);
    j.replace(journal::kCommitOffset, commit.size(), commit);
    return j;
}

// A journal of the patch format: `patch` goes at byte `at` of `target`, which then ends at
// `newLength`; due or only prepared.
QByteArray patchJournal(qint64 at, const QByteArray& patch, qint64 newLength, const QString& target, bool isDue)
{
    journal::Checksum sum;
    sum.add(patch);
    QByteArray j = journal::preparedHeader(at, patch.size(), newLength, sum.value(), target);
    if (isDue)
        j.replace(journal::kDueOffset, 8, journal::dueMark(j));
    return j + patch;
}

// test::runAs, with whatever the work throws turned into a failing exit code: the child must
// never return into the test program.
int runChild(const test::Account& who, const std::function<int()>& work)
{
    return test::runAs(who, [&] {
        try {
            return work();
        } catch (const DataError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        } catch (...) {
        }
        return 3;
    });
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct ParseCase {
    const char* name;
    QByteArray bytes;
    journal::Parsed::Kind kind;
    QByteArray content;
    QString target;
    qint64 at = 0;
    qint64 newLength = -1; // -1: the content's length
};

class JournalParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(JournalParse, SaysWhatTheRewriteFileHolds)
{
    const journal::Parsed p = journal::parse(GetParam().bytes);
    EXPECT_EQ(p.kind, GetParam().kind);
    EXPECT_EQ(p.content, GetParam().content);
    EXPECT_EQ(p.target, GetParam().target);
    EXPECT_EQ(p.at, GetParam().at);
    EXPECT_EQ(p.newLength, GetParam().newLength < 0 ? GetParam().content.size() : GetParam().newLength);
}

const QByteArray kNew = records({1, 3});

QByteArray withByte(QByteArray b, qint64 at, char c)
{
    b[at] = c;
    return b;
}

using K = journal::Parsed::Kind;
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalParse,
    ::testing::Values(
        ParseCase{"Empty", {}, K::Empty, {}, {}},
        // An earlier version's leftover: a complete new file without any header.
        ParseCase{"RecordsOfAnEarlierVersion", records({1, 2}), K::Raw, records({1, 2}), {}},
        ParseCase{"MagicCutShort", QByteArray("KZJ"), K::Torn, {}, {}},
        ParseCase{"HeaderCutShort", journal::prepared(kNew).left(100), K::Torn, {}, {}},
        ParseCase{"ContentCutShort", journal::prepared(kNew).chopped(5), K::Torn, {}, {}},
        ParseCase{"PreparedNotYetDue", journal::prepared(kNew), K::Prepared, kNew, {}},
        ParseCase{"Due", due(kNew, kResults), K::Due, kNew, kResults},
        ParseCase{"DueForAnEmptyFile", due({}, kResults), K::Due, {}, kResults},
        // The commit torn on the disk: the checksum of the header does not hold.
        ParseCase{"CommitTorn", withByte(due(kNew, kResults), 30, 'x'), K::Prepared, kNew, {}},
        ParseCase{"DueButContentDamaged", withByte(due(kNew, kResults), journal::kHeaderSize + 3, 'x'),
                  K::Damaged, {}, kResults},
        // The patch format: record 2 of 3 deleted (record 3 moves to its place) …
        ParseCase{"PatchDue", patchJournal(44, records({3}), 88, kResults, true), K::Due, records({3}), kResults, 44, 88},
        // … a record changed in the middle: the bytes after it stay as they are …
        ParseCase{"PatchOfOneRecordDue", patchJournal(44, records({7}), 132, kResults, true), K::Due, records({7}),
                  kResults, 44, 132},
        // … the last record deleted: nothing to write, the file cut.
        ParseCase{"EmptyPatchDue", patchJournal(88, {}, 88, kResults, true), K::Due, {}, kResults, 88, 88},
        ParseCase{"PatchPreparedNamesItsFile", patchJournal(44, records({3}), 88, kResults, false), K::Prepared,
                  records({3}), kResults, 44, 88},
        ParseCase{"PatchHeaderCutShort", patchJournal(44, records({3}), 88, kResults, false).left(200), K::Torn, {}, {}},
        ParseCase{"PatchCutShort", patchJournal(44, records({3}), 88, kResults, false).chopped(1), K::Torn, {}, {}},
        // The due mark torn on the disk: not due.
        ParseCase{"DueMarkTorn", withByte(patchJournal(44, records({3}), 88, kResults, true), journal::kDueOffset + 2, 'x'),
                  K::Prepared, records({3}), kResults, 44, 88},
        ParseCase{"DueButPatchDamaged",
                  withByte(patchJournal(44, records({3}), 88, kResults, true), journal::kPatchHeaderSize + 5, 'x'),
                  K::Damaged, {}, kResults, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JournalPatch, GivesTheNewContentFromTheFileItIsDueFor)
{
    const journal::Parsed deletion = journal::parse(patchJournal(44, records({3, 4}), 132, kResults, true));
    // Whatever part of the patch reached the file already.
    for (const QByteArray& file : {records({1, 2, 3, 4}), records({1, 3, 3, 4}), records({1, 3, 4, 4})})
        EXPECT_EQ(deletion.newContent(file), records({1, 3, 4}));
    const journal::Parsed change = journal::parse(patchJournal(44, records({7}), 132, kResults, true));
    EXPECT_EQ(change.newContent(records({1, 2, 3})), records({1, 7, 3}));
    EXPECT_EQ(change.newContent(records({1, 2, 3, 9})), records({1, 7, 3})); // appended since: not part of it
    EXPECT_EQ(change.newContent(records({1, 2})), std::nullopt);            // not the file it was made for
    EXPECT_TRUE(journal::preparedHeader(44, 88, 100, 0, kResults).isEmpty()); // a patch beyond the end
}

// A due patch that writes beyond the file it names (zeros would fill the gap) is no correction
// of that file: it is set aside, never written, and the file is used as it is.
TEST(JournalPatch, IsNeverWrittenOverAFileShorterThanItNeeds)
{
    test::TestTree tree;
    const QString path = tree.writeBytes(kResults, records({1}));
    const QByteArray forged = patchJournal(88, records({3}), 132, kResults, true);
    tree.writeBytes(rewriteFileName(), forged);
    PosixRecordStore store;
    ResultsFile(store, path).append(rec(9));
    EXPECT_EQ(bytesOf(path), records({1, 9}));
    EXPECT_EQ(ResultsFile(store, path).readWindow(0).bytes, records({1, 9}));
    EXPECT_EQ(bytesOf(tree.path(rewriteFileName())), forged);
}

TEST(JournalChecksum, IsTheSameHoweverThePatchIsCutIntoPieces)
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += rec(i).encode();
    journal::Checksum whole;
    whole.add(bytes);
    for (const qint64 cut : {qint64(1), qint64(31), qint64(32), qint64(33), qint64(44), qint64(1000), bytes.size() - 1}) {
        const qint64 middle = std::min<qint64>(7, bytes.size() - cut);
        journal::Checksum pieces;
        pieces.add(QByteArrayView(bytes).first(cut));
        pieces.add(QByteArrayView(bytes).sliced(cut, middle));
        pieces.add(QByteArrayView(bytes).sliced(cut + middle));
        EXPECT_EQ(pieces.value(), whole.value()) << "cut at " << cut;
    }
    journal::Checksum other;
    other.add(withByte(bytes, 900, char(bytes[900] ^ 1)));
    EXPECT_NE(other.value(), whole.value());
    journal::Checksum shorter;
    shorter.add(bytes.chopped(1));
    EXPECT_NE(shorter.value(), whole.value());
}

TEST(JournalCommit, RefusesANameThatIsNotAPlainFileName)
{
    EXPECT_TRUE(journal::commitBlock(kNew, QStringLiteral("../passwd")).isEmpty());
    EXPECT_TRUE(journal::commitBlock(kNew, QStringLiteral("..")).isEmpty());
    EXPECT_TRUE(journal::commitBlock(kNew, QString(200, QChar(u'成'))).isEmpty()); // 600 bytes
    EXPECT_FALSE(journal::commitBlock(kNew, kResults).isEmpty());
}

// A rewrite killed while it wrote over the file: the file holds part of the new content over the
// old one, and the journal is due. Whoever takes the file next finishes it first.
enum class Actor { Append, Read, Rewrite, StartUp };
struct ActorCase {
    const char* name;
    Actor actor;
    bool patch = false; // a journal of the patch format, else of the whole content
};

class DueJournal : public ::testing::TestWithParam<ActorCase> {};

TEST_P(DueJournal, IsFinishedByWhoeverTakesTheFileNext)
{
    test::TestTree tree;
    const QByteArray old = records({1, 2, 3, 4});
    const QByteArray next = records({1, 3, 4}); // record 2 deleted
    const QByteArray torn = next.left(60) + old.mid(60);
    const QString path = tree.writeBytes(kResults, torn);
    const QString journalPath = tree.writeBytes(
        rewriteFileName(), GetParam().patch ? patchJournal(44, records({3, 4}), 132, kResults, true) : due(next, kResults));
    // The correction wrote its entry, marked unfinished, before the journal became due.
    tree.writeBytes(auditLogName(kResults), test::unfinishedLog(kResults, kTeacher, old, next, GetParam().patch ? 44 : 0));
    PosixRecordStore store;

    QByteArray expected = next;
    switch (GetParam().actor) {
    case Actor::Append:
        ResultsFile(store, path).append(rec(9));
        expected += rec(9).encode();
        break;
    case Actor::Read: {
        const RecordStore::Window w = ResultsFile(store, path).readWindow(0);
        EXPECT_EQ(w.bytes, next);
        break;
    }
    case Actor::Rewrite:
        RecordEditor(store, path).remove(1, rec(1), kTeacher);
        expected = records({3, 4});
        break;
    case Actor::StartUp:
        EXPECT_TRUE(settleRewriteLeftover(store, tree.root(), kTeacher).keptAs.isEmpty());
        break;
    }
    EXPECT_EQ(bytesOf(path), expected);
    EXPECT_EQ(QFileInfo(journalPath).size(), 0);
    // Finishing it is told in the change log, like the correction it finishes.
    const std::vector<AuditEntry> log = RecordEditor(store, path).auditLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].state, AuditEntry::State::Done);
    if (GetParam().actor != Actor::Rewrite) {
        ASSERT_EQ(log[0].notes.size(), 1);
        EXPECT_TRUE(log[0].notes[0].contains(QStringLiteral("途中で止まっていたのを"))) << log[0].notes[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Actors, DueJournal,
                         ::testing::Values(ActorCase{"Append", Actor::Append}, ActorCase{"Read", Actor::Read},
                                           ActorCase{"Rewrite", Actor::Rewrite},
                                           ActorCase{"StartUp", Actor::StartUp},
                                           ActorCase{"AppendAfterAPatch", Actor::Append, true},
                                           ActorCase{"ReadAfterAPatch", Actor::Read, true},
                                           ActorCase{"RewriteAfterAPatch", Actor::Rewrite, true},
                                           ActorCase{"StartUpAfterAPatch", Actor::StartUp, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A patch that never became due (the rewrite stopped after its log entry): settled as a change
// of the file it names that did not happen, never kept aside; one that names a file that is not
// there any more is kept aside whole.
TEST(PreparedPatch, IsSettledAsAChangeOfItsFileThatDidNotHappen)
{
    test::TestTree tree;
    const QByteArray old = records({1, 2, 3});
    const QString path = tree.writeBytes(kResults, old + records({9})); // one record appended since
    AuditEntry entry = test::deletionEntry(kTeacher, 2, rec(2));
    entry.state = AuditEntry::State::Unfinished;
    entry.oldLength = old.size();
    entry.oldDigest = auditDigest(old);
    entry.newLength = 88;
    entry.newDigest = auditDigest(records({1, 3}));
    tree.writeBytes(auditLogName(kResults), withEntry({}, kResults, entry));
    const QString journalPath = tree.writeBytes(rewriteFileName(), patchJournal(44, records({3}), 88, kResults, false));

    PosixRecordStore store;
    const LeftoverOutcome left = settleRewriteLeftover(store, tree.root(), kTeacher);
    EXPECT_EQ(left.resultsFile, path);
    EXPECT_TRUE(left.keptAs.isEmpty());
    EXPECT_EQ(bytesOf(path), old + records({9}));
    EXPECT_EQ(QFileInfo(journalPath).size(), 0);
    const std::vector<AuditEntry> log = RecordEditor(store, path).auditLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].state, AuditEntry::State::Cancelled);

    tree.writeBytes(rewriteFileName(), patchJournal(44, records({3}), 88, QStringLiteral("成績累積データ7.dat"), false));
    EXPECT_FALSE(settleRewriteLeftover(store, tree.root(), kTeacher).keptAs.isEmpty());
    EXPECT_EQ(bytesOf(path), old + records({9}));
}

TEST(DueJournalElsewhere, IsLeftForItsOwnFileAndNeverWrittenOverAnother)
{
    test::TestTree tree;
    const QString one = tree.writeBytes(kResults, records({1, 2}));
    const QString two = tree.writeBytes(QStringLiteral("成績累積データ2.dat"), records({5, 6}));
    tree.writeBytes(rewriteFileName(), due(records({6}), QStringLiteral("成績累積データ2.dat")));
    tree.writeBytes(QStringLiteral("成績累積データ2.dat.変更記録.txt"),
                    test::unfinishedLog(QStringLiteral("成績累積データ2.dat"), kTeacher, records({5, 6}), records({6}), 0));
    PosixRecordStore store;
    ResultsFile(store, one).append(rec(9));
    EXPECT_EQ(bytesOf(one), records({1, 2, 9}));
    EXPECT_EQ(bytesOf(two), records({5, 6}));
    EXPECT_EQ(ResultsFile(store, two).readWindow(0).bytes, records({6}));
    EXPECT_EQ(QFileInfo(tree.path(rewriteFileName())).size(), 0);

    // A journal naming something that is no results file is never written anywhere, nor copied:
    // it is set aside as it is, with a word on what to do.
    tree.writeBytes(QStringLiteral("タイム回数データ1.txt"), QByteArray("table"));
    const QByteArray evil = due(QByteArray("evil"), QStringLiteral("タイム回数データ1.txt"));
    tree.writeBytes(rewriteFileName(), evil);
    try {
        settleRewriteLeftover(store, tree.root(), kTeacher);
        ADD_FAILURE() << "a journal for a level table was taken";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("kanrenzu-tool journal"))) << e.text().toStdString();
    }
    EXPECT_EQ(bytesOf(tree.path(QStringLiteral("タイム回数データ1.txt"))), QByteArray("table"));
    EXPECT_EQ(bytesOf(tree.path(rewriteFileName())), evil);
    EXPECT_EQ(QDir(tree.root()).entryList({QStringLiteral("*.残り*")}, QDir::Files), QStringList{});
}

// Odd objects planted under the journal's name: a correction is refused with the name in its
// message, nothing outside changes, nothing hangs, and the students' appends go on.
struct PlantCase {
    const char* name;
    void (*plant)(const QString& journal, const QString& outside);
};

class PlantedJournal : public ::testing::TestWithParam<PlantCase> {};

TEST_P(PlantedJournal, IsRefusedAndNeverFollowed)
{
    test::TestTree tree;
    const QString path = tree.writeBytes(kResults, records({1, 2}));
    tree.makeFolder(QStringLiteral("outside"));
    const QString outside = tree.writeBytes(QStringLiteral("outside/passwd"), QByteArray("root:x:0:0\n"));
    const QString journalPath = tree.path(rewriteFileName());
    GetParam().plant(journalPath, outside);

    PosixRecordStore store;
    test::finishesWithin(std::chrono::seconds(20), [&] {
        try {
            RecordEditor(store, path).remove(1, rec(1), kTeacher);
            ADD_FAILURE() << "the correction went through a planted journal";
        } catch (const DataError& e) {
            EXPECT_TRUE(e.text().contains(rewriteFileName())) << e.text().toStdString();
        }
        ResultsFile(store, path).append(rec(9));
        EXPECT_EQ(ResultsFile(store, path).readWindow(0).bytes, records({1, 2, 9}));
    }, "a correction beside a planted journal");
    EXPECT_EQ(bytesOf(outside), QByteArray("root:x:0:0\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Objects, PlantedJournal,
    ::testing::Values(
        PlantCase{"SymlinkToAFileOutside",
                  [](const QString& j, const QString& o) {
                      ASSERT_EQ(::symlink(QFile::encodeName(o).constData(), QFile::encodeName(j).constData()), 0);
                  }},
        PlantCase{"DanglingSymlink",
                  [](const QString& j, const QString& o) {
                      ASSERT_EQ(::symlink(QFile::encodeName(o + QStringLiteral(".new")).constData(),
                                          QFile::encodeName(j).constData()),
                                0);
                  }},
        PlantCase{"Fifo", [](const QString& j, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(j).constData(), 0666), 0); }},
        PlantCase{"Folder", [](const QString& j, const QString&) { ASSERT_EQ(::mkdir(QFile::encodeName(j).constData(), 0777), 0); }},
        // Where everyone may name things, as a file not everyone may write.
        PlantCase{"HardLinkToAFileOutside",
                  [](const QString& j, const QString& o) {
                      ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(j).absolutePath()).constData(), 0777), 0);
                      ASSERT_EQ(::link(QFile::encodeName(o).constData(), QFile::encodeName(j).constData()), 0);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fails after some bytes, at every point of a correction: the failure is told, and
// the file is afterwards exactly the old one or exactly the new one, never anything between.
TEST(RewriteOnAFailingDisk, LeavesTheOldFileOrTheNewOneAndSaysSo)
{
    const QByteArray old = records({1, 2, 3, 4, 5, 6});
    const QByteArray next = records({1, 3, 4, 5, 6});
    for (const int error : {ENOSPC, EIO}) {
        for (qint64 budget = 0; budget <= 1200; budget += 37) {
            SCOPED_TRACE(::testing::Message() << "error " << error << ", bytes before failure " << budget);
            test::TestTree tree;
            const QString path = tree.writeBytes(kResults, old);
            PosixRecordStore store;
            bool failed = false;
            {
                sharedfile::FailingDevice disk({budget, error, false});
                try {
                    RecordEditor(store, path).remove(2, rec(2), kTeacher);
                } catch (const DataError&) {
                    failed = true;
                }
            }
            const QByteArray now = ResultsFile(store, path).readWindow(0).bytes;
            EXPECT_TRUE(now == old || now == next);
            if (now == old)
                EXPECT_TRUE(failed) << "a correction that did not happen was not reported";
            EXPECT_EQ(QFileInfo(tree.path(rewriteFileName())).size(), 0);
        }
    }
}

// Whether a teacher may rename a new file over a student's results file in a folder with the
// sticky bit (no: only the file's owner may replace it), and that a correction works there
// anyway, in place: the same file, its owner, group and mode kept.
TEST(StickyFolder, ATeachersCorrectionOfAStudentsFileIsWrittenInPlace)
{
    if (!test::canSwitchAccounts())
        GTEST_SKIP() << "needs root to act as other accounts";
    const test::Account student{7810, 7800, {7800}};
    const test::Account teacher{7820, 7801, {7800, 7801}};
    test::TestTree tree;
    const QByteArray folder = QFile::encodeName(tree.root());
    ASSERT_EQ(::chown(folder.constData(), 0, 7800), 0);
    ASSERT_EQ(::chmod(folder.constData(), 03775), 0);
    // The first student to record in the content made the file (the group's, 0664).
    const QString path = tree.path(kResults);
    ASSERT_EQ(runChild(student, [&] {
                  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL, 0664);
                  return fd >= 0 && ::fchmod(fd, 0664) == 0 && sharedfile::writeAll(fd, records({1, 2})) ? 0 : 1;
              }),
              0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_EQ(before.st_gid, 7800u);

    EXPECT_EQ(runChild(teacher, [&] {
                  const QString fresh = tree.path(QStringLiteral("新しい.dat"));
                  QFile f(fresh);
                  if (!f.open(QIODevice::WriteOnly))
                      return 2;
                  f.close();
                  return ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0
                          && errno == EPERM
                      ? 0
                      : 1;
              }),
              0);
    EXPECT_EQ(runChild(teacher, [&] {
                  PosixRecordStore store;
                  RecordEditor(store, path).remove(1, rec(1), kTeacher);
                  return 0;
              }),
              0);
    EXPECT_EQ(bytesOf(path), records({2}));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, student.uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The student appends after the correction; the journal the teacher made is his to write.
    EXPECT_EQ(runChild(student, [&] {
                  PosixRecordStore store;
                  return ResultsFile(store, path).append(rec(3)).recordNumber == 2 ? 0 : 1;
              }),
              0);
}

// A due journal that this account may not write cannot be emptied, and finished twice it would
// undo the appends made in between: such a program leaves the file alone (its append fails) and
// reads what the file is to hold; the next program that may write the journal finishes it.
TEST(DueJournal, IsLeftAloneByAProgramThatMayNotWriteIt)
{
    if (!test::canSwitchAccounts())
        GTEST_SKIP() << "needs root to act as other accounts";
    const test::Account student{7830, 7830, {7830}};
    test::TestTree tree;
    ASSERT_EQ(::chmod(QFile::encodeName(tree.root()).constData(), 0755), 0);
    const QByteArray old = records({1, 2, 3});
    const QByteArray next = records({1, 3});
    const QByteArray torn = next + old.mid(next.size());
    const QString path = tree.writeBytes(kResults, torn);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    const QString journalPath = tree.writeBytes(rewriteFileName(), due(next, kResults));
    ASSERT_EQ(::chmod(QFile::encodeName(journalPath).constData(), 0644), 0);
    tree.writeBytes(auditLogName(kResults), test::unfinishedLog(kResults, kTeacher, old, next, 0));

    EXPECT_EQ(runChild(student, [&] {
                  PosixRecordStore store;
                  const ResultsFile file(store, path);
                  if (file.readWindow(0).bytes != next)
                      return 1;
                  try {
                      file.append(rec(9));
                      return 2;
                  } catch (const DataError& e) {
                      return e.text().contains(rewriteFileName()) ? 0 : 4;
                  }
              }),
              0);
    EXPECT_EQ(bytesOf(path), torn);
    PosixRecordStore store;
    EXPECT_EQ(ResultsFile(store, path).readWindow(0).bytes, next);
    EXPECT_EQ(bytesOf(path), next);
    EXPECT_EQ(QFileInfo(journalPath).size(), 0);
}

} // namespace
} // namespace kz
