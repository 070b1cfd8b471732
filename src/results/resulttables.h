#pragma once
// The per-level, per-student tables recomputed from the results file: best times (filled by
// readRecentRecords) and the eight attempt aggregates (filled by countAttempts).
//
// Levels 1-35 and students 0-5000. Only pairs that have records are ever written, and an object
// reused for the next aggregation is cleared without touching all 180,000 pairs, which keeps a
// screen's recount cheap on a classroom PC.

#include "config/leveltable.h"
#include "results/resultsfile.h"

#include <QDateTime>
#include <array>
#include <memory>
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

    // Out-of-range levels and students read as "nothing": 99999, zeros, false.
    int personalBest(int level, int student) const;
    int overallBest(int level) const;
    int highestLevelReached(int student) const;
    bool hasRecords(int student) const;
    const AttemptTotals& totals(int level, int student) const;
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

    // countAttempts again over the records kept by the last load (another moment or table).
    void foldAttempts(const LevelTable& table, const QDateTime& now);

private:
    // One level of one student: a cache line of its own, as the aggregation visits the cells
    // in the order of the file, that is at random. The cells of all 5001 × 36 pairs lie in one
    // block indexed by student × 36 + level; a cell counts only while its `gen` equals m_gen
    // (and its totals while `foldGen` equals m_foldGen), so a new load only moves the
    // generations on instead of clearing 11 MB, and pages never touched are never mapped.
    struct alignas(64) Cell {
        std::uint32_t gen;
        std::uint32_t foldGen;
        int best;
        AttemptTotals totals;
    };
    static constexpr int kLevelStride = kMaxLevel + 1;
    static constexpr size_t kCellCount = size_t(kMaxStudent + 1) * kLevelStride;
    class FoldRules;
    struct PointTables;
    struct CellBlock {
        CellBlock();
        CellBlock(const CellBlock& other);
        CellBlock& operator=(const CellBlock& other);
        ~CellBlock();
        void* raw = nullptr; // as allocated (zeroed lazily by the system)
        Cell* cells = nullptr; // `raw` rounded up to a cache line
    };
    void clear(qint64 recordCount);
    std::uint32_t nextGeneration();
    const Cell* find(int level, int student) const;
    Cell& touch(int level, int student);
    template <bool withRules>
    void scanWindow(const FoldRules* rules);

    std::uint32_t m_gen = 1;
    std::uint32_t m_foldGen = 1;
    std::uint32_t m_lastGen = 1; // the latest generation handed out
    CellBlock m_block;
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
