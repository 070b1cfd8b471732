#pragma once
// The drill area of the drill screen: the worksheet page as laid out in its file (15360 × 11520
// twips scaled to the widget), with its labels, lines, marker boxes, pictures and the comment
// box. It draws what the page says and reports clicks, pointing and drags; it decides nothing.

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <array>

class QFrame;
class QPainter;

namespace kz {

class DrillPage;

// A word label ("wordLabel<i>"): its text, colours and border as the page shows them now.
class DrillLabel : public QLabel {
    Q_OBJECT
public:
    DrillLabel(int number, QWidget* parent);
    int number() const { return m_number; }
    void setLook(long long textColour, long long backColour, bool opaque, bool border);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_number;
    QColor m_text, m_back;
    bool m_opaque = false, m_border = false;
};

// A picture slot ("picture<i>"): the picture placed in it, or a framed placeholder with its name.
class DrillPicture : public QWidget {
    Q_OBJECT
public:
    DrillPicture(int number, QWidget* parent);
    int number() const { return m_number; }
    void setPicture(const QImage& image, const QString& name, bool border);
    const QString& pictureName() const { return m_name; }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_number;
    QImage m_image;
    QString m_name;
    bool m_border = false;
};

// A marker box ("markerBox<i>").
class DrillMarkerBox : public QWidget {
    Q_OBJECT
public:
    DrillMarkerBox(int number, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

class DrillArea : public QWidget {
    Q_OBJECT
public:
    explicit DrillArea(QWidget* parent = nullptr);

    // Shows `page` (nullptr: an empty area). `markerTips` gives the dummy boxes their tooltip.
    void render(const DrillPage* page, bool markerTips);
    double scale() const { return m_scale; }
    QRect pageRect() const;

    DrillLabel* label(int i) const { return m_labels.at(i); }
    QWidget* markerBox(int i) const { return m_boxes.at(i); }
    DrillPicture* picture(int i) const { return m_pictures.at(i); }
    QLabel* commentBox() const { return m_comment; }
    // The layer above the pictures (and below the labels and boxes) that draws the joining lines
    // of the marker boxes.
    QWidget* markerLineLayer() const { return m_lineLayer; }
    void paintMarkerLines(QPainter& p) const;

signals:
    void labelClicked(int label);
    void labelPointed(int label);
    void markerClicked(int slot);
    void pictureDropped(int from, int to);
    // A word dragged out of a filled label and let go at `globalPos`.
    void wordDropped(int label, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QPoint toArea(int x, int y) const;
    QRect toArea(int left, int top, int width, int height) const;
    QImage image(const QString& path);
    int pictureAt(QPoint globalPos) const;

    const DrillPage* m_page = nullptr;
    double m_scale = 1.0 / 15;
    QPoint m_origin;
    std::array<DrillLabel*, 41> m_labels{};
    std::array<DrillMarkerBox*, 61> m_boxes{};
    std::array<DrillPicture*, 11> m_pictures{};
    QLabel* m_comment = nullptr;
    QWidget* m_lineLayer = nullptr;
    QFrame* m_dragOutline = nullptr;
    QHash<QString, QImage> m_images;
    // the drag in progress
    int m_pressLabel = 0, m_pressPicture = 0;
    QPoint m_pressAt;
    bool m_dragging = false;
};

} // namespace kz
