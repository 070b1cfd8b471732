/*
 * Tests day-number dates, the text width helpers and the random sources. Dates count days from a
 * fixed zero day, with the time of day as a fraction, so conversions must round-trip and must
 * reject values no date can hold. The text tests cover full-width and half-width forms and
 * fixed-width padding. The random tests pin how a draw becomes a pick and check that the seeded
 * generator stays in [0, 1).
 */
#include "fieldfile/dates.h"
#include "fieldfile/random.h"
#include "fieldfile/text.h"
#include "testtree.h"

#include <gtest/gtest.h>

namespace {

TEST(Dates, countDaysFrom18991230WithTheTimeAsFraction)
{
    EXPECT_EQ(kz::dates::fromDate(QDate(1899, 12, 30)), 0.0);
    // Two days after the zero day gives 2.0, and 18:00 is 18 / 24 = 0.75 of a day, so 46364.5 is
    // noon of day 46364.
    EXPECT_EQ(kz::dates::fromDate(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(kz::dates::fromDate(QDate(2026, 12, 8)), 46364.0);
    EXPECT_DOUBLE_EQ(kz::dates::fromTime(QTime(18, 0)), 0.75);
    const QDateTime dt(QDate(2026, 12, 8), QTime(13, 45, 30));
    EXPECT_EQ(kz::dates::toDateTime(kz::dates::fromDateTime(dt)), dt);
    EXPECT_EQ(kz::dates::isoDate(46364.5), QStringLiteral("2026-12-08"));
    EXPECT_EQ(kz::dates::isoTime(46364.5), QStringLiteral("12:00:00"));
}

TEST(SecondsOfDay, countsFromMidnightWithMilliseconds)
{
    EXPECT_DOUBLE_EQ(kz::dates::secondsOfDay(QDateTime(QDate(2026, 12, 8), QTime(0, 0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(kz::dates::secondsOfDay(QDateTime(QDate(2026, 12, 8), QTime(23, 59, 50, 500))), 86390.5);
}

TEST(Dates, anAbsurdValueGivesNoDateInsteadOfOverflowing)
{
    // A huge value and NaN both give an invalid date rather than a wrong one.
    EXPECT_FALSE(kz::dates::toDate(1e300).isValid());
    EXPECT_FALSE(kz::dates::toDate(std::numeric_limits<double>::quiet_NaN()).isValid());
}

TEST(Text, halfWidthConvertsAsciiFormsOnly)
{
    // Full-width digits, letters and the asterisk become half-width, while katakana stay as they
    // are. The reverse conversion turns a space into the full-width space.
    EXPECT_EQ(kz::text::toHalfWidth(QStringLiteral("１２ＡＢ＊カナ")), QStringLiteral("12AB*カナ"));
    EXPECT_EQ(kz::text::toFullWidth(QStringLiteral("12 a")), QStringLiteral("１２　ａ"));
}

TEST(Text, fixedWidthsCutAndPad)
{
    EXPECT_EQ(kz::text::fixedWidth(QStringLiteral("山田"), 4), QStringLiteral("山田  "));
    EXPECT_EQ(kz::text::fixedWidth(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(kz::text::rightAligned(42, 4), QStringLiteral("  42"));
    // rightAligned pads on the left but never cuts, so 12345 keeps all five digits at width 3,
    // while fixedWidth both pads and cuts.
    EXPECT_EQ(kz::text::rightAligned(12345, 3), QStringLiteral("12345"));
}

TEST(Random, aPickAmongNIsIntOfNTimesRPlusOne)
{
    kz::test::FixedRandom r({0.0, 0.3333, 0.34, 0.999999});
    // pick(n) is int(n × r) + 1. So 0.3333 × 3 = 0.9999 gives 1, 0.34 × 3 = 1.02 gives 2, and
    // 0.999999 × 3 = 2.999997 gives 3.
    EXPECT_EQ(r.pick(3), 1);
    EXPECT_EQ(r.pick(3), 1);
    EXPECT_EQ(r.pick(3), 2);
    EXPECT_EQ(r.pick(3), 3);
}

TEST(Random, theSeededGeneratorStaysBelowOne)
{
    kz::SeededRandom r(12345);
    // Ten thousand draws from seed 12345 must all lie in [0, 1).
    for (int i = 0; i < 10000; ++i) {
        const double v = r.next();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
}

} // namespace
