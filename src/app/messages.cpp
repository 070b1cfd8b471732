/*
 * Two message boxes: a critical "注意" box that puts the data error's text under a fixed request to
 * tell the teacher, and an information box.
 */
#include "app/messages.h"

#include <QMessageBox>

namespace kz {

void showDataError(QWidget* parent, const DataError& error)
{
    QMessageBox::critical(parent, QStringLiteral("注意"),
                          QStringLiteral("データを読めませんでした。先生に知らせてください。\n\n%1")
                              .arg(error.text()));
}

void showNotice(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox::information(parent, title, text);
}

} // namespace kz
