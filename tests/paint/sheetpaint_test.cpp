// The printed sheets as a PDF holds them: the words of each half, a missing picture's name on its
// placeholder, sentences below the diagram, and the window pages in their numbers of copies.
#include "../preview/previewfixture.h"
#include "casenames.h"
#include "pdftext.h"

#include "guiapp.h"
#include "paint/pdfpages.h"
#include "paint/sheetpaint.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kz;
using namespace kz::test;

namespace {

// Each test gets a fresh temporary folder and picture cache. It also gets a scene shown from a
// title, four labels, a record naming a picture file that does not exist, and a sentence with
// bracketed answers.
class SheetPaint : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kz::test::ensureGuiApplication(); }

    // Every call writes sheet.pdf in the same folder, so a later print in one test overwrites the
    // earlier one. A failed finish is reported with the writer's error text, but the path is still
    // returned.
    QString print(const PreviewScene& scene, PrintLayout layout)
    {
        const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
        PdfPages pdf(path, paint::pageOrientation(layout));
        paint::printSheets(pdf, scene, layout, pictures);
        EXPECT_TRUE(pdf.finish()) << pdf.error().toStdString();
        return path;
    }

    QTemporaryDir dir;
    paint::PictureCache pictures;
    PreviewTree t;
    PreviewScene scene = t.show(
        titleRecord(QStringLiteral("火山")) + labelRecord(1, QStringLiteral("マグマ"), 16711680)
        + labelRecord(2, QStringLiteral("溶岩"), 0, {{4, "3000"}}) + labelRecord(3, QStringLiteral("＊火山灰"), 0, {{4, "6000"}})
        + labelRecord(4, QStringLiteral("噴火口"), 0, {{4, "9000"}, {8, "255"}})
        + record({{2, "Image1"}, {3, "1"}, {4, "600"}, {5, "3000"}, {6, "3000"}, {7, "3000"}, {8, "なくなった絵.png"}})
        + record({{2, "空欄問題"}, {11, "地下の【1マグマ】が冷えると【2岩石】になる。＊砂"}}));
};

