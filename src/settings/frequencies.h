#pragma once
// The frequency panel of the level settings editor: how the recorded times of each level are
// spread, over all attempts and over the first attempt of each run, in buckets of 10 seconds;
// and what the values now in the grid would mean for the students of the roster.

#include "config/leveltable.h"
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

    int attempts(int level) const;
    int allCount(int level, int bucket) const;
    int firstCount(int level, int bucket) const;
    // The times of the first attempts of each run at `level` that finished (under 5000 s).
    std::vector<int> firstTimes(int level) const;

    // The two lists for `level`: the heading, then one row per bucket 0-100.
    QStringList allList(int level) const;
    QStringList firstList(int level) const;

    // The star scale of a histogram row: the largest count over ten, at least 1.
    static int starScale(const std::array<int, kAllBuckets + 1>& counts);
    // "  40～★★★": 10 × bucket right-aligned in four characters, "～" and the stars.
    static QString row(int bucket, int count, int scale);

private:
    using Histogram = std::array<int, kAllBuckets + 1>;
    std::array<int, kCountedLevels + 1> m_attempts{};
    std::array<Histogram, kLevels + 1> m_all{};
    std::array<Histogram, kLevels + 1> m_first{};
    std::array<std::vector<int>, kLevels + 1> m_firstTimes{};
};

// The frequencies of one results file, worked out again only when the file has changed (its
// size, modification time or number of records), so that moving through the grid stays quick
// on a file of a million records. Throws DataError when the file cannot be read.
class FrequencyCache {
public:
    const AttemptFrequencies& of(const ResultsFile& file);

private:
    struct Key {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        qint64 records = -1;
        bool operator==(const Key&) const = default;
    };
    std::optional<Key> m_key;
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
