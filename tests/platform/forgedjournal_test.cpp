// The README's layout with students and teachers as accounts of their own (run as root): journals
// that no correction wrote, students' second names for the shared files, and a teacher's
// correction cut short.
#include "platform/filelock.h"
#include "platform/journaltrust.h"
#include "platform/rewritejournal.h"
#include "results/recordedit.h"
#include "accounts.h"
#include "auditentries.h"
#include "readmeschool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kz {
namespace {

using test::kSatoSensei;
using test::kTaro;
using test::ReadmeSchool;

const EditAuthor kAuthor{QStringLiteral("kyoushitsu-2"), QDateTime(QDate(2026, 12, 13), QTime(8, 0)),
                         QStringLiteral("sato-sensei")};
constexpr int kRecords = 3;

QByteArray native(const QString& p)
{
    return QFile::encodeName(p);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray records(int from, int to)
{
    QByteArray out;
    for (int i = from; i <= to; ++i)
        out += ReadmeSchool::record(i).encode();
    return out;
}

// A due journal of the patch format: `patch` at byte `at` of `target`, which then ends at
// `newLength`; its checksums and due mark right.
QByteArray dueJournal(qint64 at, const QByteArray& patch, qint64 newLength, const QString& target)
{
    journal::Checksum sum;
    sum.add(patch);
    QByteArray j = journal::preparedHeader(at, patch.size(), newLength, sum.value(), target);
    if (j.isEmpty()) // numbers no rewrite makes: the header built by hand
        return {};
    j.replace(journal::kDueOffset, 8, journal::dueMark(j));
    return j + patch;
}

// Record 2 of `content` deleted: what a teacher's deletion writes, with every checksum right.
QByteArray deletionOfRecord2(int content)
{
    return dueJournal(44, records(3, kRecords), (kRecords - 1) * 44, ReadmeSchool::resultsName(content));
}

// The size of this process's address space in bytes.
qint64 addressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression vm(QStringLiteral("VmSize:\\s+(\\d+) kB"));
    const auto m = vm.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : 0;
}

// Runs `work` as `who` with 256 MB of address space beyond what the test program holds: a reader
// that took a large journal into memory fails. What it throws is told and fails.
int boundedAs(const test::Account& who, const std::function<int()>& work)
{
    return test::runAs(who, [&] {
        const rlim_t limit = rlim_t(addressSpace() + (qint64(256) << 20));
        const struct rlimit bound {limit, limit};
        if (::setrlimit(RLIMIT_AS, &bound) != 0)
            return 6;
        try {
            return work();
        } catch (const DataError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 3;
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "out of memory\n");
            return 4;
        } catch (...) {
            return 5;
        }
    });
}

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// kanrenzu-tool as root, with at most 600 MB of address space.
ToolRun tool(const QStringList& arguments, const QString& appFolder)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QStringLiteral("ulimit -v 600000; exec \"$0\" \"$@\""),
                                                   QStringLiteral(KZ_TOOL_PATH), QStringLiteral("--app-folder"), appFolder}
                                           + arguments);
    ToolRun r;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class ReadmeLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::canSwitchAccounts())
            GTEST_SKIP() << "needs root to act as students and teachers";
        const ToolRun r = tool(school.setupShareArguments(), school.appFolder());
        ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    }

    QString journal() const { return school.results(rewriteFileName()); }
    QString results(int content) const { return school.results(ReadmeSchool::resultsName(content)); }

    // The names in the results folder.
    QStringList names() const
    {
        return QDir(school.results()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    ReadmeSchool school{kRecords};
};

// A journal no correction wrote, and how it came to be there.
struct Forgery {
    const char* name;
    // The journal's owner, group and mode before the writer writes it (the layout loosened), or
    // as setup-share left it (root:kz-teachers 0664) when `loosen` is false.
    bool loosen;
    uid_t owner;
    gid_t group;
    mode_t mode;
    const test::Account* writer;
    QByteArray (*bytes)();
    qint64 sparseSize; // > 0: the journal is then made that long without a byte written
};

const Forgery kForgeries[] = {
    {"a deletion of another students record with right checksums, where the students may write", true, 0,
     test::kSchoolStudents, 0664, &kTaro, [] { return deletionOfRecord2(3); }, 0},
    {"a whole results file emptied, where the students may write", true, 0, test::kSchoolStudents, 0664, &kTaro,
     [] { return dueJournal(0, {}, 0, ReadmeSchool::resultsName(1)); }, 0},
    {"a results file that does not exist, where the students may write", true, 0, test::kSchoolStudents, 0664, &kTaro,
     [] { return dueJournal(0, records(1, 1), 44, QStringLiteral("成績累積データ77.dat")); }, 0},
    {"a level table, where the students may write", true, 0, test::kSchoolStudents, 0664, &kTaro,
     [] { return dueJournal(0, QByteArray("evil"), 4, QStringLiteral("タイム回数データ1.txt")); }, 0},
    {"a journal a student owns", true, 7910, test::kSchoolTeachers, 0644, &kTaro, [] { return deletionOfRecord2(3); }, 0},
    {"a journal everyone may write", true, 0, test::kSchoolTeachers, 0666, &kTaro, [] { return deletionOfRecord2(3); }, 0},
    {"the teachers journal starting at byte 2 to the 62nd", false, 0, 0, 0, &kSatoSensei,
     [] {
         const qint64 far = qint64(1) << 62;
         return dueJournal(far, records(1, 1), far + 44, ReadmeSchool::resultsName(3));
     },
     0},
    {"the teachers journal made a gigabyte long without a byte on the disk", false, 0, 0, 0, &kSatoSensei,
     [] { return deletionOfRecord2(3); }, qint64(1) << 30},
    {"the teachers journal with right checksums but no entry in the change log", false, 0, 0, 0, &kSatoSensei,
     [] { return deletionOfRecord2(3); }, 0},
};

class ForgedJournal : public ReadmeLayout, public ::testing::WithParamInterface<Forgery> {};

TEST_P(ForgedJournal, IsAppliedByNobodyCreatesNothingIsReportedAndCostsLittle)
{
    const Forgery& f = GetParam();
    if (f.loosen) {
        ASSERT_EQ(::chown(native(journal()).constData(), f.owner, f.group), 0);
        ASSERT_EQ(::chmod(native(journal()).constData(), f.mode), 0);
    }
    const QByteArray forged = f.bytes();
    ASSERT_FALSE(forged.isEmpty());
    // The writer writes it with his own rights, as a shell would.
    ASSERT_EQ(test::runAs(*f.writer, [&] {
                  const int fd = ::open(native(journal()).constData(), O_WRONLY | O_TRUNC);
                  if (fd < 0 || ::write(fd, forged.constData(), size_t(forged.size())) != forged.size())
                      return 1;
                  return f.sparseSize > 0 && ::ftruncate(fd, f.sparseSize) != 0 ? 2 : ::close(fd);
              }),
              0);
    const QStringList before = names();
    const QByteArray levelTable = bytesOf(school.results(QStringLiteral("タイム回数データ1.txt")));
    const QByteArray original = records(1, kRecords);

    // A teacher's correction: refused, with the journal named.
    EXPECT_EQ(boundedAs(kSatoSensei,
                        [&] {
                            PosixRecordStore store;
                            try {
                                RecordEditor(store, results(3)).remove(1, ReadmeSchool::record(1), kAuthor);
                            } catch (const DataError& e) {
                                return e.text().contains(rewriteFileName()) ? 0 : 1;
                            }
                            return 2;
                        }),
              0);
    // Students and teachers read and record as if it were not there.
    for (const int content : {1, 3}) {
        SCOPED_TRACE(content);
        EXPECT_EQ(boundedAs(kTaro,
                            [&] {
                                PosixRecordStore store;
                                const ResultsFile file(store, results(content));
                                if (file.readWindow(0).bytes != original)
                                    return 1;
                                return file.append(ReadmeSchool::record(9)).recordNumber == kRecords + 1 ? 0 : 2;
                            }),
                  0);
        EXPECT_EQ(boundedAs(kSatoSensei,
                            [&] {
                                PosixRecordStore store;
                                return ResultsFile(store, results(content)).readWindow(0).bytes
                                        == original + ReadmeSchool::record(9).encode()
                                    ? 0
                                    : 1;
                            }),
                  0);
    }
    // A program starting tells the accounts that may settle it, and nobody else.
    EXPECT_FALSE(journal::setAsideNotice(school.results()).isEmpty());
    EXPECT_EQ(test::runAs(kTaro, [&] { return journal::setAsideNotice(school.results()).isEmpty() ? 0 : 1; }), 0);
    // Root's check names it, with the command that settles it, and changes nothing.
    const ToolRun check = tool({QStringLiteral("check")}, school.appFolder());
    EXPECT_EQ(check.code, 1) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("error\t関連図/%1\t").arg(rewriteFileName()))) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("kanrenzu-tool journal"))) << check.out.toStdString();

    // Nothing applied, created, copied or emptied.
    EXPECT_EQ(names(), before);
    EXPECT_FALSE(QFile::exists(school.results(QStringLiteral("成績累積データ77.dat"))));
    EXPECT_EQ(bytesOf(school.results(QStringLiteral("タイム回数データ1.txt"))), levelTable);
    for (const int content : {1, 2, 3})
        EXPECT_TRUE(bytesOf(results(content)).startsWith(original)) << content;
    EXPECT_EQ(QFileInfo(journal()).size(), f.sparseSize > 0 ? f.sparseSize : forged.size());
    EXPECT_TRUE(bytesOf(journal()).startsWith(forged.left(journal::kPatchHeaderSize)) || f.sparseSize > 0);
}

