// The per-student screen of a school of 2000 students on a 35-level content with a results file
// of 20000 records, offscreen: how long a switch of view takes on the real widget, and after how
// long the first rows of the first column are in place ("first_rows_ms").
#include "screens/kit/session.h"
#include "bigschool.h"
#include "platform/clock.h"
#include "platform/soundoutput.h"
#include "results/resultrecord.h"
#include "screens/results/seisekitime1.h"
#include "platform/cueplayer.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace {

using namespace kz;

// Holds the big school's session, with its roster, its 35 levels and its 20000 records written to
// results file 1 in a temporary folder, and the screen made, shown and activated once; `dir` is
// declared before `session`, so the folder exists before the session's paths are set from it.
struct BigSchool {
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2026, 12, 9), QTime(15, 30))};
    SeededRandom random{1};
    SilentSoundOutput output;
    CuePlayer cues{SoundCueList(), output, random};
    Session session{clock, random, cues};
    std::unique_ptr<seisekitime1> screen;

    BigSchool()
    {
        session.config.paths.programData = dir.path() + u'/';
        session.catalogue.title = QStringLiteral("社会");
        session.roster = bench::bigSchoolRoster();
        session.visit.open(1, session.catalogue.title, bench::bigSchoolLevels());
        // The records' dates are drawn within 60 days of the fixed clock's now, so the same set
        // lands in the same periods on every run; the file is written before the screen is made.
        const QByteArray bytes = bench::bigSchoolRecords(clock.now());
        QFile f(session.config.paths.resultsFile(1));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        session.visit.confirmStudent({7, session.roster.names[7], session.roster.gradeLabels[7]}, 0, false);

        screen = std::make_unique<seisekitime1>(session);
        screen->resize(1024, 768);
        screen->show();
        screen->activate();
    }
};

// Made on first use, which each benchmark reaches before its timed loop, so the setup and the
// first activation are never timed.
BigSchool& school()
{
    static BigSchool s;
    return s;
}

// Switches between `a` and `b` in turn; each iteration is one switch.
using Switch = void (*)(seisekitime1&);
// `flip` starts false, so `b` runs first. The handler adds, per iteration, the time from
// `timer.start()` to the first model reset that leaves rows; later resets and empty ones are not
// counted. An iteration with no such reset adds nothing but still counts in the divisor: 10
// iterations summing 50 ms give 5.
void timeSwitches(benchmark::State& state, Switch a, Switch b)
{
    BigSchool& s = school();
    auto* list = s.screen->findChild<QListView*>(QStringLiteral("resultsList1"));
    QElapsedTimer timer;
    double firstRowsMs = 0;
    bool seen = false;
    auto conn = QObject::connect(list->model(), &QAbstractItemModel::modelReset, [&] {
        if (!seen && list->model()->rowCount() > 0) {
            seen = true;
            firstRowsMs += timer.nsecsElapsed() / 1e6;
        }
    });
    bool flip = false;
    for (auto _ : state) {
        seen = false;
        timer.start();
        flip ? a(*s.screen) : b(*s.screen);
        flip = !flip;
    }
    // Disconnected before the locals the lambda holds by reference go away.
    QObject::disconnect(conn);
    state.counters["first_rows_ms"] = firstRowsMs / double(state.iterations());
}

void BM_SwitchPointsToBestTimes(benchmark::State& state)
{
    // List 1 is chosen untimed, so only the kind changes between iterations.
    school().screen->chooseList(1);
    timeSwitches(
        state, [](seisekitime1& w) { w.chooseKind(ViewKind::Points); },
        [](seisekitime1& w) { w.chooseKind(ViewKind::Time); });
}
BENCHMARK(BM_SwitchPointsToBestTimes)->Unit(benchmark::kMillisecond);

void BM_SwitchCumulativeToTodayPoints(benchmark::State& state)
{
    school().screen->chooseKind(ViewKind::Points);
    timeSwitches(
        state, [](seisekitime1& w) { w.chooseList(1); }, [](seisekitime1& w) { w.chooseList(2); });
}
BENCHMARK(BM_SwitchCumulativeToTodayPoints)->Unit(benchmark::kMillisecond);

void BM_SwitchBestToPeriodView(benchmark::State& state)
{
    school().screen->chooseKind(ViewKind::Time);
    timeSwitches(
        state, [](seisekitime1& w) { w.chooseList(1); }, [](seisekitime1& w) { w.chooseList(3); });
}
BENCHMARK(BM_SwitchBestToPeriodView)->Unit(benchmark::kMillisecond);

void BM_Activation(benchmark::State& state)
{
    BigSchool& s = school();
    for (auto _ : state)
        s.screen->activate();
}
BENCHMARK(BM_Activation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is given only the program name, leaving the benchmark's flags to `benchmark::Initialize`.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The widget is destroyed while `app` still exists; the static school outlives `main`.
    school().screen.reset();
    return 0;
}
