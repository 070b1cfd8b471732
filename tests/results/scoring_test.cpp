// Points of an attempt and the clearing and too-much-practice tests.
#include "casenames.h"
#include "results/resulttables.h"
#include "results/scoring.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace kz {
namespace {

struct BaseCase {
    const char* name;
    int time;
    int target;
    int base;
};
class BasePoints : public testing::TestWithParam<BaseCase> {};

TEST_P(BasePoints, FollowTheCubicAndTheSteps)
{
    // The finished cases fit floor(50 × (1 − time/target)³ + 5): 0 s gives 55, 60 of 120 gives 11,
    // and 120 of 120 gives 5.
    EXPECT_EQ(basePoints(GetParam().time, GetParam().target), GetParam().base);
}

// Above the target, points drop in steps: 4 below twice the target, 1 below ten times, and 0 from
// ten times on. 99999 gives 0 even under a target of 200000. 5000 and 6000 under a target of 1000
// fall in the 1 step. A zero target gives 0, and a negative time scores as 0 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasePoints,
    testing::Values(BaseCase{"PerfectZeroSeconds", 0, 120, 55},
                    BaseCase{"HalfTheTarget", 60, 120, 11},  // floor(0.125 × 50 + 5)
                    BaseCase{"ExactlyTheTarget", 120, 120, 5},
                    BaseCase{"JustOverTheTarget", 121, 120, 4},
                    BaseCase{"JustUnderTwiceTheTarget", 239, 120, 4},
                    BaseCase{"TwiceTheTarget", 240, 120, 1},
                    BaseCase{"JustUnderTenTimes", 1199, 120, 1},
                    BaseCase{"TenTimesTheTarget", 1200, 120, 0},
                    BaseCase{"TimeRanOut", 99999, 120, 0},
                    BaseCase{"TimeRanOutEvenUnderALongTarget", 99999, 200000, 0},
                    BaseCase{"DisqualifiedOnALongTarget", 5000, 1000, 1},
                    BaseCase{"GivenUpOnALongTarget", 6000, 1000, 1},
                    BaseCase{"ZeroTargetGivesNothing", 0, 0, 0},
                    BaseCase{"NegativeTimeIsNoBetterThanZero", -50, 120, 55}),
    kz::test::ByName());

struct PointsCase {
    const char* name;
    int time;
    int target;
    double multiplier;
    int points;
};
class PointsFor : public testing::TestWithParam<PointsCase> {};

// The result is the base times the multiplier, rounded down: 11 × 0.7 = 7.7 gives 7. The 1.4 case
// requires the exact product 63, not the 62 that the binary product would floor to.
TEST_P(PointsFor, FloorTheBaseTimesTheMultiplier)
{
    LevelSetting s;
    s.targetTime = GetParam().target;
    s.multiplier = GetParam().multiplier;
    EXPECT_EQ(pointsFor(GetParam().time, s), GetParam().points);
}

// A NaN multiplier gives 0, and a huge multiplier stops at 1000000 instead of overflowing an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointsFor,
    testing::Values(PointsCase{"OneAndAHalfTimesEleven", 60, 120, 1.5, 16},
                    // 45 × 1.4 is 62.99999999999999 in binary floating point
                    PointsCase{"WholeProductIsNotLostToRounding", 7, 100, 1.4, 63},
                    PointsCase{"PointSevenTimesTen", 60, 120, 0.7, 7}, // 11 × 0.7 = 7.7
                    PointsCase{"ZeroMultiplier", 0, 120, 0, 0},
                    PointsCase{"MultiplierNaN", 0, 120, std::nan(""), 0},
                    PointsCase{"HugeMultiplierIsCapped", 0, 120, 1e300, 1000000},
                    PointsCase{"TimeOut", 99999, 120, 2, 0}),
    kz::test::ByName());

struct RuleCase {
    const char* name;
    AttemptTotals totals;
    int clearCount, clearPoints, banCount, banPoints;
    bool cleared, overPracticed;
};
class ClearAndBan : public testing::TestWithParam<RuleCase> {};

// Clearing needs both period figures to reach their targets: 2 attempts with 99 points fail on
// count, and 9 attempts with 29 points fail on points. A ban figure counts only when its limit is
// non-zero, and reaching the limit exactly is enough (5 of 5, 80 of 80).
TEST_P(ClearAndBan, ComparesThePeriodAndBanFigures)
{
    const RuleCase& c = GetParam();
    LevelSetting s;
    s.clearCount = c.clearCount;
    s.clearPoints = c.clearPoints;
    s.banCount = c.banCount;
    s.banPoints = c.banPoints;
    EXPECT_EQ(isCleared(c.totals, s), c.cleared);
    EXPECT_EQ(isOverPracticed(c.totals, s), c.overPracticed);
}

AttemptTotals period(int count, int points, int banCount, int banPoints)
{
    AttemptTotals t;
    t.periodCount = count;
    t.periodPoints = points;
    t.banCount = banCount;
    t.banPoints = banPoints;
    t.totalCount = 1000; // all-time figures never decide these two tests
    t.totalPoints = 100000;
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClearAndBan,
    testing::Values(RuleCase{"BothTargetsReached", period(3, 30, 0, 0), 3, 30, 0, 0, true, false},
                    RuleCase{"CountShort", period(2, 99, 0, 0), 3, 30, 0, 0, false, false},
                    RuleCase{"PointsShort", period(9, 29, 0, 0), 3, 30, 0, 0, false, false},
                    RuleCase{"NoLimitsNeverBan", period(99, 999, 99, 999), 1, 1, 0, 0, true, false},
                    RuleCase{"BanCountReached", period(5, 50, 5, 10), 3, 30, 5, 0, true, true},
                    RuleCase{"BanCountNotYet", period(5, 50, 4, 10), 3, 30, 5, 0, true, false},
                    RuleCase{"BanPointsReached", period(5, 50, 1, 80), 3, 30, 0, 80, true, true}),
    kz::test::ByName());

} // namespace
} // namespace kz
