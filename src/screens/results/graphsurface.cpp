/*
 * Paints one page of a student's graph run on screen. showPage and setScale store the run, page
 * and a screen-target style and schedule a repaint; paintEvent hands them to drawGraphPage inside
 * a grey-framed white rectangle.
 */
#include "screens/results/graphsurface.h"

#include <QPainter>

namespace kz {

GraphSurface::GraphSurface(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("graphSurface"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphSurface::showPage(const GraphStudentRun* run, int page)
{
    // The run is kept by pointer, so it must stay alive until the next showPage or clear.
    m_run = run;
    m_page = page;
    update();
}

void GraphSurface::setScale(double pixelsPerPoint, double baseTextSize)
{
    m_style.target = GraphTarget::Screen;
    m_style.pixelsPerPoint = pixelsPerPoint;
    m_style.baseTextSize = baseTextSize;
    update();
}

void GraphSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_run)
        drawGraphPage(p, QRectF(rect()), *m_run, m_page, m_style);
}

} // namespace kz
