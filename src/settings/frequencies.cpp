/*
 * Counts attempt frequencies and derives the figures shown beside the level grid.
 * AttemptFrequencies takes records one at a time in file order, keeping the previous level and
 * student across calls to tell the first attempt of a run, and fills attempt counts, 10-second
 * histograms and per-second counts of first times. FrequencyCache keeps one AttemptFrequencies per
 * file look and adds only appended records when the file has just grown. levelFigures folds the
 * results tables with a what-if setting and counts the roster, and levelFigureLines turns the
 * result into text.
 */
#include "settings/frequencies.h"

#include "results/resultsfile.h"
#include "results/resulttables.h"
#include "results/scoring.h"
#include "roster/roster.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace kz {
namespace {

int bucketOf(int time, int cap)
{
    // Integer division truncates: 47 s goes to bucket 4, −15 s to −1 and then 0, 1234 s with a cap
    // of 30 to 30.
    return std::clamp(time / 10, 0, cap);
}

int starScaleOf(const std::array<int, AttemptFrequencies::kAllBuckets + 1>& counts)
{
    const int m = *std::max_element(counts.begin(), counts.end());
    // A largest count of 57 gives 5 per star; any count under 20 gives 1.
    return std::max(1, m / 10);
}

} // namespace

// One record: `previousLevel` and `previousStudent` are those of the record before it with a
// level, and become this one's.
inline void AttemptFrequencies::addOne(int level, int student, int time, int& previousLevel,
                                       int& previousStudent)
{
    // A record without a level is skipped before the run check, so it neither starts nor ends a
    // run.
    if (level == 0)
        return;
    const bool firstOfRun = level != previousLevel || student != previousStudent;
    // The previous values move on even for levels outside the counted range, so such a record
    // still breaks a run.
    previousLevel = level;
    previousStudent = student;
    if (level < 1 || level > kCountedLevels)
        return;
    // Levels 51-100 are counted as attempts but put in no histogram.
    ++m_attempts[size_t(level)];
    if (level > kLevels)
        return;
    ++m_all[size_t(level)][size_t(bucketOf(time, kAllBuckets))];
    if (firstOfRun) {
        ++m_first[size_t(level)][size_t(bucketOf(time, kFirstBuckets))];
        if (isFinished(time) && time >= 0) {
            m_firstTimes[size_t(level)].push_back(time);
            std::vector<int>& counts = m_firstTimeCounts[size_t(level)];
            if (counts.empty())
                counts.resize(resultcode::kFirstUnfinished);
            ++counts[size_t(time)];
        }
    }
}

void AttemptFrequencies::build(const std::vector<NumberedRecord>& records)
{
    clear();
    for (const NumberedRecord& n : records)
        addOne(n.record.level, n.record.studentNumber, n.record.resultTime, m_previousLevel,
               m_previousStudent);
}

void AttemptFrequencies::clear()
{
    *this = AttemptFrequencies();
}

void AttemptFrequencies::add(const char* bytes, qint64 count)
{
    // Copies are used in the loop and written back at the end, so the next call continues the same
    // run.
    int previousLevel = m_previousLevel;
    int previousStudent = m_previousStudent;
    // Only the three fields counted here are read from each record.
    for (qint64 i = 0; i < count; ++i, bytes += ResultRecord::kSize)
        addOne(qFromLittleEndian<qint16>(bytes + 18), qFromLittleEndian<qint16>(bytes + 16),
               qFromLittleEndian<qint32>(bytes + 20), previousLevel, previousStudent);
    m_previousLevel = previousLevel;
    m_previousStudent = previousStudent;
}

int AttemptFrequencies::attempts(int level) const
{
    return level >= 1 && level <= kCountedLevels ? m_attempts[size_t(level)] : 0;
}

int AttemptFrequencies::allCount(int level, int bucket) const
{
    if (level < 1 || level > kLevels || bucket < 0 || bucket > kAllBuckets)
        return 0;
    return m_all[size_t(level)][size_t(bucket)];
}

int AttemptFrequencies::firstCount(int level, int bucket) const
{
    // Both histograms have kAllBuckets + 1 entries; first-attempt counts fill only buckets 0 to
    // kFirstBuckets.
    if (level < 1 || level > kLevels || bucket < 0 || bucket > kAllBuckets)
        return 0;
    return m_first[size_t(level)][size_t(bucket)];
}

std::vector<int> AttemptFrequencies::firstTimes(int level) const
{
    if (level < 1 || level > kLevels)
        return {};
    return m_firstTimes[size_t(level)];
}

std::optional<int> AttemptFrequencies::firstTimeQuantile(int level, double fraction) const
{
    if (level < 1 || level > kLevels || m_firstTimes[size_t(level)].empty())
        return std::nullopt;
    const std::vector<int>& counts = m_firstTimeCounts[size_t(level)];
    const size_t total = m_firstTimes[size_t(level)].size();
    // Nearest rank: the rank-th shortest time, counting from 1.
    const size_t rank = std::min(total, size_t(std::max(1.0, std::ceil(fraction * double(total)))));
    size_t seen = 0;
    // Walks the per-second counts adding them up; the first second at which the total reaches the
    // rank is the answer.
    for (size_t second = 0; second < counts.size(); ++second) {
        seen += size_t(counts[second]);
        if (seen >= rank)
            return int(second);
    }
    return std::nullopt;
}

int AttemptFrequencies::starScale(const std::array<int, kAllBuckets + 1>& counts)
{
    return starScaleOf(counts);
}

