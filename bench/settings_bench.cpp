// The level settings editor on results files of 1,000,000 and 2,000,000 records: working out the
// frequency lists on opening, against the floor of reading the same bytes into a buffer kept
// from one run to the next and looking at one field of each record; the refresh after every
// key (the lists and the what-if figures from the cached frequencies), which must not grow with
// the file; and the same refresh after another PC appended a record, against the refresh
// without. Prints the ratios after the runs.
#include "millionrecords.h"
#include "ratios.h"

#include "platform/filelock.h"
#include "results/resultsfile.h"
#include "results/resulttables.h"
#include "roster/roster.h"
#include "settings/frequencies.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <cstring>

namespace {

using namespace kz;

bench::Fixture& fixtureOf(const benchmark::State& state)
{
    return state.range(0) == 2 ? bench::twoMillionRecords() : bench::millionRecords();
}

Roster everyOddStudent()
{
    Roster r;
    for (int s = 1; s <= 5000 && r.listed.size() < bench::kStudents; s += 2) {
        RosterEntry e;
        e.studentNumber = s;
        r.listed.append(e);
    }
    return r;
}

void BM_OpeningFloor(benchmark::State& state)
{
    bench::Fixture& f = fixtureOf(state);
    const QByteArray name = QFile::encodeName(f.path);
    QByteArray buffer;
    for (auto _ : state) {
        const qint64 length = bench::readWholeRecords(name, buffer);
        long long sum = 0;
        for (qint64 i = 0; i < length; i += 44) {
            qint16 v;
            std::memcpy(&v, buffer.constData() + i + 18, 2);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OpeningFloor)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FrequenciesWorkedOutOnOpening(benchmark::State& state)
{
    bench::Fixture& f = fixtureOf(state);
    PosixRecordStore store;
    const ResultsFile file(store, f.path);
    for (auto _ : state) {
        FrequencyCache cache;
        benchmark::DoNotOptimize(cache.of(file).attempts(1));
    }
}
BENCHMARK(BM_FrequenciesWorkedOutOnOpening)->Arg(2)->Unit(benchmark::kMillisecond);

// One refresh of the panel, as a key in the grid makes it.
struct Panel {
    PosixRecordStore store;
    ResultsFile file;
    Roster roster = everyOddStudent();
    ResultTables tables;
    FrequencyCache cache;
    LevelSetting edited;
    const LevelTable& table;

    explicit Panel(bench::Fixture& f) : file(store, f.path), table(f.table)
    {
        countAttempts(tables, file, f.table, bench::kNow);
        cache.of(file);
        edited = f.table.level(3).setting;
        edited.clearCount = 7;
    }

    void refresh()
    {
        const AttemptFrequencies& fr = cache.of(file);
        const QStringList all = fr.allList(3);
        const QStringList first = fr.firstList(3);
        const LevelFigures figures = levelFigures(tables, table, 3, edited, roster, fr, bench::kNow);
        benchmark::DoNotOptimize(all.size() + first.size() + figures.cleared);
    }
};

void BM_RefreshAfterAKey(benchmark::State& state)
{
    Panel panel(fixtureOf(state));
    for (auto _ : state)
        panel.refresh();
}
BENCHMARK(BM_RefreshAfterAKey)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Another PC appends a record between two keys (not timed): the file grows, and the refresh
// adds what came.
void BM_RefreshAfterAnotherPCAppended(benchmark::State& state)
{
    bench::Fixture& f = fixtureOf(state);
    Panel panel(f);
    PosixRecordStore otherStore;
    const ResultsFile otherPC(otherStore, f.path);
    int student = 1;
    for (auto _ : state) {
        state.PauseTiming();
        otherPC.appendRecord(student, 3, 95, bench::kNow, QStringLiteral("12345"));
        student = student % 3999 + 2;
        state.ResumeTiming();
        panel.refresh();
    }
}
// A fixed count: every run makes the shared file longer.
BENCHMARK(BM_RefreshAfterAnotherPCAppended)->Arg(2)->Iterations(200)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The files are written before any timing starts.
    bench::millionRecords();
    bench::twoMillionRecords();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.ratio("opening", "BM_FrequenciesWorkedOutOnOpening/2", "BM_OpeningFloor/2");
    reporter.ratio("a key after another PC appended", "BM_RefreshAfterAnotherPCAppended/2/iterations:200",
                   "BM_RefreshAfterAKey/2");
    reporter.ratio("a key, twice the records", "BM_RefreshAfterAKey/2", "BM_RefreshAfterAKey/1");
    benchmark::Shutdown();
    return 0;
}
