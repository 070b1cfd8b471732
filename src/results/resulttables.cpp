#include "results/resulttables.h"

#include "fieldfile/dates.h"
#include "results/scoring.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace kz {
namespace {

bool levelInRange(int level) { return level >= 1 && level <= kMaxLevel; }
bool studentInRange(int s) { return s >= 0 && s <= kMaxStudent; }
} // namespace

ResultTables::ResultTables() : m_rowOf(size_t(kRows), kNoRow)
{
    m_rowStudent.reserve(size_t(kRows));
    m_masks.reserve(size_t(kRows));
    m_overallBest.fill(kNoRecord);
    m_highest.fill(0);
}

ResultTables::ResultTables(const ResultTables& other) : ResultTables()
{
    *this = other;
}

ResultTables& ResultTables::operator=(const ResultTables& other)
{
    if (this == &other)
        return *this;
    m_wide = other.m_wide;
    m_onlyStudent = other.m_onlyStudent;
    m_rowOf = other.m_rowOf;
    m_rowStudent = other.m_rowStudent;
    m_masks = other.m_masks;
    // Only the rows in use: the cells beyond them are never read.
    const size_t rows = m_rowStudent.size();
    for (int l = 0; l < kLevels && rows > 0; ++l) {
        if (other.m_compact.cells)
            std::copy_n(const_cast<ResultTables&>(other).m_compact.level(l), rows, m_compact.level(l));
        if (other.m_wideCells.cells)
            std::copy_n(const_cast<ResultTables&>(other).m_wideCells.level(l), rows, m_wideCells.level(l));
    }
    m_overallBest = other.m_overallBest;
    m_highest = other.m_highest;
    m_window = other.m_window;
    m_windowFirst = other.m_windowFirst;
    m_windowLook = other.m_windowLook;
    m_recordCount = other.m_recordCount;
    return *this;
}

ResultTables::~ResultTables() = default;

void ResultTables::clear(qint64 recordCount)
{
    for (const std::uint16_t s : m_rowStudent)
        m_rowOf[s] = kNoRow;
    m_rowStudent.clear();
    m_masks.clear();
    m_windowFirst = 1;
    m_overallBest.fill(kNoRecord);
    m_highest.fill(0);
    m_recordCount = recordCount;
}

int ResultTables::rowOf(int student) const
{
    return studentInRange(student) ? m_rowOf[size_t(student)] : kNoRow;
}

int ResultTables::addRow(int student)
{
    const int row = int(m_rowStudent.size());
    m_rowStudent.push_back(std::uint16_t(student));
    m_masks.push_back({});
    m_rowOf[size_t(student)] = std::uint16_t(row);
    return row;
}

template <>
ResultTables::CellBlock<ResultTables::CompactCell>& ResultTables::block()
{
    return m_compact;
}

template <>
ResultTables::CellBlock<ResultTables::WideCell>& ResultTables::block()
{
    return m_wideCells;
}

template <class Cell>
const Cell* ResultTables::cellOf(int level, int student) const
{
    const int row = rowOf(student);
    if (row == kNoRow || !levelInRange(level) || !(m_masks[size_t(row)].best >> level & 1))
        return nullptr;
    return const_cast<ResultTables*>(this)->block<Cell>().level(level) + row;
}

// The bests of every row into the other kind of cells (their totals are folded again).
template <class From, class To>
void ResultTables::moveBests()
{
    for (size_t r = 0; r < m_masks.size(); ++r) {
        m_masks[r].folded = 0;
        for (std::uint64_t bits = m_masks[r].best; bits != 0; bits &= bits - 1) {
            const int l = std::countr_zero(bits);
            block<To>().level(l)[r].best = block<From>().level(l)[r].best;
        }
    }
}

void ResultTables::useWide(bool wide)
{
    if (wide == m_wide)
        return;
    if (wide)
        moveBests<CompactCell, WideCell>();
    else
        moveBests<WideCell, CompactCell>();
    m_wide = wide;
}

