/*
 * Runs kanrenzu-tool's commands with a fixed clock and checks their exit codes, tab-separated
 * output and messages. Most tests read the demo tree that runTool uses by default; the others
 * build a small tree with TestTree or AppTree and pass its program folder instead. The checks
 * expect exit code 0 for success, 1 for a problem found or a missing file, and 2 for bad usage or
 * a missing program folder. The waiting test locks a demo results file, so it relies on the tool
 * waiting for that lock rather than failing.
 */
#include "casenames.h"
#include "apptree.h"
#include "demotree.h"
#include "testtree.h"
#include "toolrun.h"
#include "tool/tool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using kz::test::ToolRun;

// One fixed time for every run, so output that depends on the date is the same whatever day the
// tests run.
const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 0));

ToolRun runTool(const QStringList& args, const QString& appFolder = kz::test::demoAppFolder())
{
    return kz::test::runToolHere(args, appFolder, kNow);
}

// On a clean tree, check prints only its header row on stdout; the summary goes to stderr and the
// exit code is 0.
TEST(ToolOnTheDemoTree, checkOfACleanTreePrintsOnlyTheHeaderAndSaysSo)
{
    const ToolRun r = runTool({QStringLiteral("check")});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.lines(), QStringList{QStringLiteral("severity\tfile\twhere\tmessage")});
    EXPECT_EQ(r.err, QStringLiteral("問題は見つかりませんでした。\n"));
}

