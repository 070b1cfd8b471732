// check against the layout setup-share lays on the README's school tree: nothing wrong there, for
// whoever runs it and whichever group it judges for, also after a teacher's correction; and every
// loosening of that layout named with its file and what it allows.
#include "accounts.h"
#include "platform/filelock.h"
#include "readmeschool.h"
#include "results/recordedit.h"
#include "toolrun.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kz::test::ReadmeSchool;
using kz::test::ToolRun;

// The same moment is handed to every tool run in this file, so the reports do not depend on the
// clock.
const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 0));

// Paths in the local file-name encoding, for chmod and chown.
QByteArray native(const QString& p)
{
    return QFile::encodeName(p);
}

// The lines of a report that are errors or warnings (notices are nothing wrong).
QStringList wrong(const ToolRun& r)
{
    // Keeps whole lines whose first tab-separated cell is "error" or "warning"; an empty result
    // means the report found nothing wrong.
    QStringList out;
    for (const QString& line : r.lines())
        if (line.startsWith(QStringLiteral("error\t")) || line.startsWith(QStringLiteral("warning\t")))
            out << line;
    return out;
}

class CheckOnTheReadmeLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!kz::test::canSwitchAccounts())
            GTEST_SKIP() << "needs root to lay the school's owners and groups";
        // Each test of this fixture and of its parameterised subclass starts from the layout
        // setup-share leaves; a nonzero exit stops the test with both outputs, and the output is
        // kept for the checks on setup-share's own verdict.
        const ToolRun r = kz::test::runToolHere(school.setupShareArguments(), school.appFolder(), kNow);
        ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
        setupOut = r.out;
    }

    // Runs check on the same program folder at kNow; `extra`, such as --as-group and a group,
    // follows the word "check".
    ToolRun check(const QStringList& extra = {}) const
    {
        return kz::test::runToolHere(QStringList{QStringLiteral("check")} + extra, school.appFolder(), kNow);
    }

public:
    QString results(const QString& name) const { return school.results(name); }
    // Paths under the shared data folder juku/共有/, for the catalogue folder and the worksheets
    // beside the results folder.
    QString dataPath(const QString& relative) const { return school.tree.path(QStringLiteral("juku/共有/") + relative); }
    // Relative to the program folder juku/関連図/, so program("../パスデータ.txt") reaches juku/パスデータ.txt,
    // the path file one level up.
    QString program(const QString& name) const { return school.appFolder() + name; }

protected:
    // Built with the fixture, before SetUp, so the demonstration tree, programs, passcode and
    // three results files exist when setup-share runs.
    ReadmeSchool school;
    QString setupOut;
};

TEST_F(CheckOnTheReadmeLayout, findsNothingWrongForAnyGroupOrAccountNorAfterATeachersCorrection)
{
    // setup-share's own verdict ends its run, with the numbers of the groups.
    EXPECT_TRUE(setupOut.contains(QStringLiteral("生徒 kz-students（番号 7900）、先生 kz-teachers（番号 7901）")))
        << setupOut.toStdString();
    EXPECT_TRUE(setupOut.endsWith(QStringLiteral("check はエラーを見つけませんでした。\n"))) << setupOut.toStdString();
    // The test expects this sentence exactly twice in setup-share's output.
    EXPECT_EQ(setupOut.count(QStringLiteral("問題は見つかりませんでした。")), 2) << setupOut.toStdString();

    // Judges the tree five ways: check with no group named, as kz-students and as kz-teachers,
    // then as taro and as sato-sensei; any nonzero code, any error or warning line, or an err
    // other than the single no-problem line fails under the label `when`.
    const auto allClean = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("--as-group"), QStringLiteral("kz-students")},
                                         QStringList{QStringLiteral("--as-group"), QStringLiteral("kz-teachers")}}) {
            const ToolRun r = check(extra);
            EXPECT_EQ(r.code, 0) << extra.join(u' ').toStdString() << "\n" << r.out.toStdString();
            EXPECT_EQ(wrong(r), QStringList{}) << extra.join(u' ').toStdString();
            EXPECT_EQ(r.err, QStringLiteral("問題は見つかりませんでした。\n"));
        }
        // Run by a student or a teacher, it judges the same tree the same way.
        for (const kz::test::Account* who : {&kz::test::kTaro, &kz::test::kSatoSensei})
            EXPECT_EQ(kz::test::runAs(*who, [&] { return check().code; }), 0) << "uid " << who->uid;
    };
    allClean("as setup-share left it");

    // The correction runs under runAs with sato-sensei's account rather than as root; it removes
    // record 1 from content 2's results file, and the lambda's 0 is what runAs is expected to
    // return.
    EXPECT_EQ(kz::test::runAs(kz::test::kSatoSensei,
                              [&] {
                                  kz::PosixRecordStore store;
                                  kz::RecordEditor editor(store, school.results(ReadmeSchool::resultsName(2)));
                                  editor.remove(1, ReadmeSchool::record(1),
                                                {QStringLiteral("kyoushitsu-1"), kNow, QStringLiteral("sato-sensei")});
                                  return 0;
                              }),
              0);
    allClean("after a teacher's correction");
}

