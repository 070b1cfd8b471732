/*
 * Checks the values fixed at launch from a date. seasonColour follows a month table, and
 * startDateText writes the era year, the month, a two-digit day and the weekday. LaunchContext::at
 * combines both for a given day.
 */
#include "casenames.h"
#include "config/configuration.h"

#include <gtest/gtest.h>

namespace {

struct ColourCase {
    int month;
    long long colour;
};

class SeasonColour : public testing::TestWithParam<ColourCase> {};

TEST_P(SeasonColour, followsTheMonthTable)
{
    EXPECT_EQ(kz::seasonColour(GetParam().month), GetParam().colour);
}

// The months sampled are at the edges of each run of equal colours; months 3, 5 and 12 share one
// colour.
INSTANTIATE_TEST_SUITE_P(Months, SeasonColour,
                         testing::Values(ColourCase{1, 33023}, ColourCase{2, 33023},
                                         ColourCase{3, 12648384}, ColourCase{5, 12648384},
                                         ColourCase{6, 12632064}, ColourCase{8, 12632064},
                                         ColourCase{9, 16576}, ColourCase{11, 16576},
                                         ColourCase{12, 12648384}),
                         [](const auto& info) { return "month_" + std::to_string(info.param.month); });

struct DateCase {
    int y, m, d;
    const char* text;
};

class StartDateText : public testing::TestWithParam<DateCase> {};

TEST_P(StartDateText, showsEraYearInDigitsMonthTwoDigitDayAndWeekday)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(kz::startDateText(QDate(c.y, c.m, c.d)).toStdString(), std::string(c.text));
}

// Each era boundary is sampled on both sides. An era's first year is written as the digit 1, and
// only the day is padded to two digits.
INSTANTIATE_TEST_SUITE_P(
    Days, StartDateText,
    testing::Values(DateCase{2026, 12, 8, "令和8年 12月 08日（火）"},
                    DateCase{2019, 5, 1, "令和1年 5月 01日（水）"},   // an era's first day
                    DateCase{2019, 4, 30, "平成31年 4月 30日（火）"}, // the era's last day before
                    DateCase{1989, 1, 8, "平成1年 1月 08日（日）"},
                    DateCase{1989, 1, 7, "昭和64年 1月 07日（土）"},
                    DateCase{2027, 1, 31, "令和9年 1月 31日（日）"}),
    [](const auto& i) { return kz::test::caseName(QDate(i.param.y, i.param.m, i.param.d).toString(Qt::ISODate)); });

} // namespace

TEST(LaunchContext, fifteenthOfDecemberHasAprilsLightGreen)
{
    // The 15th of December gets the same colour as April, which is the colour the table gives
    // month 12.
    const kz::LaunchContext c = kz::LaunchContext::at(QDate(2026, 12, 15));
    EXPECT_EQ(c.seasonColour, kz::seasonColour(4));
    EXPECT_EQ(c.seasonColour, 12648384);
    EXPECT_EQ(c.startDateText, QStringLiteral("令和8年 12月 15日（火）"));
    // ProgramKind is a constant of LaunchContext, not something computed from the date.
    EXPECT_EQ(kz::LaunchContext::ProgramKind, 3);
}
