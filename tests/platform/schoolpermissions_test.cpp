// The folder permissions of the README, laid by kanrenzu-tool setup-share on a school tree:
// a student's shell can neither delete nor replace the school's files, while the program still
// records students' attempts and saves teachers' corrections, catalogues and level tables.
#include "config/leveltable.h"
#include "platform/cataloguelock.h"
#include "platform/filelock.h"
#include "results/recordedit.h"
#include "worksheet/cataloguefile.h"
#include "accounts.h"
#include "readmeschool.h"
#include "testtree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace kz {
namespace {

const test::Account& kStudent = test::kTaro;
const test::Account& kTeacher = test::kSatoSensei;
const EditAuthor kAuthor{QStringLiteral("kyoushitsu-2"), QDateTime(QDate(2026, 12, 13), QTime(8, 0))};
const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));

ResultRecord rec(int i)
{
    return ResultRecord::make(kNow.addSecs(i), 3, 1, 100 + i, QStringLiteral("12345"));
}

QString sourceDir()
{
    return qEnvironmentVariable("KZ_SOURCE_DIR");
}

// Runs `work` as `who`; what it throws is a failure, never a return into the test program.
int as(const test::Account& who, const std::function<int()>& work)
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

// True when the shell command succeeds as `who`.
bool shellSucceeds(const test::Account& who, const QString& command)
{
    const QByteArray c = command.toUtf8();
    return as(who, [&] { return std::system(("exec 2>/dev/null; " + c).constData()) == 0 ? 0 : 1; }) == 0;
}

QString quoted(const QString& path)
{
    QString q = path;
    q.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + q + u'\'';
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SchoolPermissions : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::canSwitchAccounts())
            GTEST_SKIP() << "needs root to act as students and teachers";
        ASSERT_FALSE(sourceDir().isEmpty());
        QByteArray records;
        for (int i = 1; i <= 3; ++i)
            records += rec(i).encode();
        tree.writeBytes(QStringLiteral("juku/共有/関連図/成績累積データ3.dat"), records);

        QProcess tool;
        tool.start(QStringLiteral(KZ_TOOL_PATH), school.setupShareArguments());
        ASSERT_TRUE(tool.waitForFinished(20000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardOutput().toStdString()
                                      << tool.readAllStandardError().toStdString();
    }

    QString results(const QString& name) const { return tree.path(QStringLiteral("juku/共有/関連図/") + name); }

    test::ReadmeSchool school;
    test::TestTree& tree = school.tree;
};

TEST_F(SchoolPermissions, AStudentsShellCanNeitherDeleteNorReplaceTheSchoolsFiles)
{
    const QStringList protectedFiles = {
        QStringLiteral("関連図/kanrenzu"),
        QStringLiteral("関連図/kanrenzu-tool"),
        QStringLiteral("関連図/先生パスコード.txt"),
        QStringLiteral("パスデータ.txt"),
        QStringLiteral("共有/関連図/data/関連図目次.txt"),
        QStringLiteral("共有/関連図/data/12345-0003日本の七地方.txt"),
        QStringLiteral("共有/関連図/タイム回数データ3.txt"),
        QStringLiteral("共有/関連図/成績累積データ3.dat.変更記録.txt"),
    };
    for (const QString& name : protectedFiles) {
        SCOPED_TRACE(name.toStdString());
        const QString path = tree.path(QStringLiteral("juku/") + name);
        const QByteArray before = bytesOf(path);
        const QString q = quoted(path);
        EXPECT_TRUE(shellSucceeds(kStudent, QStringLiteral("cat %1 > /dev/null").arg(q))) << "not even read";
        EXPECT_FALSE(shellSucceeds(kStudent, QStringLiteral("rm -f %1").arg(q))) << "deleted";
        EXPECT_FALSE(shellSucceeds(kStudent, QStringLiteral("mv %1 %1.x").arg(q))) << "renamed";
        EXPECT_FALSE(shellSucceeds(kStudent, QStringLiteral("echo x > %1").arg(q))) << "overwritten";
        EXPECT_FALSE(shellSucceeds(kStudent, QStringLiteral("echo x > %1.new && mv -f %1.new %1").arg(q))) << "replaced";
        EXPECT_EQ(bytesOf(path), before);
    }
    // The results files: the students' group writes them, but nobody of it can delete or rename
    // them. The journal is the teachers': a student can neither write nor remove it.
    for (const QString& name : {QStringLiteral("成績累積データ3.dat"), rewriteFileName()}) {
        SCOPED_TRACE(name.toStdString());
        const QString q = quoted(results(name));
        EXPECT_FALSE(shellSucceeds(kStudent, QStringLiteral("rm -f %1").arg(q))) << "deleted";
        EXPECT_FALSE(shellSucceeds(kStudent, QStringLiteral("mv %1 %1.x").arg(q))) << "renamed";
        EXPECT_TRUE(QFile::exists(results(name)));
    }
    EXPECT_TRUE(shellSucceeds(kStudent, QStringLiteral("cat %1 > /dev/null").arg(quoted(results(rewriteFileName())))));
    EXPECT_FALSE(shellSucceeds(kStudent, QStringLiteral("echo x >> %1").arg(quoted(results(rewriteFileName())))));
    // Nor the folders that hold them, nor a new file beside them.
    EXPECT_FALSE(shellSucceeds(kStudent, QStringLiteral("mv %1 %1.x").arg(quoted(tree.path(QStringLiteral("juku/共有/関連図"))))));
    EXPECT_FALSE(shellSucceeds(kStudent, QStringLiteral("mv %1 %1.x").arg(quoted(tree.path(QStringLiteral("juku/関連図"))))));
    EXPECT_FALSE(shellSucceeds(kStudent, QStringLiteral("touch %1").arg(quoted(results(QStringLiteral("タイム回数データ9.txt"))))));
}