// A loosening of the layout, and the line of the report that must name it.
struct Loosening {
    const char* name;
    std::function<void(const CheckOnTheReadmeLayout&)> loosen;
    const char* severity;
    const char* file; // as the report shows it
    const char* says;
};

// ASSERT_EQ inside a void helper leaves only the helper on failure; the calling test goes on.
void mode(const QString& path, mode_t m)
{
    ASSERT_EQ(::chmod(native(path).constData(), m), 0) << path.toStdString();
}

void group(const QString& path, gid_t g)
{
    // Sets the owner to root and the group to `g`.
    ASSERT_EQ(::chown(native(path).constData(), 0, g), 0) << path.toStdString();
}

// Each parameter gets a fresh fixture, so setup-share lays the full layout again before every
// loosening.
class CheckNamesEveryLoosening : public CheckOnTheReadmeLayout, public ::testing::WithParamInterface<Loosening> {};

// The number 7900 that the README tree's kz-students group has, so the reports name it
// "kz-students".
constexpr gid_t kStudents = kz::test::kSchoolStudents;

// Each entry loosens one rule. Modes such as 02777 keep the folders' setgid bit while opening them
// to everyone, and a group change alone, as for the level table, gives the students the group's
// existing rights.
const Loosening kLoosenings[] = {
    {"the results folder writable by everyone",
     [](const CheckOnTheReadmeLayout& t) { mode(t.results({}), 02777); }, "error", "関連図/", "だれでも成績ファイルのフォルダに"},
    {"the results folder the students may create files in",
     [](const CheckOnTheReadmeLayout& t) { group(t.results({}), kStudents); mode(t.results({}), 02775); }, "error", "関連図/",
     "生徒（グループ「kz-students」）が成績ファイルのフォルダにファイルを作ったり"},
    {"the catalogue's folder writable by everyone",
     [](const CheckOnTheReadmeLayout& t) { mode(t.dataPath(QStringLiteral("関連図/data")), 02777); }, "error", "関連図/data",
     "だれでもこのフォルダに"},
    {"a level table writable by everyone",
     [](const CheckOnTheReadmeLayout& t) { mode(t.results(QStringLiteral("タイム回数データ1.txt")), 0666); }, "error",
     "関連図/タイム回数データ1.txt", "だれでも書き換えられます"},
    {"a level table the students may write",
     [](const CheckOnTheReadmeLayout& t) { group(t.results(QStringLiteral("タイム回数データ1.txt")), kStudents); }, "error",
     "関連図/タイム回数データ1.txt", "生徒（グループ「kz-students」）が書き換えられます"},
    {"a change log writable by everyone",
     [](const CheckOnTheReadmeLayout& t) { mode(t.results(QStringLiteral("成績累積データ1.dat.変更記録.txt")), 0666); }, "error",
     "関連図/成績累積データ1.dat.変更記録.txt", "だれでも書き換えられます"},
    {"the catalogue writable by everyone",
     [](const CheckOnTheReadmeLayout& t) { mode(t.dataPath(QStringLiteral("関連図/data/関連図目次.txt")), 0666); }, "error",
     "関連図/data/関連図目次.txt", "だれでも書き換えられます"},
    {"a worksheet the students may write",
     [](const CheckOnTheReadmeLayout& t) { group(t.dataPath(QStringLiteral("関連図/data/12345-0003日本の七地方.txt")), kStudents); }, "error",
     "関連図/data/12345-0003日本の七地方.txt", "生徒（グループ「kz-students」）が書き換えられます"},
    {"a results file writable by everyone",
     [](const CheckOnTheReadmeLayout& t) { mode(t.results(QStringLiteral("成績累積データ1.dat")), 0666); }, "error",
     "関連図/成績累積データ1.dat", "だれでも書き込めます"},
    {"a results file the students cannot write",
     [](const CheckOnTheReadmeLayout& t) { mode(t.results(QStringLiteral("成績累積データ1.dat")), 0644); }, "error",
     "関連図/成績累積データ1.dat", "生徒（グループ「kz-students」）が書き込めません"},
    {"the journal missing",
     [](const CheckOnTheReadmeLayout& t) { ASSERT_TRUE(QFile::remove(t.results(kz::rewriteFileName()))); }, "warning",
     "関連図/成績累積データtemp.dat", "ありません"},
    {"the journal a student owns",
     [](const CheckOnTheReadmeLayout& t) { ASSERT_EQ(::chown(native(t.results(kz::rewriteFileName())).constData(), 7910, 7901), 0); },
     "error", "関連図/成績累積データtemp.dat", "持ち主のアカウント「taro」は"},
    {"the journal the students may write",
     [](const CheckOnTheReadmeLayout& t) { group(t.results(kz::rewriteFileName()), kStudents); }, "error", "関連図/成績累積データtemp.dat",
     "グループ「kz-students」も書き込めますが"},
    {"a results file of a content the catalogue lacks",
     [](const CheckOnTheReadmeLayout& t) {
         // An empty results file with the students' group and 0664, as setup-share leaves the
         // others, so the only thing left to report is the missing content 9, which is a warning.
         QFile f(t.results(QStringLiteral("成績累積データ9.dat")));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.close();
         group(f.fileName(), kStudents);
         mode(f.fileName(), 0664);
     },
     "warning", "関連図/成績累積データ9.dat", "目次に内容 9 がない"},
    {"a content of the catalogue without its results file",
     [](const CheckOnTheReadmeLayout& t) { ASSERT_TRUE(QFile::remove(t.results(QStringLiteral("成績累積データ3.dat")))); }, "warning",
     "関連図/成績累積データ3.dat", "目次の内容 3 の成績ファイルがありません"},
    {"the path file writable by everyone",
     [](const CheckOnTheReadmeLayout& t) { mode(t.program(QStringLiteral("../パスデータ.txt")), 0666); }, "error", "パスデータ.txt",
     "持ち主のほかにだれでも"},
    {"a program writable by everyone",
     [](const CheckOnTheReadmeLayout& t) { mode(t.program(QStringLiteral("kanrenzu")), 0777); }, "error", "関連図/kanrenzu",
     "持ち主のほかにだれでも"},
    {"the passcode the students may write",
     [](const CheckOnTheReadmeLayout& t) {
         // The passcode given to the students' group and made group-writable, which the report
         // names by that group.
         group(t.program(QStringLiteral("先生パスコード.txt")), kStudents);
         mode(t.program(QStringLiteral("先生パスコード.txt")), 0664);
     },
     "error", "先生パスコード.txt", "グループ「kz-students」のアカウントも"},
    {"the program folder writable by everyone",
     [](const CheckOnTheReadmeLayout& t) { mode(t.program({}), 0777); }, "error", "関連図", "持ち主のほかにだれでも"},
};