TEST(ToolOnTheDemoTree, contentsListsEveryContentWithItsWorksheetsAndLevels)
{
    const ToolRun r = runTool({QStringLiteral("contents")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("content\tname\tworksheets\tlevels"));
    EXPECT_EQ(lines[1], QStringLiteral("1\t日本の地方と都道府県\t3\t6"));
    EXPECT_EQ(lines[3], QStringLiteral("3\t江戸時代\t0\t0"));
}

// Seven lines are the header and content 1's six levels, matching the 3 worksheets and 6 levels
// that contents reports, that is, two levels per worksheet.
TEST(ToolOnTheDemoTree, levelsDerivesTwoLevelsPerWorksheetFromTheCatalogue)
{
    const ToolRun r = runTool({QStringLiteral("levels"), QStringLiteral("1")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.lines();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("level\tname\tfile\tmark\todd\trecordable\ttarget\tminimum\tclearPoints\t"
                                       "clearCount\tmultiplier\tbanCount\tbanPoints\tjudgeDays\tbanDays"));
    // Levels 3 and 4 share the variant worksheet: its name loses the suffix, its mark is 2.
    const QStringList three = lines[3].split(u'\t');
    const QStringList four = lines[4].split(u'\t');
    EXPECT_EQ(three[1], QStringLiteral("東北地方の県"));
    EXPECT_EQ(three[3], QStringLiteral("2"));
    EXPECT_EQ(three[4], QStringLiteral("1"));
    EXPECT_EQ(four[4], QStringLiteral("0"));
    EXPECT_EQ(three[2], four[2]);
    EXPECT_EQ(three[6], four[6]);
    // The minimum line is five times the target, never below 300.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(u'\t');
        EXPECT_EQ(cells[7].toInt(), std::max(300, 5 * cells[6].toInt())) << lines[i].toStdString();
        EXPECT_EQ(cells[6].toInt() % 10, 0);
    }
}

// Slots must run 1, 2, 3… with no gaps, and every row's status must be 0, so entries not on the
// list are left out. At least one name must contain 先生.
TEST(ToolOnTheDemoTree, rosterListsOnlyListedStudentsWithBothGradeLabels)
{
    const ToolRun r = runTool({QStringLiteral("roster")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.lines();
    EXPECT_EQ(lines[0], QStringLiteral("slot\tnumber\tcohortYear\tgrade\tfullLabel\tlistLabel\tname\tstatus"));
    EXPECT_GE(lines.size(), 35);
    bool teacher = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(u'\t');
        ASSERT_EQ(cells.size(), 8);
        EXPECT_EQ(cells[0], QString::number(i));
        EXPECT_EQ(cells[7], QStringLiteral("0")) << "a student not listed was listed";
        teacher = teacher || cells[6].contains(QStringLiteral("先生"));
        const int grade = cells[3].toInt();
        // Only grades 1 to 6 are checked for the 小N list label; other grades may carry other
        // labels.
        if (grade >= 1 && grade <= 6) {
            EXPECT_EQ(cells[5], QStringLiteral("小%1").arg(grade));
        }
    }
    EXPECT_TRUE(teacher);
}

// Every listed key must be present, whatever its value; running again with seed 7 must give
// byte-for-byte the same JSON.
TEST(ToolOnTheDemoTree, worksheetPrintsTheLoadedPageAsJson)
{
    const ToolRun r = runTool({QStringLiteral("worksheet"), QStringLiteral("12345-0003日本の七地方.txt"),
                           QStringLiteral("--seed"), QStringLiteral("7")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonObject o = doc.object();
    for (const char* key : {"title", "ordered", "nextPage", "author", "labels", "wordList", "orderList",
                            "sentences", "pictures", "pictureRule", "itemCount", "allowance"})
        EXPECT_TRUE(o.contains(QLatin1String(key))) << key;
    EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QStringLiteral("日本の七地方"));
    EXPECT_FALSE(o.value(QStringLiteral("labels")).toArray().isEmpty());
    // The same seed draws the same numeric distractors.
    EXPECT_EQ(runTool({QStringLiteral("worksheet"), QStringLiteral("12345-0003日本の七地方.txt"),
                       QStringLiteral("--seed"), QStringLiteral("7")})
                  .out,
              r.out);
}

// Records are numbered from 1 in file order. Column 6 is the organisation code each demo record
// carries.
TEST(ToolOnTheDemoTree, resultsListsEveryRecordInFileOrderAndAsCsv)
{
    const ToolRun r = runTool({QStringLiteral("results"), QStringLiteral("1")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.lines();
    EXPECT_EQ(lines[0], QStringLiteral("record\tdate\ttime\tstudent\tlevel\tresult\torg"));
    ASSERT_GT(lines.size(), 100);
    const QStringList first = lines[1].split(u'\t');
    EXPECT_EQ(first[0], QStringLiteral("1"));
    EXPECT_TRUE(QDate::fromString(first[1], Qt::ISODate).isValid()) << first[1].toStdString();
    EXPECT_TRUE(QTime::fromString(first[2], QStringLiteral("HH:mm:ss")).isValid());
    EXPECT_EQ(first[6], QStringLiteral("12345"));

    // The CSV begins with a byte order mark, and its CRLF count equals the number of TSV lines,
    // header included, so every CSV row ends with CRLF.
    const ToolRun csv = runTool({QStringLiteral("results"), QStringLiteral("1"), QStringLiteral("--csv")});
    ASSERT_EQ(csv.code, 0);
    EXPECT_TRUE(csv.out.startsWith(QChar(0xFEFF)));
    EXPECT_TRUE(csv.out.contains(QStringLiteral("record,date,time,student,level,result,org\r\n")));
    EXPECT_EQ(csv.out.count(QStringLiteral("\r\n")), lines.size());
}

// One summary row per level, in the same order as levels. cleared is recomputed from periodCount
// (s[3]) ≥ clearCount (l[9]) and periodPoints (s[4]) ≥ clearPoints (l[8]); for example, clearCount
// 5 and clearPoints 300 with 6 and 280 in the period gives 0.
TEST(ToolOnTheDemoTree, summaryAgreesWithTheClearingRule)
{
    const ToolRun levels = runTool({QStringLiteral("levels"), QStringLiteral("1")});
    const ToolRun r = runTool({QStringLiteral("summary"), QStringLiteral("1"), QStringLiteral("5")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.lines();
    ASSERT_EQ(lines.size(), levels.lines().size());
    EXPECT_EQ(lines[0], QStringLiteral("level\ttodayCount\ttodayPoints\tperiodCount\tperiodPoints\tbanCount\t"
                                       "banPoints\ttotalCount\ttotalPoints\tpersonalBest\tcleared\toverPracticed"));
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList s = lines[i].split(u'\t');
        const QStringList l = levels.lines()[i].split(u'\t');
        const bool cleared = s[3].toInt() >= l[9].toInt() && s[4].toInt() >= l[8].toInt();
        EXPECT_EQ(s[10], cleared ? QStringLiteral("1") : QStringLiteral("0")) << lines[i].toStdString();
        EXPECT_LE(s[3].toInt(), s[7].toInt());
    }
}

// The rank is read from the first two characters of each row, and ranks only need to not decrease,
// so ties pass. ● must appear once, for student 16.
TEST(ToolOnTheDemoTree, rankingRowsAreInRankOrderAndMarkTheCurrentStudent)
{
    const ToolRun r = runTool({QStringLiteral("ranking"), QStringLiteral("1"), QStringLiteral("1"),
                               QStringLiteral("points"), QStringLiteral("--student"), QStringLiteral("16")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.lines();
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("row"));
    int previous = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const int rank = lines[i].left(2).trimmed().toInt();
        EXPECT_GE(rank, previous) << lines[i].toStdString();
        previous = rank;
    }
    EXPECT_EQ(r.out.count(QStringLiteral("●")), 1);

    // With the grade filter 中学生全体, every row must hold one of the marks Ⅰ, Ⅱ or Ⅲ.
    const ToolRun junior = runTool({QStringLiteral("ranking"), QStringLiteral("1"), QStringLiteral("1"),
                                    QStringLiteral("time"), QStringLiteral("--grade"), QStringLiteral("中学生全体")});
    ASSERT_EQ(junior.code, 0);
    for (const QString& row : junior.lines().mid(1))
        EXPECT_TRUE(row.contains(QStringLiteral("Ⅰ")) || row.contains(QStringLiteral("Ⅱ")) || row.contains(QStringLiteral("Ⅲ")))
            << row.toStdString();
}

// For each view of content 1 for student 16 at the given --now, there must be at least one row,
// each starting with a level of 1 or more.
TEST(ToolOnTheDemoTree, viewsListRowsPerLevel)
{
    for (const char* view : {"today", "period", "personal"}) {
        const ToolRun r = runTool({QStringLiteral("--now"), QStringLiteral("2026-12-11T20:00:00"), QStringLiteral("view"),
                                   QStringLiteral("1"), QString::fromLatin1(view), QStringLiteral("--student"),
                                   QStringLiteral("16")});
        ASSERT_EQ(r.code, 0) << view << r.err.toStdString();
        const QStringList lines = r.lines();
        EXPECT_EQ(lines[0], QStringLiteral("level\trow"));
        EXPECT_GT(lines.size(), 1) << view;
        for (const QString& line : lines.mid(1))
            EXPECT_GE(line.section(u'\t', 0, 0).toInt(), 1) << line.toStdString();
    }
}

// name becomes the test's name through ByName; args are the whole command line.
struct UsageCase {
    const char* name;
    QStringList args;
};

class ToolUsage : public testing::TestWithParam<UsageCase> {};

// Every case must exit with 2 and show the usage text on stderr.
TEST_P(ToolUsage, exitsWithTwoAndTheUsage)
{
    const ToolRun r = runTool(GetParam().args);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("使い方"))) << r.err.toStdString();
}

// Missing or unknown commands, contents that do not exist (9), a date or seed that does not parse,
// an unknown ranking kind, and a period of 6 that is out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolUsage,
    testing::Values(UsageCase{"noCommand", {}},
                    UsageCase{"anUnknownCommand", {QStringLiteral("frobnicate")}},
                    UsageCase{"levelsWithoutAContent", {QStringLiteral("levels")}},
                    UsageCase{"levelsOfAContentThatDoesNotExist", {QStringLiteral("levels"), QStringLiteral("9")}},
                    UsageCase{"aNowThatIsNotADate", {QStringLiteral("--now"), QStringLiteral("x"), QStringLiteral("check")}},
                    UsageCase{"rankingOfAnUnknownKind",
                              {QStringLiteral("ranking"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("best")}},
                    UsageCase{"viewWithAPeriodOutOfRange",
                              {QStringLiteral("view"), QStringLiteral("1"), QStringLiteral("period"), QStringLiteral("--period"), QStringLiteral("6")}},
                    UsageCase{"resultsOfAContentThatDoesNotExist", {QStringLiteral("results"), QStringLiteral("9")}},
                    UsageCase{"summaryOfAContentThatDoesNotExist",
                              {QStringLiteral("summary"), QStringLiteral("9"), QStringLiteral("1")}},
                    UsageCase{"rankingOfAContentThatDoesNotExist",
                              {QStringLiteral("ranking"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("points")}},
                    UsageCase{"viewOfAContentThatDoesNotExist",
                              {QStringLiteral("view"), QStringLiteral("9"), QStringLiteral("today")}},
                    UsageCase{"worksheetWithABadSeed",
                              {QStringLiteral("worksheet"), QStringLiteral("a.txt"), QStringLiteral("--seed"), QStringLiteral("x")}}),
    kz::test::ByName());

// Help is per command: ranking --help shows ranking's own usage line and must not mention the
// teacher-passcode option.
TEST(ToolHelp, givesTheVersionAndEachCommandsOwnUsage)
{
    const ToolRun version = runTool({QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("kanrenzu-tool 1."))) << version.out.toStdString();

    const ToolRun help = runTool({QStringLiteral("ranking"), QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("ranking CONTENT LEVEL KIND"))) << help.out.toStdString();
    EXPECT_FALSE(help.out.contains(QStringLiteral("teacher-passcode")));
}

// A program folder that does not exist exits with 2 before any header is printed, so stdout stays
// empty.
TEST(ToolErrors, aMissingProgramFolderIsNamedAsMissing)
{
    kz::test::TestTree tree;
    const ToolRun r = runTool({QStringLiteral("check")}, tree.path(QStringLiteral("ない/")));
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("プログラムのフォルダがありません"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

// Mode 0666 on the passcode file and 0777 on the program folder make check warn about each; a
// second passcode file in the shared data gets a warning that it is not used.
TEST(ToolCheck, warnsOfWhatEveryoneMayWriteAndOfAnOldPasscodeFileInTheSharedData)
{
    kz::test::AppTree t;
    const QString passcode = t.appFolder() + QStringLiteral("/先生パスコード.txt");
    t.tree.writeText(QStringLiteral("関連図/先生パスコード.txt"), QStringLiteral("$argon2id$v=19$x\r\n"));
    t.tree.writeText(QStringLiteral("共有/関連図/先生パスコード.txt"), QStringLiteral("$argon2id$v=19$y\r\n"));
    ::chmod(QFile::encodeName(passcode).constData(), 0666);
    ::chmod(QFile::encodeName(t.appFolder()).constData(), 0777);
    // The folder goes back to 0755 right after the run, before any expectation can fail.
    const ToolRun r = runTool({QStringLiteral("check")}, t.appFolder());
    ::chmod(QFile::encodeName(t.appFolder()).constData(), 0755);
    const auto has = [&](const QString& text) { return r.out.contains(text); };
    EXPECT_TRUE(has(QStringLiteral("プログラムのフォルダを、持ち主のほかにだれでも書き換えられます"))) << r.out.toStdString();
    // The row holds the file name, an empty where column, and the message.
    EXPECT_TRUE(has(QStringLiteral("先生パスコード.txt\t\t先生パスコードのファイルを、持ち主のほかにだれでも書き換えられます")))
        << r.out.toStdString();
    EXPECT_TRUE(has(QStringLiteral("共有データのフォルダにある先生パスコードのファイルは使われません"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("件が見つかりました。\n"))) << r.err.toStdString();
}

// Group 47101 gets the program data folder (02775) and the results file (0664), but the data root
// 共有 at 0700 lets only its owner through, so check must exit with 1 and say that the results file
// cannot be reached.
TEST(ToolCheck, reportsAResultsFolderThatTheAccountsWhichRecordCannotReach)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folders to a group";
    kz::test::AppTree t;
    // The results folder and its file are the group's, but the data root lets only its owner in.
    ASSERT_EQ(::chown(QFile::encodeName(t.programData()).constData(), 0, 47101), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(t.programData()).constData(), 02775), 0);
    const QString results = t.tree.writeBytes(QStringLiteral("共有/関連図/成績累積データ1.dat"), QByteArray(44, ' '));
    ASSERT_EQ(::chown(QFile::encodeName(results).constData(), 0, 47101), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(results).constData(), 0664), 0);
    const QString root = t.tree.path(QStringLiteral("共有"));
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0700), 0);
    const ToolRun r = runTool({QStringLiteral("check")}, t.appFolder());
    ::chmod(QFile::encodeName(root).constData(), 0755);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("このフォルダを通れないため、成績ファイルに届きません"))) << r.out.toStdString();
}

// Student number 12 appears twice (the second time with the flag that keeps 田中花子 off the list) and
// number 30 once. check must give one warning row for 12, naming the later entry and saying that
// the later one is used, and none for 30.
TEST(ToolCheck, warnsOnceOfAStudentNumberThatTwoEntriesCarry)
{
    kz::test::AppTree t;
    t.tree.writeText(QStringLiteral("共有/新名簿.txt"),
                     kz::test::rosterEntry(12, 2019, QStringLiteral("山田太郎")) + kz::test::rosterEntry(30, 2017, QStringLiteral("佐藤"))
                         + kz::test::rosterEntry(12, 2018, QStringLiteral("田中花子"), 1));
    const ToolRun r = runTool({QStringLiteral("check")}, t.appFolder());
    const QStringList rows = r.lines().filter(QStringLiteral("\t生徒番号 12\t"));
    ASSERT_EQ(rows.size(), 1) << r.out.toStdString();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("warning\t新名簿.txt\t"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("「田中花子」（3番目の生徒、3行目、一覧に出さない）"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("後の「田中花子」を使う"))) << rows[0].toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("生徒番号 30"))) << r.out.toStdString();

    // The roster listing warns of it too, and lists the listed entries as before.
    const ToolRun roster = runTool({QStringLiteral("roster")}, t.appFolder());
    EXPECT_EQ(roster.code, 0) << roster.err.toStdString();
    // 田中花子 is not listed, so the roster shows the header and two rows, and warns once on stderr.
    EXPECT_EQ(roster.lines().size(), 3); // the header, 山田太郎 and 佐藤
    EXPECT_EQ(roster.err.count(QStringLiteral("注意: ")), 1) << roster.err.toStdString();
    EXPECT_TRUE(roster.err.contains(QStringLiteral("（生徒番号 12）"))) << roster.err.toStdString();
}

