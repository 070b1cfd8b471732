/*
 * Draws a worksheet's A4 sheets on screen and on the printer from the same page layout. PrintPanel
 * holds the PreviewScene given by setScene and the layout picked by its radio buttons. "表示" hands
 * both to SheetPairView, which builds paint::SheetPages at the print resolution and paints the
 * current spread scaled into the widget. "印刷" sends the drawing through printOn, which wraps the
 * QPrinter in PrinterPages. The spread line under the view is rebuilt after every change of scene,
 * layout or spread, because the view keeps the spread index.
 */
#include "screens/catalogue/printpanel.h"

#include "paint/sheetpaint.h"
#include "screens/kit/messages.h"
#include "screens/kit/printtarget.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kz {

namespace {

// The reduced pages are the printed pages measured at the printers' resolution and drawn smaller.
constexpr int kPrintDpi = 1200;
constexpr double kGap = 0.04;   // between two portrait pages, in page heights

QSizeF printedPage(QPageLayout::Orientation orientation)
{
    // A4 with no margins at kPrintDpi is the pixel size of a whole printed page; for example, 210
    // mm × 1200 / 25.4 gives about 9921 pixels across a portrait page.
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF()).fullRectPixels(kPrintDpi).size().toSizeF();
}

} // namespace

// Adapts a QPrinter to paint::PageSink. Drawing is in device pixels over the full page, and
// unitsPerPoint turns points into those pixels; at 600 dpi that is 600 / 72 ≈ 8.33. newPage sets
// the orientation before starting the next page, so the new page gets it.
class PrinterPages : public paint::PageSink {
public:
    explicit PrinterPages(QPrinter& printer) : m_printer(printer) {}
    // begin must succeed before painter() is used; printOn checks it and skips drawing otherwise.
    bool begin() { return m_painter.begin(&m_printer); }
    bool end() { return m_painter.end(); }
    QPainter& painter() override { return m_painter; }
    QRectF pageRect() const override { return m_printer.pageLayout().fullRectPixels(m_printer.resolution()); }
    double unitsPerPoint() const override { return m_printer.resolution() / 72.0; }
    void newPage(QPageLayout::Orientation orientation) override
    {
        m_printer.setPageOrientation(orientation);
        m_printer.newPage();
    }

private:
    QPrinter& m_printer;
    QPainter m_painter;
};

// draw runs only when the painter opened; painted becomes false if either begin or end fails, and
// printOn returns whatever reportPrintOutcome makes of that.
bool printOn(QWidget* parent, QPrinter& printer, const std::function<void(paint::PageSink&)>& draw)
{
    PrinterPages pages(printer);
    bool painted = pages.begin();
    if (painted) {
        draw(pages);
        painted = pages.end();
    }
    return reportPrintOutcome(parent, printer, painted);
}

SheetPairView::SheetPairView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sheetPreview"));
    setMinimumSize(320, 226);
}

void SheetPairView::showSheets(const PreviewScene* scene, PrintLayout layout)
{
    // The old pages and spread are dropped first, so a null scene leaves the empty white page and
    // any new scene starts at spread 0.
    m_pages.reset();
    m_spread = 0;
    if (scene) {
        const QPageLayout::Orientation orientation = paint::pageOrientation(layout);
        // The pages are laid out at the printed size, with points scaled by kPrintDpi / 72, so the
        // preview breaks lines and pages where the printer does.
        m_pages.emplace(*scene, layout, printedPage(orientation), kPrintDpi / 72.0);
    }
    update();
}

// In the one-page layout each page is a spread. In the two-page layout the halves sit side by
// side, so the longer half decides: 3 question pages and 1 answer page make 3 spreads.
int SheetPairView::spreadCount() const
{
    if (!m_pages)
        return 0;
    if (m_pages->layout() == PrintLayout::OnePage)
        return m_pages->pageCount();
    return std::max(m_pages->sheetPageCount(SheetHalf::Question), m_pages->sheetPageCount(SheetHalf::Answer));
}

