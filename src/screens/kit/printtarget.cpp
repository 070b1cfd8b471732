/*
 * Decides where printing goes and reports how it went. choosePrintTarget shows the print dialog
 * when a printer exists, or asks for a PDF file name when none does, and returns the choice. After
 * painting, reportPrintOutcome checks the printer or the file through printFailure and shows a
 * warning or a saved-PDF notice. A live DialogCapture takes the place of printer detection, the
 * print dialog, the save dialog and the failure check, and it nests in the same way as
 * MessageCapture.
 */
#include "screens/kit/printtarget.h"

#include "screens/kit/messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kz {
namespace {

// Points to the most recent live DialogCapture, or is null when real dialogs are used.
DialogCapture* g_capture = nullptr;

bool hasPrinter()
{
    // Under a capture, a printer counts as present exactly when the capture holds a print-dialog
    // callback.
    if (g_capture)
        return bool(g_capture->printDialog);
    return !QPrinterInfo::availablePrinters().isEmpty();
}

// Why the print queue `name` takes no jobs now (a queue stopped with "cupsreject"), empty when it
// does or cannot be asked. The printer's own state does not show it.
QString queueRefusal(const QString& name)
{
    if (name.isEmpty())
        return {};
    QProcess lpstat;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL=C keeps lpstat's output untranslated, so the English "not accepting" test works under
    // any system language.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    lpstat.setProcessEnvironment(env);
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-a"), name});
    // If lpstat cannot start within 2 s or does not finish within 5 s, no refusal is reported.
    if (!lpstat.waitForStarted(2000) || !lpstat.waitForFinished(5000))
        return {};
    const QString out = QString::fromLocal8Bit(lpstat.readAllStandardOutput());
    if (out.contains(QStringLiteral("not accepting")))
        return QStringLiteral("プリンター「%1」は今、印刷を受け付けていません。").arg(name);
    return {};
}

// The print dialog as the setup asks. Without page ranges, the range choices stay out even
// where the print system could select pages itself (Qt offers them then regardless).
class SetupPrintDialog : public QPrintDialog {
public:
    SetupPrintDialog(QPrinter& printer, QWidget* parent, const PrintDialogSetup& setup)
        : QPrintDialog(&printer, parent), m_setup(setup)
    {
        setWindowTitle(QStringLiteral("印刷"));
        setOption(QAbstractPrintDialog::PrintPageRange, setup.pageRange);
        setOption(QAbstractPrintDialog::PrintSelection, setup.selection);
        // When asked to, the dialog opens with "selection" already chosen.
        if (setup.selection && setup.selectionFirst)
            setPrintRange(QAbstractPrintDialog::Selection);
    }
    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible);
        // Nothing needs hiding when the dialog is being hidden or when page ranges are wanted.
        if (!visible || m_setup.pageRange)
            return;
        // These are child object names inside Qt's print dialog; a name that is not found is
        // skipped.
        for (const char* name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit"})
            if (QWidget* w = findChild<QWidget*>(QLatin1String(name))) {
                w->setEnabled(false);
                w->hide();
            }
    }

private:
    PrintDialogSetup m_setup;
};

} // namespace

std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter& printer, QWidget* parent, const PrintDialogSetup& setup)
{
    return std::make_unique<SetupPrintDialog>(printer, parent, setup);
}

bool printerAvailable()
{
    return hasPrinter();
}

QString printTargetNote()
{
    if (hasPrinter())
        return {};
    return QStringLiteral("このパソコンにはプリンターがありません。「印刷」はPDFファイルに保存します"
                          "（保存する名前と場所は次の画面で決めます）。");
}

