#include "settings/frequencies.h"

#include "results/resultsfile.h"
#include "results/resulttables.h"
#include "results/scoring.h"
#include "roster/roster.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace kz {
namespace {

int bucketOf(int time, int cap)
{
    return std::clamp(time / 10, 0, cap);
}

int starScaleOf(const std::array<int, AttemptFrequencies::kAllBuckets + 1>& counts)
{
    const int m = *std::max_element(counts.begin(), counts.end());
    return std::max(1, m / 10);
}

// The value at `fraction` of the sorted times (nearest rank).
int quantile(const std::vector<int>& sorted, double fraction)
{
    const size_t rank = size_t(std::max(1.0, std::ceil(fraction * double(sorted.size()))));
    return sorted[std::min(rank, sorted.size()) - 1];
}

} // namespace

void AttemptFrequencies::build(const std::vector<NumberedRecord>& records)
{
    *this = AttemptFrequencies();
    int previousLevel = -1;
    int previousStudent = -1;
    for (const NumberedRecord& n : records) {
        const ResultRecord& r = n.record;
        if (r.level == 0)
            continue;
        const int level = r.level;
        const int student = r.studentNumber;
        const bool firstOfRun = level != previousLevel || student != previousStudent;
        previousLevel = level;
        previousStudent = student;
        if (level < 1 || level > kCountedLevels)
            continue;
        ++m_attempts[size_t(level)];
        if (level > kLevels)
            continue;
        ++m_all[size_t(level)][size_t(bucketOf(r.resultTime, kAllBuckets))];
        if (firstOfRun) {
            ++m_first[size_t(level)][size_t(bucketOf(r.resultTime, kFirstBuckets))];
            if (isFinished(r.resultTime) && r.resultTime >= 0)
                m_firstTimes[size_t(level)].push_back(r.resultTime);
        }
    }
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

int AttemptFrequencies::starScale(const std::array<int, kAllBuckets + 1>& counts)
{
    return starScaleOf(counts);
}

QString AttemptFrequencies::row(int bucket, int count, int scale)
{
    const int stars = int(double(count) / double(scale) + 0.5);
    return QStringLiteral("%1～").arg(10 * bucket, 4) + QString(stars, QChar(u'★'));
}

QStringList AttemptFrequencies::allList(int level) const
{
    static const Histogram none{};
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
    const QFileInfo info(file.path());
    Key key{file.path(), info.exists() ? info.size() : -1, info.exists() ? info.lastModified() : QDateTime(),
            file.readWindow(1).recordCount};
    if (m_key != key) {
        m_frequencies.build(file.readAll());
        m_key = key;
    }
    return m_frequencies;
}

LevelFigures levelFigures(ResultTables& tables, const LevelTable& table, int level,
                          const LevelSetting& setting, const Roster& roster,
                          const AttemptFrequencies& frequencies, const QDateTime& now)
{
    LevelFigures f;
    if (level >= 1 && level <= kMaxLevel) {
        LevelTable whatIf = table;
        whatIf.level(level).setting = setting;
        tables.foldAttempts(whatIf, now);
        for (const RosterEntry& e : roster.listed) {
            const AttemptTotals& t = tables.totals(level, e.studentNumber);
            f.cleared += isCleared(t, setting) ? 1 : 0;
            f.held += isOverPracticed(t, setting) ? 1 : 0;
        }
        tables.foldAttempts(table, now);
    }
    std::vector<int> times = frequencies.firstTimes(level);
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        f.lowerQuartile = quantile(times, 0.25);
        f.median = quantile(times, 0.5);
        f.upperQuartile = quantile(times, 0.75);
    }
    return f;
}

QStringList levelFigureLines(int level, const LevelFigures& f)
{
    QStringList lines{QStringLiteral("レベル%1（この表の値で）").arg(level),
                      QStringLiteral("クリアした生徒　%1人").arg(f.cleared),
                      QStringLiteral("やりすぎ禁止の生徒　%1人").arg(f.held)};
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
