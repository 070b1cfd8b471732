#include "results/resulttables.h"

#include "fieldfile/dates.h"
#include "results/scoring.h"

#include <QtEndian>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace kz {
namespace {
const AttemptTotals kNoTotals{};

bool levelInRange(int level) { return level >= 1 && level <= kMaxLevel; }
bool studentInRange(int s) { return s >= 0 && s <= kMaxStudent; }
} // namespace

ResultTables::CellBlock::CellBlock()
{
    // calloc of a block this large maps fresh zero pages: nothing is written until a cell is
    // used, and a zero generation never matches m_gen (which starts at 1).
    raw = std::calloc(kCellCount + 1, sizeof(Cell));
    if (!raw)
        throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    cells = reinterpret_cast<Cell*>((at + alignof(Cell) - 1) & ~std::uintptr_t(alignof(Cell) - 1));
}

ResultTables::CellBlock::CellBlock(const CellBlock& other) : CellBlock()
{
    std::memcpy(static_cast<void*>(cells), other.cells, kCellCount * sizeof(Cell));
}

ResultTables::CellBlock& ResultTables::CellBlock::operator=(const CellBlock& other)
{
    if (this != &other)
        std::memcpy(static_cast<void*>(cells), other.cells, kCellCount * sizeof(Cell));
    return *this;
}

ResultTables::CellBlock::~CellBlock()
{
    std::free(raw);
}

ResultTables::ResultTables()
{
    m_overallBest.fill(kNoRecord);
    m_highest.fill(0);
}

std::uint32_t ResultTables::nextGeneration()
{
    if (m_lastGen == std::numeric_limits<std::uint32_t>::max()) {
        // After four thousand million loads and folds: renumber what counts now as generation
        // 1 and start again from there.
        for (size_t i = 0; i < kCellCount; ++i) {
            Cell& c = m_block.cells[i];
            const bool live = c.gen == m_gen;
            c.foldGen = live && c.foldGen == m_foldGen ? 1 : 0;
            c.gen = live ? 1 : 0;
        }
        m_gen = m_foldGen = m_lastGen = 1;
    }
    return ++m_lastGen;
}

void ResultTables::clear(qint64 recordCount)
{
    m_gen = m_foldGen = nextGeneration();
    m_window.clear();
    m_windowFirst = 1;
    m_overallBest.fill(kNoRecord);
    m_highest.fill(0);
    m_recordCount = recordCount;
}

const ResultTables::Cell* ResultTables::find(int level, int student) const
{
    if (!levelInRange(level) || !studentInRange(student))
        return nullptr;
    const Cell& c = m_block.cells[size_t(student) * kLevelStride + size_t(level)];
    return c.gen == m_gen ? &c : nullptr;
}

