#pragma once
// Firstfrm: the start-up screen, a small relation diagram and today's date in the Japanese era,
// shown while the configuration is read.

#include <QWidget>

namespace kz {

class Firstfrm : public QWidget {
    Q_OBJECT
public:
    explicit Firstfrm(QWidget* parent = nullptr);

    void setDateLine(const QString& text);
    QString dateLine() const { return m_date; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_date;
};

// Paints the start-up picture into `area`: labelled boxes joined by connector lines, one of them
// blank as on a worksheet.
void paintStartPicture(class QPainter& painter, const QRectF& area);

} // namespace kz