TEST_F(SheetPaint, theOnePageLayoutHasTheQuestionHalfEmptyAndTheAnswerHalfFilled)
{
    const QString path = print(scene, PrintLayout::OnePage);
    ASSERT_EQ(pdfPageCount(path), 1);
    const QSizeF size = pdfPageSize(path, 1);
    // 842 by 595 points is A4 landscape; the two tolerances allow for rounding.
    EXPECT_NEAR(size.width(), 842, 1);
    EXPECT_NEAR(size.height(), 595, 1);
    const QString text = pdfText(path);
    EXPECT_EQ(text.count(QStringLiteral("溶岩")), 1);
    EXPECT_EQ(text.count(QStringLiteral("噴火口")), 1);
    EXPECT_EQ(text.count(QStringLiteral("マグマ")), 3) << "the blue label twice and the answer sentence";
    EXPECT_FALSE(text.contains(QStringLiteral("火山灰")));
    EXPECT_FALSE(text.contains(QStringLiteral("砂")));
    EXPECT_EQ(text.count(QStringLiteral("なくなった絵.png")), 2) << "a missing picture shows its name";
    // The question half prints the sentence with its brackets emptied and the answer half with
    // them filled. A part starting with ＊ is printed nowhere, neither 砂 here nor the label ＊火山灰.
    EXPECT_TRUE(text.contains(QStringLiteral("〔1〕地下の【】が冷えると【】になる。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("〔1〕地下の【マグマ】が冷えると【岩石】になる。")));
}

TEST_F(SheetPaint, theTwoPageLayoutPrintsTheQuestionPageFirst)
{
    const QString path = print(scene, PrintLayout::TwoPages);
    ASSERT_EQ(pdfPageCount(path), 2);
    // A width smaller than the height means the question page is portrait.
    EXPECT_LT(pdfPageSize(path, 1).width(), pdfPageSize(path, 1).height());
    EXPECT_FALSE(pdfText(path, 1).contains(QStringLiteral("溶岩")));
    EXPECT_TRUE(pdfText(path, 2).contains(QStringLiteral("溶岩")));
}

TEST_F(SheetPaint, theWindowIsPrintedAsAnswerPagesThenQuestionPagesInTheirCopies)
{
    const QString path = dir.filePath(QStringLiteral("window.pdf"));
    PdfPages pdf(path, QPageLayout::Landscape);
    // The 5 returned matches the 2 + 3 pages. The first two pages show 溶岩 and the last three do
    // not, so this call puts the answer pages first.
    EXPECT_EQ(paint::printWindowPages(pdf, scene, 2, 3, true, pictures), 5);
    ASSERT_TRUE(pdf.finish());
    ASSERT_EQ(pdfPageCount(path), 5);
    for (int page = 1; page <= 2; ++page) {
        EXPECT_TRUE(pdfText(path, page).contains(QStringLiteral("溶岩"))) << page;
        EXPECT_FALSE(pdfText(path, page).contains(QStringLiteral("噴火口"))) << "a label on red is hidden";
    }
    for (int page = 3; page <= 5; ++page) {
        EXPECT_FALSE(pdfText(path, page).contains(QStringLiteral("溶岩"))) << page;
        EXPECT_TRUE(pdfText(path, page).contains(QStringLiteral("マグマ"))) << "blue stays";
    }
}

// The sentence numbers as printed, in the order drawn, split into runs that count up by one.
QList<QList<int>> numberRuns(const QString& text)
{
    // Consecutive numbers form one run: "〔1〕〔2〕〔1〕〔2〕" gives [[1,2],[1,2]], and "〔3〕〔5〕" gives
    // [[3],[5]].
    QList<QList<int>> runs;
    static const QRegularExpression number(QStringLiteral("〔(\\d+)〕"));
    for (auto m = number.globalMatch(text); m.hasNext();) {
        const int n = m.next().captured(1).toInt();
        // A new run starts at the first number and at each number that does not follow the
        // previous one by one.
        if (runs.isEmpty() || runs.last().last() + 1 != n)
            runs.append(QList<int>());
        runs.last() << n;
    }
    return runs;
}

// name labels the case through ByName(), while sentences and filler are passed to sentenceSheet.
struct FlowCase {
    const char* name;
    PrintLayout layout;
    int sentences;
    int filler;
};

class SentenceFlow : public SheetPaint, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(SentenceFlow, printsEverySentenceWholeOnBothSheetsInOrder)
{
    const FlowCase& c = GetParam();
    const QString path = print(t.show(sentenceSheet(c.sentences, c.filler)), c.layout);
    const int pages = pdfPageCount(path);
    ASSERT_GE(pages, 1);
    QList<int> question, answer;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(path, page);
        const QList<QList<int>> runs = numberRuns(text);
        // One page shows a run of each sheet side by side; two pages show one sheet a page.
        if (c.layout == PrintLayout::OnePage) {
            // On the one-page layout, the first run on a page belongs to the question sheet and
            // the second to the answer sheet.
            ASSERT_EQ(runs.size(), 2) << "page " << page << ": " << text.toStdString();
            question += runs[0];
            answer += runs[1];
        } else {
            // On two pages, a page containing 答 counts as an answer page and any other page as a
            // question page.
            ASSERT_EQ(runs.size(), 1) << "page " << page << ": " << text.toStdString();
            (text.contains(QStringLiteral("答")) ? answer : question) += runs[0];
        }
    }
    // Collected across pages, each sheet must list 1..sentences exactly once and in order, with no
    // number missing, repeated or out of place.
    QList<int> all;
    for (int n = 1; n <= c.sentences; ++n)
        all << n;
    EXPECT_EQ(question, all);
    EXPECT_EQ(answer, all);
    const QString text = pdfText(path);
    for (int n = 1; n <= c.sentences; ++n) {
        // Numbers are zero-padded to two digits, so 7 becomes "07".
        const QString nn = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        // 始nn and 終nn each appear twice, once per sheet, so no sentence loses its first or last
        // line at a page break. 【答nn】 appears once because only the answer sheet fills the
        // brackets.
        EXPECT_EQ(text.count(QStringLiteral("始") + nn), 2) << nn.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("終") + nn), 2) << "the last line of " << nn.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("【答") + nn + QStringLiteral("】")), 1) << nn.toStdString();
    }
}

// Filler 22 and 150 are each printed on both layouts, with twenty sentences each time.
INSTANTIATE_TEST_SUITE_P(Cases, SentenceFlow, ::testing::Values(
    FlowCase{"twenty of fifty characters on one page", PrintLayout::OnePage, 20, 22},
    FlowCase{"twenty of fifty characters on two pages", PrintLayout::TwoPages, 20, 22},
    FlowCase{"twenty of seven lines on one page", PrintLayout::OnePage, 20, 150},
    FlowCase{"twenty of seven lines on two pages", PrintLayout::TwoPages, 20, 150}),
    ByName());

} // namespace
