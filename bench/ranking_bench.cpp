// The browser's rankings of every level of a 35-level content for a school of 2000 students,
// over a results file of 20000 records (the most the browser reads).
#include "bigschool.h"
#include "results/views.h"

#include <benchmark/benchmark.h>


namespace {

using namespace kz;

class MemoryStore : public RecordStore {
public:
    QByteArray bytes;
    Window read(const QString&, qint64 lastRecords) override
    {
        Window w;
        w.recordCount = bytes.size() / ResultRecord::kSize;
        const qint64 first =
            (lastRecords > 0 && w.recordCount > lastRecords) ? w.recordCount - lastRecords : 0;
        w.firstRecord = first + 1;
        w.bytes = bytes.mid(first * ResultRecord::kSize);
        return w;
    }
    Status exclusive(const QString&, const LockedWork&, QString* error) override
    {
        if (error)
            *error = QStringLiteral("read only");
        return Status::Failed; // the rankings only read
    }
};

struct BigSchool {
    const QDateTime now{QDate(2026, 12, 9), QTime(15, 30)};
    MemoryStore store;
    ResultsFile file{store, QStringLiteral("成績累積データ1.dat")};
    ResultTables tables;
    Roster roster = bench::bigSchoolRoster();
    LevelTable levels = bench::bigSchoolLevels();

    BigSchool()
    {
        store.bytes = bench::bigSchoolRecords(now);
        countAttempts(tables, file, levels, now);
    }
};

BigSchool& school()
{
    static BigSchool s;
    return s;
}

void rankingView(benchmark::State& state, RankingKind kind)
{
    BigSchool& s = school();
    const ViewInputs in{s.tables, s.roster, s.levels, 17};
    for (auto _ : state) {
        BrowserView v = kz::rankingView(in, QStringLiteral("全学年"), kind);
        benchmark::DoNotOptimize(v);
    }
}

void BM_BestTimeRankings35Levels2000Students(benchmark::State& state)
{
    rankingView(state, RankingKind::BestTime);
}
void BM_PointRankings35Levels2000Students(benchmark::State& state)
{
    rankingView(state, RankingKind::CumulativePoints);
}
void BM_PeriodView20000Records(benchmark::State& state)
{
    BigSchool& s = school();
    const ViewInputs in{s.tables, s.roster, s.levels, 17};
    const std::vector<NumberedRecord> records = s.file.readAll();
    for (auto _ : state) {
        BrowserView v = periodView(records, in, QStringLiteral("全学年"), 5, s.now);
        benchmark::DoNotOptimize(v);
    }
}

BENCHMARK(BM_BestTimeRankings35Levels2000Students)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointRankings35Levels2000Students)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodView20000Records)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