int ResultTables::personalBest(int level, int student) const
{
    if (m_wide) {
        const WideCell* c = cellOf<WideCell>(level, student);
        return c ? c->best : kNoRecord;
    }
    const CompactCell* c = cellOf<CompactCell>(level, student);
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

AttemptTotals ResultTables::totals(int level, int student) const
{
    AttemptTotals t;
    const int row = rowOf(student);
    if (row == kNoRow || !levelInRange(level) || !(m_masks[size_t(row)].folded >> level & 1))
        return t;
    const auto fill = [&t](const auto& c) {
        t.totalCount = c.counts[0];
        t.periodCount = c.counts[1];
        t.banCount = c.counts[2];
        t.todayCount = c.counts[3];
        t.totalPoints = c.points[0];
        t.periodPoints = c.points[1];
        t.banPoints = c.points[2];
        t.todayPoints = c.points[3];
    };
    if (m_wide)
        fill(*cellOf<WideCell>(level, student));
    else
        fill(*cellOf<CompactCell>(level, student));
    return t;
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
    if (!levelInRange(level) || !studentInRange(student))
        return;
    int row = rowOf(student);
    if (row == kNoRow)
        row = addRow(student);
    m_masks[size_t(row)].best |= std::uint64_t(1) << level;
    if (m_wide)
        m_wideCells.level(level)[row].best = value;
    else
        m_compact.level(level)[row].best = value;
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
    using V4s = std::uint16_t __attribute__((vector_size(8)));
    using V4i = std::int32_t __attribute__((vector_size(16)));
    using V2l = std::int64_t __attribute__((vector_size(16)));

public:
    // By class: the counts added by a finished attempt, and which point sums take the points.
    struct Masks {
        V4i counts;
        V2l low;  // totalPoints, periodPoints
        V2l high; // banPoints, todayPoints
        V4s counts16;
        V4i points32;
    };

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
            m_masks[c].counts16 = V4s{1, std::uint16_t(p), std::uint16_t(b), std::uint16_t(t)};
            m_masks[c].points32 = V4i{-1, -p, -b, -t};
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
            for (int b = 0; b <= kMaxBase; ++b)
                m_largestPoints = std::max(m_largestPoints, std::abs(std::int64_t(lv.pointsOfBase[b])));
        }
    }

    // True when `records` records could take a cell's counts beyond 16 bits or its points
    // beyond 32.
    bool needsWideCells(qint64 records) const
    {
        return records > std::numeric_limits<std::uint16_t>::max()
            || m_largestPoints * records > std::numeric_limits<std::int32_t>::max();
    }

    // pointsFor(resultTime, level) for a resultTime >= 0.
    Q_ALWAYS_INLINE int points(int level, int resultTime) const
    {
        const Level& lv = m_levels[size_t(level)];
        if (resultTime <= lv.tabled || lv.lastCoversRest) [[likely]]
            return lv.pointsOfBase[lv.base[std::min(resultTime, lv.tabled)]];
        return lv.pointsOfBase[basePoints(resultTime, lv.target)];
    }

    // What a record of `level` on `recordDate` adds to, by which of the period, the ban
    // period and today it falls in.
    const Masks& masksOf(double recordDate, int level) const
    {
        return m_masks[recordClass(recordDate, level)];
    }

    // Which of the period (bit 0), the ban period (bit 1) and today (bit 2) a record of
    // `level` on `recordDate` falls in.
    Q_ALWAYS_INLINE unsigned recordClass(double recordDate, int level) const
    {
        const Level& lv = m_levels[size_t(level)];
        return unsigned(recordDate > lv.periodAfter) | unsigned(recordDate > lv.banAfter) << 1
            | unsigned((recordDate >= m_today) & (recordDate < m_tomorrow)) << 2;
    }

    // The record added to the totals of `from` into `to` (the same cell, or an empty one for a
    // cell that starts afresh): the four counts and the four point sums each added as one
    // vector, masked by the record's class.
    Q_ALWAYS_INLINE void fold(const CompactCell& from, CompactCell& to, const Masks& m,
                              int level, int resultTime) const
    {
        const std::int32_t p = points(level, resultTime);
        const std::uint16_t finished = -std::uint16_t(isFinished(resultTime));
        V4s counts;
        V4i points;
        std::memcpy(&counts, from.counts, sizeof counts);
        std::memcpy(&points, from.points, sizeof points);
        counts += m.counts16 & V4s{finished, finished, finished, finished};
        points += V4i{p, p, p, p} & m.points32;
        std::memcpy(to.counts, &counts, sizeof counts);
        std::memcpy(to.points, &points, sizeof points);
    }

    Q_ALWAYS_INLINE void fold(const WideCell& from, WideCell& to, const Masks& m, int level,
                              int resultTime) const
    {
        const std::int64_t p = points(level, resultTime);
        const std::int32_t finished = -std::int32_t(isFinished(resultTime));
        const V2l pp = {p, p};
        V4i counts;
        V2l low, high;
        std::memcpy(&counts, from.counts, 16);
        std::memcpy(&low, from.points, 16);
        std::memcpy(&high, from.points + 2, 16);
        counts += m.counts & V4i{finished, finished, finished, finished};
        low += pp & m.low;
        high += pp & m.high;
        std::memcpy(to.counts, &counts, 16);
        std::memcpy(to.points, &low, 16);
        std::memcpy(to.points + 2, &high, 16);
    }

