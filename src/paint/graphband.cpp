/*
 * Draws one student's results graph through a QPainter: each level's band gets its frame lines,
 * title, axes with the time scale, one dot per run and the summary lines, then red labels beside
 * the personal-best dots. Horizontal positions are layout units of half the surface's width and
 * vertical ones are thirds of its height, offset by the band's top. Text and line sizes come only
 * from GraphStyle, so every target takes the same path. drawGraphDocument walks the pages,
 * drawGraphPage picks the bands of one page, and drawGraphBand draws one band.
 */
#include "paint/graphband.h"

#include "fieldfile/colour.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace kz {
namespace {

using namespace graphlayout;

// Lines are measured in pixels of a 1024 × 768 screen page: three quarters of a point.
constexpr double kLineUnitPerPoint = 0.75;
// A dot is drawn as a disc this many line units across, so that it shows on paper too.
constexpr double kDotDiameter = 3 * kDotLineWidth;

// Device pixels per pixel of the 1024 × 768 layout: 4/3 × 0.75 = 1 on screen, and 1200/72 × 0.75 =
// 12.5 at 1200 dpi.
double lineUnit(const GraphStyle& style)
{
    return style.pixelsPerPoint * kLineUnitPerPoint;
}

QColor colourOf(long long value)
{
    return QColor(colour::red(value), colour::green(value), colour::blue(value));
}

QPen linePen(const GraphStyle& style, double units, const QColor& colour = Qt::black)
{
    // The width never drops below one device pixel, so the thinnest lines still show. Flat caps
    // end each line exactly at its endpoints.
    QPen pen(colour, std::max(1.0, units * lineUnit(style)));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// The font at `multiple` times the base size, made smaller when its lines would not fit `room`
// pixels high (a small window) or `text` would not fit `width`: the same rule on every target.
QFont fittedFont(const GraphStyle& style, double multiple, double room, QPaintDevice* device,
                 const QString& text = QString(), double width = 0)
{
    // The size shrinks one pixel at a time and stops at 4 pixels, even if the text still does not
    // fit.
    QFont f = graphFont(style, multiple);
    auto tooBig = [&] {
        const QFontMetricsF m(f, device);
        return m.height() > room || (width > 0 && m.horizontalAdvance(text) > width);
    };
    while (f.pixelSize() > 4 && tooBig())
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

// Writes `text` with the top left corner of its line at (x, y).
void writeAt(QPainter& p, const QFont& font, double x, double y, const QString& text)
{
    p.setFont(font);
    // drawText places the baseline at the point, so the ascent is added to make `y` the top of the
    // line.
    p.drawText(QPointF(x, y + QFontMetricsF(font, p.device()).ascent()), text);
}

void drawDots(QPainter& p, const QRectF& s, const GraphFigures& f, double top, double c,
              const GraphStyle& style)
{
    // Dot x values are in half widths (2 is the full width) and y values are in thirds of the
    // height (`c`).
    const double w2 = s.width() / 2;
    const double r = kDotDiameter * lineUnit(style) / 2;
    // Antialiasing is set only inside save/restore, so the band's lines and text stay as they
    // were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const GraphDot& d : f.dots) {
        const QColor colour = colourOf(d.personalBest ? kRedDot : kBlueDot);
        p.setPen(linePen(style, kDotLineWidth / 2.0, colour));
        p.setBrush(colour);
        p.drawEllipse(QPointF(s.left() + d.x * w2, top + d.y * c), r, r);
    }
    p.restore();
}

void drawBestLabels(QPainter& p, const QRectF& s, const GraphFigures& f, double top, double c,
                    const GraphStyle& style)
{
    const double w2 = s.width() / 2;
    const QFont font = graphFont(style, 1);
    const QFontMetricsF m(font, p.device());
    std::vector<QPointF> dots;
    std::vector<QSizeF> sizes;
    std::vector<const PersonalBestMark*> marks;
    // Personal-best dots are paired in order with the entries of f.bests. Any such dots beyond the
    // last entry get no label.
    size_t best = 0;
    for (const GraphDot& d : f.dots) {
        if (!d.personalBest || best >= f.bests.size())
            continue;
        const PersonalBestMark& mark = f.bests[best++];
        dots.emplace_back(s.left() + d.x * w2, top + d.y * c);
        sizes.emplace_back(m.horizontalAdvance(mark.label), m.height());
        marks.push_back(&mark);
    }
    // Labels stay in the chart: below the frame, above the next band, left of the summary.
    const QRectF area(s.left() + kAxisLeftX * w2, top + kFrameBottomY * c,
                      (kSummaryX - 0.02 - kAxisLeftX) * w2, (0.9 - kFrameBottomY) * c);
    // The gap between a dot and its label is one dot diameter.
    const double gap = kDotDiameter * lineUnit(style);
    const std::vector<QRectF> placed = placeBestLabels(dots, sizes, gap, area);
    p.setPen(colourOf(kRedDot));
    // A label that placeBestLabels could not fit comes back as an empty rectangle and is not
    // written.
    for (size_t i = 0; i < placed.size(); ++i)
        if (!placed[i].isEmpty())
            writeAt(p, font, placed[i].left(), placed[i].top(), marks[i]->label);
}

} // namespace

QFont graphFont(const GraphStyle& style, double multiple)
{
    QFont f;
    f.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("MS Gothic"),
                   QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")});
    f.setStyleHint(QFont::TypeWriter);
    // The pixel size is rounded and at least 1. For example, a base of 10 points × 1 × 4/3 gives
    // 13.33, which rounds to 13 pixels.
    f.setPixelSize(std::max(1, int(std::lround(style.baseTextSize * multiple * style.pixelsPerPoint))));
    return f;
}

void drawGraphBand(QPainter& p, const QRectF& s, const GraphFigures& f, double topFraction,
                   bool firstOfPage, const GraphStyle& style)
{
    const double h = s.height();
    // `c` is a third of the surface height, the unit of all vertical fractions. `w2` is half the
    // width, the unit of horizontal ones.
    const double c = h / 3;
    const double w2 = s.width() / 2;
    const double top = s.top() + topFraction * h;
    const bool printing = style.target == GraphTarget::Printer;
    auto x = [&](double units) { return s.left() + units * w2; };
    auto y = [&](double fraction) { return top + fraction * c; };

    p.save();
    p.setPen(Qt::black);
    // The name's room is the height from its top down to this band's top. The name is fitted to
    // that height only, not to a width.
    if (firstOfPage)
        writeAt(p, fittedFont(style, kNameSize, topFraction * h - kNameY * c, p.device()), x(kNameX),
                s.top() + kNameY * c, f.nameLine);

    p.setPen(linePen(style, kFrameLineWidth));
    p.drawLine(QPointF(s.left(), y(kFrameTopY)), QPointF(s.right(), y(kFrameTopY)));
    p.drawLine(QPointF(s.left(), y(kFrameBottomY)), QPointF(s.right(), y(kFrameBottomY)));

    p.setPen(Qt::black);
    const double titleSize = printing ? kTitleSizePrinter : kTitleSizeScreen;
    // The title must fit both below its own top and above the frame's bottom line, and across from
    // its x to the right edge.
    writeAt(p, fittedFont(style, titleSize, (kFrameBottomY - kTitleY) * c, p.device(), f.title,
                          s.right() - x(kTitleX)),
            x(kTitleX), y(kTitleY), f.title);

    // The axes, with the time scale written at the top of the vertical one and 0 at its foot.
    p.setPen(linePen(style, kFrameLineWidth));
    p.drawLine(QPointF(x(kAxisLeftX), y(kAxisBottomY)), QPointF(x(kAxisRightX), y(kAxisBottomY)));
    p.drawLine(QPointF(x(kAxisLeftX), y(kAxisBottomY)), QPointF(x(kAxisLeftX), y(kAxisTopY)));
    const QFont base = graphFont(style, 1);
    const QFontMetricsF bm(base, p.device());
    p.setPen(Qt::black);
    const QString scale = QStringLiteral("%1秒").arg(f.timeScale);
    // Both axis labels end one average character width left of the vertical axis and are centred
    // on the axis's top and foot.
    writeAt(p, base, x(kAxisLeftX) - bm.horizontalAdvance(scale) - bm.averageCharWidth(),
            y(kAxisTopY) - bm.height() / 2, scale);
    writeAt(p, base, x(kAxisLeftX) - bm.horizontalAdvance(u'0') - bm.averageCharWidth(),
            y(kAxisBottomY) - bm.height() / 2, QStringLiteral("0"));

    drawDots(p, s, f, top, c, style);

    // Summary lines are spaced by a step that differs on printer and screen. Their font is fitted
    // so that one line fits in one step.
    const double step = (printing ? kSummaryStepPrinter : kSummaryStepScreen) * c;
    const QFont summary = fittedFont(style, kSummarySize, step, p.device());
    p.setPen(Qt::black);
    for (int i = 0; i < f.summary.size(); ++i)
        writeAt(p, summary, x(kSummaryX), y(kSummaryY) + i * step, f.summary[i]);

    drawBestLabels(p, s, f, top, c, style);
    p.restore();
}

void drawGraphPage(QPainter& painter, const QRectF& surface, const GraphStudentRun& run, int page,
                   const GraphStyle& style)
{
    // Bands and figures are paired by index, up to the shorter of the two lists.
    for (size_t i = 0; i < run.bands.size() && i < run.figures.size(); ++i) {
        const GraphBand& band = run.bands[i];
        if (band.page == page)
            drawGraphBand(painter, surface, run.figures[i], band.top, band.top < 0.08, style);
    }
}

int drawGraphDocument(QPainter& painter, const QRectF& page, const GraphStudentRun& run,
                      const GraphStyle& style, const std::function<void()>& newPage)
{
    const int pages = run.pages();
    for (int i = 0; i < pages; ++i) {
        // An empty `newPage` function is skipped, so one surface can take every page drawn over
        // one another. With zero pages nothing is drawn and 0 is returned.
        if (i > 0 && newPage)
            newPage();
        drawGraphPage(painter, page, run, i, style);
    }
    return pages;
}

std::vector<QRectF> placeBestLabels(const std::vector<QPointF>& dots, const std::vector<QSizeF>& sizes,
                                    double gap, const QRectF& area)
{
    std::vector<QRectF> placed;
    std::vector<QRectF> taken;
    // `placed` gets one entry per dot that has a size, empty or not, so indices match the caller's
    // labels.
    for (size_t i = 0; i < dots.size() && i < sizes.size(); ++i) {
        const QSizeF size = sizes[i];
        const QPointF dot = dots[i];
        QRectF found;
        if (size.width() <= area.width() && size.height() <= area.height()) {
            const double lefts[] = {dot.x() + gap, dot.x() - gap - size.width()};
            const double wantedTop = dot.y() - size.height() / 2;
            const double lineStep = size.height() / 2;
            // Half-line steps are counted so that the shifts can reach across the whole area's
            // height, both up and down.
            const int steps = int(area.height() / lineStep) + 1;
            // Nearest first: the wanted height, then one half-line down, one up, two down...
            for (int k = 0; k <= 2 * steps && found.isEmpty(); ++k) {
                // The shift runs k = 0, 1, 2, 3, 4 → 0, +1, −1, +2, −2 half lines. At each shift,
                // the spot right of the dot is tried before the left one.
                const int shift = (k + 1) / 2 * (k % 2 == 1 ? 1 : -1);
                for (double left : lefts) {
                    QRectF r(QPointF(left, wantedTop + shift * lineStep), size);
                    if (r.left() < area.left() || r.right() > area.right() || r.top() < area.top()
                        || r.bottom() > area.bottom())
                        continue;
                    const bool free = std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) {
                        return t.intersects(r);
                    });
                    if (free) {
                        found = r;
                        break;
                    }
                }
            }
        }
        placed.push_back(found);
        // Only placed labels block later ones, so a left-out label takes no room.
        if (!found.isEmpty())
            taken.push_back(found);
    }
    return placed;
}

QRectF graphPageArea(const QRectF& fullPage, double dotsPerInch)
{
    // The margin in millimetres is turned into inches, then into pixels. For example, 10 mm at
    // 1200 dpi is 10 / 25.4 × 1200 ≈ 472.4 pixels on each side.
    const double margin = kGraphPageMarginMm / 25.4 * dotsPerInch;
    return fullPage.adjusted(margin, margin, -margin, -margin);
}

} // namespace kz
