#include "screens/kit/printtarget.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace kz {
namespace {

DialogCapture* g_capture = nullptr;

bool hasPrinter()
{
    if (g_capture)
        return false;
    return !QPrinterInfo::availablePrinters().isEmpty();
}

} // namespace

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
        g_capture->captions << caption;
        if (!g_capture->fileNames.empty()) {
            chosen = g_capture->fileNames.front();
            g_capture->fileNames.erase(g_capture->fileNames.begin());
        }
    } else {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
        chosen = QFileDialog::getSaveFileName(parent, caption, QDir(folder).filePath(suggestedName),
                                              filter);
    }
    if (chosen.isEmpty())
        return {};
    if (!suffix.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += u'.' + suffix;
    return chosen;
}

PrintTarget choosePrintTarget(QWidget* parent, QPrinter& printer, const QString& pdfName,
                              const PrintDialogSetup& setup)
{
    if (hasPrinter()) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("印刷"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, setup.pageRange);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, setup.selection);
        if (setup.selection && setup.selectionFirst)
            dialog.setPrintRange(QAbstractPrintDialog::Selection);
        return dialog.exec() == QDialog::Accepted ? PrintTarget::Printer : PrintTarget::Cancelled;
    }
    const QString path = askSaveFileName(parent, noPrinterCaption(), pdfName,
                                         QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return PrintTarget::Cancelled;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintTarget::PdfFile;
}

} // namespace kz
