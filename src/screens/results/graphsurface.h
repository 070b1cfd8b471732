#pragma once
// The drawing surface of the graph panel: one screen of a student's graphs (up to three bands),
// painted by the same renderer that prints them, at the window's scale.

#include "paint/graphband.h"

#include <QWidget>

namespace kz {

class GraphSurface : public QWidget {
    Q_OBJECT
public:
    explicit GraphSurface(QWidget* parent = nullptr);

    // Shows page `page` of `run` (a cleared surface without a run).
    void showPage(const GraphStudentRun* run, int page);
    void clear() { showPage(nullptr, 0); }
    // Points to pixels at the window's present scale, and the base text size in points.
    void setScale(double pixelsPerPoint, double baseTextSize);

    const GraphStudentRun* run() const { return m_run; }
    int page() const { return m_page; }
    GraphStyle style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const GraphStudentRun* m_run = nullptr;
    int m_page = 0;
    GraphStyle m_style;
};

} // namespace kz
