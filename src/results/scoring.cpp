/*
 * Turns an attempt's time into points and tests a student's totals against a level's clearing and
 * over-practice thresholds. pointsFor feeds basePoints from the header into pointsForBase, which
 * scales and clamps the result. isCleared and isOverPracticed compare an AttemptTotals with a
 * LevelSetting. progressionAfter fetches the student's totals from ResultTables and combines these
 * tests to decide what the finish screen shows after one attempt.
 */
#include "results/scoring.h"

#include "results/resulttables.h"

#include <cmath>

namespace kz {
namespace {
// Guards the floor against a product that lands a hair under a whole number (45 × 1.4).
constexpr double kFloorSlack = 1e-9;
// Clamp bound for pointsForBase; it also keeps int(p) representable.
constexpr double kPointsLimit = 1000000.0;
} // namespace

int pointsFor(int resultTime, const LevelSetting& level)
{
    return pointsForBase(basePoints(resultTime, level.targetTime), level.multiplier);
}

int pointsForBase(int base, double m)
{
    // A NaN would slip past both clamps, since its comparisons are all false, so it is turned away
    // here.
    if (!std::isfinite(m))
        return 0;
    // Floor, not truncation: base 10 × 1.5 gives 15, while base 5 × -1.5 gives floor(-7.5) = -8.
    double p = std::floor(double(base) * m + kFloorSlack);
    if (p > kPointsLimit)
        p = kPointsLimit;
    if (p < -kPointsLimit)
        p = -kPointsLimit;
    return int(p);
}

bool isCleared(const AttemptTotals& t, const LevelSetting& level)
{
    return t.periodCount >= level.clearCount && t.periodPoints >= level.clearPoints;
}

bool isClearedAllTime(const AttemptTotals& t, const LevelSetting& level)
{
    return t.totalCount >= level.clearCount && t.totalPoints >= level.clearPoints;
}

bool isOverPracticed(const AttemptTotals& t, const LevelSetting& level)
{
    return (level.banCount != 0 && t.banCount >= level.banCount)
        || (level.banPoints != 0 && t.banPoints >= level.banPoints);
}

bool targetPanelSuppressed(const LevelTable& table)
{
    for (int l = 1; l <= kMaxLevel; ++l)
        if (table.level(l).setting.clearCount == 9999)
            return true;
    return false;
}

Progression progressionAfter(const ResultTables& tables, const LevelTable& table, int level,
                             int student, bool alreadyCleared)
{
    Progression p;
    // An out-of-range level returns the defaults: not cleared, and offerOnceMore true.
    if (level < 1 || level > kMaxLevel)
        return p;
    const LevelSetting& s = table.level(level).setting;
    const AttemptTotals& t = tables.totals(level, student);
    const bool highest = level == table.highestLevel;
    p.levelCleared = isCleared(t, s);
    // The panel needs the highest level cleared, and any level with clearCount 9999 suppresses it
    // for the whole table.
    p.targetPanel = p.levelCleared && highest && !targetPanelSuppressed(table);
    // alreadyCleared reflects the totals before this attempt, so the sound plays only on the
    // attempt that first clears the highest level.
    p.playClearSound = p.levelCleared && highest && !alreadyCleared;
    // Over-practice counts only once the level is cleared. On the highest level the label is
    // emptied; on a lower level the student is told to move on and "once more" is withdrawn.
    if (p.levelCleared && isOverPracticed(t, s)) {
        if (highest) {
            p.hideClearedLabel = true;
        } else {
            p.moveOn = true;
            p.offerOnceMore = false;
        }
    }
    return p;
}

} // namespace kz
