#pragma once
// The screens' widgets found by their object names, for the tests that drive real screens.

#include <QListWidget>
#include <QTest>

namespace kz::test {

// The child of `root` of type T named `name`; a missing one (or no root) ends the test program
// with the name.
template <typename T = QWidget> T* find(const QObject* root, const QString& name)
{
    T* w = root ? root->findChild<T*>(name) : nullptr;
    if (!w)
        qFatal("no widget named %s", qPrintable(name));
    return w;
}
template <typename T = QWidget> T* find(const QObject& root, const QString& name) { return find<T>(&root, name); }

// Double-clicks a row of the list as the mouse gives it: press and release, then the second press
// as a double-click.
inline void doubleClick(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace kz::test
