// kanrenzu-tool print-worksheet and print-content on the demonstration tree: pages, their
// orientation and the words on the question and answer sheets.
#include "demotree.h"
#include "guiapp.h"
#include "pdftext.h"
#include "toolrun.h"
#include "tool/tool.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kz::test::ToolRun;

class PrintTool : public ::testing::Test {
protected:
    // One GUI application for the suite, made before its first test, for drawing the pages.
    static void SetUpTestSuite() { kz::test::ensureGuiApplication(); }
    ToolRun run(const QStringList& args)
    {
        // A fixed current time for every run.
        return kz::test::runToolHere(args, kz::test::demoAppFolder(), QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    }
    // A path in this test's own temporary folder.
    QString pdf(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// The worksheet several tests print.
const QString kFlowers = QStringLiteral("12345-0012花のつくり.txt");

// Wider than tall means landscape.
bool landscape(const QSizeF& s) { return s.width() > s.height(); }

TEST_F(PrintTool, printWorksheetPutsBothSheetsOnOneLandscapePage)
{
    // The default layout puts question and answer sheet side by side on one page.
    const ToolRun r = run({QStringLiteral("print-worksheet"), kFlowers, QStringLiteral("--pdf"), pdf("one.pdf")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(kz::test::pdfPageCount(pdf("one.pdf")), 1);
    EXPECT_TRUE(landscape(kz::test::pdfPageSize(pdf("one.pdf"), 1)));
    const QString text = kz::test::pdfText(pdf("one.pdf"));
    EXPECT_EQ(text.count(QStringLiteral("花のつくり")), 2) << "the title on both sheets";
    // A blank's word appears once, on the answer sheet only.
    EXPECT_EQ(text.count(QStringLiteral("被子植物")), 1) << "a blank's word only on the answer sheet";
    EXPECT_EQ(text.count(QStringLiteral("果実")), 1);
    EXPECT_EQ(text.count(QStringLiteral("めしべの先")), 2) << "a blue label on both";
    // A label marked "＊" appears on neither sheet.
    EXPECT_FALSE(text.contains(QStringLiteral("胞子"))) << "a \"＊\" label is never printed";
}

TEST_F(PrintTool, printWorksheetInTwoPagesPrintsTheQuestionSheetFirst)
{
    const QString file = QStringLiteral("12345-0012光合成と呼吸.txt");
    // With --layout two each sheet gets its own portrait page.
    const ToolRun r = run({QStringLiteral("print-worksheet"), file, QStringLiteral("--pdf"), pdf("two.pdf"),
                           QStringLiteral("--layout"), QStringLiteral("two")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(kz::test::pdfPageCount(pdf("two.pdf")), 2);
    EXPECT_FALSE(landscape(kz::test::pdfPageSize(pdf("two.pdf"), 1)));
    EXPECT_FALSE(landscape(kz::test::pdfPageSize(pdf("two.pdf"), 2)));
    const QString question = kz::test::pdfText(pdf("two.pdf"), 1);
    const QString answer = kz::test::pdfText(pdf("two.pdf"), 2);
    // The sentences below the diagram: blanks empty on the question sheet, answers on the other.
    EXPECT_TRUE(question.contains(QStringLiteral("〔1〕"))) << question.toStdString();
    // Blanks stay empty brackets on the question sheet and hold their word on the answer sheet.
    EXPECT_TRUE(question.contains(QStringLiteral("【】"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("【光合成】")));
    EXPECT_TRUE(answer.contains(QStringLiteral("【光合成】"))) << answer.toStdString();
    EXPECT_FALSE(answer.contains(QStringLiteral("【】")));
    EXPECT_FALSE(answer.contains(QStringLiteral("＊")));
}

TEST_F(PrintTool, printContentPrintsEveryWorksheetInCatalogueOrder)
{
    // Content 2 has three worksheets, one page each, in catalogue order.
    const ToolRun r = run({QStringLiteral("print-content"), QStringLiteral("2"), QStringLiteral("--pdf"), pdf("c.pdf")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(kz::test::pdfPageCount(pdf("c.pdf")), 3);
    EXPECT_TRUE(kz::test::pdfText(pdf("c.pdf"), 1).startsWith(QStringLiteral("花のつくり")));
    EXPECT_TRUE(kz::test::pdfText(pdf("c.pdf"), 2).startsWith(QStringLiteral("光合成と呼吸")));
    EXPECT_TRUE(kz::test::pdfText(pdf("c.pdf"), 3).startsWith(QStringLiteral("植物のなかま分け")));

    const ToolRun two = run({QStringLiteral("print-content"), QStringLiteral("2"), QStringLiteral("--pdf"), pdf("c2.pdf"),
                             QStringLiteral("--layout"), QStringLiteral("two")});
    ASSERT_EQ(two.code, 0) << two.err.toStdString();
    // The two-page layout doubles that to six.
    EXPECT_EQ(kz::test::pdfPageCount(pdf("c2.pdf")), 6);
}

TEST_F(PrintTool, printContentPrintsContinuationPagesAfterTheirWorksheet)
{
    // Content 1 ends with 県庁所在地, continued on 県庁所在地その２ (not in the catalogue).
    for (const char* layout : {"one", "two"}) {
        // The same check for both layouts, each into its own file.
        const QString file = pdf(QStringLiteral("c1-%1.pdf").arg(QLatin1String(layout)));
        const ToolRun r = run({QStringLiteral("print-content"), QStringLiteral("1"), QStringLiteral("--pdf"), file,
                               QStringLiteral("--layout"), QLatin1String(layout)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // Pages per worksheet: one for "one", two for "two".
        const int perSheet = QLatin1String(layout) == QLatin1String("one") ? 1 : 2;
        // Four worksheets in all, the continuation counted, as the last output cell "4" says.
        ASSERT_EQ(kz::test::pdfPageCount(file), 4 * perSheet);
        EXPECT_TRUE(r.out.endsWith(QStringLiteral("\t4\n"))) << r.out.toStdString();
        // The third and fourth worksheets start at pages 2*perSheet+1 and 3*perSheet+1: pages 3
        // and 4 for "one", 5 and 7 for "two".
        const QString first = kz::test::pdfText(file, 2 * perSheet + 1);
        const QString second = kz::test::pdfText(file, 3 * perSheet + 1);
        // The title first on each page (an ideographic space may stay in it).
        EXPECT_TRUE(first.startsWith(QStringLiteral("県名とちがう県庁所在地")) && first.left(16).contains(QStringLiteral("その１")))
            << first.toStdString();
        EXPECT_TRUE(second.startsWith(QStringLiteral("県名とちがう県庁所在地")) && second.left(16).contains(QStringLiteral("その２")))
            << second.toStdString();
    }
}

TEST_F(PrintTool, refusalsSayWhyAndWriteNoPdf)
{
    // Content 3 has no worksheet to print: code 1 and a message naming the content's item.
    const ToolRun empty = run({QStringLiteral("print-content"), QStringLiteral("3"), QStringLiteral("--pdf"), pdf("e.pdf")});
    EXPECT_EQ(empty.code, 1);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("江戸時代"))) << empty.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf("e.pdf")));

    // A worksheet file that does not exist: code 1 and its name in the message.
    const ToolRun missing = run({QStringLiteral("print-worksheet"), QStringLiteral("ない.txt"), QStringLiteral("--pdf"), pdf("m.pdf")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("ない.txt"))) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf("m.pdf")));

    // An unknown layout, a missing --pdf and an unknown content are usage problems, code 2.
    EXPECT_EQ(run({QStringLiteral("print-worksheet"), kFlowers, QStringLiteral("--pdf"), pdf("x.pdf"),
                   QStringLiteral("--layout"), QStringLiteral("three")}).code, 2);
    EXPECT_EQ(run({QStringLiteral("print-worksheet"), kFlowers}).code, 2) << "no --pdf";
    EXPECT_EQ(run({QStringLiteral("print-content"), QStringLiteral("9"), QStringLiteral("--pdf"), pdf("x.pdf")}).code, 2);
}

} // namespace