private:
    Masks m_masks[8];

    static constexpr int kMaxBase = PointTables::kMaxBase;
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
    std::int64_t m_largestPoints = 0; // the largest magnitude of a record's points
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

// One pass over the window: with `load` the best tables (a load, which marks the cells it
// folds as holding a best), with `rules` the aggregates.
template <class Cell, bool withRules, bool oneStudent>
void ResultTables::scanWindow(const FoldRules* rules, bool load)
{
    const int only = m_onlyStudent;
    const qint64 n = m_window.size() / ResultRecord::kSize;
    const char* p = m_window.constData();
    Cell* __restrict const cells = block<Cell>().level(0);
    const std::uint16_t* const rowOf = m_rowOf.data();
    RowMasks* const masks = m_masks.data(); // room for every row is reserved: addRow keeps it
    int* __restrict const overall = m_overallBest.data();
    static constexpr Cell kEmpty = {{}, {}, kNoRecord, 0}; // no totals, no best
    // What a record adds to, by level, for the records of one date: the records of a day lie
    // together, so each level's is worked out once a day rather than once a record.
    std::uint64_t day = ~std::uint64_t(0); // no countable record has these bits
    std::uint64_t known = 0;               // bit l: byLevel[l] holds for `day`
    const FoldRules::Masks* byLevel[kLevels] = {};
    for (qint64 i = 0; i < n; ++i, p += ResultRecord::kSize) {
        if (oneStudent && qFromLittleEndian<qint16>(p + 16) != only)
            continue;
        const Fields r(p);
        // Student 0, level 0 and records that no table can hold carry nobody's attempt.
        if (!r.countable()) [[unlikely]]
            continue;
        int row = rowOf[r.studentNumber];
        if (row == kNoRow) [[unlikely]]
            row = addRow(r.studentNumber);
        const std::uint64_t bit = std::uint64_t(1) << r.level;
        Cell& c = cells[size_t(r.level) * kRows + size_t(row)];
        // A cell not yet used starts from an empty one: chosen without a branch, as in a large
        // school most records are the first of their cell, and without reading the cell, so
        // that a page of cells is first touched by a write.
        std::uint64_t& mask = load ? masks[row].best : masks[row].folded;
        const bool fresh = !(mask & bit);
        mask |= bit;
        // (The address picked by arithmetic: the compiler would otherwise branch on `fresh`,
        // which a mix of first and later records of cells mispredicts about every other time.)
        const auto pick = -std::uintptr_t(fresh);
        const Cell& from = *reinterpret_cast<const Cell*>((reinterpret_cast<std::uintptr_t>(&kEmpty) & pick)
                                                          | (reinterpret_cast<std::uintptr_t>(&c) & ~pick));
        if (load) {
            c.best = std::min(from.best, r.resultTime);
            overall[r.level] = std::min(overall[r.level], r.resultTime);
        }
        if constexpr (withRules) {
            std::uint64_t bits;
            std::memcpy(&bits, &r.recordDate, sizeof bits);
            if (bits != day) [[unlikely]] {
                day = bits;
                known = 0;
            }
            if (!(known & bit)) [[unlikely]] {
                byLevel[r.level] = &rules->masksOf(r.recordDate, r.level);
                known |= bit;
            }
            rules->fold(from, c, *byLevel[r.level], r.level, r.resultTime);
        }
    }
    if (!load)
        return;
    // Every row is of this load: a student's highest level is the last of his row's cells, and
    // a load with rules folded every cell it marked.
    for (size_t row = 0; row < m_masks.size(); ++row) {
        RowMasks& m = m_masks[row];
        m_highest[m_rowStudent[row]] = std::int8_t(std::bit_width(m.best) - 1);
        if (withRules)
            m.folded = m.best;
    }
}