QString AttemptFrequencies::row(int bucket, int count, int scale)
{
    // Rounded to the nearest star: a count of 23 at scale 5 gives 4.6 + 0.5, so 5 stars.
    const int stars = int(double(count) / double(scale) + 0.5);
    return QStringLiteral("%1～").arg(10 * bucket, 4) + QString(stars, QChar(u'★'));
}

QStringList AttemptFrequencies::allList(int level) const
{
    static const Histogram none{};
    // An out-of-range level shows an empty histogram instead of failing.
    const Histogram& h = level >= 1 && level <= kLevels ? m_all[size_t(level)] : none;
    const int s = starScale(h);
    QStringList lines{QStringLiteral("レベル%1 今まで%2回  （★=%3）").arg(level).arg(attempts(level)).arg(s)};
    for (int b = 0; b <= kAllBuckets; ++b)
        lines << row(b, h[size_t(b)], s);
    return lines;
}

QStringList AttemptFrequencies::firstList(int level) const
{
    static const Histogram none{};
    const Histogram& h = level >= 1 && level <= kLevels ? m_first[size_t(level)] : none;
    const int s = starScale(h);
    QStringList lines{QStringLiteral("レベル%1 （★=%2）").arg(level).arg(s)};
    for (int b = 0; b <= kAllBuckets; ++b)
        lines << row(b, h[size_t(b)], s);
    return lines;
}

const AttemptFrequencies& FrequencyCache::of(const ResultsFile& file)
{
    // A rewrite while the file is read shows at the next look.
    const FileLook look = FileLook::of(file.path());
    const RecordStore::Window last = file.readWindow(1);
    const bool grown = m_seen && look.onlyGrownSince(m_seen->look);
    // Returns the cached figures only when the look, the record count and the bytes of the last
    // record all match what was seen.
    if (grown && last.recordCount == m_seen->records && look.unchangedSince(m_seen->look)
        && last.bytes == m_seen->last)
        return m_frequencies;
    // A full re-read from record 0 follows when the file has not just grown, has no more records,
    // or no longer holds the last seen record where it was.
    if (!grown || last.recordCount <= m_seen->records || !addAppended(file)) {
        m_frequencies.clear();
        m_seen = Seen{look, 0, {}};
        addAppended(file);
    }
    m_seen->look = look;
    return m_frequencies;
}

bool FrequencyCache::addAppended(const ResultsFile& file)
{
    constexpr qint64 kSize = ResultRecord::kSize;
    constexpr qint64 kPart = 65536; // records read at a time, into a buffer of 2.8 MB
    // On the first part of a file seen before, recordsAfter checks the overlapping last record and
    // yields only what follows it.
    Seen& seen = *m_seen;
    // The first part begins with the last record seen, to see that it still stands at its place.
    bool first = seen.records > 0;
    qint64 next = readOnFrom(seen.records);
    for (;;) {
        const RecordStore::Window w = file.readPart(next, kPart);
        const qint64 n = w.bytes.size() / kSize;
        QByteArrayView added(w.bytes);
        if (first) {
            const std::optional<QByteArrayView> after = recordsAfter(seen.records, seen.last, w);
            if (!after)
                return false;
            added = *after;
            first = false;
        }
        m_frequencies.add(added.data(), added.size() / kSize);
        if (n > 0)
            seen.last = w.bytes.right(kSize);
        // The number of the last record read: a part starting at record 100 with 50 records ends
        // at 149.
        seen.records = next + n - 1;
        next += n;
        // A part shorter than kPart means the end of the file has been reached.
        if (n < kPart)
            return true;
    }
}

LevelFigures levelFigures(ResultTables& tables, const LevelTable& table, int level,
                          const LevelSetting& setting, const Roster& roster,
                          const AttemptFrequencies& frequencies, const QDateTime& now)
{
    LevelFigures f;
    if (level >= 1 && level <= kMaxLevel) {
        // Works on a copy, so the content's table itself is left unchanged.
        LevelTable whatIf = table;
        whatIf.level(level).setting = setting;
        tables.foldAttempts(whatIf, now);
        for (const RosterEntry& e : roster.listed) {
            const AttemptTotals& t = tables.totals(level, e.studentNumber);
            f.cleared += isCleared(t, setting) ? 1 : 0;
            f.held += isOverPracticed(t, setting) ? 1 : 0;
        }
        // Folds back with the real table, so the shared tables do not keep the what-if setting.
        tables.foldAttempts(table, now);
    }
    // Quartiles come from first attempts only and are none above level 50 or without finished
    // times.
    f.lowerQuartile = frequencies.firstTimeQuantile(level, 0.25);
    f.median = frequencies.firstTimeQuantile(level, 0.5);
    f.upperQuartile = frequencies.firstTimeQuantile(level, 0.75);
    return f;
}

QStringList levelFigureLines(int level, const LevelFigures& f)
{
    QStringList lines{QStringLiteral("レベル%1（この表の値で）").arg(level),
                      QStringLiteral("クリアした生徒　%1人").arg(f.cleared),
                      QStringLiteral("やりすぎ禁止の生徒　%1人").arg(f.held)};
    // The median is taken as the test for the whole line, since the three quartiles come from the
    // same times.
    if (f.median)
        lines << QStringLiteral("最初の回のタイム")
              << QStringLiteral("　25%：%1秒　中央：%2秒　75%：%3秒")
                     .arg(*f.lowerQuartile)
                     .arg(*f.median)
                     .arg(*f.upperQuartile);
    else
        lines << QStringLiteral("最初の回のタイム：まだ記録がありません");
    return lines;
}

} // namespace kz
