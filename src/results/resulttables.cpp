#include "results/resulttables.h"

#include "fieldfile/dates.h"
#include "results/scoring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace kz {
namespace {
const AttemptTotals kNoTotals{};

bool levelInRange(int level) { return level >= 1 && level <= ResultTables::kMaxLevel; }
bool studentInRange(int s) { return s >= 0 && s <= ResultTables::kMaxStudent; }
} // namespace

ResultTables::ResultTables()
{
    m_studentGen.fill(0);
    m_studentSlot.fill(0);
    m_overallBest.fill(kNoRecord);
    m_highest.fill(0);
}

void ResultTables::clear(qint64 recordCount)
{
    if (++m_gen == 0) { // after four thousand million loads: start the generations afresh
        m_studentGen.fill(0);
        m_gen = 1;
    }
    m_cellOf.clear();
    m_cells.clear();
    m_kept.clear();
    m_window.clear();
    m_windowFirst = 1;
    m_overallBest.fill(kNoRecord);
    m_highest.fill(0);
    m_recordCount = recordCount;
}

const ResultTables::Cell* ResultTables::find(int level, int student) const
{
    if (!levelInRange(level) || !studentInRange(student) || m_studentGen[size_t(student)] != m_gen)
        return nullptr;
    const std::uint32_t c = m_cellOf[m_studentSlot[size_t(student)]][size_t(level)];
    return c == kNone ? nullptr : &m_cells[c];
}

std::uint32_t ResultTables::cellIndex(int level, int student)
{
    if (m_studentGen[size_t(student)] != m_gen) {
        m_studentGen[size_t(student)] = m_gen;
        m_studentSlot[size_t(student)] = std::uint32_t(m_cellOf.size());
        m_cellOf.emplace_back().fill(kNone);
    }
    std::uint32_t& c = m_cellOf[m_studentSlot[size_t(student)]][size_t(level)];
    if (c == kNone) {
        c = std::uint32_t(m_cells.size());
        Cell& cell = m_cells.emplace_back();
        cell.level = std::int16_t(level);
        cell.student = std::int16_t(student);
    }
    return c;
}

int ResultTables::personalBest(int level, int student) const
{
    const Cell* c = find(level, student);
    return c ? c->best : kNoRecord;
}

int ResultTables::overallBest(int level) const
{
    return levelInRange(level) ? m_overallBest[size_t(level)] : kNoRecord;
}

int ResultTables::highestLevelReached(int student) const
{
    return studentInRange(student) ? m_highest[size_t(student)] : 0;
}

bool ResultTables::hasRecords(int student) const
{
    return studentInRange(student) && m_highest[size_t(student)] > 0;
}

const AttemptTotals& ResultTables::totals(int level, int student) const
{
    const Cell* c = find(level, student);
    return c ? c->totals : kNoTotals;
}

int ResultTables::todayCountAllLevels(int student) const
{
    int sum = 0;
    for (int l = 1; l <= kMaxLevel; ++l)
        sum += totals(l, student).todayCount;
    return sum;
}

void ResultTables::setPersonalBest(int level, int student, int value)
{
    if (levelInRange(level) && studentInRange(student))
        m_cells[cellIndex(level, student)].best = value;
}

void ResultTables::setOverallBest(int level, int value)
{
    if (levelInRange(level))
        m_overallBest[size_t(level)] = value;
}

// The eight aggregates' rules for one moment and one level table, with what can be worked out
// once per level worked out once.
class ResultTables::FoldRules {
public:
    FoldRules(const LevelTable& table, const QDateTime& now)
    {
        const double nowValue = dates::fromDateTime(now);
        m_today = dates::fromDate(now.date());
        for (int l = 1; l <= kMaxLevel; ++l) {
            const LevelSetting& s = table.level(l).setting;
            Level& lv = m_levels[size_t(l)];
            lv.periodAfter = nowValue - s.judgeDays;
            lv.banAfter = nowValue - s.banDays;
            lv.target = s.targetTime;
            for (int b = 0; b <= kMaxBase; ++b)
                lv.pointsOfBase[size_t(b)] = pointsForBase(b, s.multiplier);
        }
    }

    void apply(AttemptTotals& t, double recordDate, int level, int resultTime) const
    {
        const Level& lv = m_levels[size_t(level)];
        const int finished = isFinished(resultTime);
        const int p = lv.pointsOfBase[size_t(basePoints(resultTime, lv.target))];
        t.totalCount += finished;
        t.totalPoints += p;
        if (recordDate > lv.periodAfter) {
            t.periodCount += finished;
            t.periodPoints += p;
        }
        if (recordDate > lv.banAfter) {
            t.banCount += finished;
            t.banPoints += p;
        }
        // "today's record": its date written as text contains today's date written as text
        if (recordDate >= m_today && recordDate < m_today + 1) {
            t.todayCount += finished;
            t.todayPoints += p;
        }
    }

private:
    static constexpr int kMaxBase = 55;
    struct Level {
        double periodAfter = 0;
        double banAfter = 0;
        int target = 0;
        std::array<int, kMaxBase + 1> pointsOfBase{};
    };
    double m_today = 0;
    std::array<Level, kMaxLevel + 1> m_levels;
};

