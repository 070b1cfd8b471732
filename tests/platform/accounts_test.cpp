// Students and teachers with accounts of their own, all of the results folder's group: whoever
// makes a file there first, every other account can still append to it and correct it.
#include "accounts.h"
#include "fieldfile/sharedfile.h"
#include "platform/filelock.h"
#include "results/recordedit.h"
#include "testtree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>

namespace kz {
namespace {

const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));
constexpr gid_t kClass = 47201;

ResultRecord record(int i)
{
    return ResultRecord::make(kNow.addSecs(i), i, 1, 100 + i, QStringLiteral("12345"));
}

QByteArray native(const QString& p)
{
    return QFile::encodeName(p);
}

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

} // namespace

TEST(AccountsOfTheFoldersGroup, append_to_and_correct_files_any_one_of_them_made)
{
    if (!test::canSwitchAccounts())
        GTEST_SKIP() << "needs root to act as other accounts";
    test::TestTree tree;
    ASSERT_EQ(::chmod(native(tree.root()).constData(), 0755), 0);
    tree.makeFolder(QStringLiteral("関連図"));
    const QString folder = tree.path(QStringLiteral("関連図"));
    ASSERT_EQ(::chown(native(folder).constData(), 0, kClass), 0);
    ASSERT_EQ(::chmod(native(folder).constData(), 02775), 0);
    const QString results = folder + QStringLiteral("/成績累積データ1.dat");
    const test::Account studentA{46201, 46201, {kClass}}, studentB{46202, 46202, {kClass}};
    const test::Account teacherC{46203, 46203, {kClass}}, teacherD{46204, 46204, {kClass}};

    EXPECT_EQ(test::runAs(studentA, [&] { return append(results, 1); }), 0) << "the first record";
    EXPECT_EQ(test::runAs(studentB, [&] { return append(results, 2); }), 0) << "another student's record";
    EXPECT_EQ(test::runAs(teacherC, [&] { return correct(results, 1, 301); }), 0) << "a teacher's correction";
    EXPECT_EQ(test::runAs(teacherD, [&] { return correct(results, 2, 302); }), 0) << "another teacher's correction";
    EXPECT_EQ(test::runAs(studentA, [&] { return append(results, 3); }), 0) << "a record after the corrections";

    PosixRecordStore store;
    const std::vector<NumberedRecord> all = ResultsFile(store, results).readAll();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].record.resultTime, 301);
    EXPECT_EQ(all[1].record.resultTime, 302);
    EXPECT_EQ(all[2].record.resultTime, 103);
    for (const QString& name : {QStringLiteral("成績累積データ1.dat"), QStringLiteral("成績累積データ1.dat.変更記録.txt")}) {
        const sharedfile::Look l = sharedfile::look(folder + u'/' + name);
        EXPECT_EQ(l.mode, mode_t(0664)) << name.toStdString();
        EXPECT_EQ(l.group, kClass) << name.toStdString();
    }
}

} // namespace kz
