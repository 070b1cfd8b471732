#pragma once
// The per-level, per-student tables recomputed from the results file: best times (filled by
// readRecentRecords) and the eight attempt aggregates (filled by countAttempts).
//
// Levels 1-35 and students 0-5000. Only the students that have records take room, and an object
// reused for the next aggregation is cleared without touching all 180,000 pairs, which keeps a
// screen's recount cheap on a classroom PC.

#include "config/leveltable.h"
#include "results/filelook.h"
#include "results/resultsfile.h"

#include <QDateTime>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kz {

struct AttemptTotals {
    int totalCount = 0;     // finished attempts among the records read
    int periodCount = 0;    // finished attempts within the judgement period (判期間)
    int banCount = 0;       // finished attempts within the ban period (禁期間)
    int todayCount = 0;     // finished attempts dated today
    qint64 totalPoints = 0; // points of every record read, finished or not
    qint64 periodPoints = 0;
    qint64 banPoints = 0;
    qint64 todayPoints = 0;
};

// One record kept by readRecentRecords: an attempt of the recent-record window.
struct RecentRecord {
    qint64 recordNumber = 0;
    double recordDate = 0;
    double recordTime = 0;
    int studentNumber = 0;
    int level = 0;
    int resultTime = 0;
};

class ResultTables {
public:
    static constexpr int kNoRecord = resultcode::kTimeRanOut;

    ResultTables();
    ResultTables(const ResultTables& other);
    ResultTables& operator=(const ResultTables& other);
    ~ResultTables();

    // Out-of-range levels and students read as "nothing": 99999, zeros, false.
    int personalBest(int level, int student) const;
    int overallBest(int level) const;
    int highestLevelReached(int student) const;
    bool hasRecords(int student) const;
    AttemptTotals totals(int level, int student) const;
    // Today's finished attempts of the student on all levels 1-35.
    int todayCountAllLevels(int student) const;

    // The records of the last read that carry an attempt (student 1-5000, level 1-35, a
    // plausible date), in file order.
    std::vector<RecentRecord> recent() const;
    qint64 recordCount() const { return m_recordCount; } // whole records in the file

    // Setters of recordAttempt; out-of-range levels and students are ignored.
    void setPersonalBest(int level, int student, int value);
    void setOverallBest(int level, int value);

    // readRecentRecords over whole records as read from the file (the window of the last
    // 20000, or any other); with `table` given also countAttempts at `now`, in the same pass.
    void loadWindow(const RecordStore::Window& window, const LevelTable* table,
                    const QDateTime& now);

    // loadWindow with `table` for one student's tables alone: his bests and totals as
    // loadWindow gives them, every other student read as having no records, and the overall
    // bests those of his records. recent() still lists every record of the window, and
    // foldAttempts folds his records alone until the next load.
    void loadStudentWindow(const RecordStore::Window& window, const LevelTable& table,
                           const QDateTime& now, int student);

    // countAttempts again over the records kept by the last load (another moment or table).
    void foldAttempts(const LevelTable& table, const QDateTime& now);

    // readRecentRecords (no `table`), countAttempts and countStudentAttempts (`onlyStudent`
    // >= 0): loadWindow of the last 20000 records of `file`. The tables keep the window they
    // read: when the file can only have grown since (FileLook), only what was appended is read
    // and the held window moves on by it; otherwise the window is read whole, into the room of
    // the window before. Throws DataError as the file's reading does; the tables are then as
    // they were.
    void loadRecent(const ResultsFile& file, const LevelTable* table, const QDateTime& now,
                    int onlyStudent = -1);

private:
    // The tables hold only the students of the load (and those given a best since): each has a
    // row, in the order the students first appear, and a cell per level in that row, so that
    // the fold works in a few hundred kilobytes however the student numbers spread. A row's
    // masks say which of its cells hold a best and which hold totals of the last fold; a cell
    // not marked is never read, so rows and cells are never cleared.
    //
    // A cell keeps its counts in 16 bits and its points in 32 when the window and the level
    // table cannot take them further (a window of up to 65535 records, points that a window
    // cannot add up beyond 32 bits): two cells to a cache line. Otherwise the cells are wide.
    struct alignas(32) CompactCell {
        std::int32_t points[4]; // total, period, ban, today
        std::uint16_t counts[4];
        std::int32_t best;
        std::int32_t unused;
    };
    struct alignas(64) WideCell {
        std::int64_t points[4];
        std::int32_t counts[4];
        std::int32_t best;
        std::int32_t unused;
    };
    struct RowMasks {
        std::uint64_t best = 0;   // bit l: the cell of level l holds a best
        std::uint64_t folded = 0; // bit l: ... and totals of the last fold
    };
    static constexpr int kLevels = kMaxLevel + 1;
    static constexpr int kRows = kMaxStudent + 1;
    static constexpr std::uint16_t kNoRow = 0xffff;
    class FoldRules;
    struct PointTables;
    // The cells by level, then by row: a level's cells lie together, so that the cells a
    // load folds into fill the lines and pages they touch whatever the levels it has.
    template <class Cell>
    struct CellBlock {
        std::unique_ptr<Cell[]> cells; // kLevels × kRows, made when first needed
        Cell* level(int l)
        {
            if (!cells)
                cells.reset(new Cell[size_t(kLevels) * kRows]);
            return cells.get() + size_t(l) * kRows;
        }
    };
    void clear(qint64 recordCount);
    RecordStore::Window recentWindow(const ResultsFile& file, const FileLook& look);
    void load(const RecordStore::Window& window, const LevelTable* table, const QDateTime& now,
              int onlyStudent);
    int rowOf(int student) const;
    int addRow(int student);
    template <class Cell>
    const Cell* cellOf(int level, int student) const;
    template <class Cell>
    CellBlock<Cell>& block();
    template <class From, class To>
    void moveBests();
    void useWide(bool wide);
    template <class Cell, bool withRules, bool oneStudent>
    void scanWindow(const FoldRules* rules, bool load);
    template <bool withRules>
    void scan(const FoldRules* rules, bool load);

