#pragma once
// Stand-ins for the selection and per-student screens: they count how often they were activated.

#include "app/screencycle.h"


namespace kz::test {

class FakeSelection : public SelectionScreen {
    Q_OBJECT
public:
    int activations = 0;
    void activate() override { ++activations; }
};

class FakeStudent : public StudentScreen {
    Q_OBJECT
public:
    int activations = 0;
    bool failNext = false; // the next activation throws a data error
    void activate() override;
};

class FakeTool : public ToolScreen {
    Q_OBJECT
public:
    int activations = 0;
    void activate() override { ++activations; }
};

class FakeScreens : public ScreenFactory {
public:
    FakeSelection* selection = nullptr;
    FakeStudent* student = nullptr;
    FakeTool* dataScreen = nullptr;
    bool withDataScreen = false; // without: the cycle says it is not there yet
    SelectionScreen* makeSelection(Session&) override { return selection = new FakeSelection; }
    StudentScreen* makeStudent(Session&) override { return student = new FakeStudent; }
    ToolScreen* makeDataManagement(Session&) override
    {
        return withDataScreen ? dataScreen = new FakeTool : nullptr;
    }
};

} // namespace kz::test
