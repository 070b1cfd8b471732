/*
 * Builds the per-level rankings of listed roster students. peopleOf works out each entry's row
 * start and filter result once, through a RowPeople cache. rankWith reads each person's best time
 * or point totals from ResultTables and turns them into a 64-bit sort key. It orders the keys with
 * rankingOrder and gives equal primary values a shared rank. Rows are built, through a fixed
 * RowWriter buffer, only for students that pass the filter. rankAllLevels reuses one people list
 * for every level, and rankingMergeSort is the merge sort whose two-run order rankingOrder
 * produces with a byte-wise stable sort.
 */
#include "results/ranking.h"

#include "fieldfile/text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kz {
namespace {

// The decimal digits of `value` (and its sign) from the last to the first; returns how many.
int reversedDigits(qint64 value, char16_t (&digits)[24])
{
    int n = 0;
    const bool negative = value < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative qint64 converts without
    // overflow. Its 19 digits plus the sign fit the 24 slots.
    quint64 v = negative ? quint64(0) - quint64(value) : quint64(value);
    // A do-while loop, so zero still writes one digit "0".
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        digits[n++] = u'-';
    return n;
}


constexpr int kNoRecord = ResultTables::kNoRecord;
constexpr int kFailedMark = 99998;

// Merges [lo, hi] in place, copying only the left run into `left`. That buffer needs mid+1-lo
// slots, at most half the items plus one. Because the comparison is strict, equal keys take the
// right run's element first: left [5a] and right [5b] merge to 5b, 5a.
void sortRange(SortItem* a, SortItem* left, size_t lo, size_t hi)
{
    if (lo >= hi)
        return;
    const size_t mid = lo + (hi - lo) / 2;
    sortRange(a, left, lo, mid);
    sortRange(a, left, mid + 1, hi);
    const size_t leftSize = mid + 1 - lo;
    std::copy(a + lo, a + mid + 1, left);
    size_t i = 0, j = mid + 1, k = lo;
    while (i < leftSize && j <= hi) {
        // The left element goes first only when strictly smaller.
        if (left[i].key < a[j].key)
            a[k++] = left[i++];
        else
            a[k++] = a[j++];
    }
    while (i < leftSize)
        a[k++] = left[i++];
    // What is left of the right run is already in place.
}

// Ranks are shared on this value, not on the sort key. Two students with equal totals but
// different today's points are ordered apart yet get the same rank.
qint64 primaryValue(RankingKind kind, int best, const AttemptTotals& t)
{
    switch (kind) {
    case RankingKind::BestTime:
        return best;
    case RankingKind::CumulativePoints:
        return t.totalPoints;
    case RankingKind::TodayPoints:
        return t.todayPoints;
    }
    return 0;
}

// The points keys are worked out in 64 bits: 1000 × a large point total would wrap in 32.
std::int64_t sortKey(RankingKind kind, int best, const AttemptTotals& t)
{
    switch (kind) {
    case RankingKind::BestTime:
        return best;
    case RankingKind::CumulativePoints:
        // More points give a smaller key, so they sort first. For example, 12 total and 3 today
        // give 1000000 - 12000 - 3 = 987997.
        return 1000000 - 1000 * std::int64_t(t.totalPoints) - std::int64_t(t.todayPoints);
    case RankingKind::TodayPoints:
        return 1000000 - 1000 * std::int64_t(t.todayPoints) - std::int64_t(t.totalPoints);
    }
    return 0;
}

// What the rows need of each listed roster entry, worked out once for all levels.
struct Person {
    int student = 0;
    QString markName; // mark 1 and the name cut to 5
    bool shown = false;
};

std::vector<Person> peopleOf(const RowContext& ctx)
{
    RowPeople cache(ctx);
    std::vector<Person> people;
    people.reserve(size_t(ctx.roster.listed.size()));
    for (const RosterEntry& e : ctx.roster.listed) {
        const int s = e.studentNumber;
        people.push_back({s, cache.markName(s), cache.passes(s)});
    }
    return people;
}

struct Figures {
    int best = kNoRecord;
    AttemptTotals totals;
};

// A row put together in a fixed buffer and made a string once (rows are built by the
// ten thousand). Every part is bounded: numbers take at most 20 characters.
class RowWriter {
public:
    // Characters past the 96th are dropped, not written.
    void put(char16_t c)
    {
        if (m_n < kSize)
            m_buf[m_n++] = c;
    }
    void put(const QString& s)
    {
        for (QChar c : s)
            put(c.unicode());
    }
    void number(qint64 value, int width)
    {
        char16_t digits[24];
        int n = reversedDigits(value, digits);
        // Only pads. A number wider than `width` is written whole.
        for (int i = n; i < width; ++i)
            put(u' ');
        while (n > 0)
            put(digits[--n]);
    }
    QString text() const { return QString(reinterpret_cast<const QChar*>(m_buf), m_n); }

private:
    static constexpr int kSize = 96;
    char16_t m_buf[kSize];
    int m_n = 0;
};

QString rankingRow(const Person& p, const Figures& f, int currentStudent, RankingKind kind,
                   int rank)
{
    RowWriter row;
    if (kind == RankingKind::BestTime) {
        // A student without a record shows "--" in place of a rank.
        if (f.best == kNoRecord) {
            row.put(u'-');
            row.put(u'-');
        } else {
            row.number(rank, 2);
        }
        row.put(p.markName);
        if (f.best == kFailedMark)
            row.put(QStringLiteral("*失敗*"));
        else if (f.best == kNoRecord)
            row.put(QStringLiteral("------"));
        else
            row.number(f.best, 6);
        row.put(u' ');
        // The ideographic space keeps the rows of other students the same width as the current
        // student's row with "●".
        row.put(p.student == currentStudent ? u'●' : u'\u3000');
    } else {
        row.number(rank, 2);
        row.put(p.markName);
        row.number(f.totals.todayPoints, 3);
        row.put(u'/');
        row.number(f.totals.totalPoints, 5);
    }
    return row.text();
}

LevelRanking rankWith(const ResultTables& tables, const std::vector<Person>& people,
                      int currentStudent, int level, RankingKind kind)
{
    LevelRanking out;
    out.level = level;
    std::vector<Figures> figures(people.size());
    std::vector<SortItem> items(people.size());
    for (size_t i = 0; i < people.size(); ++i) {
        const int s = people[i].student;
        // The best-time rows need no totals, the points rows no best time.
        figures[i] = kind == RankingKind::BestTime
            ? Figures{tables.personalBest(level, s), AttemptTotals{}}
            : Figures{kNoRecord, tables.totals(level, s)};
        // `item` holds the index into people and figures, not the student number, so the sorted
        // items can find both.
        items[i] = {sortKey(kind, figures[i].best, figures[i].totals), int(i)};
    }
    rankingOrder(items);

    out.order.reserve(items.size());
    out.rows.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t slot = size_t(items[i].item);
        const Figures& f = figures[slot];
        RankedStudent r;
        r.student = people[slot].student;
        r.primary = primaryValue(kind, f.best, f.totals);
        // Primaries 40, 40, 55 in that order give ranks 1, 1, 3. The rank after a shared one skips
        // to the position count.
        r.rank = (i > 0 && r.primary == out.order.back().primary) ? out.order.back().rank
                                                                  : int(i + 1);
        r.shown = people[slot].shown;
        out.order.push_back(r);
        // `order` keeps every listed student, so ranks count those the filter hides; only `rows`
        // is filtered.
        if (r.shown)
            out.rows.push_back({rankingRow(people[slot], f, currentStudent, kind, r.rank),
                                r.student});
    }
    return out;
}

} // namespace