INSTANTIATE_TEST_SUITE_P(Forgeries, ForgedJournal, ::testing::ValuesIn(kForgeries),
                         [](const ::testing::TestParamInfo<Forgery>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Second names a student gives the files he may write (the kernel may refuse him a second name
// of a file he may not write: that one is made for him, as a kernel without that protection
// would let him).
struct Links {
    const char* name;
    QStringList files;
};

class StudentsSecondNames : public ReadmeLayout, public ::testing::WithParamInterface<Links> {};

TEST_P(StudentsSecondNames, StopNobody)
{
    const QString home = school.tree.path(QStringLiteral("home-taro"));
    school.tree.makeFolder(QStringLiteral("home-taro"));
    ASSERT_EQ(::chown(native(home).constData(), kTaro.uid, kTaro.gid), 0);
    int k = 0;
    for (const QString& name : GetParam().files) {
        const QString target = school.results(name);
        const QString link = home + QStringLiteral("/%1").arg(++k);
        if (test::runAs(kTaro, [&] { return ::link(native(target).constData(), native(link).constData()); }) != 0)
            ASSERT_EQ(::link(native(target).constData(), native(link).constData()), 0);
    }

    // Appends, reads and corrections go on.
    const QString path = results(3);
    EXPECT_EQ(boundedAs(kTaro,
                        [&] {
                            PosixRecordStore store;
                            return ResultsFile(store, path).append(ReadmeSchool::record(9)).recordNumber == kRecords + 1 ? 0 : 1;
                        }),
              0);
    EXPECT_EQ(boundedAs(kSatoSensei,
                        [&] {
                            PosixRecordStore store;
                            RecordEditor(store, path).remove(1, ReadmeSchool::record(1), kAuthor);
                            return ResultsFile(store, path).readWindow(0).bytes == records(2, kRecords) + ReadmeSchool::record(9).encode()
                                ? 0
                                : 1;
                        }),
              0);
    EXPECT_EQ(boundedAs(kTaro,
                        [&] {
                            PosixRecordStore store;
                            return ResultsFile(store, path).readWindow(0).recordCount == kRecords ? 0 : 1;
                        }),
              0);
    // The check tells of the second names as a notice, and never to remove the shared file.
    const ToolRun check = tool({QStringLiteral("check")}, school.appFolder());
    EXPECT_EQ(check.code, 0) << check.out.toStdString();
    for (const QString& name : GetParam().files) {
        const QString line = QStringLiteral("notice\t関連図/%1\t").arg(name);
        EXPECT_TRUE(check.out.contains(line)) << name.toStdString() << "\n" << check.out.toStdString();
    }
    EXPECT_FALSE(check.out.contains(QStringLiteral("取り除いて"))) << check.out.toStdString();
    // setup-share goes on too: the linked files have what it gives them already.
    const ToolRun again = tool(school.setupShareArguments(), school.appFolder());
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_FALSE(again.err.contains(QStringLiteral("何も変えませんでした"))) << again.err.toStdString();
    for (const QString& name : GetParam().files)
        EXPECT_FALSE(again.out.contains(school.results(name) + u'\n')) << again.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, StudentsSecondNames,
    ::testing::Values(Links{"aResultsFile", {QStringLiteral("成績累積データ3.dat")}},
                      Links{"theJournal", {QStringLiteral("成績累積データtemp.dat")}},
                      Links{"both", {QStringLiteral("成績累積データ3.dat"), QStringLiteral("成績累積データtemp.dat")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A teacher's deletion stopped after its journal became due and part of it reached the file:
// the students' records wait on their PCs, their reads show the file as it is to be, and the
// next teacher's program finishes it and says so in the change log.
TEST_F(ReadmeLayout, ACorrectionCutShortWaitsForTheNextTeacherWhoFinishesItInTheChangeLog)
{
    const QString path = results(3);
    const QByteArray old = records(1, kRecords);
    const QByteArray next = ReadmeSchool::record(1).encode() + records(3, kRecords);
    ASSERT_EQ(test::runAs(kSatoSensei,
                          [&] {
                              // What the killed correction left: its entry, its journal, half its patch.
                              QFile log(school.results(auditLogName(ReadmeSchool::resultsName(3))));
                              QFile j(journal());
                              QFile file(path);
                              if (!log.open(QIODevice::WriteOnly) || !j.open(QIODevice::WriteOnly | QIODevice::Truncate)
                                  || !file.open(QIODevice::ReadWrite))
                                  return 1;
                              log.write(test::unfinishedLog(ReadmeSchool::resultsName(3), kAuthor, old, next, 44));
                              j.write(deletionOfRecord2(3));
                              file.seek(44);
                              file.write(next.mid(44, 20));
                              return 0;
                          }),
              0);
    EXPECT_EQ(boundedAs(kTaro,
                        [&] {
                            PosixRecordStore store;
                            const ResultsFile file(store, path);
                            if (file.readWindow(0).bytes != next)
                                return 1;
                            try {
                                file.append(ReadmeSchool::record(9));
                            } catch (const DataError& e) {
                                return e.text().contains(rewriteFileName()) ? 0 : 2;
                            }
                            return 3;
                        }),
              0);
    EXPECT_EQ(boundedAs(kSatoSensei,
                        [&] {
                            PosixRecordStore store;
                            return ResultsFile(store, path).readWindow(0).bytes == next ? 0 : 1;
                        }),
              0);
    EXPECT_EQ(bytesOf(path), next);
    EXPECT_EQ(QFileInfo(journal()).size(), 0);
    PosixRecordStore store;
    const std::vector<AuditEntry> log = RecordEditor(store, path).auditLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].state, AuditEntry::State::Done);
    ASSERT_EQ(log[0].notes.size(), 1);
    EXPECT_TRUE(log[0].notes[0].contains(QStringLiteral("sato-sensei"))) << log[0].notes[0].toStdString();
    EXPECT_EQ(boundedAs(kTaro,
                        [&] {
                            PosixRecordStore own;
                            return ResultsFile(own, path).append(ReadmeSchool::record(9)).recordNumber == kRecords ? 0 : 1;
                        }),
              0);
}

} // namespace
} // namespace kz
