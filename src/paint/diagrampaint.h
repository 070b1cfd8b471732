#pragma once
// The one drawing of a worksheet page's parts: labels, lines, boxes and pictures, each drawn
// through a QPainter into a rectangle of any device (the drill screen's widgets, the preview,
// a printer, a PDF). Sizes come in the device's units, so nothing is rescaled behind the caller.

#include "worksheet/diagram.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <functional>

class QPainter;

namespace kz::paint {

// A colour of the data files (blue × 65536 + green × 256 + red) as Qt's colour.
QColor colour(long long value);
// The page font at `pixels` device units (at least 1).
QFont pageFont(double pixels);

// A word label: an optional fill, an optional thin black border, the text centred and wrapped.
// With `fit`, a text too big for its rectangle is drawn smaller until it fits.
void drawLabel(QPainter& p, const QRectF& r, const QString& text, const QColor& textColour,
               const QColor* fill, bool border, const QFont& font, bool fit = false);
// A picture scaled into `r` keeping its proportions; a picture that cannot be read is drawn as a
// framed grey place with its file name, so the page still shows where it belongs.
void drawPicture(QPainter& p, const QRectF& r, const QImage& image, const QString& name, const QFont& font);
// The fixed placeholder picture of a slot.
void drawPlaceholder(QPainter& p, const QRectF& r);
// A straight line; width 0 is the thinnest line the device has.
void drawLine(QPainter& p, const QPointF& a, const QPointF& b, const QColor& c, double width);
// A rectangle with a border of `width` and an optional fill.
void drawBox(QPainter& p, const QRectF& r, const QColor& border, double width, const QColor* fill);

// A picture of the data folder, read as every shared file is (no link followed, no pipe waited
// on); null when it cannot be read.
QImage loadPicture(const QString& path);

// Pictures read once per path (a file that cannot be read stays a null image).
class PictureCache {
public:
    QImage image(const QString& path);

private:
    QHash<QString, QImage> m_images;
};

// How a diagram lands on a device: the drill page's rectangle there, and the device units of a
// font size and of a pixel of the 1024 × 768 layout (line widths).
struct DiagramTarget {
    QRectF page;
    std::function<double(double points)> fontPixels;
    double perLayoutPixel = 1;
    bool fitTexts = false;
};

// The whole diagram: pictures, lines, labels and boxes, in that order.
void drawDiagram(QPainter& p, const DiagramTarget& target, const Diagram& d, PictureCache& pictures);

} // namespace kz::paint
