// The per-student screen of a school of 2000 students on a 35-level content with a results file
// of 20000 records, offscreen: how long a switch of view takes on the real widget, and after how
// long the first rows of the first column are in place ("first_rows_ms").
#include "app/session.h"
#include "platform/clock.h"
#include "platform/soundoutput.h"
#include "results/resultrecord.h"
#include "results/seisekitime1.h"
#include "sound/cueplayer.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace kz;

struct BigSchool {
    static constexpr int kStudents = 2000;
    static constexpr int kLevels = 35;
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
        session.content = 1;
        session.catalogue.title = QStringLiteral("社会");
        Roster& roster = session.roster;
        roster.schoolYear = 2026;
        for (int s = 1; s <= kStudents; ++s) {
            RosterEntry e;
            e.studentNumber = s;
            e.cohortYear = 2026 - (s % 9 + 1) - 6;
            e.studentName = QStringLiteral("生徒%1").arg(s).leftJustified(20, u' ');
            roster.listed.append(e);
            roster.names[s] = e.studentName;
            roster.cohortYears[s] = e.cohortYear;
            roster.gradeLabels[s] = fullWidthGradeLabel(s % 9 + 1);
        }
        LevelTable& levels = session.levels;
        levels.levelCount = kLevels;
        levels.highestLevel = kLevels;
        for (int l = 1; l <= kLevels; ++l) {
            LevelSetting& st = levels.level(l).setting;
            st.targetTime = 120;
            st.minimumTime = 600;
            st.clearPoints = 20;
            st.clearCount = 2;
            st.multiplier = 1;
            st.judgeDays = 7;
            st.banDays = 1;
            levels.level(l).name = QStringLiteral("ﾚﾍﾞﾙ%1").arg(l);
            levels.level(l).odd = l % 2 == 1;
        }
        std::mt19937 gen(1);
        std::uniform_int_distribution<int> student(1, kStudents), level(1, kLevels),
            time(30, 400), days(0, 60);
        const QDateTime now = clock.now();
        QByteArray bytes;
        for (int i = 0; i < 20000; ++i)
            bytes += ResultRecord::make(now.addDays(-days(gen)).addSecs(-i), student(gen),
                                        level(gen), time(gen), {})
                         .encode();
        QFile f(session.resultsFile());
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        session.student.number = 7;
        session.student.name = roster.names[7];
        session.student.gradeLabel = roster.gradeLabels[7];

        screen = std::make_unique<seisekitime1>(session);
        screen->resize(1024, 768);
        screen->show();
        screen->activate();
    }
};

BigSchool& school()
{
    static BigSchool s;
    return s;
}

// Switches between `a` and `b` in turn; each iteration is one switch.
using Switch = void (*)(seisekitime1&);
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
    QObject::disconnect(conn);
    state.counters["first_rows_ms"] = firstRowsMs / double(state.iterations());
}

void BM_SwitchPointsToBestTimes(benchmark::State& state)
{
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
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    school().screen.reset();
    return 0;
}
