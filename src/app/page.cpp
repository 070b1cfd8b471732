/*
 * Converts the page layout from twips to pixels for a given size, turns packed colour values into
 * QColor, waits while taking no user input, and shows a widget full screen as a page.
 */
#include "app/page.h"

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
    // An empty or negative size falls back to one pixel per PerPixel twips.
    if (size.width() <= 0 || size.height() <= 0)
        return 1.0 / PerPixel;
    // The smaller ratio keeps the whole page inside the size, whatever its aspect.
    return std::min(double(size.width()) / PageWidth, double(size.height()) / PageHeight);
}

QRect toPixels(int left, int top, int width, int height, double s)
{
    const int x = int(std::lround(left * s));
    const int y = int(std::lround(top * s));
    // The edges are rounded rather than the width, so neighbouring rectangles meet without gaps:
    // left 10, width 10, s 0.25 give x 3, r 5 and width 2.
    const int r = int(std::lround((left + width) * s));
    const int b = int(std::lround((top + height) * s));
    return QRect(x, y, std::max(0, r - x), std::max(0, b - y));
}

int fontPixels(double points, double s)
{
    // Points times 20 is twips; the result is never below one pixel.
    return std::max(1, int(std::lround(points * 20.0 * s)));
}

} // namespace kz::twips

namespace kz {

QColor qtColour(long long value)
{
    return QColor(colour::red(value), colour::green(value), colour::blue(value));
}

void waitWithEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Timers and painting run during the wait, but user input is held back.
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
