#pragma once
// The printed worksheet: a question sheet and an answer sheet drawn onto the print panel's
// reduced preview, a printer or a PDF by the same code, and the window printed as it shows.

#include "paint/diagrampaint.h"
#include "preview/printsheet.h"

#include <QPageLayout>

class QPainter;

namespace kz::paint {

// Pages to draw on: a PDF (PdfPages) or a printer.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual QPainter& painter() = 0;
    // The current page in the painter's units.
    virtual QRectF pageRect() const = 0;
    // Painter units per point (1/72 inch).
    virtual double unitsPerPoint() const = 0;
    // Ends the current page and starts another.
    virtual void newPage(QPageLayout::Orientation orientation) = 0;
};

// One sheet of `plan` on `target` (the whole page, or the reduced page of the preview), as
// `params` place the given half; `unitsPerPoint` are the target's units of a point of that page.
void drawSheet(QPainter& p, const QRectF& target, const SheetPlan& plan, const PrintParameters& params,
               SheetHalf half, double unitsPerPoint, PictureCache& pictures);
// Both sheets side by side on one landscape target (the preview and the one-page layout).
void drawSheetPair(QPainter& p, const QRectF& target, const PreviewScene& scene, const PrintParameters& params,
                   double unitsPerPoint, PictureCache& pictures);

// The orientation of the layout's pages.
QPageLayout::Orientation pageOrientation(PrintLayout layout);
// Prints `scene` in `layout` from the sink's current page on: one landscape page, or the
// question page and then the answer page.
void printSheets(PageSink& sink, const PreviewScene& scene, PrintLayout layout, PictureCache& pictures);

// The window as it shows on one page: the title box, the diagram on its light green ground
// and the file name.
void drawWindowPage(QPainter& p, const QRectF& target, const PreviewScene& scene, const Diagram& diagram,
                    PictureCache& pictures);
// The answer page `answerCopies` times, then the question page `questionCopies` times, from the
// sink's current page on. Returns the number of pages drawn.
int printWindowPages(PageSink& sink, const PreviewScene& scene, int answerCopies, int questionCopies,
                     bool eraseLines, PictureCache& pictures);

} // namespace kz::paint
