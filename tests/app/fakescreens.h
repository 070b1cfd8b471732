#pragma once
// Stand-ins for the selection, per-student and catalogue screens: they count how often they were
// activated.

#include "app/screencycle.h"


namespace kz::test {

class FakeSelection : public SelectionScreen {
    Q_OBJECT
public:
    int activations = 0;
    int reopenedWithoutContent = 0;
    void activate() override { ++activations; }
    void reopenWithoutContent() override { ++reopenedWithoutContent; }
};

class FakeCatalogue : public CatalogueScreen {
    Q_OBJECT
public:
    int activations = 0;
    bool failNext = false; // the next activation throws a data error
    void activate() override;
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
    FakeCatalogue* catalogue = nullptr;
    bool withCatalogue = false; // without: the catalogue screen is not available yet
    SelectionScreen* makeSelection(Session&) override { return selection = new FakeSelection; }
    StudentScreen* makeStudent(Session&) override { return student = new FakeStudent; }
    CatalogueScreen* makeCatalogue(Session&) override
    {
        return withCatalogue ? catalogue = new FakeCatalogue : nullptr;
    }
    FakeTool* dataScreen = nullptr;
    bool withDataScreen = false; // without: the cycle says it is not there yet
    ToolScreen* makeDataManagement(Session&) override
    {
        return withDataScreen ? dataScreen = new FakeTool : nullptr;
    }
};

} // namespace kz::test
