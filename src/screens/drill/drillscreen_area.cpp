/*
 * Lays out and draws the worksheet page inside the drill area, and turns mouse input on its child
 * widgets into the area's signals. DrillArea owns fixed sets of numbered child widgets, created in
 * this order: pictures, a marker-line layer, labels, marker boxes, then the comment box and the
 * drag outline, so each later one stacks above the earlier ones. render() copies the current
 * page's texts, looks and visibility onto them and calls place(). place() sizes them from the
 * page's twip coordinates, using the scale and origin set in resizeEvent(). Every child's mouse
 * events go through eventFilter(), which keeps the press state of a drag from press through move
 * to release.
 */
#include "screens/drill/drillscreen_area.h"

#include "screens/kit/twipslayout.h"
#include "drill/captions.h"
#include "drill/pictures.h"
#include "drill/page.h"
#include "paint/diagrampaint.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace kz {

namespace {


// Fixed family. A size of zero or less falls back to 12 points, and the pixel size follows the
// area's current scale, so place() sets the fonts again on every resize.
QFont pageFont(double points, double scale)
{
    QFont f(QStringLiteral("IPAGothic"));
    f.setPixelSize(twips::fontPixels(points > 0 ? points : 12, scale));
    return f;
}

constexpr long long kMarkerColour = 255;   // red boxes

} // namespace

// ---------------------------------------------------------------- label and picture

DrillLabel::DrillLabel(int number, QWidget* parent) : QLabel(parent), m_number(number)
{
    // The object name carries the number so each label can be found by name. The label stays
    // hidden until render() finds it used and visible.
    setObjectName(QStringLiteral("wordLabel%1").arg(number));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    hide();
}

// The colours are converted once here, so paintEvent does no conversion. update() schedules a
// repaint because QLabel does not know these fields.
void DrillLabel::setLook(long long textColour, long long backColour, bool opaque, bool border)
{
    m_text = qtColour(textColour);
    m_back = qtColour(backColour);
    m_opaque = opaque;
    m_border = border;
    update();
}

void DrillLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background colour is passed only for an opaque label; with nullptr the area below shows
    // through.
    paint::drawLabel(p, rect(), text(), m_text, m_opaque ? &m_back : nullptr, m_border, font());
}

DrillPicture::DrillPicture(int number, QWidget* parent) : QWidget(parent), m_number(number)
{
    setObjectName(QStringLiteral("picture%1").arg(number));
    // Pictures are drag sources in the area's eventFilter, hence the open-hand cursor.
    setCursor(Qt::OpenHandCursor);
    hide();
}

// Called by render() for each used slot. A null image is kept as given and left to
// paint::drawPicture, which also gets the name.
void DrillPicture::setPicture(const QImage& image, const QString& name, bool border)
{
    m_image = image;
    m_name = name;
    m_border = border;
    update();
}

void DrillPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint::drawPicture(p, rect(), m_image, m_name, font());
    // The frame is drawn last, so it lies over the picture's edges.
    if (m_border)
        paint::drawBox(p, rect(), Qt::black, 1, nullptr);
}

DrillMarkerBox::DrillMarkerBox(int number, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("markerBox%1").arg(number));
    // A left press on a box is reported as markerClicked at once, with no drag handling.
    setCursor(Qt::PointingHandCursor);
    hide();
}

void DrillMarkerBox::paintEvent(QPaintEvent*)
{
    // A red box over what lies below it, which shows through.
    QPainter p(this);
    // The fill is semi-transparent (alpha 60 of 255), so whatever lies beneath stays readable
    // under the 2-pixel outline.
    const QColor fill(255, 0, 0, 60);
    paint::drawBox(p, rect(), paint::colour(kMarkerColour), 2, &fill);
}

// ---------------------------------------------------------------- area

namespace {

// Draws the area's marker lines; stacked over the pictures, transparent to the mouse.
class MarkerLineLayer : public QWidget {
public:
    explicit MarkerLineLayer(DrillArea* area) : QWidget(area), m_area(area)
    {
        setObjectName(QStringLiteral("markerLineLayer"));
        // Mouse events pass through to the pictures under the layer, and no background is painted,
        // so only the lines cover them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Drawing is left to the area, which holds the page and the scale.
        m_area->paintMarkerLines(p);
    }

private:
    DrillArea* m_area;
};

} // namespace

