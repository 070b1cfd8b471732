// countAttempts on a results file of 1,000,000 records from a school of 2000 students, against
// the floor of the same work: reading the last 20000 records' bytes in one read and summing one
// field. Prints the ratios (wall-clock and processor time) after the runs.
#include "platform/filelock.h"
#include "results/resulttables.h"
#include "results/scoring.h"

#include "fieldfile/dates.h"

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

constexpr qint64 kRecords = 1000000;
constexpr int kStudents = 2000;
constexpr int kLevels = 12;
const QDateTime kNow(QDate(2026, 12, 12), QTime(15, 30));

struct Fixture {
    QTemporaryDir dir;
    QString path;
    LevelTable table;

    Fixture()
    {
        path = dir.path() + QStringLiteral("/成績累積データ1.dat");
        // Students 1-5000 of whom 2000 are on the roster; attempts spread over three years.
        std::mt19937 gen(20261212);
        std::vector<int> roster;
        for (int s = 1; s <= 5000 && int(roster.size()) < kStudents; s += 2)
            roster.push_back(s);
        std::uniform_int_distribution<int> pickStudent(0, kStudents - 1);
        std::uniform_int_distribution<int> pickLevel(1, kLevels);
        std::uniform_int_distribution<int> pickTime(20, 400);
        const double today = dates::fromDate(kNow.date());
        QByteArray bytes(kRecords * ResultRecord::kSize, '\0');
        const ResultRecord pattern = ResultRecord::make(kNow, 1, 1, 1, QStringLiteral("12345"));
        for (qint64 i = 0; i < kRecords; ++i) {
            ResultRecord r = pattern;
            r.studentNumber = std::int16_t(roster[size_t(pickStudent(gen))]);
            r.level = std::int16_t(pickLevel(gen));
            r.resultTime = pickTime(gen);
            r.recordDate = today - double((kRecords - 1 - i) * 1095 / kRecords);
            if (i % 50 == 0)
                r.resultTime = 6000;
            r.encodeInto(bytes.data() + i * ResultRecord::kSize);
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
        f.close();

        table.levelCount = table.highestLevel = kLevels;
        for (int l = 1; l <= kLevels; ++l) {
            LevelSetting& s = table.level(l).setting;
            s.targetTime = 60 + 10 * l;
            s.minimumTime = 300;
            s.clearPoints = 50;
            s.clearCount = 5;
            s.multiplier = 1.5;
            s.banCount = 30;
            s.judgeDays = 30;
            s.banDays = 1;
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ReadFloor(benchmark::State& state)
{
    Fixture& f = fixture();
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

// The screens keep one ResultTables and recount into it.
void BM_CountAttempts(benchmark::State& state)
{
    Fixture& f = fixture();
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

// A fresh ResultTables each time.
void BM_CountAttemptsFreshTables(benchmark::State& state)
{
    Fixture& f = fixture();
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
    Fixture& f = fixture();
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
    Fixture& f = fixture();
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
    Fixture& f = fixture();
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
    fixture(); // the file is written before any timing starts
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
