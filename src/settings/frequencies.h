#pragma once
// The frequency panel of the level settings editor: how the recorded times of each level are
// spread, over all attempts and over the first attempt of each run, in buckets of 10 seconds;
// and what the values now in the grid would mean for the students of the roster.

#include "config/leveltable.h"
#include "results/filelook.h"
#include "results/resultrecord.h"

#include <QDateTime>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace kz {

class ResultsFile;
class ResultTables;
class Roster;

class AttemptFrequencies {
public:
    static constexpr int kCountedLevels = 100; // attempts are counted for levels 1-100
    static constexpr int kLevels = 50;         // histograms hold levels 1-50
    static constexpr int kAllBuckets = 100;    // all attempts: buckets 0-100
    static constexpr int kFirstBuckets = 30;   // first attempts: buckets 0-30

    // Every record whose level is not 0, in file order. Levels outside the tables are left
    // out of them.
    void build(const std::vector<NumberedRecord>& records);
    // Starts again with no records.
    void clear();
    // Adds `count` whole records stored as in the file at `bytes`, which follow in the file the
    // records added before (a run of one student on one level goes on across the two).
    void add(const char* bytes, qint64 count);

    int attempts(int level) const;
    int allCount(int level, int bucket) const;
    int firstCount(int level, int bucket) const;
    // The times of the first attempts of each run at `level` that finished (under 5000 s).
    std::vector<int> firstTimes(int level) const;
    // The time at `fraction` (0-1] of those times from the shortest (nearest rank); none
    // without times. Counted per second as records are added, so never sorted.
    std::optional<int> firstTimeQuantile(int level, double fraction) const;

    // The two lists for `level`: the heading, then one row per bucket 0-100.
    QStringList allList(int level) const;
    QStringList firstList(int level) const;

    // The star scale of a histogram row: the largest count over ten, at least 1.
    static int starScale(const std::array<int, kAllBuckets + 1>& counts);
    // "  40～★★★": 10 × bucket right-aligned in four characters, "～" and the stars.
    static QString row(int bucket, int count, int scale);

private:
    using Histogram = std::array<int, kAllBuckets + 1>;
    void addOne(int level, int student, int time, int& previousLevel, int& previousStudent);

    std::array<int, kCountedLevels + 1> m_attempts{};
    std::array<Histogram, kLevels + 1> m_all{};
    std::array<Histogram, kLevels + 1> m_first{};
    std::array<std::vector<int>, kLevels + 1> m_firstTimes{};
    // Per level, how many of those times were of each second 0-4999 (empty until one is).
    std::array<std::vector<int>, kLevels + 1> m_firstTimeCounts{};
    int m_previousLevel = -1;
    int m_previousStudent = -1;
};

// The frequencies of one results file, kept while moving through the grid so that a key stays
// quick on a file of millions of records. Between two rewrites the file only grows: records
// appended by other PCs are added to the figures, and only a rewrite (FileLook; or the file
// shorter, or no longer holding the last record seen at its place) makes the whole file be read
// again. Throws
// DataError when the file cannot be read.
class FrequencyCache {
public:
    const AttemptFrequencies& of(const ResultsFile& file);

private:
    struct Seen {
        FileLook look;
        qint64 records = 0;
        QByteArray last; // the bytes of the last record read
    };
    // Adds the records after those seen, a part of the file at a time; false when the last
    // record seen no longer stands at its place.
    bool addAppended(const ResultsFile& file);

    std::optional<Seen> m_seen;
    AttemptFrequencies m_frequencies;
};

// What the grid's values for one level would mean: the students of the roster who have
// cleared it and those held by the too-much-practice rule, counted with `setting` over the
// records already read into `tables`; and the quartiles of the first attempts' times.
struct LevelFigures {
    int cleared = 0;
    int held = 0;
    std::optional<int> lowerQuartile, median, upperQuartile; // seconds; none without attempts
};

// `tables` is folded again with the changed setting (its records stay as read); `table` is
// the content's table, whose row `level` is replaced by `setting` for the count.
LevelFigures levelFigures(ResultTables& tables, const LevelTable& table, int level,
                          const LevelSetting& setting, const Roster& roster,
                          const AttemptFrequencies& frequencies, const QDateTime& now);

// The lines shown beside the grid for the figures.
QStringList levelFigureLines(int level, const LevelFigures& figures);

} // namespace kz
