// kanrenzu-tool check on the shared folders: judged for the accounts that record there (also
// when root runs it), and every odd object under a name the program uses.

#include "accounts.h"
#include "apptree.h"
#include "tool/tool.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 0));

ToolRun runCheck(const QString& appFolder, const QStringList& extra = {})
{
    ToolRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    kz::test::finishesWithin(20s, [&] { r.code = kz::tool::run(QStringList{QStringLiteral("check")} + extra, appFolder, kNow, out, err); },
                             "check");
    out.flush();
    err.flush();
    return r;
}

QByteArray native(const QString& p)
{
    return QFile::encodeName(p);
}

// The results folder as the README sets it up: writable by the students' group, setgid.
class CheckForTheStudents : public ::testing::Test {
protected:
    static constexpr gid_t kStudents = 47101;

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to give files to other accounts";
        ASSERT_EQ(::chmod(native(t.tree.root()).constData(), 0755), 0);
        ASSERT_EQ(::chown(native(t.programData()).constData(), 0, kStudents), 0);
        ASSERT_EQ(::chmod(native(t.programData()).constData(), 02775), 0);
    }

    // A file one student made with the umask 022, as the program did before.
    QString madeByOneStudent(const QString& name, const QByteArray& bytes, mode_t mode)
    {
        const QString path = t.tree.writeBytes(QStringLiteral("共有/関連図/") + name, bytes);
        EXPECT_EQ(::chown(native(path).constData(), 46101, kStudents), 0);
        EXPECT_EQ(::chmod(native(path).constData(), mode), 0);
        return path;
    }

    kz::test::AppTree t;
};

} // namespace

TEST_F(CheckForTheStudents, run_as_root_reports_the_files_the_other_students_cannot_write)
{
    madeByOneStudent(QStringLiteral("成績累積データ1.dat"), QByteArray(44, ' '), 0644);
    madeByOneStudent(QStringLiteral("成績累積データ1.dat.変更記録.txt"), "\xEF\xBB\xBF", 0644);
    madeByOneStudent(QStringLiteral("成績累積データtemp.dat"), QByteArray(), 0644); // an empty leftover
    const ToolRun r = runCheck(t.appFolder());
    for (const char* name : {"成績累積データ1.dat\t", "成績累積データ1.dat.変更記録.txt\t", "成績累積データtemp.dat\t"}) {
        const QString line = QStringLiteral("error\t関連図/") + QString::fromUtf8(name);
        EXPECT_TRUE(r.out.contains(line)) << name << "\n" << r.out.toStdString();
    }
    EXPECT_TRUE(r.out.contains(QStringLiteral("グループ「47101」）が書き込めません"))) << r.out.toStdString();
    // A journal one student owns may not be used for corrections, even empty.
    EXPECT_TRUE(r.out.contains(QStringLiteral("成績の書き換えに使えません"))) << r.out.toStdString();
}

TEST_F(CheckForTheStudents, files_of_the_folders_group_that_it_may_write_are_no_problem)
{
    madeByOneStudent(QStringLiteral("成績累積データ1.dat"), QByteArray(44, ' '), 0664);
    madeByOneStudent(QStringLiteral("成績累積データ1.dat.変更記録.txt"), "\xEF\xBB\xBF", 0664);
    const ToolRun r = runCheck(t.appFolder());
    EXPECT_FALSE(r.out.contains(QStringLiteral("書き込めません"))) << r.out.toStdString();
}

TEST_F(CheckForTheStudents, as_another_group_judges_the_folder_and_files_for_that_group)
{
    madeByOneStudent(QStringLiteral("成績累積データ1.dat"), QByteArray(44, ' '), 0664);
    const ToolRun r = runCheck(t.appFolder(), {QStringLiteral("--as-group"), QStringLiteral("47102")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("error\t関連図/成績累積データ1.dat\t"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("生徒（グループ「47102」）が書き込めません"))) << r.out.toStdString();

    const ToolRun wrong = runCheck(t.appFolder(), {QStringLiteral("--as-group"), QStringLiteral("no such group here")});
    EXPECT_EQ(wrong.code, 2);
}

// Objects planted in the shared folders under the program's names: each is listed with what it
// is, and check neither hangs on a pipe nor follows a link.
TEST(CheckOddFiles, lists_every_link_pipe_folder_and_hard_link_under_the_programs_names)
{
    kz::test::AppTree t;
    const QString outside = t.tree.writeBytes(QStringLiteral("outside.txt"), "keep");
    const QString results = t.programData();
    ASSERT_EQ(::mkfifo(native(results + QStringLiteral("成績累積データ1.dat")).constData(), 0666), 0);
    ASSERT_EQ(::symlink(native(outside).constData(), native(results + QStringLiteral("成績累積データtemp.dat")).constData()), 0);
    t.tree.makeFolder(QStringLiteral("共有/関連図/成績累積データ1.dat.変更記録.txt"));
    ASSERT_EQ(::link(native(outside).constData(), native(results + QStringLiteral("タイム回数データ1.txt")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", native(results + QStringLiteral("data/関連図目次.lock")).constData()), 0);
    t.tree.writeBytes(QStringLiteral("共有/関連図/data/関連図目次.txt.書き込み中-1a2b"), "half");

    const ToolRun r = runCheck(t.appFolder());
    const struct {
        const char* name;
        const char* said;
    } expected[] = {
        {"関連図/成績累積データ1.dat\t", "名前付きパイプ"},
        {"関連図/成績累積データtemp.dat\t", "シンボリックリンク"},
        {"関連図/成績累積データ1.dat.変更記録.txt\t", "フォルダです"},

        {"関連図/data/関連図目次.lock\t", "シンボリックリンク"},
    };
    for (const auto& e : expected) {
        const QString line = QStringLiteral("error\t") + QString::fromUtf8(e.name);
        const qsizetype at = r.out.indexOf(line);
        ASSERT_GE(at, 0) << e.name << "\n" << r.out.toStdString();
        EXPECT_TRUE(r.out.mid(at, r.out.indexOf(u'\n', at) - at).contains(QString::fromUtf8(e.said))) << e.name;
    }
    EXPECT_TRUE(r.out.contains(QStringLiteral("warning\t関連図/data/関連図目次.txt.書き込み中-1a2b\t"))) << r.out.toStdString();
    // A second name of a file in a folder only its writers may name things in is harmless: told,
    // and the shared file is not to be removed.
    const qsizetype linked = r.out.indexOf(QStringLiteral("notice\t関連図/タイム回数データ1.txt\t"));
    ASSERT_GE(linked, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.mid(linked, r.out.indexOf(u'\n', linked) - linked).contains(QStringLiteral("消さないでください")));
    EXPECT_EQ(t.tree.readBytes(QStringLiteral("outside.txt")), QByteArray("keep"));
    EXPECT_FALSE(QFile::exists(results + QStringLiteral("data/nowhere")));
    EXPECT_EQ(r.code, 1);
}
