// The screen cycle and the graph: "グラフ" and "印刷" of the per-student screen open it with that
// screen's grade filter, and "戻る" returns to the per-student screen as it was left.
#include "classroom.h"
#include "fakescreens.h"

#include "app/screencycle.h"
#include "screens/kit/messages.h"

#include <QTest>

using namespace kz;
using namespace kz::test;

class GraphCycleTest : public QObject {
    Q_OBJECT
private slots:
    void graphAndPrintOpenTheGraphAndBackReturnsWithoutANewActivation()
    {
        Classroom room;
        MessageCapture boxes;
        auto owned = std::make_unique<FakeScreens>();
        FakeScreens* f = owned.get();
        ScreenCycle cycle(room.session, std::move(owned));
        cycle.showStudent();
        room.session.browser.gradeFilter = u"中学生全体"_s; // chosen on the per-student screen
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
        QCOMPARE(f->made[std::size_t(ScreenCycle::Screen::Graph)], 1);
        QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
    }
};

QTEST_MAIN(GraphCycleTest)
#include "graphcycle_test.moc"