TEST(ToolWaiting, aCommandWaitingForAnotherPcsLockSaysSoAfterASecond)
{
    // Content 1's results file in the demo data, which the tool reads in the results command
    // below.
    const QString file = kz::test::demoDataRoot() + QStringLiteral("関連図/成績累積データ1.dat");
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Zeroed fields leave l_start and l_len at 0, which locks the whole file.
    struct flock lock {};
    lock.l_type = F_WRLCK; // as another PC appending holds it
    lock.l_whence = SEEK_SET;
    // An OFD lock conflicts with a lock taken through any other open of the same file, even from
    // the same process, which a classic F_SETLK lock would not.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    // Closing the descriptor after 1.5 seconds releases the lock, so the command waits, prints its
    // message after about a second, and then succeeds.
    std::thread release([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::close(fd);
    });
    const ToolRun r = runTool({QStringLiteral("results"), QStringLiteral("1")});
    // join comes before the expectations, so the thread has closed the descriptor whatever they
    // find.
    release.join();
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("ほかのPCが成績ファイルを使っている"))) << r.err.toStdString();
    EXPECT_GT(r.lines().size(), 1);
}

// The program folder exists but has no path file: contents exits with 1 naming パスデータ.txt, and
// check exits with 1, giving the header and one error row.
TEST(ToolErrors, aMissingPathFileIsNamedAndExitsWithOne)
{
    kz::test::TestTree tree;
    tree.makeFolder(QStringLiteral("関連図"));
    const ToolRun contents = runTool({QStringLiteral("contents")}, tree.path(QStringLiteral("関連図/")));
    EXPECT_EQ(contents.code, 1);
    EXPECT_TRUE(contents.err.contains(QStringLiteral("パスデータ.txt"))) << contents.err.toStdString();

    const ToolRun check = runTool({QStringLiteral("check")}, tree.path(QStringLiteral("関連図/")));
    EXPECT_EQ(check.code, 1);
    ASSERT_EQ(check.lines().size(), 2);
    EXPECT_TRUE(check.lines()[1].startsWith(QStringLiteral("error\t"))) << check.out.toStdString();
}

} // namespace
