#pragma once
// Small makers of the widgets every screen places: named so that tests find them by object name.

#include <QString>

class QColor;
class QFont;
class QLabel;
class QPushButton;
class QWidget;

namespace kz {

QLabel* namedLabel(const QString& text, const QString& objectName, QWidget* parent);
QPushButton* namedButton(const QString& caption, const QString& objectName, QWidget* parent);

// Paints `widget`'s own background in `colour`.
void fillBackground(QWidget* widget, const QColor& colour);

// A font whose blanks, digits and full-width characters keep the columns of a list's rows under
// each other (full-width characters take two columns, half-width ones one).
QFont columnFont();

} // namespace kz
