/*
 * Shows the start-up window: a frameless window 560 by 400, centred on the primary screen when
 * there is one. paintEvent draws a border, calls paintStartPicture for the diagram in the upper
 * part, and writes the date line in the bottom sixth; setDateLine stores that text and schedules a
 * repaint.
 */
#include "screens/start/firstfrm.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace kz {
namespace {

constexpr QSize kSize(560, 400);

struct Box {
    QPointF centre; // in units of the area (0..1)
    const char16_t* label;
    QColor fill;
};

} // namespace

void paintStartPicture(QPainter& p, const QRectF& area)
{
    // Maps a point given in fractions of the area to pixels: (0.5, 0.45) in a 200 by 100 area at
    // (0, 0) becomes (100, 45).
    const auto at = [&](QPointF c) {
        return QPointF(area.left() + c.x() * area.width(), area.top() + c.y() * area.height());
    };
    const Box boxes[] = {
        {{0.50, 0.45}, u"関連図", QColor(255, 236, 160)},
        {{0.16, 0.16}, u"ことば", QColor(200, 230, 255)},
        {{0.84, 0.16}, u"え", QColor(210, 245, 210)},
        {{0.16, 0.80}, u"", QColor(255, 255, 255)}, // a blank to fill, as in the drill
        {{0.84, 0.80}, u"せん", QColor(255, 215, 215)},
    };
    const QSizeF boxSize(area.width() * 0.24, area.height() * 0.18);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen line(QColor(60, 60, 90), std::max(1.5, area.width() / 200));
    p.setPen(line);
    // Lines run from the centre box, index 0, to the four others, plus one between the two upper
    // boxes; they are drawn before the boxes, which cover the line ends.
    for (int i = 1; i < 5; ++i)
        p.drawLine(at(boxes[0].centre), at(boxes[i].centre));
    p.drawLine(at(boxes[1].centre), at(boxes[2].centre));

    QFont font = p.font();
    // Labels are 42% of the box height, at least 8 px.
    font.setPixelSize(std::max(8, int(boxSize.height() * 0.42)));
    font.setBold(true);
    p.setFont(font);
    for (const Box& b : boxes) {
        const QPointF c = at(b.centre);
        const QRectF r(c.x() - boxSize.width() / 2, c.y() - boxSize.height() / 2, boxSize.width(),
                       boxSize.height());
        p.setBrush(b.fill);
        QPen edge(QColor(40, 40, 70), std::max(1.5, area.width() / 220));
        const QString label = QString::fromUtf16(b.label);
        // The blank box gets a dashed edge and shows "？" in place of a label.
        if (label.isEmpty())
            edge.setStyle(Qt::DashLine);
        p.setPen(edge);
        p.drawRoundedRect(r, 6, 6);
        p.setPen(QColor(30, 30, 40));
        p.drawText(r, Qt::AlignCenter, label.isEmpty() ? QStringLiteral("？") : label);
    }
    // Restores the caller's pen, brush, font and render hints.
    p.restore();
}

Firstfrm::Firstfrm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Firstfrm"));
    setWindowTitle(QStringLiteral("関連図"));
    resize(kSize);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void Firstfrm::setDateLine(const QString& text)
{
    m_date = text;
    update();
}

void Firstfrm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(250, 248, 240));
    p.setPen(QPen(QColor(90, 90, 120), 2));
    p.drawRect(rect().adjusted(1, 1, -2, -2));

    // On a 400 px high window the date band is 66 px, the picture gets 400 − 66 − 36 = 298 px and
    // the date text starts at y = 326 in a 33 px font.
    const int dateHeight = height() / 6;
    paintStartPicture(p, QRectF(24, 20, width() - 48, height() - dateHeight - 36));

    QFont font = p.font();
    font.setPixelSize(std::max(10, dateHeight / 2));
    p.setFont(font);
    p.setPen(QColor(30, 30, 60));
    p.drawText(QRect(0, height() - dateHeight - 8, width(), dateHeight), Qt::AlignCenter, m_date);
}

} // namespace kz
