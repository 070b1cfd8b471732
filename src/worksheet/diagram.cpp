/*
 * Computes the line segment that joins two rectangles along the line between their centres. Each
 * end is clipped to its own rectangle's border, and all four coordinates are rounded to whole
 * twips.
 */
#include "worksheet/diagram.h"

#include <QLineF>
#include <QRectF>
#include <cmath>

namespace kz {

namespace {

// Where the ray from the centre of `r` towards `towards` leaves `r`.
QPointF exitPoint(const QRectF& r, const QPointF& towards)
{
    // t is the fraction of the centre-to-target vector at which the ray first reaches a side. For
    // example, with r 100 wide and 50 high, centred at (50, 25), and the target at (250, 25): dx =
    // 200, t = min(1, 50/200) = 0.25, and the exit point is (100, 25).
    const QPointF c = r.center();
    const double dx = towards.x() - c.x(), dy = towards.y() - c.y();
    double t = 1;
    if (dx != 0)
        t = std::min(t, (r.width() / 2) / std::abs(dx));
    if (dy != 0)
        t = std::min(t, (r.height() / 2) / std::abs(dy));
    return c + QPointF(dx * t, dy * t);
}

} // namespace

Segment edgeToEdge(const QRect& from, const QRect& to)
{
    const QRectF a(from), b(to);
    const QPointF ca = a.center(), cb = b.center();
    // When either centre lies inside the other rectangle, clipping is skipped and the centre line
    // itself is returned.
    if (a.contains(cb) || b.contains(ca))
        return Segment{int(std::lround(ca.x())), int(std::lround(ca.y())), int(std::lround(cb.x())),
                       int(std::lround(cb.y()))};
    const QPointF p = exitPoint(a, cb), q = exitPoint(b, ca);
    return Segment{int(std::lround(p.x())), int(std::lround(p.y())), int(std::lround(q.x())),
                   int(std::lround(q.y()))};
}

} // namespace kz
