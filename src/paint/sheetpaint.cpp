#include "paint/sheetpaint.h"

#include "fieldfile/colour.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <functional>

namespace kz::paint {

namespace {

constexpr double kSentencePoints = 12;    // the sentences' size before the sheet's factors
constexpr double kLineSpacing = 1.9;      // text heights from one line to the next
// Sentences are drawn smaller to keep them on the first page, but not below this many points
// nor below this fraction of their size; beyond that they continue on a further page.
constexpr double kMinSentencePoints = 5.5;
constexpr double kMinSentenceScale = 0.7;
constexpr double kScaleStep = 0.05;
// Text stays this fraction of the page's height above its bottom edge, where printers cannot
// print.
constexpr double kBottomMargin = 0.03;

// `text` broken into lines of at most `width` at `font`.
QStringList wrapped(const QString& text, const QFont& font, double width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// The bottom of what the diagram draws, in twips.
int diagramBottom(const Diagram& d)
{
    int bottom = 0;
    for (const DiagramPicture& p : d.pictures)
        bottom = std::max(bottom, p.rect.bottom());
    for (const DiagramLabel& l : d.labels)
        bottom = std::max(bottom, l.rect.bottom());
    for (const DiagramBox& b : d.boxes)
        bottom = std::max(bottom, b.rect.bottom());
    for (const DiagramLine& l : d.lines)
        bottom = std::max({bottom, l.at.y1, l.at.y2});
    return std::min(bottom, Diagram::kPageHeight);
}

QString sentenceNumber(int n)
{
    return QStringLiteral("〔%1〕").arg(n);
}

// Where one sheet lies on a target and how big its texts are there.
struct SheetGeometry {
    SheetTransform t;
    QRectF page;              // the diagram
    QRectF titleBox;
    double firstTop = 0;      // the sentences' top on the sheet's first page
    double continuedTop = 0;  // and on a continuation page
    double bottom = 0;        // no line goes below this
    double sentencePixels = 0;
    double titlePixels = 0;
    std::function<double(double)> pixels;
};

SheetGeometry sheetGeometry(const PrintParameters& params, SheetHalf half, const QRectF& target, double unitsPerPoint,
                            const Diagram& diagram)
{
    SheetGeometry g;
    const QSizeF size = target.size();
    g.t = sheetTransform(params, half, size, unitsPerPoint);
    g.t.left += target.x();
    g.t.top += target.y();
    g.page = g.t.page();
    g.pixels = [params, size, unitsPerPoint](double points) { return sheetFontSize(params, points, size) * unitsPerPoint; };
    g.titleBox = QRectF(g.page.x(), target.y() + size.height() * 0.01, g.page.width(), size.height() * 0.055);
    g.titlePixels = g.pixels(baseFontSize(params));
    g.sentencePixels = g.pixels(kSentencePoints);
    const double textHeight = QFontMetricsF(pageFont(g.sentencePixels)).height();
    g.firstTop = g.t.map(0, diagramBottom(diagram)).y() + textHeight * 0.5;
    g.continuedTop = g.t.top;
    g.bottom = target.bottom() - size.height() * kBottomMargin;
    return g;
}

} // namespace

SheetPages::SheetPages(const PreviewScene& scene, PrintLayout layout, QSizeF page, double unitsPerPoint)
    : m_layout(layout), m_params(printParameters(layout, scene.hasBlankQuestions())), m_size(page),
      m_unitsPerPoint(unitsPerPoint)
{
    m_plans[0] = sheetPlan(scene, SheetHalf::Question);
    m_plans[1] = sheetPlan(scene, SheetHalf::Answer);
    const QRectF target(QPointF(0, 0), page);

    // The sentences of each sheet in pages at `scale`.
    auto flow = [&](int h, double scale) {
        const SheetGeometry g = sheetGeometry(m_params, SheetHalf(h), target, unitsPerPoint, m_plans[h].diagram);
        const QFont font = pageFont(g.sentencePixels * scale);
        const QFontMetricsF fm(font), nm(pageFont(g.sentencePixels * scale * 0.8));
        const double step = fm.height() * kLineSpacing;
        std::vector<Page> pages(1);
        double y = g.firstTop;
        const QStringList& sentences = m_plans[h].sentences;
        for (int n = 1; n <= sentences.size(); ++n) {
            const double indent = nm.horizontalAdvance(sentenceNumber(n));
            const QStringList lines = wrapped(sentences[n - 1], font, std::max(1.0, g.page.width() - indent))
                                          .mid(0, kSentenceLines);
            const double height = (lines.size() - 1) * step + fm.height();
            if (y + height > g.bottom && !(pages.size() > 1 && pages.back().empty())) {
                pages.emplace_back();
                y = g.continuedTop;
            }
            for (int k = 0; k < lines.size(); ++k)
                pages.back().push_back({n, k == 0, lines[k]});
            if (lines.isEmpty())
                pages.back().push_back({n, true, QString()});
            y += std::max<qsizetype>(1, lines.size()) * step;
        }
        return pages;
    };

    // The largest size at which both sheets keep every sentence on their first page; when even
    // the smallest does not, the full size and further pages.
    const double points = sheetFontSize(m_params, kSentencePoints, page);
    const double floor = std::max(kMinSentenceScale, std::min(1.0, kMinSentencePoints / points));
    m_scale = 1;
    for (double scale = 1; scale >= floor - 1e-9; scale -= kScaleStep) {
        std::vector<Page> q = flow(0, scale), a = flow(1, scale);
        if (q.size() == 1 && a.size() == 1) {
            m_scale = scale;
            m_flow[0] = std::move(q);
            m_flow[1] = std::move(a);
            return;
        }
    }
    m_flow[0] = flow(0, 1);
    m_flow[1] = flow(1, 1);
}

QPageLayout::Orientation SheetPages::orientation() const
{
    return pageOrientation(m_layout);
}

int SheetPages::pageCount() const
{
    const int q = sheetPageCount(SheetHalf::Question), a = sheetPageCount(SheetHalf::Answer);
    return m_layout == PrintLayout::OnePage ? std::max(q, a) : q + a;
}

QList<int> SheetPages::sentencesOn(SheetHalf half, int sheetPage) const
{
    QList<int> out;
    const std::vector<Page>& flow = m_flow[int(half)];
    if (sheetPage < 0 || sheetPage >= int(flow.size()))
        return out;
    for (const Line& l : flow[size_t(sheetPage)])
        if (l.first)
            out << l.sentence;
    return out;
}

void SheetPages::drawPage(QPainter& p, const QRectF& target, int page, PictureCache& pictures) const
{
    if (m_layout == PrintLayout::OnePage) {
        for (const SheetHalf half : {SheetHalf::Question, SheetHalf::Answer})
            drawSheetPage(p, target, half, page, pictures);
        return;
    }
    const int questions = sheetPageCount(SheetHalf::Question);
    if (page < questions)
        drawSheetPage(p, target, SheetHalf::Question, page, pictures);
    else
        drawSheetPage(p, target, SheetHalf::Answer, page - questions, pictures);
}

void SheetPages::drawSheetPage(QPainter& p, const QRectF& target, SheetHalf half, int sheetPage,
                               PictureCache& pictures) const
{
    const std::vector<Page>& flow = m_flow[int(half)];
    if (sheetPage < 0 || sheetPage >= int(flow.size()))
        return;
    const SheetPlan& plan = m_plans[int(half)];
    // The flow was measured on the full page: a smaller target is the same page scaled down.
    p.save();
    p.translate(target.topLeft());
    p.scale(target.width() / m_size.width(), target.height() / m_size.height());
    const SheetGeometry g = sheetGeometry(m_params, half, QRectF(QPointF(0, 0), m_size), m_unitsPerPoint, plan.diagram);

    // The title on a white box without a border across the top.
    const QColor white(Qt::white);
    const QString title = sheetPage == 0 ? plan.title : plan.title + QStringLiteral("（続き）");
    drawLabel(p, g.titleBox, title, Qt::black, &white, false, pageFont(g.titlePixels), true);

    if (sheetPage == 0) {
        DiagramTarget dt;
        dt.page = g.page;
        dt.fontPixels = g.pixels;
        dt.perLayoutPixel = 15 * g.t.sx;
        dt.fitTexts = true;
        drawDiagram(p, dt, plan.diagram, pictures);
    }

    // The sentences, numbered, long ones wrapped.
    const QFont font = pageFont(g.sentencePixels * m_scale);
    const QFont numberFont = pageFont(g.sentencePixels * m_scale * 0.8);
    const QFontMetricsF fm(font), nm(numberFont);
    const double step = fm.height() * kLineSpacing;
    double y = sheetPage == 0 ? g.firstTop : g.continuedTop;
    p.setPen(Qt::black);
    for (const Line& line : flow[size_t(sheetPage)]) {
        const QString number = sentenceNumber(line.sentence);
        const double indent = nm.horizontalAdvance(number);
        if (line.first) {
            p.setFont(numberFont);
            p.drawText(QPointF(g.page.x(), y + fm.ascent()), number);
        }
        p.setFont(font);
        p.drawText(QPointF(g.page.x() + indent, y + fm.ascent()), line.text);
        y += step;
    }
    p.restore();
}

QPageLayout::Orientation pageOrientation(PrintLayout layout)
{
    return layout == PrintLayout::OnePage ? QPageLayout::Landscape : QPageLayout::Portrait;
}

int printSheets(PageSink& sink, const PreviewScene& scene, PrintLayout layout, PictureCache& pictures)
{
    const SheetPages pages(scene, layout, sink.pageRect().size(), sink.unitsPerPoint());
    for (int k = 0; k < pages.pageCount(); ++k) {
        if (k > 0)
            sink.newPage(pages.orientation());
        pages.drawPage(sink.painter(), sink.pageRect(), k, pictures);
    }
    return pages.pageCount();
}

void drawWindowPage(QPainter& p, const QRectF& target, const PreviewScene& scene, const Diagram& diagram,
                    PictureCache& pictures)
{
    // The window in twips: the title box (720 high) over the diagram area (the drill page, its
    // left edge at a tenth of its width), the file name box below; 1.1 diagrams wide.
    constexpr double kTitle = 720, kName = 480, kW = Diagram::kPageWidth, kH = Diagram::kPageHeight;
    const double winW = kW * 1.1, winH = kTitle + kH + kName + 100;
    const double scale = std::min(target.width() / winW, target.height() / winH);
    const QPointF o(target.x() + (target.width() - winW * scale) / 2, target.y() + (target.height() - winH * scale) / 2);
    auto rect = [&](double x, double y, double w, double h) { return QRectF(o.x() + x * scale, o.y() + y * scale, w * scale, h * scale); };
    const double left = kW * 0.1;
    const QColor white(Qt::white), green = colour(colour::kLightGreen);

    p.save();
    const double twipPixels = scale * 20; // units of a point on the window (20 twips a point)
    drawLabel(p, rect(left, 0, kW, kTitle), scene.title, Qt::black, &white, true, pageFont(16 * twipPixels), true);
    const QRectF area = rect(left, kTitle, kW, kH);
    p.fillRect(area, green);
    DiagramTarget dt;
    dt.page = area;
    dt.fontPixels = [&](double points) { return points * twipPixels; };
    dt.perLayoutPixel = 15 * scale;
    dt.fitTexts = true;
    drawDiagram(p, dt, diagram, pictures);
    drawLabel(p, rect(left, kTitle + kH + 100, kW, kName), scene.fileName, Qt::black, nullptr, false,
              pageFont(10 * twipPixels), true);
    p.restore();
}

int printWindowPages(PageSink& sink, const PreviewScene& scene, int answerCopies, int questionCopies,
                     bool eraseLines, PictureCache& pictures)
{
    int pages = 0;
    auto page = [&](const Diagram& d, int copies) {
        for (int k = 0; k < copies; ++k) {
            if (pages > 0)
                sink.newPage(QPageLayout::Landscape);
            drawWindowPage(sink.painter(), sink.pageRect(), scene, d, pictures);
            ++pages;
        }
    };
    page(windowPage(scene, SheetHalf::Answer, eraseLines), answerCopies);
    page(windowPage(scene, SheetHalf::Question, eraseLines), questionCopies);
    return pages;
}

} // namespace kz::paint
