#pragma once
// The results graph drawn on any surface: the screen's graph panel, a printer page and a PDF page
// all go through drawGraphPage, so a printout shows exactly what the screen shows. Positions come
// from the figures (fractions of the surface); sizes of text and lines from the target's scale.

#include "results/graphrun.h"

#include <QFont>
#include <QRectF>
#include <functional>
#include <vector>

class QPainter;

namespace kz {

enum class GraphTarget { Screen, Printer };

struct GraphStyle {
    GraphTarget target = GraphTarget::Screen;
    // Device pixels of one typographic point at the target's scale (a page of 1024 × 768 pixels
    // on screen: 4/3; a printer: its dots per inch / 72). Lines are measured in screen pixels of
    // that page: 3/4 of a point.
    double pixelsPerPoint = 4.0 / 3.0;
    double baseTextSize = graphlayout::kOpeningTextSize; // points
};

// The graph's font (a fixed-width Japanese one, so that the summary's columns line up) at
// `multiple` times the base text size.
QFont graphFont(const GraphStyle& style, double multiple);

// Draws one level's band whose top lies at `top` (a fraction of the surface's height); the
// student's name is written above the first band of a page.
void drawGraphBand(QPainter& painter, const QRectF& surface, const GraphFigures& figures, double top,
                   bool firstOfPage, const GraphStyle& style);

// Draws the bands of `run` that fall on `page` (0 for the first page or screen).
void drawGraphPage(QPainter& painter, const QRectF& surface, const GraphStudentRun& run, int page,
                   const GraphStyle& style);

// Draws every page of `run`, calling `newPage` before each page after the first. Returns the
// number of pages drawn.
int drawGraphDocument(QPainter& painter, const QRectF& page, const GraphStudentRun& run,
                      const GraphStyle& style, const std::function<void()>& newPage);

// Where the personal-best labels go: each beside its dot (right of it, else left of it), moved
// up or down as little as needed so that it lies inside `area` and over no label placed before
// it. A label that finds no free place in the area is left out (an empty rectangle).
std::vector<QRectF> placeBestLabels(const std::vector<QPointF>& dots, const std::vector<QSizeF>& sizes,
                                    double gap, const QRectF& area);

// A4 portrait pages of the graph keep this margin on every side, on a printer and in a PDF.
constexpr double kGraphPageMarginMm = 10;
// The part of a page of `fullPage` pixels at `dotsPerInch` that the graph uses.
QRectF graphPageArea(const QRectF& fullPage, double dotsPerInch);

} // namespace kz
