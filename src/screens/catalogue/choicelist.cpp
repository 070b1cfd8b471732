/*
 * Makes a QListWidget report choices the way the catalogue screen needs them: a click, or a key
 * that moves the current row, emits chosen with the new row, while Enter or Return emits entered
 * instead. A press beside the rows only takes the focus, and gaining the focus does not leave a
 * row current by itself.
 */
#include "screens/catalogue/choicelist.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kz {

ChoiceList::ChoiceList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit chosen(row(item)); });
}

void ChoiceList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit entered(currentRow());
        event->accept();
        return;
    }
    // Comparing the row before and after the default handling keeps keys that move nowhere (Up on
    // the first row, a letter matching no row) from emitting chosen.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() >= 0 && currentRow() != before)
        emit chosen(currentRow());
}

void ChoiceList::mousePressEvent(QMouseEvent* event)
{
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void ChoiceList::focusInEvent(QFocusEvent* event)
{
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    // Qt makes the first row current on taking the focus, without choosing it.
    if (!hadCurrent && currentIndex().isValid() && selectedItems().isEmpty())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

} // namespace kz
