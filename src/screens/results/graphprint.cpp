/*
 * Prints students' graph runs on one A4 portrait full-page printer, or writes them to PDF files.
 * printGraphRuns asks for the target, and for several runs to PDF it derives one file per student
 * from the chosen name and asks once before overwriting. It then hands each run to printOne, which
 * opens a painter, sets the style from the printer's resolution and draws the run's pages.
 * Printing stops at the first failure, and the outcome counts the documents made and lists the
 * files written.
 */
#include "screens/results/graphprint.h"

#include "fieldfile/text.h"
#include "paint/graphband.h"
#include "screens/kit/messages.h"
#include "screens/kit/printtarget.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

namespace kz {
namespace {

QString suggestedPdfName(const QStringList& names)
{
    // A student's name goes into the suggested file name only when there is exactly one name and
    // it is not blank.
    if (names.size() == 1 && !text::trimBlanks(names[0]).isEmpty())
        return QStringLiteral("成績グラフ_%1.pdf").arg(text::trimBlanks(names[0]));
    return QStringLiteral("成績グラフ.pdf");
}

// Draws one student's document on `printer`; false when the printer would not start it.
bool printOne(QPrinter& printer, const GraphStudentRun& run, const QString& name, double baseTextSize)
{
    printer.setDocName(QStringLiteral("成績グラフ %1").arg(text::trimBlanks(name)));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double dpi = printer.resolution();
    GraphStyle style;
    style.target = GraphTarget::Printer;
    // Point sizes become device pixels: at 600 dpi a point is 600 / 72 ≈ 8.33 pixels.
    style.pixelsPerPoint = dpi / 72.0;
    style.baseTextSize = baseTextSize;
    // The paper's full rectangle, since the page is set to full page with no margins.
    const QRectF page = graphPageArea(QRectF(printer.pageLayout().fullRectPixels(int(dpi))), dpi);
    // The drawing calls back here whenever it needs another page.
    drawGraphDocument(painter, page, run, style, [&printer] { printer.newPage(); });
    return painter.end();
}

} // namespace

GraphPrintOutcome printGraphRuns(QWidget* parent, const std::vector<GraphStudentRun>& runs,
                                 const QStringList& names, double baseTextSize)
{
    GraphPrintOutcome out;
    // With no runs, no dialog is shown and an empty outcome is returned.
    if (runs.empty())
        return out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    const PrintTarget target = choosePrintTarget(parent, printer, suggestedPdfName(names));
    if (target == PrintTarget::Cancelled) {
        out.cancelled = true;
        return out;
    }

    // Without a printer: the file named, or for several students one file each beside it.
    QStringList paths;
    if (target == PrintTarget::PdfFile) {
        const QString chosen = printer.outputFileName();
        if (runs.size() == 1) {
            paths << chosen;
        } else {
            QStringList existing;
            for (size_t i = 0; i < runs.size(); ++i) {
                // A missing name gives an empty string, so the run still gets a file.
                paths << graphPdfFileName(chosen, runs[i].student, names.value(qsizetype(i)));
                if (QFileInfo::exists(paths.back()))
                    existing << QFileInfo(paths.back()).fileName();
            }
            // All the clashing files are named in one question; answering no writes nothing.
            if (!existing.isEmpty()
                && !askYesNo(parent, QStringLiteral("次のファイルはもうあります。上書きしますか？\n")
                                         + existing.join(u'\n'))) {
                out.cancelled = true;
                return out;
            }
        }
    }

    // One printer serves every run; each run is its own document, and for PDF its own file.
    for (size_t i = 0; i < runs.size(); ++i) {
        if (!paths.isEmpty())
            printer.setOutputFileName(paths[qsizetype(i)]);
        const QString name = names.value(qsizetype(i));
        const bool printed = printOne(printer, runs[i], name, baseTextSize);
        // A queue that refuses the job, or a file that took nothing, is a failure the teacher
        // is told.
        if (const QString failure = printFailure(printer, printed); !failure.isEmpty()) {
            // For a printer the student's name is put before the failure; for a file the failure
            // text alone is kept.
            out.error = paths.isEmpty()
                ? QStringLiteral("%1さんのグラフを印刷できませんでした。\n%2").arg(text::trimBlanks(name), failure)
                : failure;
            // The runs after a failure are not printed; documents counts only those finished
            // before it.
            break;
        }
        ++out.documents;
        if (!paths.isEmpty())
            out.files << paths[qsizetype(i)];
    }
    return out;
}

} // namespace kz