RecentRecord ResultTables::recentAt(const Kept& k) const
{
    const ResultRecord r =
        ResultRecord::decode(m_window.constData() + qint64(k.index) * ResultRecord::kSize);
    return {m_windowFirst + k.index, r.recordDate, r.recordTime, r.studentNumber, r.level,
            r.resultTime};
}

std::vector<RecentRecord> ResultTables::recent() const
{
    std::vector<RecentRecord> out;
    out.reserve(m_kept.size());
    for (const Kept& k : m_kept)
        out.push_back(recentAt(k));
    return out;
}

void ResultTables::foldAttempts(const LevelTable& table, const QDateTime& now)
{
    for (Cell& c : m_cells)
        c.totals = AttemptTotals{};
    const FoldRules rules(table, now);
    for (const Kept& k : m_kept) {
        const RecentRecord r = recentAt(k);
        rules.apply(m_cells[k.cell].totals, r.recordDate, r.level, r.resultTime);
    }
}

void ResultTables::loadWindow(const RecordStore::Window& w, const LevelTable* table,
                              const QDateTime& now)
{
    clear(w.recordCount);
    m_window = w.bytes;
    m_windowFirst = w.firstRecord;
    std::optional<FoldRules> rules;
    if (table)
        rules.emplace(*table, now);
    const qint64 n = m_window.size() / ResultRecord::kSize;
    m_kept.reserve(size_t(n));
    const char* p = m_window.constData();
    for (qint64 i = 0; i < n; ++i) {
        const ResultRecord r = ResultRecord::decode(p + i * ResultRecord::kSize);
        // Student 0, level 0 and records that no table can hold carry nobody's attempt.
        if (!isCountable(r))
            continue;
        const std::uint32_t index = cellIndex(r.level, r.studentNumber);
        m_kept.push_back({std::uint32_t(i), index});
        Cell& c = m_cells[index];
        if (r.resultTime < c.best)
            c.best = r.resultTime;
        std::int8_t& high = m_highest[size_t(r.studentNumber)];
        if (r.level > high)
            high = std::int8_t(r.level);
        if (rules)
            rules->apply(c.totals, r.recordDate, r.level, r.resultTime);
    }
    for (const Cell& c : m_cells)
        m_overallBest[size_t(c.level)] = std::min(m_overallBest[size_t(c.level)], c.best);
}

void readRecentRecords(ResultTables& tables, const ResultsFile& file)
{
    tables.loadWindow(file.readWindow(ResultsFile::kRecentWindow), nullptr, QDateTime());
}

void countAttempts(ResultTables& tables, const ResultsFile& file, const LevelTable& table,
                   const QDateTime& now)
{
    tables.loadWindow(file.readWindow(ResultsFile::kRecentWindow), &table, now);
}

AttemptFlags recordAttempt(ResultTables& tables, const ResultsFile& file, const LevelTable& table,
                           int level, int student, int resultTime, const QDateTime& now,
                           const QString& orgCode)
{
    if (level < 1 || level > LevelTable::kMaxLevel || student < 0
        || student > ResultTables::kMaxStudent || resultTime < 0)
        throw DataError(file.path(), QString(),
                        QStringLiteral("レベル %1・生徒番号 %2・成績 %3 の組は記録できません")
                            .arg(level)
                            .arg(student)
                            .arg(resultTime));
    AttemptFlags f;
    f.alreadyCleared = isClearedAllTime(tables.totals(level, student), table.level(level).setting);
    if (resultTime < tables.personalBest(level, student)) {
        f.newPersonalBest = true;
        tables.setPersonalBest(level, student, resultTime);
    }
    f.recordNumber = file.appendRecord(student, level, resultTime, now, orgCode);
    if (resultTime < tables.overallBest(level)) {
        f.newOverallBest = true;
        tables.setOverallBest(level, resultTime);
    }
    return f;
}

std::vector<LevelSummary> summariseStudent(const ResultTables& tables, const LevelTable& table,
                                           int student)
{
    std::vector<LevelSummary> out;
    const int last = std::clamp(table.levelCount, 0, int(LevelTable::kMaxLevel));
    for (int l = 1; l <= last; ++l) {
        const LevelSetting& s = table.level(l).setting;
        LevelSummary row;
        row.level = l;
        row.name = table.level(l).name;
        row.totals = tables.totals(l, student);
        row.personalBest = tables.personalBest(l, student);
        row.overallBest = tables.overallBest(l);
        row.cleared = isCleared(row.totals, s);
        row.overPracticed = isOverPracticed(row.totals, s);
        out.push_back(row);
    }
    return out;
}

} // namespace kz
