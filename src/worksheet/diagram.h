#pragma once
// What a worksheet page draws, in the twips of the drill page (15360 × 11520): pictures, lines,
// word labels and marker boxes, in that order from the bottom. The drill screen, the preview and
// the printed sheets all hand one of these (or its parts) to the same drawing code.

#include "worksheet/worksheet.h"

#include <QRect>
#include <QString>
#include <QVector>

namespace kz {

struct DiagramPicture {
    QRect rect;
    QString path;        // the picture file (may be missing: drawn as a placeholder)
    QString name;        // shown on the placeholder
    bool placeholder = false; // the fixed placeholder picture instead of a file
};

struct DiagramLine {
    Segment at;
    long long colour = 0;
    double width = 1;    // in pixels of the 1024 × 768 layout; 0 = the thinnest the device has
};

struct DiagramLabel {
    int number = 0;
    QRect rect;
    QString text;
    long long textColour = 0;
    long long backColour = 0;
    bool opaque = false;
    bool border = false;
    double points = 12;  // font size
};

struct DiagramBox {
    QRect rect;
    long long border = 255;
    bool filled = false;
    long long fill = 0;
};

struct Diagram {
    static constexpr int kPageWidth = 15360, kPageHeight = 11520;
    QVector<DiagramPicture> pictures;
    QVector<DiagramLine> lines;
    QVector<DiagramLabel> labels;
    QVector<DiagramBox> boxes;
};

// The line from the edge of `from` to the edge of `to`, along the line between their centres
// (the whole centre line when one lies inside the other).
Segment edgeToEdge(const QRect& from, const QRect& to);

} // namespace kz