DrillArea::DrillArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("drillArea"));
    // Slots are numbered from 1, and index 0 of each array stays null. Every loop in this file
    // runs from 1 to the last slot.
    for (int i = 1; i <= 10; ++i) {
        m_pictures[i] = new DrillPicture(i, this);
        m_pictures[i]->installEventFilter(this);
    }
    // Created between the pictures and the labels, so it stacks above the one and below the other.
    m_lineLayer = new MarkerLineLayer(this);
    for (int i = 1; i <= 40; ++i) {
        m_labels[i] = new DrillLabel(i, this);
        m_labels[i]->installEventFilter(this);
    }
    // The boxes are created after the labels, so they stack above them.
    for (int i = 1; i <= 60; ++i) {
        m_boxes[i] = new DrillMarkerBox(i, this);
        m_boxes[i]->installEventFilter(this);
    }
    // The comment box and the drag outline come last, so they stack over everything. Both ignore
    // the mouse, so neither takes a press meant for what lies below.
    m_comment = new QLabel(this);
    m_comment->setObjectName(QStringLiteral("commentBox"));
    m_comment->setStyleSheet(QStringLiteral("QLabel { background: #ffffc0; color: black; border: 1px solid black; }"));
    m_comment->setAlignment(Qt::AlignCenter);
    m_comment->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_comment->hide();
    m_dragOutline = new QFrame(this);
    m_dragOutline->setObjectName(QStringLiteral("dragOutline"));
    m_dragOutline->setStyleSheet(QStringLiteral("QFrame { border: 2px dashed blue; background: transparent; }"));
    m_dragOutline->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragOutline->hide();
}

QRect DrillArea::pageRect() const
{
    // The page keeps its twip proportions at the current scale, with its top-left corner at
    // m_origin.
    return QRect(m_origin, QSize(int(std::lround(twips::PageWidth * m_scale)),
                                 int(std::lround(twips::PageHeight * m_scale))));
}

QPoint DrillArea::toArea(int x, int y) const
{
    // Twips are multiplied by the scale, rounded, and offset by the origin. At a scale of 1/15,
    // the point (1500, 300) lands 100 and 20 pixels from the page's corner.
    return m_origin + QPoint(int(std::lround(x * m_scale)), int(std::lround(y * m_scale)));
}

QRect DrillArea::toArea(int left, int top, int width, int height) const
{
    return twips::toPixels(left, top, width, height, m_scale).translated(m_origin);
}

void DrillArea::resizeEvent(QResizeEvent*)
{
    // The scale comes from the whole widget size. The page is centred horizontally and kept at the
    // top: a 1024-pixel page in a 1200-pixel area gets its origin at x 88.
    m_scale = twips::scale(size());
    const QRect r = pageRect();
    m_origin = QPoint((width() - r.width()) / 2, 0);
    place();
}

QImage DrillArea::image(const QString& path)
{
    // With no path the result is a null image, and nothing is cached.
    if (path.isEmpty())
        return QImage();
    // Each path is loaded once and kept for the life of the area, so later renders reuse the
    // image.
    auto it = m_images.find(path);
    if (it == m_images.end())
        it = m_images.insert(path, paint::loadPicture(path)); // a file that cannot be read stays null
    return *it;
}

