#pragma once
// Stand-ins for the selection and per-student screens: they declare the signals the screen
// cycle listens to and count how often they were activated.

#include "app/screencycle.h"

#include <QWidget>

namespace kz::test {

class FakeSelection : public QWidget {
    Q_OBJECT
public:
    int activations = 0;
public slots:
    void activate() { ++activations; }
signals:
    void nameConfirmed();
    void catalogueRequested();
    void launcherRequested();
};

class FakeStudent : public QWidget {
    Q_OBJECT
public:
    int activations = 0;
    bool failNext = false; // the next activation throws a data error
public slots:
    void activate();
signals:
    void drillRequested(int level, bool practice);
    void backRequested();
    void dataManagementRequested();
    void levelEditorRequested();
    void graphRequested();
    void printRequested();
};

class FakeScreens : public ScreenFactory {
public:
    FakeSelection* selection = nullptr;
    FakeStudent* student = nullptr;
    QWidget* makeSelection(Session&) override { return selection = new FakeSelection; }
    QWidget* makeStudent(Session&) override { return student = new FakeStudent; }
};

} // namespace kz::test
