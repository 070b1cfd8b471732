#pragma once
// Full-screen pages: laid out in twips (a page is 15360 × 11520, 1024 × 768 pixels at 15 twips a
// pixel) and scaled to the window, so a page looks the same on any classroom screen.

#include <QColor>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace kz::twips {

inline constexpr int PageWidth = 15360;
inline constexpr int PageHeight = 11520;
inline constexpr int PerPixel = 15;

// Pixels per twip for a window of `size`, keeping the page's proportions.
double scale(QSize size);
// A rectangle given in twips, in the pixels of a window scaled by `scale`.
QRect toPixels(int left, int top, int width, int height, double scale);
QRect toPixels(QRect twips, double scale);
// The pixel size of a font of `points` (20 twips a point) at `scale`; at least 1.
int fontPixels(double points, double scale);

// The widgets of one screen placed in twips. The page is centred in the screen: a widget placed
// directly on the screen is moved by the page's margins, one inside another widget is placed
// within it.
class Layout {
public:
    // Places `w` at `rect`; `points` above 0 sets its font size. Placing a widget again moves it.
    void place(QWidget* w, QRect rect, double points = 0);
    // Sets every placed widget's geometry and font for the size of `screen`.
    void apply(const QWidget* screen) const;

private:
    struct Placed {
        QWidget* widget;
        QRect rect;
        double points;
    };
    std::vector<Placed> m_placed;
};

} // namespace kz::twips

namespace kz {

// A colour of the data files (blue × 65536 + green × 256 + red) as Qt's colour.
QColor qtColour(long long value);

// Waits `ms` milliseconds while the screen keeps painting (user input waits): the wait of the
// results file's readers and writers while another PC holds the file.
void waitWithEvents(int ms);

// Shows `page` across its whole screen. Without a window manager showFullScreen keeps the
// natural size, so the geometry is set to the screen's first.
void showAsPage(QWidget* page);

} // namespace kz