void SheetPairView::showSpread(int spread)
{
    // Out-of-range numbers are ignored, so the previous and next buttons can ask for spread − 1 or
    // spread + 1 without checking; with nothing shown the count is 0 and every request is ignored.
    if (spread < 0 || spread >= spreadCount())
        return;
    m_spread = spread;
    update();
}

std::vector<QRectF> SheetPairView::pageRects() const
{
    // With nothing shown, the frame falls back to a single landscape page.
    const bool two = m_pages && m_pages->layout() == PrintLayout::TwoPages;
    const QSizeF page = printedPage(two ? QPageLayout::Portrait : QPageLayout::Landscape);
    const double gap = two ? kGap * page.height() : 0;
    const QSizeF all(two ? 2 * page.width() + gap : page.width(), page.height());
    // One scale for both directions keeps the A4 proportions while fitting the whole spread,
    // including the gap of 0.04 page heights in the two-page layout, inside the widget less 4
    // pixels on each side; corner then centres it.
    const double s = std::min((width() - 8) / all.width(), (height() - 8) / all.height());
    const QPointF corner((width() - all.width() * s) / 2, (height() - all.height() * s) / 2);
    std::vector<QRectF> rects{QRectF(corner, page * s)};
    if (two)
        rects.push_back(QRectF(corner + QPointF((page.width() + gap) * s, 0), page * s));
    return rects;
}

void SheetPairView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const std::vector<QRectF> rects = pageRects();
    // With no pages, only the blank white page is painted, so the area still shows where the sheet
    // will be.
    if (!m_pages) {
        p.fillRect(rects[0], Qt::white);
        return;
    }
    if (m_pages->layout() == PrintLayout::OnePage) {
        p.fillRect(rects[0], Qt::white);
        m_pages->drawPage(p, rects[0], m_spread, m_pictures);
        return;
    }
    for (const SheetHalf half : {SheetHalf::Question, SheetHalf::Answer}) {
        // A half with fewer pages than the spread number stays grey; for example, spread 2 with a
        // single answer page shows only the question side.
        if (m_spread >= m_pages->sheetPageCount(half))
            continue;
        // The half's value indexes the two rectangles that pageRects returns for this layout.
        const QRectF& r = rects[size_t(half)];
        p.fillRect(r, Qt::white);
        m_pages->drawSheetPage(p, r, half, m_spread, m_pictures);
    }
}

PrintPanel::PrintPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("printPanel"));
    setAutoFillBackground(true);
    // Checked at the start, so layout() gives OnePage until "2枚に分けて" is chosen.
    m_one = new QRadioButton(QStringLiteral("問題答えを1枚に"), this);
    m_one->setObjectName(QStringLiteral("oneSheet"));
    m_one->setChecked(true);
    m_two = new QRadioButton(QStringLiteral("2枚に分けて"), this);
    m_two->setObjectName(QStringLiteral("twoSheets"));
    // The group makes the two buttons exclusive, which is why layout() needs to read only m_two.
    auto* group = new QButtonGroup(this);
    group->addButton(m_one);
    group->addButton(m_two);
    auto* show = new QPushButton(QStringLiteral("表示"), this);
    show->setObjectName(QStringLiteral("showSheets"));
    auto* print = new QPushButton(QStringLiteral("印刷"), this);
    print->setObjectName(QStringLiteral("printSheets"));
    auto* back = new QPushButton(QStringLiteral("もどる"), this);
    back->setObjectName(QStringLiteral("closePrintPanel"));
    m_view = new SheetPairView(this);
    m_note = new QLabel(printTargetNote(), this);
    m_note->setObjectName(QStringLiteral("printTargetNote"));
    m_note->setWordWrap(true);
    m_note->setVisible(!m_note->text().isEmpty());
    m_previous = new QPushButton(QStringLiteral("前のページ"), this);
    m_previous->setObjectName(QStringLiteral("previousSpread"));
    m_next = new QPushButton(QStringLiteral("次のページ"), this);
    m_next->setObjectName(QStringLiteral("nextSpread"));
    m_spreadLine = new QLabel(this);
    m_spreadLine->setObjectName(QStringLiteral("spreadLine"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_one);
    buttons->addWidget(m_two);
    buttons->addStretch();
    buttons->addWidget(show);
    buttons->addWidget(print);
    buttons->addWidget(back);
    auto* pagesLine = new QHBoxLayout;
    pagesLine->addWidget(m_spreadLine, 1);
    pagesLine->addWidget(m_previous);
    pagesLine->addWidget(m_next);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_note);
    layout->addWidget(m_view, 1);
    layout->addLayout(pagesLine);
    showSpreadLine();

    connect(show, &QPushButton::clicked, this, &PrintPanel::showSheets);
    connect(print, &QPushButton::clicked, this, &PrintPanel::print);
    connect(back, &QPushButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    // Escape works as "もどる": the panel hides and emits closed.
    back->setShortcut(QKeySequence(Qt::Key_Escape));
    // Stepping past either end leaves the spread unchanged, because showSpread ignores it; the
    // line is rebuilt either way.
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_view->showSpread(m_view->spread() - 1);
        showSpreadLine();
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_view->showSpread(m_view->spread() + 1);
        showSpreadLine();
    });
    // The preview follows the layout chosen.
    connect(m_one, &QRadioButton::toggled, this, [this] {
        // Switching between the two buttons toggles m_one each time, so this one connection hears
        // every change. It redraws only when sheets are already shown, so picking a layout before
        // "表示" draws nothing.
        if (m_view->pages())
            showSheets();
    });
}