QString printFailure(const QPrinter& printer, bool painted)
{
    // A failure text set in the capture wins over every real check.
    if (g_capture && !g_capture->failure.isEmpty())
        return g_capture->failure;
    // For a PDF, an unpainted job or an empty file counts as a failure; any other PDF result
    // counts as success.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        if (!painted || QFileInfo(printer.outputFileName()).size() == 0)
            return QStringLiteral("%1 に書き込めませんでした。").arg(printer.outputFileName());
        return {};
    }
    // For a printer, checks run in this order: not painted or an error state, then a stopped
    // queue, then the printer's reported error state. The first one found gives the message.
    if (!painted || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return QStringLiteral("プリンター「%1」に送れませんでした。").arg(printer.printerName());
    if (const QString refusal = queueRefusal(printer.printerName()); !refusal.isEmpty())
        return refusal;
    if (QPrinterInfo::printerInfo(printer.printerName()).state() == QPrinter::Error)
        return QStringLiteral("プリンター「%1」はエラーの状態です。").arg(printer.printerName());
    return {};
}

bool reportPrintOutcome(QWidget* parent, const QPrinter& printer, bool painted)
{
    const QString failure = printFailure(printer, painted);
    if (!failure.isEmpty()) {
        showMessage(parent, MessageIcon::Warning,
                    QStringLiteral("印刷できませんでした。\n") + failure
                        + QStringLiteral("\nプリンターの電源や用紙、印刷の待ち行列を確かめてください。"),
                    QStringLiteral("印刷"));
        return false;
    }
    // A successful PDF is reported with its path; a job sent to a printer is not reported.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        showMessage(parent, MessageIcon::Information,
                    QStringLiteral("PDFファイルに保存しました。\n") + printer.outputFileName(), QStringLiteral("印刷"));
    return true;
}

DialogCapture::DialogCapture() : m_previous(g_capture)
{
    g_capture = this;
}

DialogCapture::~DialogCapture()
{
    g_capture = m_previous;
}

QString noPrinterCaption()
{
    return QStringLiteral("このパソコンにはプリンターがありません。PDFファイルに保存します");
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                        const QString& filter, const QString& suffix)
{
    QString chosen;
    if (g_capture) {
        // The caption is recorded, and file names are taken first in first out. An empty queue
        // gives an empty name, which the caller treats as cancelling.
        g_capture->captions << caption;
        if (!g_capture->fileNames.empty()) {
            chosen = g_capture->fileNames.front();
            g_capture->fileNames.erase(g_capture->fileNames.begin());
        }
    } else {
        // The dialog opens in the Documents folder, or in the home folder when that is missing.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
        QFileDialog dialog(parent, caption, QDir(folder).filePath(suggestedName), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The caption also inside the dialog: without a window manager there is no title bar.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* said = new QLabel(caption, &dialog);
            said->setObjectName(QStringLiteral("dialogCaption"));
            said->setWordWrap(true);
            // The caption goes into a new bottom row spanning every column of the dialog's grid.
            grid->addWidget(said, grid->rowCount(), 0, 1, grid->columnCount());
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return {};
    // The suffix is added only when the name has none: "report" becomes "report.pdf", while
    // "a.txt" is left as it is.
    if (!suffix.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += u'.' + suffix;
    return chosen;
}

PrintTarget choosePrintTarget(QWidget* parent, QPrinter& printer, const QString& pdfName,
                              const PrintDialogSetup& setup)
{
    if (hasPrinter()) {
        // The paper the caller set: a printer whose default paper is another (Letter) must not
        // turn the A4 sheets into it.
        const QPageSize paper = printer.pageLayout().pageSize();
        const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
        bool accepted = false;
        if (g_capture) {
            accepted = g_capture->printDialog(printer, setup);
        } else {
            accepted = makePrintDialog(printer, parent, setup)->exec() == QDialog::Accepted;
        }
        if (!accepted)
            return PrintTarget::Cancelled;
        printer.setPageSize(paper);
        printer.setPageOrientation(orientation);
        // A print-to-file choice in the dialog also counts as a PDF file.
        return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
                   ? PrintTarget::PdfFile
                   : PrintTarget::Printer;
    }
    const QString path = askSaveFileName(parent, noPrinterCaption(), pdfName,
                                         QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return PrintTarget::Cancelled;
    // Without a printer, the printer object is turned into a PDF writer for the chosen path.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintTarget::PdfFile;
}

} // namespace kz
