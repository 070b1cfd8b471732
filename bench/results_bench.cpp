// countAttempts on a results file of 1,000,000 records from a school of 2000 students, against
// the floor of the same work: reading the last 20000 records' bytes in one read and summing one
// field. Prints the ratios (wall-clock and processor time) after the runs.
#include "platform/filelock.h"
#include "results/resulttables.h"
#include "results/scoring.h"

#include "millionrecords.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <unistd.h>

namespace {

using namespace kz;
using bench::kNow;

void BM_ReadFloor(benchmark::State& state)
{
    bench::Fixture& f = bench::millionRecords();
    const QByteArray name = QFile::encodeName(f.path);
    QByteArray buffer(20000 * ResultRecord::kSize, '\0');
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        const off_t length = ::lseek(fd, 0, SEEK_END);
        const off_t from = length / 44 * 44 - buffer.size();
        if (::pread(fd, buffer.data(), size_t(buffer.size()), from) != buffer.size())
            std::abort();
        ::close(fd);
        long long sum = 0;
        for (int i = 0; i < 20000; ++i) {
            qint32 v;
            std::memcpy(&v, buffer.constData() + i * 44 + 20, 4);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMicrosecond);

// The screens keep one ResultTables and recount into it (the file unchanged since: only the
// last record held is read again, to see that it still stands at its place, and every record
// of the window is folded again).
void BM_CountAttempts(benchmark::State& state)
{
    bench::Fixture& f = bench::millionRecords();
    PosixRecordStore store;
    const ResultsFile file(store, f.path);
    ResultTables tables;
    for (auto _ : state) {
        countAttempts(tables, file, f.table, kNow);
        benchmark::DoNotOptimize(tables.totals(1, 1).totalPoints);
    }
    state.counters["recent"] = double(tables.recent().size());
}
BENCHMARK(BM_CountAttempts)->Unit(benchmark::kMicrosecond);

// The same after another PC appended a record (not timed): the window moves on by it.
void BM_CountAttemptsAfterAnotherPCAppended(benchmark::State& state)
{
    bench::Fixture& f = bench::millionRecords();
    PosixRecordStore store;
    const ResultsFile file(store, f.path);
    // (Its appends are not flushed here: on another PC the flush would not take this one's
    // processor and caches.)
    PosixRecordStore otherStore(false);
    const ResultsFile otherPC(otherStore, f.path);
    ResultTables tables;
    countAttempts(tables, file, f.table, kNow);
    for (auto _ : state) {
        state.PauseTiming();
        otherPC.appendRecord(7, 3, 95, kNow, QStringLiteral("12345"));
        state.ResumeTiming();
        countAttempts(tables, file, f.table, kNow);
        benchmark::DoNotOptimize(tables.totals(1, 1).totalPoints);
    }
}
BENCHMARK(BM_CountAttemptsAfterAnotherPCAppended)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// A fresh ResultTables each time: the window read whole.
void BM_CountAttemptsFreshTables(benchmark::State& state)
{
    bench::Fixture& f = bench::millionRecords();
    PosixRecordStore store;
    const ResultsFile file(store, f.path);
    for (auto _ : state) {
        ResultTables tables;
        countAttempts(tables, file, f.table, kNow);
        benchmark::DoNotOptimize(tables.totals(1, 1).totalPoints);
    }
}
BENCHMARK(BM_CountAttemptsFreshTables)->Unit(benchmark::kMicrosecond);

// The reading and the per-record decoding and checks alone, without any table: the part of
// countAttempts that no layout of the tables can avoid.
void BM_ReadDecodeOnly(benchmark::State& state)
{
    bench::Fixture& f = bench::millionRecords();
    PosixRecordStore store;
    const ResultsFile file(store, f.path);
    for (auto _ : state) {
        const RecordStore::Window w = file.readWindow(20000);
        long long sum = 0;
        const qint64 n = w.bytes.size() / 44;
        for (qint64 i = 0; i < n; ++i) {
            const ResultRecord r = ResultRecord::decode(w.bytes.constData() + i * 44);
            if (isCountable(r))
                sum += r.resultTime + basePoints(r.resultTime, 100);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadDecodeOnly)->Unit(benchmark::kMicrosecond);

// The two halves of countAttempts apart: the read of the window through the record store (the
// lock, the length and one read into a fresh buffer) ...
void BM_ReadWindowOnly(benchmark::State& state)
{
    bench::Fixture& f = bench::millionRecords();
    PosixRecordStore store;
    const ResultsFile file(store, f.path);
    for (auto _ : state) {
        const RecordStore::Window w = file.readWindow(20000);
        benchmark::DoNotOptimize(w.bytes.constData()[5]);
    }
}
BENCHMARK(BM_ReadWindowOnly)->Unit(benchmark::kMicrosecond);

// ... and the fold of a window already read into the tables.
void BM_LoadWindowOnly(benchmark::State& state)
{
    bench::Fixture& f = bench::millionRecords();
    PosixRecordStore store;
    const ResultsFile file(store, f.path);
    const RecordStore::Window w = file.readWindow(20000);
    ResultTables tables;
    for (auto _ : state) {
        tables.loadWindow(w, &f.table, kNow);
        benchmark::DoNotOptimize(tables.totals(1, 1).totalPoints);
    }
}
BENCHMARK(BM_LoadWindowOnly)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration; // nanoseconds of real time
    std::map<std::string, double> cpuPerIteration;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
            {
                perIteration[r.benchmark_name()] =
                    r.real_accumulated_time * 1e9 / double(r.iterations);
                cpuPerIteration[r.benchmark_name()] =
                    r.cpu_accumulated_time * 1e9 / double(r.iterations);
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::millionRecords(); // the file is written before any timing starts
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.perIteration.find("BM_ReadFloor");
    if (floor != reporter.perIteration.end() && floor->second > 0) {
        const double floorCpu = reporter.cpuPerIteration[floor->first];
        for (const auto& [name, ns] : reporter.perIteration) {
            if (name == floor->first)
                continue;
            const double cpu = reporter.cpuPerIteration[name];
            std::printf("%s: real %.1f us = %.2f x the floor (%.1f us); "
                        "cpu %.1f us = %.2f x the floor (%.1f us)\n",
                        name.c_str(), ns / 1000, ns / floor->second, floor->second / 1000,
                        cpu / 1000, cpu / floorCpu, floorCpu / 1000);
        }
    }
    benchmark::Shutdown();
    return 0;
}
