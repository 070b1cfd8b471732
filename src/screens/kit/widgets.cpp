#include "screens/kit/widgets.h"

#include <QFont>
#include <QLabel>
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

QFont columnFont()
{
    QFont f(QStringLiteral("IPAGothic"));
    f.setStyleHint(QFont::Monospace);
    return f;
}

} // namespace kz