void appendNumber(QString& out, qint64 value, int width)
{
    char16_t digits[24];
    int n = reversedDigits(value, digits);
    for (int i = n; i < width; ++i)
        out += u' ';
    while (n > 0)
        out += QChar(digits[--n]);
}

RowPeople::RowPeople(const RowContext& ctx)
    : m_ctx(ctx), m_entries(size_t(kMaxStudent) + 1)
{
}

RowPeople::Entry& RowPeople::entry(int student)
{
    // Students 0..kMaxStudent are cached once each. Any other number shares m_outside, which is
    // recomputed on each call, so a reference returned for one such student changes at the next
    // such lookup.
    Entry& e = (student >= 0 && student <= kMaxStudent) ? m_entries[size_t(student)]
                                                                 : m_outside;
    if (!e.known || &e == &m_outside) {
        e.known = true;
        e.markName = rowMark(m_ctx, student) + rowName(m_ctx.roster, student);
        e.passes = gradePassesFilter(m_ctx.roster.gradeOf(student), m_ctx.gradeFilter);
    }
    return e;
}

const QString& RowPeople::markName(int student)
{
    return entry(student).markName;
}

bool RowPeople::passes(int student)
{
    return entry(student).passes;
}

void rankingMergeSort(std::vector<SortItem>& items)
{
    if (items.size() < 2)
        return;
    // Half plus one is enough for the largest left run sortRange copies.
    std::vector<SortItem> left(items.size() / 2 + 1);
    sortRange(items.data(), left.data(), 0, items.size() - 1);
}

