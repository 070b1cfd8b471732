#pragma once
// The rankings of the results browser: per level, every listed student ordered by best time or
// by points, with shared ranks, and the rows of those who pass the grade filter.

#include "results/resulttables.h"
#include "roster/roster.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kz {

enum class RankingKind {
    BestTime,          // "BEST表示": personal best, lowest first
    CumulativePoints,  // "合計累計": all-time points, then today's
    TodayPoints,       // "合計本日": today's points, then all-time
};

// One entry to sort: its key and the roster slot (or student) it carries.
struct SortItem {
    std::int64_t key = 0;
    int item = 0;
};

// The browser's merge sort: ascending by key; on equal keys the element of the right run comes
// first. The rankings' order is that of two runs in a row, which decides the order of equal
// keys; rankingOrder gives it without running this.
void rankingMergeSort(std::vector<SortItem>& items);

// The order the two runs of rankingMergeSort leave, in time linear in the items: ascending by
// key, equal keys in the order they had before. (One run puts equal keys in the reverse of
// their order, as the right run goes first at every merge; the second run reverses them back.)
void rankingOrder(std::vector<SortItem>& items);

// One row of a level's list as the screen shows it.
struct ViewRow {
    QString text;
    int student = 0; // the student the row is about (0 when unknown)
};

struct RankedStudent {
    int student = 0;
    int rank = 0;
    qint64 primary = 0; // best time, all-time points or today's points
    bool shown = false; // passes the grade filter
};

struct LevelRanking {
    int level = 0;
    std::vector<RankedStudent> order; // every listed roster entry, in ranked order
    std::vector<ViewRow> rows;        // the rows of the students that pass the filter

    // The rank of `student` counted over everybody (the filter does not change it); 0 when the
    // student is not in the roster's list.
    int rankOf(int student) const;
    const RankedStudent* find(int student) const;
};

// What every row of the browser needs besides the figures.
struct RowContext {
    const Roster& roster;
    int currentStudent = 0;
    QString gradeFilter;
};

// Grade marks of the rows: ①-⑥ for grades 1-6, Ⅰ-Ⅲ for 7-9, "　" for any other.
QString gradeMark(int grade);
// "●" for the current student, else the student's grade mark.
QString rowMark(const RowContext& ctx, int student);
// The trimmed roster name followed by ideographic spaces, cut to 5 characters.
QString rowName(const Roster& roster, int student);
// A number right-aligned in `width` characters. Wider numbers are shown whole rather than cut
// to their last digits, so a rank of 123 never reads as 23.
QString rightNumber(qint64 value, int width);

// Appends `value` right-aligned in `width` characters (never cut), without a temporary string.
void appendNumber(QString& out, qint64 value, int width);

// The start of every row about a student (mark 1 and the name cut to 5) and whether the
// student passes the grade filter, worked out once per student for a whole view.
class RowPeople {
public:
    explicit RowPeople(const RowContext& ctx);
    const QString& markName(int student);
    bool passes(int student);
    int currentStudent() const { return m_ctx.currentStudent; }

private:
    struct Entry {
        bool known = false;
        bool passes = false;
        QString markName;
    };
    Entry& entry(int student);
    RowContext m_ctx;
    std::vector<Entry> m_entries; // students 0-5000
    Entry m_outside;              // numbers outside 0-5000
};

// Ranks the listed students of the roster on one level and builds the rows.
LevelRanking rankLevel(const ResultTables& tables, const RowContext& ctx, int level,
                       RankingKind kind);

// Rankings of levels 1..levelCount (index 0 unused). The best-time ranking leaves out practice
// levels (their lists are never shown): their entries stay empty.
std::vector<LevelRanking> rankAllLevels(const ResultTables& tables, const RowContext& ctx,
                                        const LevelTable& levels, RankingKind kind);

} // namespace kz
