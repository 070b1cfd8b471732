// Where a printout goes on a PC without a printer: to the PDF file the teacher names, with the
// file dialog saying why; nothing at all when the teacher cancels.
#include "screens/kit/printtarget.h"

#include <QAbstractButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace kz;

// DialogCapture feeds the file and print dialogs the answers a test sets on it and records the
// captions they show. It is built inside each case that needs it.
class PrintTargetTest : public QObject {
    Q_OBJECT
private slots:
    void withoutAPrinterTheOutputGoesToTheNamedPdf()
    {
        QTemporaryDir dir;
        DialogCapture dialogs;
        // The name the dialog returns has no suffix, and the printer's output file gets ".pdf"
        // added to it.
        dialogs.fileNames = {dir.filePath(QStringLiteral("関連図"))};
        QPrinter printer;
        QCOMPARE(choosePrintTarget(nullptr, printer, QStringLiteral("関連図.pdf")), PrintTarget::PdfFile);
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printer.outputFileName(), dir.filePath(QStringLiteral("関連図.pdf")));
        // The file dialog opened exactly once, with the no-printer caption.
        QCOMPARE(dialogs.captions, QStringList{noPrinterCaption()});
    }

    void cancellingTheFileDialogPrintsNothing()
    {
        DialogCapture dialogs;
        QPrinter printer;
        // With no file name queued, the dialog gives none back, so the target is Cancelled and no
        // output file is set.
        QCOMPARE(choosePrintTarget(nullptr, printer, QStringLiteral("a.pdf")), PrintTarget::Cancelled);
        QVERIFY(printer.outputFileName().isEmpty());
    }

    void aDialogWithoutPageRangesOffersNoneOfItsRangeChoices()
    {
        QPrinter printer;
        const auto dialog = makePrintDialog(printer, nullptr, {false, true, true});
        dialog->show();
        // Each named range widget is checked only if this dialog has it, and any that exists must
        // be both disabled and hidden. The selection button, if present, stays visible and
        // checked.
        for (const char* name : {"printRange", "pagesRadioButton", "from", "to", "pagesLineEdit"})
            if (auto* w = dialog->findChild<QWidget*>(QLatin1String(name)))
                QVERIFY2(!w->isEnabled() && w->isHidden(), name);
        if (auto* selection = dialog->findChild<QAbstractButton*>(QStringLiteral("printSelection"))) {
            QVERIFY(!selection->isHidden());
            QVERIFY(selection->isChecked());
        }
        dialog->hide();

        // With page ranges, they are there.
        const auto ranged = makePrintDialog(printer, nullptr, {});
        ranged->show();
        if (auto* range = ranged->findChild<QWidget*>(QStringLiteral("printRange")))
            QVERIFY(range->isEnabled() && !range->isHidden());
        ranged->hide();
    }

    void theDialogsAnswerKeepsThePaperTheCallerSet()
    {
        QTemporaryDir dir;
        DialogCapture dialogs;
        // The print dialog changes the paper to Letter portrait and accepts. The A4 landscape
        // layout the caller set must still be in place afterwards.
        dialogs.printDialog = [&](QPrinter& p, const PrintDialogSetup&) {
            p.setPageSize(QPageSize(QPageSize::Letter));
            p.setPageOrientation(QPageLayout::Portrait);
            return true;
        };
        QPrinter printer;
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        QCOMPARE(choosePrintTarget(nullptr, printer, QStringLiteral("a.pdf")), PrintTarget::Printer);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    }

    void aNameWithItsOwnSuffixKeepsIt()
    {
        DialogCapture dialogs;
        dialogs.fileNames = {QStringLiteral("/tmp/成績.txt")};
        // A returned name that already has its own suffix keeps it, even though the filter and
        // default suffix say csv.
        QCOMPARE(askSaveFileName(nullptr, QStringLiteral("保存"), QStringLiteral("成績.csv"),
                                 QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")),
                 QStringLiteral("/tmp/成績.txt"));
    }
};

QTEST_MAIN(PrintTargetTest)
#include "printtarget_test.moc"
