// Where a printout goes on a PC without a printer: to the PDF file the teacher names, with the
// file dialog saying why; nothing at all when the teacher cancels.
#include "screens/kit/printtarget.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace kz;

class PrintTargetTest : public QObject {
    Q_OBJECT
private slots:
    void withoutAPrinterTheOutputGoesToTheNamedPdf()
    {
        QTemporaryDir dir;
        DialogCapture dialogs;
        dialogs.fileNames = {dir.filePath(QStringLiteral("関連図"))};
        QPrinter printer;
        QCOMPARE(choosePrintTarget(nullptr, printer, QStringLiteral("関連図.pdf")), PrintTarget::PdfFile);
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printer.outputFileName(), dir.filePath(QStringLiteral("関連図.pdf")));
        QCOMPARE(dialogs.captions, QStringList{noPrinterCaption()});
    }

    void cancellingTheFileDialogPrintsNothing()
    {
        DialogCapture dialogs;
        QPrinter printer;
        QCOMPARE(choosePrintTarget(nullptr, printer, QStringLiteral("a.pdf")), PrintTarget::Cancelled);
        QVERIFY(printer.outputFileName().isEmpty());
    }

    void aNameWithItsOwnSuffixKeepsIt()
    {
        DialogCapture dialogs;
        dialogs.fileNames = {QStringLiteral("/tmp/成績.txt")};
        QCOMPARE(askSaveFileName(nullptr, QStringLiteral("保存"), QStringLiteral("成績.csv"),
                                 QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")),
                 QStringLiteral("/tmp/成績.txt"));
    }
};

QTEST_MAIN(PrintTargetTest)
#include "printtarget_test.moc"