void DrillArea::render(const DrillPage* page, bool markerTips)
{
    m_page = page;
    // Without a page everything is hidden and only the empty white page is painted. Because m_page
    // is null, place() and paintMarkerLines() do nothing further.
    if (!m_page) {
        for (int i = 1; i <= 40; ++i)
            m_labels[i]->hide();
        for (int i = 1; i <= 60; ++i)
            m_boxes[i]->hide();
        for (int i = 1; i <= 10; ++i)
            m_pictures[i]->hide();
        m_comment->hide();
        update();
        return;
    }
    const Worksheet& sheet = m_page->sheet();
    for (int i = 1; i <= 40; ++i) {
        const WordLabel& w = sheet.labels[i];
        const LabelView& v = m_page->label(i);
        DrillLabel* l = m_labels[i];
        l->setText(v.text);
        // A label is opaque when the sheet gives it back style 1 or the page highlights it, so a
        // highlight always shows its back colour. The border follows the page's view, not the
        // sheet.
        l->setLook(v.textColour, v.backColour, w.backStyle == 1 || v.highlighted, v.borderStyle == 1);
        // A label shows only when the sheet uses the slot and the page shows it now.
        l->setVisible(w.used && v.visible);
    }
    for (int i = 1; i <= 60; ++i) {
        m_boxes[i]->setVisible(sheet.markers[i].used && m_page->markerBoxVisible(i));
        // With markerTips on, only boxes 41 to 60 get the dummy tooltip. Every other box gets an
        // empty tooltip, which clears any earlier one.
        m_boxes[i]->setToolTip(markerTips && i > 40 ? drilltext::dummyBoxTip() : QString());
    }
    // While the picture panel is shown, every used picture is framed.
    const bool stage = m_page->picturePanelShown();
    for (int i = 1; i <= 10; ++i) {
        const Picture& pic = sheet.pictures[i];
        m_pictures[i]->setVisible(pic.used);
        if (pic.used)
            m_pictures[i]->setPicture(image(placedPicturePath(sheet, i)), pic.placed, stage);
    }
    const CommentBox& c = m_page->comment();
    m_comment->setText(c.text);
    // A comment made only of blanks stays hidden, even when the page marks it visible.
    m_comment->setVisible(c.visible && !c.text.trimmed().isEmpty());
    // place() comes after the texts because the comment's width is measured from its text. The
    // line layer is a separate widget and needs its own update.
    place();
    update();
    m_lineLayer->update();
}

void DrillArea::place()
{
    // The line layer covers the whole area, with or without a page.
    m_lineLayer->setGeometry(rect());
    if (!m_page)
        return;
    const Worksheet& sheet = m_page->sheet();
    for (int i = 1; i <= 40; ++i) {
        const WordLabel& w = sheet.labels[i];
        // Unused labels keep their old geometry; they are hidden anyway.
        if (!w.used)
            continue;
        m_labels[i]->setGeometry(toArea(w.left, w.top, w.width, w.height));
        m_labels[i]->setFont(pageFont(w.fontSize, m_scale));
    }
    // Boxes are placed whether used or not, all at the fixed MarkerBox size.
    for (int i = 1; i <= 60; ++i) {
        const MarkerBox& b = sheet.markers[i];
        m_boxes[i]->setGeometry(toArea(b.left, b.top, MarkerBox::kWidth, MarkerBox::kHeight));
    }
    for (int i = 1; i <= 10; ++i) {
        const Picture& p = sheet.pictures[i];
        m_pictures[i]->setGeometry(toArea(p.left, p.top, p.width, p.height));
        m_pictures[i]->setFont(pageFont(9, m_scale));
    }
    const CommentBox& c = m_page->comment();
    m_comment->setFont(pageFont(12, m_scale));
    const int h = int(std::lround(CommentBox::kHeight * m_scale));
    // The width is the text's advance plus 8 pixels. The height is the fixed comment height,
    // scaled.
    const int w = m_comment->fontMetrics().horizontalAdvance(m_comment->text()) + 8;
    QPoint at = toArea(c.left, c.top);
    // For example, a page whose right edge is at 1111 and a 200-pixel comment put the comment at x
    // 911 at most.
    at.setX(std::min(at.x(), pageRect().right() - w));   // keep the whole comment on the page
    m_comment->setGeometry(QRect(at, QSize(w, h)));
    // Raised on each placement so the comment stays above the labels and boxes, with the drag
    // outline above it.
    m_comment->raise();
    m_dragOutline->raise();
}

void DrillArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Outside the page the window colour shows; the page itself is white.
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.fillRect(pageRect(), Qt::white);
    if (!m_page)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const Worksheet& sheet = m_page->sheet();
    const double px = m_scale * twips::PerPixel;   // screen pixels per pixel of the layout
    auto draw = [&](const ConnectorLine& l, long long colour, double width) {
        // width 0: the thinnest line the screen has
        if (l.used)
            paint::drawLine(p, toArea(l.at.x1, l.at.y1), toArea(l.at.x2, l.at.y2), paint::colour(colour), width * px);
    };
    // The first set of lines is drawn in colour 0 at width 1. The other three sets carry their own
    // colour and width.
    for (const ConnectorLine& l : sheet.line1)
        draw(l, 0, 1);
    for (const auto* set : {&sheet.line2, &sheet.line3, &sheet.line4})
        for (const ConnectorLine& l : *set)
            draw(l, l.colour, l.width);
}