    bool m_wide = false;
    int m_onlyStudent = -1; // the one student whose records the tables hold, -1 for all
    std::vector<std::uint16_t> m_rowOf;  // by student: its row, kNoRow for none
    std::vector<std::uint16_t> m_rowStudent; // by row: its student
    std::vector<RowMasks> m_masks;           // by row
    CellBlock<CompactCell> m_compact;
    CellBlock<WideCell> m_wideCells;
    // Points by result time, kept between loads; a copy of the tables starts its own.
    struct PointCache {
        PointCache();
        PointCache(const PointCache&);
        PointCache& operator=(const PointCache&);
        ~PointCache();
        PointTables& get();
        std::unique_ptr<PointTables> tables;
    };
    PointCache m_points;
    std::array<int, kMaxLevel + 1> m_overallBest;
    std::array<std::int8_t, kMaxStudent + 1> m_highest; // 0: the student has no records
    QByteArray m_window;       // the records as read (shared with the reader, not copied)
    qint64 m_windowFirst = 1;  // record number of the window's first record
    std::optional<FileLook> m_windowLook; // the file's look before the window was read from it
    QByteArray m_spare;        // the window of the load before: room for the next read
    qint64 m_recordCount = 0;
};

// readRecentRecords: the last 20,000 records of the file into `tables` (best tables and the
// recent records). Records of student 0 or level 0, and records that cannot be placed, are
// left out.
void readRecentRecords(ResultTables& tables, const ResultsFile& file);

// The levels (1-35) that have at least one of `records`. The catalogue screen asks before a
// worksheet takes such a level.
std::set<int> recordedLevels(const std::vector<NumberedRecord>& records);

// countAttempts: readRecentRecords, then the eight aggregates at the moment `now`.
void countAttempts(ResultTables& tables, const ResultsFile& file, const LevelTable& table,
                   const QDateTime& now);
// countAttempts for the tables of `student` alone (ResultTables::loadStudentWindow): what a
// summary of one student needs.
void countStudentAttempts(ResultTables& tables, const ResultsFile& file, const LevelTable& table,
                          const QDateTime& now, int student);

// What recordAttempt tells the finish screen.
struct AttemptFlags {
    bool alreadyCleared = false;  // cleared by the all-time totals before this attempt
    bool newPersonalBest = false;
    bool newOverallBest = false;
    qint64 recordNumber = 0;      // where the record landed; 0 when kept pending
    bool keptPending = false;     // kept on this PC, to be written to the file later
    bool notSaved = false;        // neither written nor kept: the result is lost
    QString why;                  // why it was kept or lost
};

// recordAttempt: the end of a recorded attempt. Updates the best tables of the last
// aggregation and appends the record, or keeps it pending when the file has pending records;
// when it can be neither written nor kept, the flags say so (`notSaved`). DataError for a
// level, student or result that cannot be recorded at all.
AttemptFlags recordAttempt(ResultTables& tables, const ResultsFile& file, const LevelTable& table,
                           int level, int student, int resultTime, const QDateTime& now,
                           const QString& orgCode);

// One level of one student, for the tool's summary and the per-student screens.
struct LevelSummary {
    int level = 0;
    QString name;
    AttemptTotals totals;
    int personalBest = ResultTables::kNoRecord;
    int overallBest = ResultTables::kNoRecord;
    bool cleared = false;
    bool overPracticed = false;
};
std::vector<LevelSummary> summariseStudent(const ResultTables& tables, const LevelTable& table,
                                           int student);

} // namespace kz