ResultTables::Cell& ResultTables::touch(int level, int student)
{
    Cell& c = m_block.cells[size_t(student) * kLevelStride + size_t(level)];
    if (c.gen != m_gen) {
        c.gen = m_gen;
        c.foldGen = m_foldGen;
        c.best = kNoRecord;
        c.totals = AttemptTotals{};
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
    return c && c->foldGen == m_foldGen ? c->totals : kNoTotals;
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
        touch(level, student).best = value;
}

void ResultTables::setOverallBest(int level, int value)
{
    if (levelInRange(level))
        m_overallBest[size_t(level)] = value;
}

namespace {

// The fields of a stored record that the tables use, read straight from its 44 bytes (the
// layout of ResultRecord::decode).
struct Fields {
    double recordDate;
    double recordTime;
    int studentNumber;
    int level;
    int resultTime;

    Q_ALWAYS_INLINE explicit Fields(const char* in)
        : recordDate(readDouble(in)), recordTime(readDouble(in + 8)),
          studentNumber(qFromLittleEndian<qint16>(in + 16)),
          level(qFromLittleEndian<qint16>(in + 18)),
          resultTime(qFromLittleEndian<qint32>(in + 20))
    {
    }

    // isCountable of the decoded record.
    Q_ALWAYS_INLINE bool countable() const
    {
        // Non-negative doubles order as their bit patterns do, and NaN lies above infinity:
        // one test of all the fields with a single branch, and the exact test only for what
        // it turns down (-0.0 among them).
        const bool quick = (unsigned(level - 1) < unsigned(kMaxLevel))
            & (unsigned(studentNumber - 1) < unsigned(kMaxStudent))
            & (bitsOf(recordDate) <= bitsOf(ResultRecord::kLastPlausibleDay))
            & (bitsOf(recordTime) < bitsOf(1.0)) & (resultTime >= 0);
        return quick || exactlyCountable();
    }

    bool exactlyCountable() const
    {
        return unsigned(level - 1) < unsigned(kMaxLevel)
            && unsigned(studentNumber - 1) < unsigned(kMaxStudent)
            && recordDate >= 0 && recordDate <= ResultRecord::kLastPlausibleDay
            && recordTime >= 0 && recordTime < 1 && resultTime >= 0;
    }

    static quint64 bitsOf(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }

    static double readDouble(const char* in)
    {
        const quint64 bits = qFromLittleEndian<quint64>(in);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

} // namespace

// Base points by result time for each level, for the times below ten times the target (at or
// above it, and for a time-out, the base is 0); kept between loads and rebuilt for a level only
// when its target time changes. Relies on the bounds scoring.h gives for basePoints.
struct ResultTables::PointTables {
    static constexpr int kMaxTabled = 1 << 15; // longer times work the base out per record
    static constexpr int kMaxBase = kMaxBasePoints;
    static_assert(kMaxBase <= std::numeric_limits<std::uint8_t>::max(),
                  "a base point must fit the byte the table keeps it in");
    struct Level {
        bool built = false;
        int target = 0;
        std::vector<std::uint8_t> base; // basePoints(t, target) for t = 0 .. size - 1
        bool pointsBuilt = false;
        quint64 multiplierBits = 0;
        std::array<int, kMaxBase + 1> pointsOfBase{}; // pointsForBase(b, multiplier)
    };
    std::array<Level, kMaxLevel + 1> levels;

    const std::array<int, kMaxBase + 1>& pointsFor(int level, double multiplier)
    {
        Level& lv = levels[size_t(level)];
        quint64 bits;
        std::memcpy(&bits, &multiplier, sizeof bits);
        if (!lv.pointsBuilt || lv.multiplierBits != bits) {
            lv.pointsBuilt = true;
            lv.multiplierBits = bits;
            for (int b = 0; b <= kMaxBase; ++b)
                lv.pointsOfBase[size_t(b)] = pointsForBase(b, multiplier);
        }
        return lv.pointsOfBase;
    }

    const std::vector<std::uint8_t>& tableFor(int level, int target)
    {
        Level& lv = levels[size_t(level)];
        if (lv.built && lv.target == target)
            return lv.base;
        lv.built = true;
        lv.target = target;
        // Times from ten times the target on all have base 0: one entry stands for them all.
        const qint64 upTo =
            target > 0 ? std::min<qint64>(qint64(target) * kBaseZeroFromTargets, kMaxTabled) : 0;
        lv.base.resize(size_t(upTo) + 1);
        for (qint64 t = 0; t <= upTo; ++t)
            lv.base[size_t(t)] = std::uint8_t(basePoints(int(t), target));
        return lv.base;
    }
};

ResultTables::PointCache::PointCache() = default;
ResultTables::PointCache::PointCache(const PointCache&) {}
ResultTables::PointCache& ResultTables::PointCache::operator=(const PointCache&)
{
    return *this;
}
ResultTables::PointCache::~PointCache() = default;

ResultTables::PointTables& ResultTables::PointCache::get()
{
    if (!tables)
        tables = std::make_unique<PointTables>();
    return *tables;
}

// The eight aggregates' rules for one moment and one level table, with what can be worked out
// once per level worked out once.
class ResultTables::FoldRules {
public:
    FoldRules(const LevelTable& table, const QDateTime& now, PointTables& points)
    {
        const double nowValue = dates::fromDateTime(now);
        m_today = dates::fromDate(now.date());
        m_tomorrow = m_today + 1;
        for (unsigned c = 0; c < 8; ++c) {
            const std::int32_t p = c & 1, b = (c >> 1) & 1, t = (c >> 2) & 1;
            m_masks[c].counts = V4i{1, p, b, t};
            m_masks[c].low = V2l{-1, -std::int64_t(p)};
            m_masks[c].high = V2l{-std::int64_t(b), -std::int64_t(t)};
        }
        for (int l = 1; l <= kMaxLevel; ++l) {
            const LevelSetting& s = table.level(l).setting;
            Level& lv = m_levels[size_t(l)];
            lv.periodAfter = nowValue - s.judgeDays;
            lv.banAfter = nowValue - s.banDays;
            lv.target = s.targetTime;
            const std::vector<std::uint8_t>& base = points.tableFor(l, s.targetTime);
            lv.base = base.data();
            lv.tabled = int(base.size()) - 1;
            // If the whole range from ten times the target is one entry, that entry holds for
            // every longer time too; otherwise longer times work their base out.
            lv.lastCoversRest = qint64(lv.tabled) >= qint64(s.targetTime) * kBaseZeroFromTargets;
            lv.pointsOfBase = points.pointsFor(l, s.multiplier).data();
        }
    }

    // pointsFor(resultTime, level) for a resultTime >= 0.
    Q_ALWAYS_INLINE int points(int level, int resultTime) const
    {
        const Level& lv = m_levels[size_t(level)];
        if (resultTime <= lv.tabled || lv.lastCoversRest) [[likely]]
            return lv.pointsOfBase[lv.base[std::min(resultTime, lv.tabled)]];
        return lv.pointsOfBase[basePoints(resultTime, lv.target)];
    }

    Q_ALWAYS_INLINE void apply(AttemptTotals& t, double recordDate, int level,
                               int resultTime) const
    {
        const Level& lv = m_levels[size_t(level)];
        const int finished = isFinished(resultTime);
        const qint64 p = points(level, resultTime);
        const int inPeriod = recordDate > lv.periodAfter;
        const int inBan = recordDate > lv.banAfter;
        // "today's record": its date written as text contains today's date written as text
        const int isToday = (recordDate >= m_today) & (recordDate < m_tomorrow);
        t.totalCount += finished;
        t.totalPoints += p;
        t.periodCount += finished & inPeriod;
        t.periodPoints += inPeriod ? p : 0;
        t.banCount += finished & inBan;
        t.banPoints += inBan ? p : 0;
        t.todayCount += finished & isToday;
        t.todayPoints += isToday ? p : 0;
    }

    // apply() on totals that are first cleared when `fresh`. The eight sums are added as three
    // vectors (the four counts, then the points two by two), masked by the record's class: which
    // of the period, the ban period and today it falls in.
    Q_ALWAYS_INLINE void fold(AttemptTotals& t, bool fresh, double recordDate, int level,
                              int resultTime) const
    {
        static_assert(offsetof(AttemptTotals, todayCount) == 12
                      && offsetof(AttemptTotals, totalPoints) == 16
                      && offsetof(AttemptTotals, todayPoints) == 40);
        const Level& lv = m_levels[size_t(level)];
        const std::int64_t p = points(level, resultTime);
        const unsigned cls = unsigned(recordDate > lv.periodAfter)
            | unsigned(recordDate > lv.banAfter) << 1
            | unsigned((recordDate >= m_today) & (recordDate < m_tomorrow)) << 2;
        const Masks& m = m_masks[cls];
        const std::int32_t finished = -std::int32_t(isFinished(resultTime));
        const V4i f = {finished, finished, finished, finished};
        const V2l pp = {p, p};
        const std::int64_t keep = fresh ? 0 : -1;
        const V2l keep64 = {keep, keep};

        char* const at = reinterpret_cast<char*>(&t);
        V4i counts;
        V2l low, high;
        std::memcpy(&counts, at, 16);
        std::memcpy(&low, at + 16, 16);
        std::memcpy(&high, at + 32, 16);
        counts = (counts & V4i(keep64)) + (m.counts & f);
        low = (low & keep64) + (pp & m.low);
        high = (high & keep64) + (pp & m.high);
        std::memcpy(at, &counts, 16);
        std::memcpy(at + 16, &low, 16);
        std::memcpy(at + 32, &high, 16);
    }

private:
    using V4i = std::int32_t __attribute__((vector_size(16)));
    using V2l = std::int64_t __attribute__((vector_size(16)));
    // By class (bit 0 in the period, bit 1 in the ban period, bit 2 today): the counts added
    // by a finished attempt, and which point sums take the points.
    struct Masks {
        V4i counts;
        V2l low;  // totalPoints, periodPoints
        V2l high; // banPoints, todayPoints
    };
    Masks m_masks[8];

    static constexpr int kMaxBase = 55;
    struct Level {
        double periodAfter = 0;
        double banAfter = 0;
        const std::uint8_t* base = nullptr;
        int tabled = 0; // the last result time in `base`
        int target = 0;
        bool lastCoversRest = true;
        const int* pointsOfBase = nullptr;
    };
    double m_today = 0;
    double m_tomorrow = 1;
    std::array<Level, kMaxLevel + 1> m_levels;
};

std::vector<RecentRecord> ResultTables::recent() const
{
    std::vector<RecentRecord> out;
    const qint64 n = m_window.size() / ResultRecord::kSize;
    const char* p = m_window.constData();
    for (qint64 i = 0; i < n; ++i) {
        const Fields r(p + i * ResultRecord::kSize);
        if (r.countable())
            out.push_back({m_windowFirst + i, r.recordDate, r.recordTime, r.studentNumber,
                           r.level, r.resultTime});
    }
    return out;
}

void ResultTables::foldAttempts(const LevelTable& table, const QDateTime& now)
{
    m_foldGen = nextGeneration();
    const FoldRules rules(table, now, m_points.get());
    const qint64 n = m_window.size() / ResultRecord::kSize;
    const char* p = m_window.constData();
    for (qint64 i = 0; i < n; ++i) {
        const Fields r(p + i * ResultRecord::kSize);
        if (!r.countable())
            continue;
        Cell& c = touch(r.level, r.studentNumber);
        if (c.foldGen != m_foldGen) {
            c.foldGen = m_foldGen;
            c.totals = AttemptTotals{};
        }
        rules.apply(c.totals, r.recordDate, r.level, r.resultTime);
    }
}

// One pass over the window: the best tables, and with `rules` the aggregates too.
template <bool withRules>
void ResultTables::scanWindow(const FoldRules* rules)
{
    const qint64 n = m_window.size() / ResultRecord::kSize;
    const char* p = m_window.constData();
    Cell* const cells = m_block.cells;
    const std::uint32_t gen = m_gen;
    constexpr qint64 kAhead = 8;
    for (qint64 i = 0; i < n; ++i, p += ResultRecord::kSize) {
        // The cells are visited at random: ask for the cell of a record a little ahead now,
        // so that its cache line is on its way while this one is folded in.
        if (i + kAhead < n) [[likely]] {
            const unsigned s = std::uint16_t(qFromLittleEndian<qint16>(p + kAhead * 44 + 16));
            const unsigned l = std::uint16_t(qFromLittleEndian<qint16>(p + kAhead * 44 + 18));
            __builtin_prefetch(cells + std::min(s, unsigned(kMaxStudent)) * kLevelStride
                                   + std::min(l, unsigned(kMaxLevel)),
                               1);
        }
        const Fields r(p);
        // Student 0, level 0 and records that no table can hold carry nobody's attempt.
        if (!r.countable()) [[unlikely]]
            continue;
        Cell& c = cells[size_t(r.studentNumber) * kLevelStride + size_t(r.level)];
        // A cell not yet used by this load starts afresh; done without a branch, as in a
        // large school most records are the first of their cell.
        const bool fresh = c.gen != gen;
        c.gen = gen;
        c.foldGen = gen;
        c.best = std::min(fresh ? int(kNoRecord) : c.best, r.resultTime);
        int& overall = m_overallBest[size_t(r.level)];
        overall = std::min(overall, r.resultTime);
        std::int8_t& high = m_highest[size_t(r.studentNumber)];
        high = std::max(high, std::int8_t(r.level));
        if constexpr (withRules)
            rules->fold(c.totals, fresh, r.recordDate, r.level, r.resultTime);
        else if (fresh)
            c.totals = AttemptTotals{};
    }
}

void ResultTables::loadWindow(const RecordStore::Window& w, const LevelTable* table,
                              const QDateTime& now)
{
    clear(w.recordCount);
    m_window = w.bytes;
    m_windowFirst = w.firstRecord;
    if (table) {
        const FoldRules rules(*table, now, m_points.get());
        scanWindow<true>(&rules);
    } else {
        scanWindow<false>(nullptr);
    }
}

std::set<int> recordedLevels(const std::vector<NumberedRecord>& records)
{
    std::set<int> levels;
    for (const NumberedRecord& r : records)
        if (r.record.level >= 1 && r.record.level <= kMaxLevel)
            levels.insert(r.record.level);
    return levels;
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
    if (level < 1 || level > kMaxLevel || student < 0
        || student > kMaxStudent || resultTime < 0)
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
    try {
        const AppendOutcome out = file.append(ResultRecord::make(now, student, level, resultTime, orgCode));
        f.recordNumber = out.recordNumber;
        f.keptPending = out.keptPending;
        f.why = out.why;
    } catch (const DataError& e) {
        // Neither written nor kept: the finish screen says so plainly.
        f.notSaved = true;
        f.why = e.text();
    }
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
    const int last = std::clamp(table.levelCount, 0, int(kMaxLevel));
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
