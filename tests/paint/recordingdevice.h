/*
 * A paint device that records what QPainter draws instead of storing pixels. RecordingDevice
 * reports a fixed pixel size at 96 dpi and hands QPainter its one RecordingEngine. QPainter sends
 * pen and brush changes through updateState, which the engine keeps. Each later text, line or
 * ellipse call is appended to a public vector, with the pen colour for text and the brush colour
 * for discs. Pixmaps, paths and polygons are accepted and dropped. A test paints, ends the
 * painter, and then reads engine().
 */
#pragma once
// A paint device that keeps what a QPainter drew on it (texts with their font and colour, lines,
// discs) instead of pixels, so that a test reads a drawing as data.

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <memory>
#include <vector>

namespace kz::test {

// One text call as the engine received it: the point passed to drawTextItem, the item's font, and
// the pen colour in force at that moment.
struct DrawnText {
    QString text;
    QPointF baseline;
    QFont font;
    QColor colour;
    // The rectangle the text covers, from its font's measures.
    QRectF rect() const
    {
        const QFontMetricsF m(font);
        // The top is the baseline minus the ascent, so a baseline at y 100 with an ascent of 12
        // gives a top of 88. The width is the advance of the whole string and the height is the
        // font's full height.
        return QRectF(baseline.x(), baseline.y() - m.ascent(), m.horizontalAdvance(text), m.height());
    }
};

struct DrawnDisc {
    QRectF rect;
    QColor fill;
};

class RecordingEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating any of them, so its calls reach these
    // overrides.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<DrawnText> texts;
    std::vector<QLineF> lines;
    std::vector<DrawnDisc> discs;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Only the pen and the brush are kept; transform, font and clip changes are ignored.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
        if (state.state() & QPaintEngine::DirtyBrush)
            m_brush = state.brush();
    }
    // Pixmaps, paths and polygons leave no record.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // The colour comes from the last pen QPainter sent; before any pen arrives, it is a
        // default QPen's colour.
        texts.push_back({item.text(), p, item.font(), m_pen.color()});
    }
    void drawLines(const QLineF* l, int count) override
    {
        for (int i = 0; i < count; ++i)
            lines.push_back(l[i]);
    }
    // Integer lines are converted so that both overloads fill the same list.
    void drawLines(const QLine* l, int count) override
    {
        for (int i = 0; i < count; ++i)
            lines.push_back(QLineF(l[i]));
    }
    // The fill is the colour of the brush last sent, even when that brush has no fill style.
    void drawEllipse(const QRectF& r) override { discs.push_back({r, m_brush.color()}); }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

    // The texts whose text contains `part`.
    std::vector<DrawnText> textsWith(const QString& part) const
    {
        // The matches are copies in drawing order; an empty part matches every text, because
        // QString::contains("") is true.
        std::vector<DrawnText> out;
        for (const DrawnText& t : texts)
            if (t.text.contains(part))
                out.push_back(t);
        return out;
    }

private:
    QPen m_pen;
    QBrush m_brush;
};

// A surface of `size` pixels at 96 dots per inch.
class RecordingDevice : public QPaintDevice {
public:
    // m_size fixes the width, height and millimetre metrics.
    explicit RecordingDevice(QSize size) : m_size(size) {}
    // The pointer is to the mutable member, so one engine collects everything drawn on this
    // device.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& engine() const { return m_engine; }
    QRectF rect() const { return QRectF(QPointF(0, 0), QSizeF(m_size)); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres are pixels / 96 × 25.4, done in integers: 960 px gives 254 mm and 100 px
        // gives 26 after truncation.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 1 << 24;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // With a ratio of 1, the scaled ratio is the scale factor itself.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        // Any metric not listed reads as 0.
        default: return 0;
        }
    }

private:
    QSize m_size;
    // This is mutable because the const paintEngine() must return a non-const pointer.
    mutable RecordingEngine m_engine;
};

} // namespace kz::test
