// The printed sheets as a PDF holds them: the words of each half, a missing picture's name on its
// placeholder, sentences below the diagram, and the window pages in their numbers of copies.
#include "../preview/previewfixture.h"
#include "pdftext.h"

#include "guiapp.h"
#include "paint/pdfpages.h"
#include "paint/sheetpaint.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kz;
using namespace kz::test;

namespace {

class SheetPaint : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kz::test::ensureGuiApplication(); }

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
    EXPECT_NEAR(size.width(), 842, 1);
    EXPECT_NEAR(size.height(), 595, 1);
    const QString text = pdfText(path);
    EXPECT_EQ(text.count(QStringLiteral("溶岩")), 1);
    EXPECT_EQ(text.count(QStringLiteral("噴火口")), 1);
    EXPECT_EQ(text.count(QStringLiteral("マグマ")), 3) << "the blue label twice and the answer sentence";
    EXPECT_FALSE(text.contains(QStringLiteral("火山灰")));
    EXPECT_FALSE(text.contains(QStringLiteral("砂")));
    EXPECT_EQ(text.count(QStringLiteral("なくなった絵.png")), 2) << "a missing picture shows its name";
    EXPECT_TRUE(text.contains(QStringLiteral("〔1〕地下の【】が冷えると【】になる。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("〔1〕地下の【マグマ】が冷えると【岩石】になる。")));
}

TEST_F(SheetPaint, theTwoPageLayoutPrintsTheQuestionPageFirst)
{
    const QString path = print(scene, PrintLayout::TwoPages);
    ASSERT_EQ(pdfPageCount(path), 2);
    EXPECT_LT(pdfPageSize(path, 1).width(), pdfPageSize(path, 1).height());
    EXPECT_FALSE(pdfText(path, 1).contains(QStringLiteral("溶岩")));
    EXPECT_TRUE(pdfText(path, 2).contains(QStringLiteral("溶岩")));
}

TEST_F(SheetPaint, theWindowIsPrintedAsAnswerPagesThenQuestionPagesInTheirCopies)
{
    const QString path = dir.filePath(QStringLiteral("window.pdf"));
    PdfPages pdf(path, QPageLayout::Landscape);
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

} // namespace
