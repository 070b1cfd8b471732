// setup-share on a school tree in a temporary folder, run as root with numeric groups: the owners,
// groups and modes it leaves, what it prints, --dry-run, a second run, and what it refuses.
#include "accounts.h"
#include "testtree.h"
#include "toolrun.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

using kz::test::ToolRun;

constexpr gid_t kStudents = 7900;
constexpr gid_t kTeachers = 7901;
constexpr uid_t kSomeone = 7910;

using Stat = std::tuple<uid_t, gid_t, mode_t>; // owner, group, permission bits
using Snapshot = std::map<QString, Stat>;

class SetupShare : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!kz::test::canSwitchAccounts())
            GTEST_SKIP() << "needs root to give files away";
        // A school tree as its folders are before the administrator sets them: made by someone,
        // with the modes an account's umask gave them.
        tree.writeText(QStringLiteral("juku/パスデータ.txt"), QStringLiteral("\"%1juku/共有/\",2,3,4,5,6,7,8,9,10\n").arg(tree.root()));
        // folder() creates nothing, so each folder() call comes after a file written inside that
        // folder. The path file written above puts juku/共有/ in its first field, and the expected
        // results give that folder the data root's group and mode.
        file(QStringLiteral("juku/関連図/kanrenzu"), 0700);
        file(QStringLiteral("juku/関連図/kanrenzu-tool"), 0750);
        file(QStringLiteral("juku/関連図/先生パスコード.txt"), 0600);
        file(QStringLiteral("juku/関連図/lib/libx.so"), 0600);
        // 02700 sets the set-group-ID bit on lib; the expected 02755 after setup shows the tool
        // keeps that bit on a folder of programs while it opens the other bits.
        folder(QStringLiteral("juku/関連図/lib"), 02700);
        file(QStringLiteral("juku/共有/共通データ.txt"), 0644);
        file(QStringLiteral("juku/共有/関連図/タイム回数データ3.txt"), 0600);
        file(QStringLiteral("juku/共有/関連図/成績累積データ3.dat"), 0640);
        file(QStringLiteral("juku/共有/関連図/成績累積データ3.dat.変更記録.txt"), 0644);
        file(QStringLiteral("juku/共有/関連図/古いもの/x.txt"), 0600);
        // 古いもの and its file, 共通データ.txt directly under 共有, and outside.txt are all expected to be
        // left exactly as given here.
        folder(QStringLiteral("juku/共有/関連図/古いもの"), 0700);
        file(QStringLiteral("juku/共有/関連図/data/関連図目次.txt"), 0644);
        file(QStringLiteral("juku/共有/関連図/data/絵/a.bmp"), 0600);
        folder(QStringLiteral("juku/共有/関連図/data/絵"), 0700);
        folder(QStringLiteral("juku/共有/関連図"), 0700);
        folder(QStringLiteral("juku/共有"), 0750);
        folder(QStringLiteral("juku"), 0700);
        // outside.txt lies outside juku. The refusal cases link to it, and its owner and mode must
        // stay kSomeone's and 0600 in every test.
        file(QStringLiteral("outside.txt"), 0600);
    }

    void file(const QString& relative, mode_t mode)
    {
        tree.writeBytes(relative, QByteArray("x\n"));
        give(relative, mode);
    }
    void folder(const QString& relative, mode_t mode) { give(relative, mode); }
    // An ASSERT_* failing here returns from give() only, not from SetUp(), but it still marks the
    // test as failed.
    void give(const QString& relative, mode_t mode)
    {
        // encodeName gives the local 8-bit file name that chown and chmod need for the Japanese
        // paths.
        const QByteArray p = QFile::encodeName(tree.path(relative));
        ASSERT_EQ(::chown(p.constData(), kSomeone, kSomeone), 0);
        ASSERT_EQ(::chmod(p.constData(), mode), 0);
    }

    // The groups go to the tool as numbers, and anything in extra, such as --dry-run, is appended
    // after them; tree.root() is given as the folder the tool runs from, with a fixed time.
    ToolRun setup(QStringList extra = {}) const
    {
        return kz::test::runToolHere(QStringList{QStringLiteral("setup-share"), tree.path(QStringLiteral("juku")),
                                                 QStringLiteral("--students"), QString::number(kStudents),
                                                 QStringLiteral("--teachers"), QString::number(kTeachers)}
                                         + extra,
                                     tree.root(), QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    }

    // Every folder and file under the temporary folder, links not followed.
    Snapshot snapshot() const
    {
        // Keys are paths relative to the root: root() ends with a slash (the path file builds
        // "%1juku/共有/" from it), so "<root>juku/共有" becomes "juku/共有". An entry that lstat cannot
        // read is skipped.
        Snapshot s;
        QDirIterator it(tree.root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
                s[path.mid(tree.root().size())] = {st.st_uid, st.st_gid, st.st_mode & 07777};
        }
        return s;
    }

    // The lines that tell a change.
    static QStringList changes(const ToolRun& r)
    {
        // Only chown, chmod and create lines are kept, so the check reports the tool prints
        // afterwards don't count as changes when the output of two runs is compared.
        QStringList lines;
        for (const QString& line : r.lines())
            if (line.startsWith(QStringLiteral("chown ")) || line.startsWith(QStringLiteral("chmod "))
                || line.startsWith(QStringLiteral("create ")))
                lines << line;
        return lines;
    }

    kz::test::TestTree tree;
};