void rankingOrder(std::vector<SortItem>& items)
{
    const size_t n = items.size();
    if (n < 2)
        return;
    const auto [lo, hi] = std::minmax_element(
        items.begin(), items.end(),
        [](const SortItem& a, const SortItem& b) { return a.key < b.key; });
    // Keys minus `low` are taken as unsigned 64-bit distances, which stay correct for negative
    // keys and for a spread wider than int64.
    const std::uint64_t low = std::uint64_t(lo->key);
    const std::uint64_t spread = std::uint64_t(hi->key) - low;
    // A stable sort by the key's distance from the smallest, eight bits at a time from the
    // lowest, for as many bytes as the spread of the keys has.
    std::vector<SortItem> other(n);
    SortItem* from = items.data();
    SortItem* to = other.data();
    // One pass per byte the spread needs: a spread of 300 takes two passes, shifts 0 and 8.
    // All-equal keys take none.
    for (int shift = 0; shift < 64 && (spread >> shift) != 0; shift += 8) {
        const auto digit = [&](const SortItem& s) {
            return size_t(((std::uint64_t(s.key) - low) >> shift) & 0xff);
        };
        std::array<size_t, 256> at{};
        for (size_t i = 0; i < n; ++i)
            ++at[digit(from[i])];
        // When every item has the same byte here, the pass would not move anything, so the buffers
        // are not swapped.
        if (at[digit(from[0])] == n)
            continue; // every key has the same byte here
        size_t sum = 0;
        // Turns the byte counts into start positions: counts 2, 0, 3 become 0, 2, 2.
        for (size_t& c : at)
            sum += std::exchange(c, sum);
        for (size_t i = 0; i < n; ++i)
            to[at[digit(from[i])]++] = from[i];
        std::swap(from, to);
    }
    // After an odd number of passes the sorted items lie in `other` and are copied back.
    if (from != items.data())
        std::copy(from, from + n, items.data());
}

int LevelRanking::rankOf(int student) const
{
    const RankedStudent* r = find(student);
    return r ? r->rank : 0;
}

const RankedStudent* LevelRanking::find(int student) const
{
    // A linear search over every ranked student; it returns the first match.
    for (const RankedStudent& r : order)
        if (r.student == student)
            return &r;
    return nullptr;
}

QString gradeMark(int grade)
{
    static const char16_t* const kMarks[] = {u"①", u"②", u"③", u"④", u"⑤",
                                             u"⑥", u"Ⅰ", u"Ⅱ", u"Ⅲ"};
    if (grade >= 1 && grade <= 9)
        return QString::fromUtf16(kMarks[grade - 1]);
    return QStringLiteral("　");
}

QString rowMark(const RowContext& ctx, int student)
{
    if (student == ctx.currentStudent)
        return QStringLiteral("●");
    return gradeMark(ctx.roster.gradeOf(student));
}

QString rowName(const Roster& roster, int student)
{
    QString name = text::trimBlanks(roster.rosterName(student));
    if (name.size() < 5)
        name += QString(5 - name.size(), QChar(0x3000));
    // Padded to 5 with ideographic spaces first, so a short name still fills the column. A longer
    // one is cut.
    return name.left(5);
}

QString rightNumber(qint64 value, int width)
{
    QString out;
    appendNumber(out, value, width);
    return out;
}

LevelRanking rankLevel(const ResultTables& tables, const RowContext& ctx, int level,
                       RankingKind kind)
{
    return rankWith(tables, peopleOf(ctx), ctx.currentStudent, level, kind);
}

std::vector<LevelRanking> rankAllLevels(const ResultTables& tables, const RowContext& ctx,
                                        const LevelTable& levels, RankingKind kind)
{
    // The level count is clamped to 0..kMaxLevel, and index 0 keeps a default ranking with level
    // 0.
    const int count = qBound(0, levels.levelCount, kMaxLevel);
    std::vector<LevelRanking> out(size_t(count) + 1);
    const std::vector<Person> people = peopleOf(ctx);
    for (int l = 1; l <= count; ++l) {
        out[size_t(l)].level = l;
        // For practice levels under best time only the level number is set; order and rows stay
        // empty.
        if (kind == RankingKind::BestTime && isPracticeLevel(levels.level(l)))
            continue;
        out[size_t(l)] = rankWith(tables, people, ctx.currentStudent, l, kind);
    }
    return out;
}

} // namespace kz
