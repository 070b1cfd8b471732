// The level settings editor on a results file of 1,000,000 records: working out the frequency
// lists the first time, and the refresh after every key (the lists and the what-if figures
// from the cached frequencies), which must stay well under 50 ms.
#include "millionrecords.h"

#include "platform/filelock.h"
#include "results/resultsfile.h"
#include "results/resulttables.h"
#include "roster/roster.h"
#include "settings/frequencies.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kz;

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

void BM_FrequenciesWorkedOutOnOpening(benchmark::State& state)
{
    bench::Fixture& f = bench::millionRecords();
    PosixRecordStore store;
    const ResultsFile file(store, f.path);
    for (auto _ : state) {
        FrequencyCache cache;
        benchmark::DoNotOptimize(cache.of(file).attempts(1));
    }
}
BENCHMARK(BM_FrequenciesWorkedOutOnOpening)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterAKey(benchmark::State& state)
{
    bench::Fixture& f = bench::millionRecords();
    PosixRecordStore store;
    const ResultsFile file(store, f.path);
    const Roster roster = everyOddStudent();
    ResultTables tables;
    countAttempts(tables, file, f.table, bench::kNow);
    FrequencyCache cache;
    cache.of(file);
    LevelSetting edited = f.table.level(3).setting;
    edited.clearCount = 7;
    for (auto _ : state) {
        const AttemptFrequencies& fr = cache.of(file);
        const QStringList all = fr.allList(3);
        const QStringList first = fr.firstList(3);
        const LevelFigures figures = levelFigures(tables, f.table, 3, edited, roster, fr, bench::kNow);
        benchmark::DoNotOptimize(all.size() + first.size() + figures.cleared);
    }
}
BENCHMARK(BM_RefreshAfterAKey)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
