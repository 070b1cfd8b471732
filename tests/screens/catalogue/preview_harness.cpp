// Shows the worksheet preview of a worksheet file and saves pictures of it (for looking at the
// preview and the print panel; not run by CTest).
//
//   preview_harness WORKSHEET WIDTH HEIGHT OUT_PREFIX
//
// Writes OUT_PREFIX-preview.png (the preview), OUT_PREFIX-panel.png (the print panel after
// "表示") and OUT_PREFIX-blanks.png (the blank questions panel).

#include "screens/catalogue/printpanel.h"
#include "screens/catalogue/worksheetpreview.h"
#include "widgets.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 5) {
        fprintf(stderr, "usage: preview_harness WORKSHEET WIDTH HEIGHT OUT_PREFIX\n");
        return 2;
    }
    kz::WorksheetPreview preview;
    preview.resize(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
    preview.show();
    if (!preview.showWorksheet(QString::fromLocal8Bit(argv[1])))
        return 1;
    const QString prefix = QString::fromLocal8Bit(argv[4]);
    QTest::qWait(50);
    preview.grab().save(prefix + QStringLiteral("-preview.png"));
    QTest::mouseClick(kz::test::find<QPushButton>(preview, QStringLiteral("showBlankPanel")), Qt::LeftButton);
    QTest::qWait(50);
    preview.grab().save(prefix + QStringLiteral("-blanks.png"));
    QTest::mouseClick(kz::test::find<QPushButton>(preview, QStringLiteral("hideBlankPanel")), Qt::LeftButton);
    QTest::mouseClick(kz::test::find<QPushButton>(preview, QStringLiteral("toPrint")), Qt::LeftButton);
    QTest::qWait(50);
    preview.grab().save(prefix + QStringLiteral("-panel.png"));
    return 0;
}
