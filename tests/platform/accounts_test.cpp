// Students and teachers with accounts of their own, all of the results folder's group: whoever
// makes a file there first, every other account can still append to it and correct it.
#include "accounts.h"
#include "fieldfile/sharedfile.h"
#include "platform/filelock.h"
#include "platform/cataloguelock.h"
#include "results/recordedit.h"
#include "settings/leveleditor.h"
#include "worksheet/cataloguefile.h"
#include "testtree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>

namespace kz {
namespace {

// A fixed clock; record i is stamped i seconds after it.
const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));
// The shared group that the folder and the files are expected to belong to.
constexpr gid_t kClass = 47201;

ResultRecord record(int i)
{
    // The fourth value is the one read back as resultTime, so record(3) carries 103, as checked
    // further down.
    return ResultRecord::make(kNow.addSecs(i), i, 1, 100 + i, QStringLiteral("12345"));
}

QByteArray native(const QString& p)
{
    return QFile::encodeName(p);
}

// This runs inside the switched account and returns an exit status for runAs: 0 when a record
// number above 0 comes back, and 1 on a DataError, whose text goes to stderr.
int append(const QString& results, int i)
{
    PosixRecordStore store;
    try {
        return ResultsFile(store, results).append(record(i)).recordNumber > 0 ? 0 : 1;
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Replaces record `number` with the same record carrying asTime, authored as "pc". It returns 0 on
// success and 1 on a DataError.
int correct(const QString& results, int number, int asTime)
{
    PosixRecordStore store;
    RecordEditor editor(store, results);
    try {
        editor.change(number, record(number), ResultRecord::make(kNow.addSecs(number), number, 1, asTime, QStringLiteral("12345")),
                      EditAuthor{QStringLiteral("pc"), kNow});
        return 0;
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Loads the table, puts firstCell in the box, and saves under the catalogue lock with a wait of
// 500. Any status other than Saved prints its message and returns 1.
int saveLevelTableAs(const QString& table, const QString& firstCell)
{
    LevelEditor editor;
    try {
        editor.load(table);
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    editor.setBoxText(firstCell);
    PosixCatalogueLock lock(500);
    const LevelSave r = editor.save(lock);
    if (r.status != LevelSave::Status::Saved)
        std::fprintf(stderr, "%s\n", r.message.toLocal8Bit().constData());
    return r.status == LevelSave::Status::Saved ? 0 : 1;
}

int saveCatalogueAs(const QString& dataFolder, const QByteArray& bytes)
{
    const CatalogueFiles files = CatalogueFiles::inFolder(dataFolder);
    PosixCatalogueLock lock(500);
    // The stamp is read just before saving, so the save is compared with what is on disk now and a
    // change by an earlier account is not taken as a conflict.
    const CatalogueSave r = saveCatalogueFile(bytes, files, readCatalogueFile(files.catalogue).stamp, false, lock);
    if (r.status != CatalogueSave::Status::Saved)
        std::fprintf(stderr, "%s\n", r.error.toLocal8Bit().constData());
    return r.status == CatalogueSave::Status::Saved ? 0 : 1;
}

} // namespace

TEST(AccountsOfTheFoldersGroup, append_to_and_correct_files_any_one_of_them_made)
{
    if (!test::canSwitchAccounts())
        GTEST_SKIP() << "needs root to act as other accounts";
    test::TestTree tree;
    // 0755 on the root lets the switched accounts pass through to the folder.
    ASSERT_EQ(::chmod(native(tree.root()).constData(), 0755), 0);
    tree.makeFolder(QStringLiteral("関連図"));
    const QString folder = tree.path(QStringLiteral("関連図"));
    ASSERT_EQ(::chown(native(folder).constData(), 0, kClass), 0);
    // 02775 makes the folder group-writable. The setgid bit makes files created in it take the
    // folder's group instead of the creator's.
    ASSERT_EQ(::chmod(native(folder).constData(), 02775), 0);
    const QString results = folder + QStringLiteral("/成績累積データ1.dat");
    // All four accounts carry kClass in their group lists and share nothing else.
    const test::Account studentA{46201, 46201, {kClass}}, studentB{46202, 46202, {kClass}};
    const test::Account teacherC{46203, 46203, {kClass}}, teacherD{46204, 46204, {kClass}};

    // The order matters: A creates the file, B appends to a file it did not make, C and D correct
    // records made by others, and A appends again after both corrections.
    EXPECT_EQ(test::runAs(studentA, [&] { return append(results, 1); }), 0) << "the first record";
    EXPECT_EQ(test::runAs(studentB, [&] { return append(results, 2); }), 0) << "another student's record";
    EXPECT_EQ(test::runAs(teacherC, [&] { return correct(results, 1, 301); }), 0) << "a teacher's correction";
    EXPECT_EQ(test::runAs(teacherD, [&] { return correct(results, 2, 302); }), 0) << "another teacher's correction";
    EXPECT_EQ(test::runAs(studentA, [&] { return append(results, 3); }), 0) << "a record after the corrections";

    PosixRecordStore store;
    const std::vector<NumberedRecord> all = ResultsFile(store, results).readAll();
    // The corrections turned 101 and 102 into 301 and 302, and the last record keeps 103.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].record.resultTime, 301);
    EXPECT_EQ(all[1].record.resultTime, 302);
    EXPECT_EQ(all[2].record.resultTime, 103);
    // The results file and its change log must both be 0664 in kClass, or the next account in the
    // group could not write them.
    for (const QString& name : {QStringLiteral("成績累積データ1.dat"), QStringLiteral("成績累積データ1.dat.変更記録.txt")}) {
        const sharedfile::Look l = sharedfile::look(folder + u'/' + name);
        EXPECT_EQ(l.mode, mode_t(0664)) << name.toStdString();
        EXPECT_EQ(l.group, kClass) << name.toStdString();
    }
}


TEST(AccountsOfTheFoldersGroup, a_results_file_a_teacher_makes_in_the_teachers_folder_takes_the_other_results_files_group)
{
    if (!test::canSwitchAccounts())
        GTEST_SKIP() << "needs root to act as other accounts";
    constexpr gid_t kTeachers = 47202;
    test::TestTree tree;
    ASSERT_EQ(::chmod(native(tree.root()).constData(), 0755), 0);
    tree.makeFolder(QStringLiteral("関連図"));
    const QString folder = tree.path(QStringLiteral("関連図"));
    // The teachers' folder, students may not create files there; the results files the
    // administrator made are the class's, the journal is the teachers'.
    ASSERT_EQ(::chown(native(folder).constData(), 0, kTeachers), 0);
    ASSERT_EQ(::chmod(native(folder).constData(), 02775), 0);
    const auto make = [&](const QString& name, gid_t group) {
        const QString path = folder + u'/' + name;
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
        ASSERT_EQ(::chown(native(path).constData(), 0, group), 0);
        ASSERT_EQ(::chmod(native(path).constData(), 0664), 0);
    };
    // The temporary file is in the teachers' group and results file 1 in the class group. The new
    // results file 7 is expected to follow the class group, not the folder's.
    make(QStringLiteral("成績累積データtemp.dat"), kTeachers);
    make(QStringLiteral("成績累積データ1.dat"), kClass);
    const QString results = folder + QStringLiteral("/成績累積データ7.dat");
    const test::Account teacher{46205, 46205, {kClass, kTeachers}}, student{46206, 46206, {kClass}};

    // The teacher belongs to both groups, so only the file's group decides whether the student can
    // write to it next.
    EXPECT_EQ(test::runAs(teacher, [&] { return append(results, 1); }), 0) << "the teacher's attempt";
    const sharedfile::Look l = sharedfile::look(results);
    EXPECT_EQ(l.group, kClass);
    EXPECT_EQ(l.mode, mode_t(0664));
    EXPECT_EQ(test::runAs(student, [&] { return append(results, 2); }), 0) << "a student's record after it";
    PosixRecordStore store;
    // Two records show the student's append succeeded on the file the teacher made.
    EXPECT_EQ(ResultsFile(store, results).readAll().size(), 2u);
}


TEST(AccountsOfTheFoldersGroup, save_the_level_table_and_the_catalogue_in_turn_whoever_saved_first)
{
    if (!test::canSwitchAccounts())
        GTEST_SKIP() << "needs root to act as other accounts";
    test::TestTree tree;
    ASSERT_EQ(::chmod(native(tree.root()).constData(), 0755), 0);
    tree.makeFolder(QStringLiteral("関連図/data"));
    const QString folder = tree.path(QStringLiteral("関連図"));
    const QString data = tree.path(QStringLiteral("関連図/data"));
    // Both folders are setgid and in kClass, so the backups and locks made inside them start in
    // the class group.
    for (const QString& f : {folder, data}) {
        ASSERT_EQ(::chown(native(f).constData(), 0, kClass), 0);
        ASSERT_EQ(::chmod(native(f).constData(), 02775), 0);
    }
    const QString table = folder + QStringLiteral("/タイム回数データ1.txt");
    // The first cell of the second line, 120, is the cell the saves replace.
    tree.writeBytes(QStringLiteral("関連図/タイム回数データ1.txt"), "Target,Minimum,,,,,,,,,,\r\n120,600,50,3,1,0,0,1,2,,,\r\n");
    tree.writeBytes(QStringLiteral("関連図/data/関連図目次.txt"), "\"目次\"\r\n");
    // Only the group is set here; the table's mode is whatever writeBytes left.
    ASSERT_EQ(::chown(native(table).constData(), 0, kClass), 0);
    const test::Account teacherC{46207, 46207, {kClass}}, teacherD{46208, 46208, {kClass}};

    // C saves 130 first, then D saves 140 over the table, backup and lock that C created.
    EXPECT_EQ(test::runAs(teacherC, [&] { return saveLevelTableAs(table, QStringLiteral("130")); }), 0);
    EXPECT_EQ(test::runAs(teacherD, [&] { return saveLevelTableAs(table, QStringLiteral("140")); }), 0)
        << "the table, its backup and its lock made by another teacher";
    EXPECT_EQ(test::runAs(teacherC, [&] { return saveCatalogueAs(data, "\"目次2\"\r\n"); }), 0);
    EXPECT_EQ(test::runAs(teacherD, [&] { return saveCatalogueAs(data, "\"目次3\"\r\n"); }), 0)
        << "the catalogue, its backup and its lock made by another teacher";

    // The table holds D's 140, and the backup holds the 130 that was there before D's save.
    EXPECT_TRUE(tree.readBytes(QStringLiteral("関連図/タイム回数データ1.txt")).contains("\r\n140,600,"));
    EXPECT_TRUE(tree.readBytes(QStringLiteral("関連図/タイム回数データ1.txt.bak")).contains("\r\n130,600,"));
    EXPECT_EQ(tree.readBytes(QStringLiteral("関連図/data/関連図目次.txt")), QByteArray("\"目次3\"\r\n"));
    for (const QString& name : {QStringLiteral("関連図/タイム回数データ1.txt.bak"), QStringLiteral("関連図/タイム回数データ1.txt.lock"),
                                QStringLiteral("関連図/data/関連図目次（前回分）.txt"), QStringLiteral("関連図/data/関連図目次.lock")}) {
        const sharedfile::Look l = sharedfile::look(tree.path(name));
        // Only the group read and write bits are required on each backup and lock, whatever the
        // other bits are.
        EXPECT_EQ(l.mode & 0060, mode_t(0060)) << name.toStdString();
        EXPECT_EQ(l.group, kClass) << name.toStdString();
    }
}

} // namespace kz
