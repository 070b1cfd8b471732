#pragma once
// Where a printout or an exported file goes. A printout goes to the printer the teacher chooses
// in the print dialog or, when this PC has no printer, to a PDF file the teacher names (the file
// dialog's caption says why): never a silent nothing. Like the message boxes, the dialogs can be
// answered by a test instead of a person.

#include <QString>
#include <QStringList>
#include <vector>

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

// A "save as" dialog; an empty string when the teacher cancels. `suffix` ("csv", "pdf") is added
// when the name given has none.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                        const QString& filter, const QString& suffix);

// The caption of the file dialog when the PC has no printer.
QString noPrinterCaption();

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

private:
    friend QString askSaveFileName(QWidget*, const QString&, const QString&, const QString&,
                                   const QString&);
    friend PrintTarget choosePrintTarget(QWidget*, QPrinter&, const QString&, const PrintDialogSetup&);
    DialogCapture* m_previous;
};

} // namespace kz
