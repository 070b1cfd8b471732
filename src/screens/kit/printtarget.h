#pragma once
// Where a printout or an exported file goes. A printout goes to the printer the teacher chooses
// in the print dialog or, when this PC has no printer, to a PDF file the teacher names (the file
// dialog's caption and the screens' notes say why): never a silent nothing. The paper stays the
// one the caller set (A4), whatever the printer's default paper; a job the printer or its queue
// refuses is told, as is the PDF written. Like the message boxes, the dialogs can be answered by
// a test instead of a person.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPrintDialog;
class QPrinter;
class QWidget;

namespace kz {

enum class PrintTarget { Printer, PdfFile, Cancelled };

// What the print dialog offers besides the printer.
struct PrintDialogSetup {
    bool pageRange = true;       // pages from-to
    bool selection = false;      // "selection" (the caller reads printer.printRange() after)
    bool selectionFirst = false; // "selection" chosen when the dialog opens
};

// Sets `printer` up for the chosen target; `pdfName` is the file name offered when the output
// goes to a PDF (in the user's documents folder). The caller sets page size and orientation
// before and paints after.
PrintTarget choosePrintTarget(QWidget* parent, QPrinter& printer, const QString& pdfName,
                              const PrintDialogSetup& setup = {});

// The print dialog offering what `setup` says, and no page range when it says so.
std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter& printer, QWidget* parent, const PrintDialogSetup& setup);

// A "save as" dialog; an empty string when the teacher cancels. `suffix` ("csv", "pdf") is added
// when the name given has none.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                        const QString& filter, const QString& suffix);

// The caption of the file dialog when the PC has no printer.
QString noPrinterCaption();
// Whether this PC has a printer to offer (false: printouts go to PDF files).
bool printerAvailable();
// A note for a screen's print buttons: why and where printouts go when the PC has no printer;
// empty when it has one.
QString printTargetNote();

// After a printout was painted (`painted`: its painter ended well): empty when the output went
// out (the PDF file written, the job taken by the printer's queue), otherwise why not, in words
// for the teacher.
QString printFailure(const QPrinter& printer, bool painted);
// Tells the teacher how a printout ended: a warning naming the reason when it failed, the file
// when it went into a PDF, nothing when the printer took it. Returns true when it went out.
bool reportPrintOutcome(QWidget* parent, const QPrinter& printer, bool painted);

// While an object of this class lives, the dialogs are answered from here (tests): there is no
// printer, and each save dialog takes the next path of `fileNames` (cancelled when none is left).
class DialogCapture {
public:
    DialogCapture();
    ~DialogCapture();
    DialogCapture(const DialogCapture&) = delete;
    DialogCapture& operator=(const DialogCapture&) = delete;

    std::vector<QString> fileNames;
    // The caption of every save dialog that was asked, in order.
    QStringList captions;
    // When set, the PC has a printer and this answers its print dialog (true: "印刷", false:
    // cancelled); it may change the printer as a person could (another paper, a file).
    std::function<bool(QPrinter&, const PrintDialogSetup&)> printDialog;
    // When not empty, every printout fails for this reason (a queue that refuses jobs).
    QString failure;

private:
    friend QString askSaveFileName(QWidget*, const QString&, const QString&, const QString&,
                                   const QString&);
    friend PrintTarget choosePrintTarget(QWidget*, QPrinter&, const QString&, const PrintDialogSetup&);
    DialogCapture* m_previous;
};

} // namespace kz
