/*
 * Creates labels and buttons with an object name, fills a widget's background, and builds the list
 * font; each widget made here is owned by `parent` through Qt's parent-child ownership.
 */
#include "screens/kit/widgets.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace kz {

QLabel* namedLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    return l;
}

QPushButton* namedButton(const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    return b;
}

void fillBackground(QWidget* widget, const QColor& colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    // Without autoFillBackground the palette's Window colour is not painted behind a child widget.
    widget->setAutoFillBackground(true);
}

QFont columnFont()
{
    QFont f(QStringLiteral("IPAGothic"));
    f.setStyleHint(QFont::Monospace);
    return f;
}

} // namespace kz
