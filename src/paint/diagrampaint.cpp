/*
 * Paints a diagram page with QPainter: pictures first, then lines, labels and boxes, so each later
 * kind is drawn over the earlier ones. drawDiagram maps layout coordinates onto the target
 * rectangle with separate x and y scales and hands each element to one helper. Every helper saves
 * and restores the painter, so pens, brushes and fonts do not carry from one element to the next.
 * Picture files are read through sharedfile::readFile and kept by path in a PictureCache.
 */
#include "paint/diagrampaint.h"

#include "fieldfile/colour.h"
#include "fieldfile/sharedfile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kz::paint {

QColor colour(long long value)
{
    return QColor(kz::colour::red(value), kz::colour::green(value), kz::colour::blue(value));
}

QFont pageFont(double pixels)
{
    QFont f(QStringLiteral("IPAGothic"));
    // The size is rounded to whole pixels and kept at least 1, because setPixelSize takes an int
    // and ignores a size of 0 or less.
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    return f;
}

namespace {

// The size of `font` in device pixels, whether it was given in pixels or in points.
double pixelsOf(const QFont& font)
{
    // pixelSize() is -1 for a font given in points, so the line height from the metrics is used
    // instead.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height();
}

} // namespace

void drawLabel(QPainter& p, const QRectF& r, const QString& text, const QColor& textColour,
               const QColor* fill, bool border, const QFont& font, bool fit)
{
    p.save();
    if (fill)
        p.fillRect(r, *fill);
    if (border) {
        QPen pen(Qt::black);
        // The border grows with the font. A 32-pixel font gives a 2-pixel pen, and anything under
        // 16 pixels gets the 1-pixel minimum.
        pen.setWidthF(std::max(1.0, pixelsOf(font) / 16.0));
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so pulling the rectangle in by half its width keeps the
        // whole stroke inside r.
        const double half = pen.widthF() / 2;
        p.drawRect(r.adjusted(half, half, -half, -half));
    }
    if (!text.isEmpty()) {
        const double inset = pixelsOf(font) / 8.0;
        const QRectF inner = r.adjusted(inset, 0, -inset, 0);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        QFont f = font;
        // Fitting works on pixel sizes, so a font given in points is drawn as it is. Height is
        // checked against r because the inset is horizontal only. From 24 pixels, an overlong text
        // tries 20, 17, 14, 11, 9, 7, 5 and then 4, the floor. The half-pixel slack absorbs
        // rounding in the metrics.
        if (fit && f.pixelSize() > 0) {
            // Smaller until the wrapped text fits the label, never below a sixth of the size.
            for (int k = 0; k < 12; ++k) {
                const QRectF need = QFontMetricsF(f).boundingRect(inner, flags, text);
                if ((need.width() <= inner.width() + 0.5 && need.height() <= r.height() + 0.5)
                    || f.pixelSize() <= std::max(1, font.pixelSize() / 6))
                    break;
                f.setPixelSize(std::max(1, int(f.pixelSize() * 0.85)));
            }
        }
        p.setFont(f);
        p.setPen(textColour);
        p.drawText(inner, flags, text);
    }
    p.restore();
}

void drawPicture(QPainter& p, const QRectF& r, const QImage& image, const QString& name, const QFont& font)
{
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image.isNull()) {
        // The leftover space is split evenly on both sides. A 200×100 image in a 100×100 rectangle
        // is drawn 100×50 at r.y() + 25.
        const QSizeF s = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2), s),
                    image);
    } else {
        // A picture that cannot be found: its place and its name, so the page still works.
        p.fillRect(r, QColor(240, 240, 240));
        QPen pen(Qt::darkGray, std::max(1.0, pixelsOf(font) / 12.0), Qt::DashLine);
        p.setPen(pen);
        // Only the right and bottom edges are pulled in, by the pen width, to keep the dashed
        // border inside r.
        p.drawRect(r.adjusted(0, 0, -pen.widthF(), -pen.widthF()));
        p.setPen(Qt::black);
        p.setFont(font);
        const double m = pixelsOf(font) / 4.0;
        p.drawText(r.adjusted(m, m, -m, -m), Qt::AlignCenter | Qt::TextWordWrap, name);
    }
    p.restore();
}

