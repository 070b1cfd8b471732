// A PDF written without a display: its pages in their orientations, and a clear error when the
// file cannot be written.
#include "guiapp.h"
#include "paint/pdfpages.h"

#include "guiapp.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kz;

namespace {

// A GUI application is ensured once for the suite, since painting text needs one.
class PdfPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kz::test::ensureGuiApplication(); }
};

// pageRect follows each page's orientation: wider than tall at first, taller than wide after
// newPage(Portrait). The finished file must start with %PDF and count two pages.
TEST_F(PdfPagesTest, writesALandscapePageAndThenAPortraitOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("問題.pdf"));
    PdfPages pdf(path, QPageLayout::Landscape);
    ASSERT_TRUE(pdf.isOpen()) << pdf.error().toStdString();
    const QRectF landscape = pdf.pageRect();
    EXPECT_GT(landscape.width(), landscape.height());
    pdf.painter().drawText(QPointF(100, 100), QStringLiteral("地理"));
    pdf.newPage(QPageLayout::Portrait);
    EXPECT_LT(pdf.pageRect().width(), pdf.pageRect().height());
    pdf.painter().drawText(QPointF(100, 100), QStringLiteral("答え"));
    ASSERT_TRUE(pdf.finish());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 2")) << "two pages";
}

// A PDF in a folder that does not exist fails at once: isOpen is false, the error carries the full
// path, and finish also reports failure.
TEST_F(PdfPagesTest, aFolderThatDoesNotExistIsReportedWithThePath)
{
    PdfPages pdf(QStringLiteral("/nonexistent-folder/問題.pdf"), QPageLayout::Portrait);
    EXPECT_FALSE(pdf.isOpen());
    EXPECT_TRUE(pdf.error().contains(QStringLiteral("/nonexistent-folder/問題.pdf")));
    EXPECT_FALSE(pdf.finish());
}

} // namespace