TEST_P(CheckNamesEveryLoosening, withItsFileAndWhatItAllows)
{
    GetParam().loosen(*this);
    const ToolRun r = check();
    bool found = false;
    for (const QString& line : r.lines()) {
        // A matching line has exactly four tab-separated cells: cell 0 is the severity, cell 1
        // ends with the file, and cell 3 holds the wording. Cell 2 is not looked at.
        const QStringList cells = line.split(u'\t');
        if (cells.size() == 4 && cells[0] == QString::fromUtf8(GetParam().severity)
            && cells[1].endsWith(QString::fromUtf8(GetParam().file)) && cells[3].contains(QString::fromUtf8(GetParam().says)))
            found = true;
    }
    EXPECT_TRUE(found) << r.out.toStdString();
    // Errors make check exit 1 and warnings alone leave 0; "the journal missing", for example, is
    // a warning, so 0 is expected.
    EXPECT_EQ(r.code, QByteArray(GetParam().severity) == "error" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Layout, CheckNamesEveryLoosening, ::testing::ValuesIn(kLoosenings),
                         [](const ::testing::TestParamInfo<Loosening>& info) {
                             // Test names are built from the descriptions with every byte that is
                             // not a letter or digit turned into '_', so "the journal missing"
                             // becomes the_journal_missing.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Groups known only by their numbers: on another PC the same numbers may be other groups.
TEST(CheckOfNamelessGroups, warnsThatEveryPcMustGiveTheNumbersTheSameGroups)
{
    if (!kz::test::canSwitchAccounts())
        GTEST_SKIP() << "needs root to lay the school's owners and groups";
    ReadmeSchool school;
    // setup-share is given bare group numbers, 7950 and 7951, in place of names.
    const QStringList args{QStringLiteral("setup-share"), school.treeFolder(), QStringLiteral("--students"), QStringLiteral("7950"),
                           QStringLiteral("--teachers"), QStringLiteral("7951")};
    const ToolRun setup = kz::test::runToolHere(args, school.appFolder(), kNow);
    // Each number without a name on this PC is reported separately, and the output includes a
    // groupadd -g command for the students' number; setup's exit code is not checked here.
    EXPECT_TRUE(setup.out.contains(QStringLiteral("グループ番号 7950 にこのパソコンでの名前がありません"))) << setup.out.toStdString();
    EXPECT_TRUE(setup.out.contains(QStringLiteral("グループ番号 7951 にこのパソコンでの名前がありません"))) << setup.out.toStdString();
    EXPECT_TRUE(setup.out.contains(QStringLiteral("groupadd -g 7950"))) << setup.out.toStdString();
}

} // namespace