TEST_F(SchoolPermissions, TheProgramStillRecordsCorrectsAndSaves)
{
    const QString path = results(QStringLiteral("成績累積データ3.dat"));
    // A student's attempt is appended.
    EXPECT_EQ(as(kStudent, [&] {
                  PosixRecordStore store;
                  return ResultsFile(store, path).append(rec(4)).recordNumber == 4 ? 0 : 1;
              }),
              0);
    // A teacher's correction of it, in place, with its change log.
    EXPECT_EQ(as(kTeacher, [&] {
                  PosixRecordStore store;
                  RecordEditor editor(store, path);
                  editor.remove(2, rec(2), kAuthor);
                  return editor.auditLog().size() == 1 ? 0 : 1;
              }),
              0);
    // The student appends after it.
    EXPECT_EQ(as(kStudent, [&] {
                  PosixRecordStore store;
                  return ResultsFile(store, path).append(rec(5)).recordNumber == 4 ? 0 : 1;
              }),
              0);
    PosixRecordStore store;
    std::vector<ResultRecord> now;
    for (const NumberedRecord& n : ResultsFile(store, path).readAll())
        now.push_back(n.record);
    EXPECT_EQ(now, (std::vector<ResultRecord>{rec(1), rec(3), rec(4), rec(5)}));

    // A student's own program cannot correct (the change log is the teachers') nor save a level
    // table; a teacher's can, and saves the catalogue too.
    EXPECT_NE(as(kStudent, [&] {
                  PosixRecordStore own;
                  RecordEditor(own, path).remove(1, rec(1), kAuthor);
                  return 0;
              }),
              0);
    EXPECT_EQ(ResultsFile(store, path).readAll().size(), 4u);
    const QString table = results(QStringLiteral("タイム回数データ3.txt"));
    const auto saveTable = [&] {
        LevelTable t = loadLevelTableFile(table, QStringLiteral("タイム回数データ3.txt"));
        QString error;
        if (!saveLevelTable(t, table, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    };
    EXPECT_NE(as(kStudent, saveTable), 0);
    EXPECT_EQ(as(kTeacher, saveTable), 0);
    EXPECT_EQ(as(kTeacher, [&] {
                  const CatalogueFiles files = CatalogueFiles::inFolder(tree.path(QStringLiteral("juku/共有/関連図/data/")));
                  const CatalogueRead read = readCatalogueFile(files.catalogue);
                  PosixCatalogueLock lock(500);
                  const CatalogueSave s = saveCatalogueFile(*read.bytes, files, read.stamp, false, lock);
                  if (s.status != CatalogueSave::Status::Saved)
                      std::fprintf(stderr, "%s\n", qPrintable(s.error));
                  return s.status == CatalogueSave::Status::Saved ? 0 : 1;
              }),
              0);
    EXPECT_TRUE(QFile::exists(tree.path(QStringLiteral("juku/共有/関連図/data/関連図目次（前回分）.txt"))));
}

// A content added to the catalogue has no results file, and the students may not make one: the
// teacher's "記録" makes it, of the students' group like the others.
TEST_F(SchoolPermissions, ATeachersCatalogueSaveMakesANewContentsResultsFileForTheStudents)
{
    const QString made = results(QStringLiteral("成績累積データ3.dat"));
    ASSERT_TRUE(QFile::remove(made));
    const AppPaths paths = resolveAppPaths(school.appFolder());
    EXPECT_NE(as(kStudent, [&] { return makeMissingResultsFiles(paths, 3).isEmpty() && QFile::exists(made) ? 0 : 1; }), 0);
    EXPECT_EQ(as(kTeacher, [&] { return makeMissingResultsFiles(paths, 3).isEmpty() ? 0 : 1; }), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, test::kSchoolStudents);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0664));
    EXPECT_EQ(as(kStudent, [&] {
                  PosixRecordStore store;
                  return ResultsFile(store, made).append(rec(1)).recordNumber == 1 ? 0 : 1;
              }),
              0);
}

} // namespace
} // namespace kz
