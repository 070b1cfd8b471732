// The browser's rankings of every level of a 35-level content for a school of 2000 students,
// over a results file of 20000 records (the most the browser reads), against a floor of the
// work no way of ranking avoids: every personal best looked up, each level's keys sorted and one
// string of a row's length made per student.
#include "bigschool.h"
#include "ratios.h"
#include "results/views.h"

#include <benchmark/benchmark.h>

#include <algorithm>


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
    Roster roster = kz::bench::bigSchoolRoster();
    LevelTable levels = kz::bench::bigSchoolLevels();

    BigSchool()
    {
        store.bytes = kz::bench::bigSchoolRecords(now);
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
// The floor: per level, the 2000 best times gathered with their slots and sorted (as pairs, so
// that no order of ties is to be kept), and 2000 strings of a row's 16 characters made and kept.
void BM_RankingFloor35Levels2000Students(benchmark::State& state)
{
    BigSchool& s = school();
    const QChar row[16] = {};
    for (auto _ : state) {
        std::vector<std::vector<QString>> lists(kz::bench::kLevels + 1);
        for (int l = 1; l <= kz::bench::kLevels; ++l) {
            std::vector<std::pair<int, int>> keys;
            keys.reserve(kz::bench::kStudents);
            for (int i = 0; i < s.roster.listed.size(); ++i)
                keys.emplace_back(s.tables.personalBest(l, s.roster.listed[i].studentNumber), i);
            std::sort(keys.begin(), keys.end());
            lists[size_t(l)].reserve(keys.size());
            for (const auto& k : keys)
                lists[size_t(l)].emplace_back(row, 16);
        }
        benchmark::DoNotOptimize(lists);
    }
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

BENCHMARK(BM_RankingFloor35Levels2000Students)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BestTimeRankings35Levels2000Students)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointRankings35Levels2000Students)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodView20000Records)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    school(); // the tables are counted before any timing starts
    ::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.ratio("best-time rankings", "BM_BestTimeRankings35Levels2000Students",
                   "BM_RankingFloor35Levels2000Students");
    reporter.ratio("point rankings", "BM_PointRankings35Levels2000Students",
                   "BM_RankingFloor35Levels2000Students");
    benchmark::Shutdown();
    return 0;
}