void PrintPanel::showSpreadLine()
{
    const int count = m_view->spreadCount();
    const int shown = m_view->spread();
    m_previous->setVisible(count > 1);
    m_next->setVisible(count > 1);
    m_previous->setEnabled(shown > 0);
    m_next->setEnabled(shown + 1 < count);
    if (count <= 1) {
        m_spreadLine->clear();
        return;
    }
    const paint::SheetPages& pages = *m_view->pages();
    // The bracketed range gives the first and last sentence numbers on this spread's question
    // page, and is left out when that page has none.
    const QList<int> on = pages.sentencesOn(SheetHalf::Question, shown);
    QString line = QStringLiteral("%1 / %2　").arg(shown + 1).arg(count);
    line += QStringLiteral("文が多いので、続きのページに印刷します");
    if (!on.isEmpty())
        line += QStringLiteral("（このページは〔%1〕～〔%2〕）").arg(on.first()).arg(on.last());
    m_spreadLine->setText(line);
}

// A new scene blanks the view rather than drawing it; the sheets appear on the next showSheets
// ("表示", or the preview's refresh while the panel is open).
void PrintPanel::setScene(const PreviewScene* scene)
{
    m_scene = scene;
    m_view->showSheets(nullptr, layout());
    showSpreadLine();
}

PrintLayout PrintPanel::layout() const
{
    return m_two->isChecked() ? PrintLayout::TwoPages : PrintLayout::OnePage;
}

void PrintPanel::showSheets()
{
    m_view->showSheets(m_scene, layout());
    showSpreadLine();
}

void PrintPanel::print()
{
    if (!m_scene) {
        showNotice(this, QStringLiteral("印刷する問題ファイルを選んでください"));
        return;
    }
    const PrintLayout chosen = layout();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(paint::pageOrientation(chosen));
    printer.setFullPage(true);
    printer.setDocName(m_scene->title);
    // Cancelling in choosePrintTarget returns before m_lastPrint is set or anything is drawn; the
    // suggested PDF name is the worksheet title.
    if (choosePrintTarget(this, printer, m_scene->title + QStringLiteral(".pdf")) == PrintTarget::Cancelled)
        return;
    // The sizes come from the worksheet afresh at every press.
    m_lastPrint = printParameters(chosen, m_scene->hasBlankQuestions());
    // The lambda is run inside printOn before it returns, so capturing chosen and the scene by
    // reference is enough.
    printOn(this, printer, [&](paint::PageSink& pages) { paint::printSheets(pages, *m_scene, chosen, m_pictures); });
    // Afterwards the view shows the sheets in the layout just printed, even if "表示" had not been
    // pressed.
    showSheets();
}

} // namespace kz