void DrillArea::paintMarkerLines(QPainter& p) const
{
    if (!m_page)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const Worksheet& sheet = m_page->sheet();
    const double px = m_scale * twips::PerPixel;
    // From the label's centre to the box's centre: the label and the box cover the ends, so the
    // line runs visibly from the label's edge to the box's edge, over any picture between.
    for (int i = 1; i <= 40; ++i)
        if (m_page->markerLineVisible(i)) {
            const Segment& s = sheet.markerLines[i];
            // Marker lines are never thinner than 1.5 pixels, however small the scale.
            paint::drawLine(p, toArea(s.x1, s.y1), toArea(s.x2, s.y2), paint::colour(kMarkerColour), std::max(1.5, 2 * px));
        }
}

int DrillArea::pictureAt(QPoint globalPos) const
{
    // The first visible picture under the point, in slot order, wins. 0 means none.
    for (int i = 1; i <= 10; ++i) {
        const DrillPicture* pic = m_pictures[i];
        if (pic->isVisible() && pic->rect().contains(pic->mapFromGlobal(globalPos)))
            return i;
    }
    return 0;
}

bool DrillArea::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    auto* label = qobject_cast<DrillLabel*>(watched);
    auto* picture = qobject_cast<DrillPicture*>(watched);
    // Pointing at a label is reported but not consumed, so the label still receives the Enter
    // event itself.
    if (label && t == QEvent::Enter) {
        emit labelPointed(label->number());
        return false;
    }
    // Only press, move and release matter below; every other event goes on unchanged.
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint global = me->globalPosition().toPoint();
    // A left press on a box counts as a click on the spot and ends there. A press on a label or
    // picture only starts a possible drag, and it is consumed so the child does not act on it.
    if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        for (int i = 1; i <= 60; ++i)
            if (watched == m_boxes[i]) {
                emit markerClicked(i);
                return true;
            }
        m_pressLabel = label ? label->number() : 0;
        m_pressPicture = picture ? picture->number() : 0;
        m_pressAt = global;
        m_dragging = false;
        return label || picture;
    }
    if (t == QEvent::MouseMove && (me->buttons() & Qt::LeftButton) && (m_pressLabel || m_pressPicture)) {
        // The drag begins once the pointer has moved the platform's start-drag distance (as a
        // Manhattan length) from the press.
        if (!m_dragging && (global - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            // The outline of what is carried follows the pointer.
            QWidget* src = m_pressPicture ? static_cast<QWidget*>(m_pictures[m_pressPicture])
                                          : static_cast<QWidget*>(m_labels[m_pressLabel]);
            QRect r(QPoint(0, 0), src->size());
            // The outline takes the source's size and is centred on the pointer, in area
            // coordinates.
            r.moveCenter(mapFromGlobal(global));
            m_dragOutline->setGeometry(r);
            m_dragOutline->show();
            m_dragOutline->raise();
        }
        return true;
    }
    if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton && (m_pressLabel || m_pressPicture)) {
        const int fromLabel = m_pressLabel, fromPicture = m_pressPicture;
        // A release far enough from the press counts as a move, even if no move event started the
        // drag.
        const bool moved = m_dragging || (global - m_pressAt).manhattanLength() >= QApplication::startDragDistance();
        // The press state is cleared before any signal is emitted, so a slot that renders again
        // starts with no drag in progress.
        m_pressLabel = m_pressPicture = 0;
        m_dragging = false;
        m_dragOutline->hide();
        // A picture is always dropped by position: only a release over a visible picture emits,
        // whatever the distance moved. A label counts as a drop when moved and as a click
        // otherwise.
        if (fromPicture) {
            const int to = pictureAt(global);
            if (to)
                emit pictureDropped(fromPicture, to);
        } else if (moved) {
            emit wordDropped(fromLabel, global);
        } else {
            emit labelClicked(fromLabel);
        }
        return true;
    }
    return false;
}

} // namespace kz
