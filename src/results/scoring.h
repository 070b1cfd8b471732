#pragma once
// Points of one attempt, and the clearing and too-much-practice (やりすぎ禁止) rules.

#include "config/leveltable.h"

#include <QtGlobal>

namespace kz {

struct AttemptTotals;
class ResultTables;

// The bounds of basePoints below, which the results tables' point cache relies on (it keeps a
// base in a byte and tables times only below kBaseZeroFromTargets × target).
inline constexpr int kMaxBasePoints = 55;
inline constexpr int kBaseZeroFromTargets = 10;

// Base points before the multiplier: 5 to 55 at or under the target time (cubic in how much
// under), 4 under twice the target, 1 under ten times, else 0; 0 for a time-out (> 99997).
// A target of 0 or less gives 0 (there is nothing to measure against). Keep kMaxBasePoints and
// kBaseZeroFromTargets above true when this changes.
inline int basePoints(int resultTime, int targetTime)
{
    if (resultTime > 99997 || targetTime <= 0)
        return 0;
    if (resultTime <= targetTime) {
        double x = double(targetTime - resultTime) / double(targetTime);
        if (x > 1.0)
            x = 1.0; // a negative time is no better than 0 seconds
        // The slack keeps a cube that lands a hair under a whole number on it; the value is
        // positive, so truncation is the floor.
        return int(x * x * x * double(kMaxBasePoints - 5) + 5.0 + 1e-9);
    }
    if (qint64(resultTime) < 2 * qint64(targetTime))
        return 4;
    if (qint64(resultTime) < kBaseZeroFromTargets * qint64(targetTime))
        return 1;
    return 0;
}

// floor(base × ﾎﾟｲﾝﾄ倍率) of the level; a multiplier that is not a number gives 0, and the
// result is kept within ±1,000,000 so that sums cannot overflow.
int pointsFor(int resultTime, const LevelSetting& level);
// The same from a base already worked out.
int pointsForBase(int base, double multiplier);

// クリア: finished attempts and points within the judgement period reach the level's targets.
bool isCleared(const AttemptTotals& t, const LevelSetting& level);
// Cleared before this attempt, by the all-time totals of the last aggregation.
bool isClearedAllTime(const AttemptTotals& t, const LevelSetting& level);
// やりすぎ禁止: a non-zero 禁回 reached by banCount, or a non-zero 禁点 reached by banPoints.
bool isOverPracticed(const AttemptTotals& t, const LevelSetting& level);

// What the finish screen shows and plays after an attempt, by the aggregation that includes it.
struct Progression {
    bool levelCleared = false;     // "このレベルクリア"
    bool targetPanel = false;      // "目標レベルクリア。おめでとう！"
    bool playClearSound = false;   // "合格.wav": the highest level cleared for the first time
    bool offerOnceMore = true;     // "もう一度" shown by the half-second timer
    bool moveOn = false;           // the cleared label reads "次のレベルへ進みましょう"
    bool hideClearedLabel = false; // over-practised on the highest level: label emptied
};

// `alreadyCleared` is the flag of recordAttempt (all-time totals before the attempt).
Progression progressionAfter(const ResultTables& tables, const LevelTable& table, int level,
                             int student, bool alreadyCleared);

// True when some level 1-35 of the table has ｸﾘｱ回数 = 9999 (the target panel is never shown).
bool targetPanelSuppressed(const LevelTable& table);

} // namespace kz