template <bool withRules>
void ResultTables::scan(const FoldRules* rules, bool load)
{
    if (m_wide && m_onlyStudent >= 0)
        scanWindow<WideCell, withRules, true>(rules, load);
    else if (m_wide)
        scanWindow<WideCell, withRules, false>(rules, load);
    else if (m_onlyStudent >= 0)
        scanWindow<CompactCell, withRules, true>(rules, load);
    else
        scanWindow<CompactCell, withRules, false>(rules, load);
}

void ResultTables::foldAttempts(const LevelTable& table, const QDateTime& now)
{
    const FoldRules rules(table, now, m_points.get());
    for (RowMasks& m : m_masks)
        m.folded = 0;
    useWide(rules.needsWideCells(m_window.size() / ResultRecord::kSize));
    scan<true>(&rules, false);
}

void ResultTables::loadWindow(const RecordStore::Window& w, const LevelTable* table,
                              const QDateTime& now)
{
    m_windowLook.reset();
    load(w, table, now, -1);
}

void ResultTables::loadStudentWindow(const RecordStore::Window& window, const LevelTable& table,
                                     const QDateTime& now, int student)
{
    m_windowLook.reset();
    load(window, &table, now, std::max(student, 0));
}

void ResultTables::loadRecent(const ResultsFile& file, const LevelTable* table, const QDateTime& now,
                              int onlyStudent)
{
    // A rewrite while the file is read shows at the next look.
    const FileLook look = FileLook::of(file.path());
    const RecordStore::Window w = recentWindow(file, look);
    load(w, table, now, onlyStudent < 0 ? -1 : std::max(onlyStudent, 0));
    m_windowLook = look;
}

RecordStore::Window ResultTables::recentWindow(const ResultsFile& file, const FileLook& look)
{
    constexpr qint64 kSize = ResultRecord::kSize;
    constexpr qint64 kWindow = ResultsFile::kRecentWindow;
    const qint64 held = m_window.size() / kSize;
    if (m_windowLook && held > 0 && look.onlyGrownSince(*m_windowLook)) {
        // The part read begins with the last record held, to see that it still stands there.
        const qint64 seen = m_windowFirst + held - 1;
        RecordStore::Window part = file.readPart(readOnFrom(seen), kWindow + 1);
        const std::optional<QByteArrayView> added =
            recordsAfter(seen, QByteArrayView(m_window).last(kSize), part);
        const qint64 more = added ? added->size() / kSize : 0;
        if (added && part.recordCount == seen + more && more <= kWindow) {
            const qint64 dropped = std::max<qint64>(0, held + more - kWindow);
            part.firstRecord = m_windowFirst + dropped;
            if (more == 0) {
                part.bytes = m_window;
            } else {
                // The records dropped leave room at the front, which the buffer's growth takes
                // back now and then: a record appended costs no copy of the window.
                QByteArray bytes = std::move(m_window);
                bytes.remove(0, dropped * kSize);
                bytes.append(*added);
                part.bytes = std::move(bytes);
            }
            return part;
        }
    }
    return file.readWindowInto(kWindow, std::exchange(m_spare, {}));
}

void ResultTables::load(const RecordStore::Window& w, const LevelTable* table, const QDateTime& now,
                        int onlyStudent)
{
    QByteArray previous = std::move(m_window);
    clear(w.recordCount);
    m_onlyStudent = onlyStudent;
    m_window = w.bytes;
    if (!previous.isSharedWith(m_window))
        m_spare = std::move(previous);
    m_windowFirst = w.firstRecord;
    if (table) {
        const FoldRules rules(*table, now, m_points.get());
        useWide(rules.needsWideCells(m_window.size() / ResultRecord::kSize));
        scan<true>(&rules, true);
    } else {
        scan<false>(nullptr, true);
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
    tables.loadRecent(file, nullptr, QDateTime());
}

void countAttempts(ResultTables& tables, const ResultsFile& file, const LevelTable& table,
                   const QDateTime& now)
{
    tables.loadRecent(file, &table, now);
}

void countStudentAttempts(ResultTables& tables, const ResultsFile& file, const LevelTable& table,
                          const QDateTime& now, int student)
{
    tables.loadRecent(file, &table, now, std::max(student, 0));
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
