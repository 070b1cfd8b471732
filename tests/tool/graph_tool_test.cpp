// kanrenzu-tool graph on the demonstration tree: a student's graphs or a whole grade group's as
// A4 pages of a PDF, read back as words and pages; wrong arguments refused before anything is
// written.
#include "casenames.h"
#include "demotree.h"
#include "guiapp.h"
#include "toolrun.h"
#include "tool/tool.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

// A fixed current time for every run of the tool.
const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 0));

using kz::test::ToolRun;

// The GUI application is made once before the suite, for drawing the PDF pages.
class GraphTool : public testing::Test {
protected:
    static void SetUpTestSuite() { kz::test::ensureGuiApplication("test_tool_graph"); }
    ToolRun run(const QStringList& args)
    {
        // Every run is of the graph command with the given arguments after it.
        return kz::test::runToolHere(QStringList{u"graph"_s} + args, kz::test::demoAppFolder(), kNow);
    }
    // The words of page `page` (1-based), through pdftotext.
    static QString pageText(const QString& pdf, int page)
    {
        QProcess p;
        // -f and -l the same page extract that page alone; "-" sends the text to standard output.
        p.start(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), pdf, u"-"_s});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Reads the "Pages:" line of pdfinfo; -1 when there is none, as when pdfinfo fails.
    static int pages(const QString& pdf)
    {
        QProcess p;
        p.start(u"pdfinfo"_s, {pdf});
        p.waitForFinished(20000);
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
            if (line.startsWith(u"Pages:"_s))
                return line.mid(6).trimmed().toInt();
        return -1;
    }
    void SetUp() override
    {
        // A skip in SetUp skips the test body too.
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()
            || QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
            GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) are needed to read the PDF back";
    }
    // A new folder for each test, so a refused run's missing file is not hidden by an earlier one.
    QTemporaryDir dir;
    QString pdf() const { return dir.filePath(u"成績グラフ.pdf"_s); }
};

TEST_F(GraphTool, aStudentsGraphsAreThreeLevelsAPageWithTheSummaryBesideEach)
{
    // Levels 2 to 5 are four graphs: three on page 1, one on page 2, as the first page 1 and page
    // count 2 in the output say.
    const ToolRun r = run({u"1"_s, u"--pdf"_s, pdf(), u"--student"_s, u"3"_s, u"--levels"_s, u"2-5"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines(), (QStringList{u"student\tname\tfirstPage\tpages"_s, u"3\t山田　花音\t1\t2"_s}));
    EXPECT_EQ(pages(pdf()), 2);
    const QString first = pageText(pdf(), 1);
    const QString second = pageText(pdf(), 2);
    EXPECT_EQ(first.count(u"回数"_s), 3);
    EXPECT_EQ(second.count(u"回数"_s), 1);
    EXPECT_TRUE(first.contains(u"花音"_s) && second.contains(u"花音"_s)) << "each page names the student";
    EXPECT_TRUE(first.contains(u"(塾平均)"_s));
    EXPECT_TRUE(first.contains(u"東町教室 日本の七地方"_s)) << first.toStdString();
}

TEST_F(GraphTool, aGradeGroupGivesEveryStudentInRosterOrderEachFromAFreshPage)
{
    // Seven students of the grade, each with levels 1 to 4 on two pages, starting at pages 1, 3, …
    // 13: fourteen pages in all.
    const ToolRun r = run({u"1"_s, u"--pdf"_s, pdf(), u"--grade"_s, u"中３"_s, u"--levels"_s, u"1-4"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.lines();
    ASSERT_EQ(lines.size(), 8) << r.out.toStdString();
    EXPECT_EQ(lines[1], u"2\t山口　大輝\t1\t2"_s);
    EXPECT_EQ(lines[2], u"3\t山田　花音\t3\t2"_s);
    EXPECT_EQ(lines[7], u"8\t岡田　隼人\t13\t2"_s);
    EXPECT_EQ(pages(pdf()), 14);
    // Student 3 starts page 3 and no other student shares it.
    EXPECT_TRUE(pageText(pdf(), 3).contains(u"花音"_s));
    EXPECT_FALSE(pageText(pdf(), 3).contains(u"大輝"_s));
}

struct WrongCase {
    const char* name;
    QStringList args; // after the content number
    int code;
    // A fragment the error message must contain.
    const char16_t* message;
};

// Inherits the fixture, so the skip without poppler and the temporary folder hold for these cases.
class GraphToolRefuses : public GraphTool, public testing::WithParamInterface<WrongCase> {};

TEST_P(GraphToolRefuses, withAClearMessageAndNoFile)
{
    const WrongCase& c = GetParam();
    QStringList args = c.args;
    // "OUT" becomes this test's PDF path, so the check below sees whether a refused run wrote it.
    args.replaceInStrings(u"OUT"_s, pdf());
    const ToolRun r = run(args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.err.contains(QString::fromUtf16(c.message))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf()));
}

// Code 2 for every wrong argument, including a student or grade item not found; code 1 only for
// content 3, which has no levels.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphToolRefuses,
    testing::Values(
        WrongCase{"no PDF named", {u"1"_s, u"--student"_s, u"3"_s}, 2, u"--pdf"},
        WrongCase{"neither student nor grade", {u"1"_s, u"--pdf"_s, u"OUT"_s}, 2, u"どちらか一つ"},
        WrongCase{"both student and grade",
                  {u"1"_s, u"--pdf"_s, u"OUT"_s, u"--student"_s, u"3"_s, u"--grade"_s, u"中３"_s}, 2,
                  u"どちらか一つ"},
        WrongCase{"levels the wrong way round",
                  {u"1"_s, u"--pdf"_s, u"OUT"_s, u"--student"_s, u"3"_s, u"--levels"_s, u"5-2"_s}, 2,
                  u"小さいレベルから"},
        WrongCase{"a level above the content's",
                  {u"1"_s, u"--pdf"_s, u"OUT"_s, u"--student"_s, u"3"_s, u"--levels"_s, u"1-7"_s}, 2,
                  u"1 から 6"},
        WrongCase{"a student not on the roster", {u"1"_s, u"--pdf"_s, u"OUT"_s, u"--student"_s, u"999"_s},
                  2, u"名簿にありません"},
        WrongCase{"an unknown grade item", {u"1"_s, u"--pdf"_s, u"OUT"_s, u"--grade"_s, u"高１"_s}, 2,
                  u"--grade"},
        WrongCase{"a content without levels", {u"3"_s, u"--pdf"_s, u"OUT"_s, u"--grade"_s, u"中３"_s}, 1,
                  u"レベルがありません"}),
    kz::test::ByName());

TEST_F(GraphTool, aPdfThatCannotBeWrittenIsReportedWithItsPath)
{
    // A folder that does not exist, so the PDF cannot be written.
    const QString path = u"/nonexistent-folder/成績グラフ.pdf"_s;
    const ToolRun r = run({u"1"_s, u"--pdf"_s, path, u"--student"_s, u"3"_s});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(path)) << r.err.toStdString();
}

} // namespace
