#pragma once
// The printed worksheet: a question sheet and an answer sheet drawn onto the print panel's
// reduced preview, a printer or a PDF by the same code, and the window printed as it shows.

#include "paint/diagrampaint.h"
#include "preview/printsheet.h"

#include <QPageLayout>
#include <QList>
#include <vector>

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

// The pages a worksheet prints in a layout. The first page of a sheet holds the title, the diagram
// and the sentences below it, drawn smaller (down to a size still read at arm's length) when that
// makes them all fit; sentences that still do not fit continue on further pages of the same
// sheet, under the title marked "（続き）". A sentence is never split over two pages and none is
// left out. The flow is measured at the size of `page` (device units of the printed page), so
// the reduced preview, drawn from the same object into a smaller rectangle, shows what prints.
class SheetPages {
public:
    SheetPages(const PreviewScene& scene, PrintLayout layout, QSizeF page, double unitsPerPoint);

    PrintLayout layout() const { return m_layout; }
    QPageLayout::Orientation orientation() const;
    // Printed pages: one landscape page per sheet page pair, or every question page then every
    // answer page.
    int pageCount() const;
    // Pages of one sheet (1 without continuation).
    int sheetPageCount(SheetHalf half) const { return int(m_flow[int(half)].size()); }
    // The sentences (numbered from 1) on page `sheetPage` (from 0) of `half`.
    QList<int> sentencesOn(SheetHalf half, int sheetPage) const;
    // The sentences' size as a fraction of their full size.
    double sentenceScale() const { return m_scale; }

    // Printed page `page` (from 0) into `target`, a rectangle of the page's proportions.
    void drawPage(QPainter& p, const QRectF& target, int page, PictureCache& pictures) const;
    // Page `sheetPage` of one sheet; in the one-page layout `target` is the whole landscape page
    // and only that half is drawn.
    void drawSheetPage(QPainter& p, const QRectF& target, SheetHalf half, int sheetPage,
                       PictureCache& pictures) const;

private:
    struct Line {
        int sentence;     // from 1
        bool first;       // carries the sentence's number
        QString text;
    };
    using Page = std::vector<Line>;

    PrintLayout m_layout;
    PrintParameters m_params;
    QSizeF m_size;
    double m_unitsPerPoint;
    SheetPlan m_plans[2];
    double m_scale = 1;
    std::vector<Page> m_flow[2];
};

// Prints `scene` in `layout` from the sink's current page on; returns the number of pages.
int printSheets(PageSink& sink, const PreviewScene& scene, PrintLayout layout, PictureCache& pictures);

// The orientation of the layout's pages.
QPageLayout::Orientation pageOrientation(PrintLayout layout);

// The window as it shows on one page: the title box, the diagram on its light green ground
// and the file name.
void drawWindowPage(QPainter& p, const QRectF& target, const PreviewScene& scene, const Diagram& diagram,
                    PictureCache& pictures);
// The answer page `answerCopies` times, then the question page `questionCopies` times, from the
// sink's current page on. Returns the number of pages drawn.
int printWindowPages(PageSink& sink, const PreviewScene& scene, int answerCopies, int questionCopies,
                     bool eraseLines, PictureCache& pictures);

} // namespace kz::paint