TEST_F(SetupShare, givesEveryFolderAndFileTheRecipesOwnerGroupAndMode)
{
    const ToolRun r = setup();
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const Snapshot s = snapshot();
    // Untouched files keep what file() gave them: kSomeone as owner and group, mode 0600.
    const Stat someone{kSomeone, kSomeone, 0600};
    const Snapshot expected = {
        {QStringLiteral("outside.txt"), someone},
        {QStringLiteral("juku"), {0, 0, 0755}},
        {QStringLiteral("juku/パスデータ.txt"), {0, 0, 0644}},
        {QStringLiteral("juku/関連図"), {0, 0, 0755}},
        {QStringLiteral("juku/関連図/kanrenzu"), {0, 0, 0755}},
        {QStringLiteral("juku/関連図/kanrenzu-tool"), {0, 0, 0755}},
        {QStringLiteral("juku/関連図/先生パスコード.txt"), {0, 0, 0644}},
        {QStringLiteral("juku/関連図/lib"), {0, 0, 02755}},
        {QStringLiteral("juku/関連図/lib/libx.so"), {0, 0, 0644}},
        {QStringLiteral("juku/共有"), {0, kTeachers, 02775}},
        {QStringLiteral("juku/共有/共通データ.txt"), {kSomeone, kSomeone, 0644}},
        {QStringLiteral("juku/共有/関連図"), {0, kTeachers, 02775}},
        {QStringLiteral("juku/共有/関連図/タイム回数データ3.txt"), {0, kTeachers, 0664}},
        {QStringLiteral("juku/共有/関連図/成績累積データ3.dat"), {0, kStudents, 0664}},
        {QStringLiteral("juku/共有/関連図/成績累積データ3.dat.変更記録.txt"), {0, kTeachers, 0664}},
        {QStringLiteral("juku/共有/関連図/成績累積データtemp.dat"), {0, kTeachers, 0664}},
        {QStringLiteral("juku/共有/関連図/古いもの"), {kSomeone, kSomeone, 0700}},
        {QStringLiteral("juku/共有/関連図/古いもの/x.txt"), someone},
        {QStringLiteral("juku/共有/関連図/data"), {0, kTeachers, 02775}},
        {QStringLiteral("juku/共有/関連図/data/関連図目次.txt"), {0, kTeachers, 0664}},
        {QStringLiteral("juku/共有/関連図/data/絵"), {0, kTeachers, 02775}},
        {QStringLiteral("juku/共有/関連図/data/絵/a.bmp"), {0, kTeachers, 0664}},
    };
    // Each expected entry must exist and match. Entries in the snapshot that are not listed here
    // are not checked.
    for (const auto& [path, want] : expected) {
        ASSERT_TRUE(s.count(path)) << path.toStdString();
        const auto [owner, group, mode] = s.at(path);
        // The binding only feeds the failure message; std::oct prints a mode such as 02775 as
        // 2775.
        EXPECT_EQ(s.at(path), want) << path.toStdString() << ": " << owner << ':' << group << ' ' << std::oct << mode;
    }
    // The journal 成績累積データtemp.dat did not exist before; the tool creates it empty, with the
    // teachers' group.
    EXPECT_EQ(QFile(tree.path(QStringLiteral("juku/共有/関連図/成績累積データtemp.dat"))).size(), 0);
    // One line for each step, naming the path; the check judged for both groups after them.
    const QString results = tree.path(QStringLiteral("juku/共有/関連図/"));
    // results ends with a slash, so %1 joins it straight onto the file name.
    EXPECT_TRUE(changes(r).contains(QStringLiteral("chown root:kz-students %1成績累積データ3.dat").arg(results)));
    EXPECT_TRUE(changes(r).contains(QStringLiteral("chmod 0664 %1成績累積データ3.dat").arg(results)));
    EXPECT_TRUE(changes(r).contains(QStringLiteral("create 0664 root:kz-teachers %1成績累積データtemp.dat").arg(results)));
    // After its changes the tool runs check once for each group and prints a header line for each.
    EXPECT_TRUE(r.out.contains(QStringLiteral("== check --as-group kz-students\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("== check --as-group kz-teachers\n")));
}

TEST_F(SetupShare, dryRunPrintsTheSameChangesAndMakesNone)
{
    const Snapshot before = snapshot();
    // The dry run comes first, so the snapshot taken before it shows the tree as SetUp left it.
    const ToolRun dry = setup({QStringLiteral("--dry-run")});
    ASSERT_EQ(dry.code, 0) << dry.err.toStdString();
    EXPECT_EQ(snapshot(), before);
    const ToolRun real = setup();
    ASSERT_EQ(real.code, 0) << real.err.toStdString();
    // Without this guard, two empty change lists would pass the comparison below.
    EXPECT_FALSE(changes(dry).isEmpty());
    EXPECT_EQ(changes(dry), changes(real));
}

TEST_F(SetupShare, aSecondRunFindsNothingToChange)
{
    ASSERT_EQ(setup().code, 0);
    const Snapshot once = snapshot();
    const ToolRun again = setup();
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(changes(again), QStringList{});
    // A second run has no chown, chmod or create lines, and its output begins with the message
    // that there is nothing to change.
    EXPECT_TRUE(again.out.startsWith(QStringLiteral("変えるものはありません。\n"))) << again.out.toStdString();
    EXPECT_EQ(snapshot(), once);
}

TEST_F(SetupShare, refusesWhatWasPlantedWhereOthersWriteAndChangesNothing)
{
    // Each case plants one entry in a folder the groups may write. plant returns the system call's
    // result, which is 0 on success.
    struct Case {
        const char* name;
        QString planted;
        std::function<int(const QByteArray& planted, const QByteArray& outside)> plant;
    };
    const Case cases[] = {
        {"a symbolic link in the results folder", QStringLiteral("juku/共有/関連図/成績累積データ9.dat"),
         [](const QByteArray& p, const QByteArray& outside) { return ::symlink(outside.constData(), p.constData()); }},
        {"a link to a folder in the catalogue's folder", QStringLiteral("juku/共有/関連図/data/絵2"),
         [this](const QByteArray& p, const QByteArray&) {
             // A link to the whole temporary tree, placed inside the catalogue's picture folder.
             return ::symlink(QFile::encodeName(tree.root()).constData(), p.constData());
         }},
        {"a named pipe in the catalogue's folder", QStringLiteral("juku/共有/関連図/data/関連図目次.lock"),
         [](const QByteArray& p, const QByteArray&) { return ::mkfifo(p.constData(), 0666); }},
        {"a second name of a file outside", QStringLiteral("juku/共有/関連図/タイム回数データ4.txt"),
         [](const QByteArray& p, const QByteArray& outside) { return ::link(outside.constData(), p.constData()); }},
        {"a second name of a file outside, deep in the catalogue", QStringLiteral("juku/共有/関連図/data/絵/b.bmp"),
         [](const QByteArray& p, const QByteArray& outside) { return ::link(outside.constData(), p.constData()); }},
        {"the journal as a link", QStringLiteral("juku/共有/関連図/成績累積データtemp.dat"),
         [](const QByteArray& p, const QByteArray& outside) { return ::symlink(outside.constData(), p.constData()); }},
    };
    const QByteArray outside = QFile::encodeName(tree.path(QStringLiteral("outside.txt")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray planted = QFile::encodeName(tree.path(c.planted));
        // An ASSERT failing here ends the whole test, so a case that cannot plant its entry stops
        // the remaining cases.
        ASSERT_EQ(c.plant(planted, outside), 0);
        const Snapshot before = snapshot();
        // The dry run and the real run must both exit with 1, name the planted path in the error,
        // and print no change lines.
        for (const QStringList& extra : {QStringList{QStringLiteral("--dry-run")}, QStringList{}}) {
            const ToolRun r = setup(extra);
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.err.contains(tree.path(c.planted))) << r.err.toStdString();
            EXPECT_EQ(changes(r), QStringList{}) << r.out.toStdString();
        }
        // One snapshot covers both runs, so a real run that changed anything before refusing would
        // show here.
        EXPECT_EQ(snapshot(), before);
        // unlink removes only the planted name (link, pipe or second name); outside.txt keeps its
        // data, and the next case starts from a tree without the entry.
        ASSERT_EQ(::unlink(planted.constData()), 0);
    }
}

TEST_F(SetupShare, refusesADataRootOutsideTheTree)
{
    // Same line as in SetUp with juku/共有/ dropped, so the data root becomes the temporary folder
    // itself, which holds juku.
    tree.writeText(QStringLiteral("juku/パスデータ.txt"), QStringLiteral("\"%1\",2,3,4,5,6,7,8,9,10\n").arg(tree.root()));
    const Snapshot before = snapshot();
    const ToolRun r = setup();
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ツリーの外は変えません"))) << r.err.toStdString();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SetupShare, refusesToChangeAnythingForAnAccountOtherThanRoot)
{
    const Snapshot before = snapshot();
    // uid 7920 with the teachers' group as its primary group and both groups as supplementary
    // groups.
    const kz::test::Account teacher{7920, kTeachers, {kStudents, kTeachers}};
    // The check runs inside the account switch, and the lambda's result is what comes back: 0 only
    // when the tool exits with 1 and its error begins with the must-run-as-root message.
    EXPECT_EQ(kz::test::runAs(teacher,
                              [&] {
                                  const ToolRun r = setup();
                                  return r.code == 1 && r.err.startsWith(QStringLiteral("setup-share は root で実行"))
                                             ? 0
                                             : 1;
                              }),
              0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SetupShare, refusesAGroupThatDoesNotExist)
{
    // A group name that cannot be looked up is a usage error with exit code 2, not the exit code 1
    // of a refused tree; this test takes no snapshot.
    const ToolRun r = kz::test::runToolHere({QStringLiteral("setup-share"), tree.path(QStringLiteral("juku")),
                                             QStringLiteral("--students"), QStringLiteral("kz-no-such-group"),
                                             QStringLiteral("--teachers"), QString::number(kTeachers)},
                                            tree.root(), QDateTime::currentDateTime());
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("グループ「kz-no-such-group」がありません\n"))) << r.err.toStdString();
}

} // namespace
