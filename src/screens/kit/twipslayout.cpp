/*
 * Converts twip coordinates to window pixels and applies them to widgets, with small helpers for
 * colours, event-pumping waits and full-screen pages. scale gives the pixels per twip at which the
 * whole page fits a size. toPixels and fontPixels use that scale, and Layout::apply uses all three
 * each time a screen's size changes.
 */
#include "screens/kit/twipslayout.h"

#include "paint/diagrampaint.h"

#include "fieldfile/colour.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kz::twips {

double scale(QSize size)
{
    // An empty or invalid size falls back to the natural scale of 1/15, which gives the page 1024
    // × 768 pixels.
    if (size.width() <= 0 || size.height() <= 0)
        return 1.0 / PerPixel;
    // The smaller ratio keeps the proportions: a 1920 × 1080 window gives min(0.125, 0.09375) =
    // 0.09375, a page of 1440 × 1080 pixels.
    return std::min(double(size.width()) / PageWidth, double(size.height()) / PageHeight);
}

QRect toPixels(int left, int top, int width, int height, double s)
{
    // The edges are rounded rather than the size, so rectangles that touch in twips touch in
    // pixels; width and height are never negative.
    const int x = int(std::lround(left * s));
    const int y = int(std::lround(top * s));
    const int r = int(std::lround((left + width) * s));
    const int b = int(std::lround((top + height) * s));
    return QRect(x, y, std::max(0, r - x), std::max(0, b - y));
}

QRect toPixels(QRect twips, double s)
{
    return toPixels(twips.x(), twips.y(), twips.width(), twips.height(), s);
}

int fontPixels(double points, double s)
{
    // A point is 20 twips, so 12 points at the 1/15 scale give lround(16) = 16 pixels.
    return std::max(1, int(std::lround(points * 20.0 * s)));
}

void Layout::place(QWidget* w, QRect rect, double points)
{
    for (Placed& p : m_placed)
        if (p.widget == w) {
            p.rect = rect;
            p.points = points;
            return;
        }
    m_placed.push_back({w, rect, points});
}

void Layout::apply(const QWidget* screen) const
{
    const double s = scale(screen->size());
    const QRect page = toPixels(0, 0, PageWidth, PageHeight, s);
    // The spare pixels are split evenly to centre the page; in the 1920 × 1080 example the margin
    // is (240, 0).
    const QPoint margin((screen->width() - page.width()) / 2, (screen->height() - page.height()) / 2);
    for (const Placed& p : m_placed) {
        QRect r = toPixels(p.rect, s);
        // Only widgets directly on the screen are shifted; children of other placed widgets keep
        // coordinates relative to their parent.
        if (p.widget->parentWidget() == screen)
            r.translate(margin);
        p.widget->setGeometry(r);
        if (p.points > 0) {
            QFont f = p.widget->font();
            f.setPixelSize(fontPixels(p.points, s));
            p.widget->setFont(f);
        }
    }
}

} // namespace kz::twips

namespace kz {

QColor qtColour(long long value)
{
    return paint::colour(value);
}

void waitWithEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // User input is excluded, so a click or key press during the wait is not handled by this loop.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void showAsPage(QWidget* page)
{
    QScreen* screen = page->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        page->setGeometry(screen->geometry());
    page->showFullScreen();
    page->raise();
    page->activateWindow();
}

} // namespace kz