void drawPlaceholder(QPainter& p, const QRectF& r)
{
    p.save();
    p.fillRect(r, QColor(255, 250, 220));
    // The frame is a fortieth of the shorter side, at least 1: a 200×120 rectangle gives 3.
    const double w = std::max(1.0, std::min(r.width(), r.height()) / 40);
    p.setPen(QPen(QColor(120, 120, 120), w));
    p.drawRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    // A small landscape: a sun and two hills.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 190, 60));
    const double d = std::min(r.width(), r.height()) / 5;
    p.drawEllipse(QRectF(r.x() + r.width() * 0.65, r.y() + r.height() * 0.15, d, d));
    p.setBrush(QColor(110, 170, 90));
    QPolygonF hills;
    // The polygon runs from the lower-left corner over three peaks to the lower-right corner,
    // inset by w so it stays inside the frame.
    hills << QPointF(r.left() + w, r.bottom() - w) << QPointF(r.left() + r.width() * 0.35, r.top() + r.height() * 0.5)
          << QPointF(r.left() + r.width() * 0.6, r.top() + r.height() * 0.75)
          << QPointF(r.left() + r.width() * 0.8, r.top() + r.height() * 0.6) << QPointF(r.right() - w, r.bottom() - w);
    p.drawPolygon(hills);
    p.restore();
}

void drawLine(QPainter& p, const QPointF& a, const QPointF& b, const QColor& c, double width)
{
    p.save();
    QPen pen(c);
    pen.setWidthF(width);
    p.setPen(pen);
    p.drawLine(a, b);
    p.restore();
}

void drawBox(QPainter& p, const QRectF& r, const QColor& border, double width, const QColor* fill)
{
    p.save();
    if (fill)
        p.fillRect(r, *fill);
    QPen pen(border);
    pen.setWidthF(width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    p.restore();
}

QImage loadPicture(const QString& path)
{
    sharedfile::Failure why;
    const std::optional<QByteArray> bytes = sharedfile::readFile(path, &why);
    // A read failure of any kind, or bytes that do not decode, gives a null image. drawPicture
    // then shows a grey box with the picture's name.
    return bytes ? QImage::fromData(*bytes) : QImage();
}

QImage PictureCache::image(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    // A failed load is stored as a null image too, so a missing file is read only once for the
    // life of the cache. An empty path is never stored.
    auto it = m_images.find(path);
    if (it == m_images.end())
        it = m_images.insert(path, loadPicture(path));
    return *it;
}

void drawDiagram(QPainter& p, const DiagramTarget& t, const Diagram& d, PictureCache& pictures)
{
    // The x and y scales are separate, so a target with other proportions than the layout page
    // stretches the diagram rather than letterboxing it.
    const double sx = t.page.width() / Diagram::kPageWidth, sy = t.page.height() / Diagram::kPageHeight;
    auto point = [&](int x, int y) { return QPointF(t.page.x() + x * sx, t.page.y() + y * sy); };
    auto rect = [&](const QRect& r) { return QRectF(point(r.x(), r.y()), QSizeF(r.width() * sx, r.height() * sy)); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const DiagramPicture& pic : d.pictures) {
        if (pic.placeholder)
            drawPlaceholder(p, rect(pic.rect));
        else
            drawPicture(p, rect(pic.rect), pictures.image(pic.path), pic.name, pageFont(t.fontPixels(9)));
    }
    for (const DiagramLine& l : d.lines)
        drawLine(p, point(l.at.x1, l.at.y1), point(l.at.x2, l.at.y2), colour(l.colour), l.width * t.perLayoutPixel);
    for (const DiagramLabel& l : d.labels) {
        const QColor back = colour(l.backColour);
        // A label size of 0 or less is drawn at 12 points. Only opaque labels get a fill.
        drawLabel(p, rect(l.rect), l.text, colour(l.textColour), l.opaque ? &back : nullptr, l.border,
                  pageFont(t.fontPixels(l.points > 0 ? l.points : 12)), t.fitTexts);
    }
    for (const DiagramBox& b : d.boxes) {
        const QColor fill = colour(b.fill);
        drawBox(p, rect(b.rect), colour(b.border), 2 * t.perLayoutPixel, b.filled ? &fill : nullptr);
    }
    p.restore();
}

} // namespace kz::paint
