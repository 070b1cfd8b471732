#include "paint/sheetpaint.h"

#include "fieldfile/colour.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace kz::paint {

namespace {

constexpr double kSentencePoints = 12;    // the sentences' size before the sheet's factors
constexpr double kLineSpacing = 1.9;      // text heights from one line to the next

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

} // namespace

void drawSheet(QPainter& p, const QRectF& target, const SheetPlan& plan, const PrintParameters& params,
               SheetHalf half, double unitsPerPoint, PictureCache& pictures)
{
    const QSizeF size = target.size();
    SheetTransform t = sheetTransform(params, half, size, unitsPerPoint);
    t.left += target.x();
    t.top += target.y();
    const QRectF page = t.page();
    auto pixels = [&](double points) { return sheetFontSize(params, points, size) * unitsPerPoint; };

    p.save();
    // The title on a white box without a border across the top.
    const QRectF titleBox(page.x(), target.y() + size.height() * 0.01, page.width(), size.height() * 0.055);
    const QColor white(Qt::white);
    drawLabel(p, titleBox, plan.title, Qt::black, &white, false, pageFont(pixels(baseFontSize(params))), true);

    DiagramTarget dt;
    dt.page = page;
    dt.fontPixels = pixels;
    dt.perLayoutPixel = 15 * t.sx;
    dt.fitTexts = true;
    drawDiagram(p, dt, plan.diagram, pictures);

    // The sentences below the diagram, numbered, long ones wrapped.
    const QFont font = pageFont(pixels(kSentencePoints));
    const QFont numberFont = pageFont(pixels(kSentencePoints * 0.8));
    const QFontMetricsF fm(font), nm(numberFont);
    const double step = fm.height() * kLineSpacing;
    double y = t.map(0, diagramBottom(plan.diagram)).y() + fm.height() * 0.5;
    const double bottom = target.bottom();
    p.setPen(Qt::black);
    for (int n = 0; n < plan.sentences.size() && y + fm.height() <= bottom; ++n) {
        const QString number = QStringLiteral("〔%1〕").arg(n + 1);
        const double indent = nm.horizontalAdvance(number);
        p.setFont(numberFont);
        p.drawText(QPointF(page.x(), y + fm.ascent()), number);
        p.setFont(font);
        const QStringList lines = wrapped(plan.sentences[n], font, std::max(1.0, page.width() - indent));
        for (int k = 0; k < lines.size() && k < kSentenceLines && y + fm.height() <= bottom; ++k) {
            p.drawText(QPointF(page.x() + indent, y + fm.ascent()), lines[k]);
            y += step;
        }
    }
    p.restore();
}

void drawSheetPair(QPainter& p, const QRectF& target, const PreviewScene& scene, const PrintParameters& params,
                   double unitsPerPoint, PictureCache& pictures)
{
    for (const SheetHalf half : {SheetHalf::Question, SheetHalf::Answer})
        drawSheet(p, target, sheetPlan(scene, half), params, half, unitsPerPoint, pictures);
}

QPageLayout::Orientation pageOrientation(PrintLayout layout)
{
    return layout == PrintLayout::OnePage ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void printSheets(PageSink& sink, const PreviewScene& scene, PrintLayout layout, PictureCache& pictures)
{
    const PrintParameters params = printParameters(layout, scene.hasBlankQuestions());
    if (layout == PrintLayout::OnePage) {
        drawSheetPair(sink.painter(), sink.pageRect(), scene, params, sink.unitsPerPoint(), pictures);
        return;
    }
    drawSheet(sink.painter(), sink.pageRect(), sheetPlan(scene, SheetHalf::Question), params, SheetHalf::Question,
              sink.unitsPerPoint(), pictures);
    sink.newPage(QPageLayout::Portrait);
    drawSheet(sink.painter(), sink.pageRect(), sheetPlan(scene, SheetHalf::Answer), params, SheetHalf::Answer,
              sink.unitsPerPoint(), pictures);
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
