#pragma once
// Message boxes with the system's Japanese texts.

#include "fieldfile/dataerror.h"

class QWidget;

namespace kz {

// "注意" box with the critical icon, naming the file and place of a data error.
void showDataError(QWidget* parent, const DataError& error);
void showNotice(QWidget* parent, const QString& text, const QString& title = QStringLiteral("注意"));

} // namespace kz
