// The screen cycle and the graph: "グラフ" and "印刷" of the per-student screen open it with that
// screen's grade filter, and "戻る" returns to the per-student screen as it was left.
#include "classroom.h"

#include "app/screencycle.h"
#include "screens/kit/messages.h"

#include <QTest>

using namespace kz;
using namespace kz::test;

namespace {

class Selection : public SelectionScreen {
    Q_OBJECT
};

class Student : public StudentScreen {
    Q_OBJECT
public:
    int activations = 0;
    void activate() override { ++activations; }
    QString gradeFilter() const override { return u"中学生全体"_s; }
};

class Graph : public GraphScreen {
    Q_OBJECT
public:
    QStringList opened; // "filter/others" per open()
    void open(const QString& gradeFilter, bool othersShown) override
    {
        opened << gradeFilter + (othersShown ? u"/others"_s : u"/own"_s);
    }
};

struct Factory : ScreenFactory {
    Student* student = nullptr;
    Graph* graph = nullptr;
    int graphsMade = 0;
    SelectionScreen* makeSelection(Session&) override { return new Selection; }
    StudentScreen* makeStudent(Session&) override { return student = new Student; }
    GraphScreen* makeGraph(Session&) override
    {
        ++graphsMade;
        return graph = new Graph;
    }
};

} // namespace

class GraphCycleTest : public QObject {
    Q_OBJECT
private slots:
    void graphAndPrintOpenTheGraphAndBackReturnsWithoutANewActivation()
    {
        Classroom room;
        MessageCapture boxes;
        auto owned = std::make_unique<Factory>();
        Factory* f = owned.get();
        ScreenCycle cycle(room.session, std::move(owned));
        cycle.showStudent();
        QCOMPARE(f->student->activations, 1);

        emit f->student->graphRequested();
        QCOMPARE(cycle.current(), ScreenCycle::Screen::Graph);
        QVERIFY(f->graph->isVisible());
        QVERIFY(!f->student->isVisible());
        QCOMPARE(f->graph->opened, QStringList{u"中学生全体/own"_s});

        emit f->graph->backRequested();
        QCOMPARE(cycle.current(), ScreenCycle::Screen::Student);
        QVERIFY(f->student->isVisible());
        QVERIFY(!f->graph->isVisible());
        QCOMPARE(f->student->activations, 1);

        emit f->student->printRequested();
        QCOMPARE(f->graph->opened.last(), u"中学生全体/others"_s);
        QCOMPARE(f->graphsMade, 1);
        QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
    }
};

QTEST_MAIN(GraphCycleTest)
#include "graphcycle_test.moc"
