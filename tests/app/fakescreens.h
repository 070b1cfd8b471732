#pragma once
// Stand-ins for every screen of the cycle: they count how often they were activated (and the
// drill how often it began, the graph how it was opened), and the per-student and catalogue
// screens can fail their next activation with a data error.

#include "app/screencycle.h"
#include "fieldfile/dataerror.h"
#include "screens/kit/session.h"

#include <QStringList>
#include <array>

namespace kz::test {

class FakeSelection : public SelectionScreen {
    Q_OBJECT
public:
    int activations = 0;
    int reopenedWithoutContent = 0;
    void activate() override { ++activations; }
    void reopenWithoutContent() override { ++reopenedWithoutContent; }
};

class FakeStudent : public StudentScreen {
    Q_OBJECT
public:
    int activations = 0;
    bool failNext = false; // the next activation throws a data error
    void activate() override
    {
        ++activations;
        if (failNext) {
            failNext = false;
            throw DataError(QStringLiteral("成績累積データ1.dat"), QStringLiteral("3件目"),
                            QStringLiteral("記録が途中で切れています"));
        }
    }
};

class FakeDrill : public DrillScreen {
    Q_OBJECT
public:
    int begun = 0;
    void begin() override { ++begun; }
};

class FakeFinish : public FinishScreen {
    Q_OBJECT
public:
    int activations = 0;
    void activate() override { ++activations; }
};

class FakeCatalogue : public CatalogueScreen {
    Q_OBJECT
public:
    int activations = 0;
    bool failNext = false; // the next activation throws a data error
    void activate() override
    {
        ++activations;
        if (failNext) {
            failNext = false;
            throw DataError(QStringLiteral("関連図目次.txt"), QString(), QStringLiteral("読めません"));
        }
    }
};

class FakeTool : public ToolScreen {
    Q_OBJECT
public:
    int activations = 0;
    void activate() override { ++activations; }
};

class FakeGraph : public GraphScreen {
    Q_OBJECT
public:
    explicit FakeGraph(Session& session) : m_session(session) {}
    QStringList opened; // "filter/own" or "filter/others" per open()
    void open(bool othersShown) override
    {
        opened << m_session.browser.gradeFilter
                      + (othersShown ? QStringLiteral("/others") : QStringLiteral("/own"));
    }

private:
    Session& m_session;
};

class FakeScreens : public ScreenFactory {
public:
    FakeSelection* selection = nullptr;
    FakeStudent* student = nullptr;
    FakeDrill* drill = nullptr;
    FakeFinish* finish = nullptr;
    FakeTool* levelEditor = nullptr;
    FakeCatalogue* catalogue = nullptr;
    FakeGraph* graph = nullptr;
    FakeTool* dataScreen = nullptr;
    std::array<int, kScreenIds> made{}; // how often each screen was made

    CycleScreen* make(ScreenId screen, Session& session) override
    {
        ++made[std::size_t(screen)];
        switch (screen) {
        case ScreenId::Selection:
            return selection = new FakeSelection;
        case ScreenId::Student:
            return student = new FakeStudent;
        case ScreenId::Drill:
            return drill = new FakeDrill;
        case ScreenId::Finish:
            return finish = new FakeFinish;
        case ScreenId::LevelEditor:
            return levelEditor = new FakeTool;
        case ScreenId::Catalogue:
            return catalogue = new FakeCatalogue;
        case ScreenId::Graph:
            return graph = new FakeGraph(session);
        case ScreenId::DataManagement:
            return dataScreen = new FakeTool;
        case ScreenId::None:
            break;
        }
        return nullptr;
    }
};

} // namespace kz::test
