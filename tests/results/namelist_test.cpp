/*
 * Checks the name list built by 名簿表示. The list has a header followed by one line per student
 * passing the grade filter. A companion list tags each line with a star and the student number. A
 * sorted list is prefixed with the cohort year and keeps every student. Helpers build rosters of
 * fixed-width names and fold attempts into ResultTables by encoding records and loading them as
 * one record window. The tests then compare each display mode's columns, blanks, padding,
 * filtering and click labels against known counts and points.
 */
#include "casenames.h"
#include "results/resulttables.h"
#include "results/namelist.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values as quoted text in failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace kz;

namespace {

// The clock and school year are fixed: cohort 2019 is 小1 in school year 2026, as the filter cases
// list.
const QDateTime kNow(QDate(2026, 5, 20), QTime(10, 0));
constexpr int kSchoolYear = 2026;

RosterEntry student(int number, int cohort, const QString& name)
{
    RosterEntry e;
    e.studentNumber = number;
    e.cohortYear = cohort;
    // Names are stored padded with half-width blanks to 20 characters and cut if longer, so the
    // list has to trim them. The padding cases check that trimming.
    e.studentName = name.leftJustified(20, u' ', true);
    return e;
}

// Keeps the entries in the order given and fills the name and cohort lookups keyed by student
// number. The school year decides each cohort's grade.
Roster rosterOf(std::initializer_list<RosterEntry> entries)
{
    Roster r;
    r.schoolYear = kSchoolYear;
    for (const RosterEntry& e : entries) {
        r.listed.append(e);
        r.names[size_t(e.studentNumber)] = e.studentName;
        r.cohortYears[size_t(e.studentNumber)] = e.cohortYear;
    }
    return r;
}

// Level 1 with a target of 100 s and multiplier 1: 0 s earns 55 points, 100 s earns 5.
struct Attempt {
    int student;
    int resultTime;
    int daysAgo;
};

// Only level 1 is configured. Each attempt becomes an encoded level-1 record dated daysAgo before
// kNow. The record count is the byte length over the record size, so all attempts load as one
// window against the same clock.
void fold(ResultTables& tables, std::initializer_list<Attempt> attempts)
{
    LevelTable table;
    table.level(1).setting.targetTime = 100;
    table.level(1).setting.multiplier = 1.0;
    table.level(1).setting.judgeDays = 7;
    table.level(1).setting.banDays = 7;
    RecordStore::Window w;
    for (const Attempt& a : attempts)
        w.bytes += ResultRecord::make(kNow.addDays(-a.daysAgo), a.student, 1, a.resultTime, {})
                       .encode();
    w.recordCount = w.bytes.size() / ResultRecord::kSize;
    tables.loadWindow(w, &table, kNow);
}

// The first line of every list; student lines therefore start at index 1.
const QString kHeader = QStringLiteral("－－－－－－");

} // namespace

// Student 12 has two perfect attempts today (55 points each) and one at the target ten days ago
// (5 points): today 2 attempts and 110 points, in all 3 attempts and 115 points.
struct ModeCase {
    int mode;
    const char* line;
};

class NameListColumns : public testing::TestWithParam<ModeCase> {};

TEST_P(NameListColumns, showTheTwoFiguresOfTheDisplayMode)
{
    ResultTables tables;
    fold(tables, {{12, 0, 0}, {12, 0, 0}, {12, 100, 10}});
    const NameList list = 名簿表示(rosterOf({student(12, 2019, QStringLiteral("山田太郎"))}),
                                   tables, GetParam().mode, QStringLiteral("全学年"));
    const QString line = QString::fromUtf8(GetParam().line);
    // The companion line appends a star and the number; the sorted line also starts with the
    // cohort year.
    EXPECT_EQ(list.lines, QStringList({kHeader, line}));
    EXPECT_EQ(list.companion, QStringList({line + QStringLiteral("*12")}));
    EXPECT_EQ(list.sorted, QStringList({QStringLiteral("2019") + line + QStringLiteral("*12")}));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NameListColumns,
    testing::Values(ModeCase{1, "小1 山田太郎　　  2回/    3回"},
                    ModeCase{2, "小1 山田太郎　　 110/    115"},
                    ModeCase{3, "小1 山田太郎　　 110/  2回"},
                    ModeCase{4, "小1 山田太郎　　    115/    3回"},
                    ModeCase{9, "小1 山田太郎　　 110/    115"}), // unknown mode: mode 2
    [](const auto& info) { return "mode_" + std::to_string(info.param.mode); });

// Zeros are blanks of the column's width: today's figures of a student who practised only
// earlier, and every figure of one who never practised.
struct BlankCase {
    int mode;
    const char* earlierOnly;
    const char* never;
};

class NameListBlanks : public testing::TestWithParam<BlankCase> {};

TEST_P(NameListBlanks, showZerosAsBlanks)
{
    ResultTables tables;
    // Student 5 has one 100-second attempt three days ago, worth 5 points; student 6 has none. 井上
    // is expected before 青木.
    fold(tables, {{5, 100, 3}});
    const NameList list = 名簿表示(rosterOf({student(5, 2019, QStringLiteral("青木")),
                                             student(6, 2019, QStringLiteral("井上"))}),
                                   tables, GetParam().mode, QStringLiteral("全学年"));
    ASSERT_EQ(list.lines.size(), 3);
    EXPECT_EQ(list.lines[1], QStringLiteral("小1 井上　　　　") + QString::fromUtf8(GetParam().never));
    EXPECT_EQ(list.lines[2],
              QStringLiteral("小1 青木　　　　") + QString::fromUtf8(GetParam().earlierOnly));
}

INSTANTIATE_TEST_SUITE_P(Modes, NameListBlanks,
                         testing::Values(BlankCase{1, "     /    1回", "     /     　"},
                                         BlankCase{2, "  　/      5", "  　/       "},
                                         BlankCase{3, "  　/     ", "  　/     "},
                                         BlankCase{4, "      5/    1回", "       /     　"}),
                         [](const auto& info) { return "mode_" + std::to_string(info.param.mode); });

TEST(NameListColumn, widerNumbersAreNotCut)
{
    // Columns widen to fit instead of cutting digits.
    EXPECT_EQ(todayCountColumn(1234), QStringLiteral("1234回"));
    EXPECT_EQ(totalPointsColumn(123456789), QStringLiteral("123456789"));
}

// Grade label, blank and name are padded with full-width blanks to 9 characters, or to 11 for
// a grade of 0 or below outside mode 2; a name that already fills the width is not padded.
struct PaddingCase {
    const char* name;
    int cohort;
    const char* student;
    int mode;
    const char* start;
};

class NameListPadding : public testing::TestWithParam<PaddingCase> {};

TEST_P(NameListPadding, fillsTheNameWidth)
{
    const PaddingCase& c = GetParam();
    const QString line = sortedLine(student(1, c.cohort, QString::fromUtf8(c.student)), kSchoolYear,
                                    {}, c.mode);
    const QString start = QString::fromUtf8(c.start);
    EXPECT_TRUE(line.startsWith(start)) << line.toStdString();
    // The character right after the expected start must not be another full-width blank. Padding
    // that overshoots fails as well as padding that falls short.
    EXPECT_NE(line.at(start.size()), QChar(0x3000)) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameListPadding,
    testing::Values(PaddingCase{"aSchoolGradeToNine", 2019, "林", 1, "2019小1 林　　　　　"},
                    PaddingCase{"gradeZeroToNineInModeTwo", 2020, "林", 2, "2020幼3 林　　　　　"},
                    PaddingCase{"gradeZeroToEleven", 2020, "林", 1, "2020幼3 林　　　　　　　"},
                    PaddingCase{"belowGradeZeroToEleven", 2025, "林", 4, "2025幼- 林　　　　　　　"},
                    PaddingCase{"aNameFillingTheWidth", 2019, "長谷川まりこ", 3, "2019小1 長谷川まりこ"},
                    PaddingCase{"aNameBeyondTheWidth", 2019, "長谷川まりこさん", 1, "2019小1 長谷川まりこさん"},
                    PaddingCase{"aNameWithBlanksIsTrimmed", 2019, "  田中  ", 2, "2019小1 田中　　　　"}),
    kz::test::ByName());

// Grades of school year 2026: cohort 2019 is 小1, 2017 小3, 2013 中1, 2011 中3, 2010 高1.
struct FilterCase {
    const char* name;
    const char* filter;
    std::vector<int> numbers; // in list order
};

class NameListFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(NameListFilter, keepsTheGradesOfTheFilterInSortedOrder)
{
    // Two students share cohort 2017, and 三年乙 (number 2) is expected before 三年甲 (number 3).
    const Roster roster = rosterOf({student(1, 2019, QStringLiteral("一年")),
                                    student(2, 2017, QStringLiteral("三年乙")),
                                    student(3, 2017, QStringLiteral("三年甲")),
                                    student(4, 2013, QStringLiteral("中一")),
                                    student(5, 2011, QStringLiteral("中三")),
                                    student(6, 2010, QStringLiteral("高一"))});
    ResultTables tables;
    const NameList list = 名簿表示(roster, tables, 2, QString::fromUtf8(GetParam().filter));
    std::vector<int> numbers;
    // Index 0 is the header, so student lines are read from 1.
    for (int i = 1; i < list.lines.size(); ++i)
        numbers.push_back(list.studentNumberAt(i));
    EXPECT_EQ(numbers, GetParam().numbers);
    EXPECT_EQ(list.lines.size() - 1, list.companion.size());
    EXPECT_EQ(list.sorted.size(), 6); // the sorted list keeps everybody
}

INSTANTIATE_TEST_SUITE_P(
    Filters, NameListFilter,
    testing::Values(FilterCase{"allGrades", "全学年", {6, 5, 4, 2, 3, 1}}, // oldest cohort first
                    FilterCase{"juniorHigh", "中学生全体", {5, 4}}, FilterCase{"elementary", "小学生全体", {2, 3, 1}},
                    FilterCase{"elementary3", "小３", {2, 3}}, FilterCase{"juniorHigh1", "中１", {4}}, FilterCase{"elementary2", "小２", {}}),
    kz::test::ByName());

TEST(NameListClick, turnsALineIntoTheNameAndNumberLabels)
{
    ResultTables tables;
    fold(tables, {{345, 0, 0}});
    // Student 345's single 0-second attempt today earns 55, which shows as both today's and the
    // total points in mode 2.
    const NameList list = 名簿表示(
        rosterOf({student(345, 2013, QStringLiteral("佐藤")), student(7, 2019, QStringLiteral("林"))}),
        tables, 2, QStringLiteral("全学年"));
    ASSERT_EQ(list.lines.size(), 3);
    EXPECT_EQ(list.lines[1], QStringLiteral("中1 佐藤　　　　  55/     55"));
    // The first ten characters end in a half-width blank, which is trimmed.
    EXPECT_EQ(list.nameLabelOnClick(1), QStringLiteral("中1 佐藤　　　　"));
    // The double-click label keeps the first figure that the single-click label drops.
    EXPECT_EQ(list.nameLabelOnDoubleClick(1), QStringLiteral("中1 佐藤　　　　  55"));
    EXPECT_EQ(list.numberLabel(1), QStringLiteral("345"));
    EXPECT_EQ(list.studentNumberAt(2), 7);
    EXPECT_EQ(list.lineOf(7), 2);
    EXPECT_EQ(list.lineOf(8), -1);
    // 0 is the header, 3 lies past the last line, and -1 is negative. All three give the prompt
    // text, an empty number label and student 0.
    for (int outside : {0, 3, -1}) {
        EXPECT_EQ(list.nameLabelOnClick(outside), QStringLiteral("名前を選びなさい"));
        EXPECT_EQ(list.nameLabelOnDoubleClick(outside), QStringLiteral("名前を選びなさい"));
        EXPECT_EQ(list.numberLabel(outside), QString());
        EXPECT_EQ(list.studentNumberAt(outside), 0);
    }
}

TEST(NameListClick, findsTheNumberAfterTheLastStarWhenTheNameHoldsOne)
{
    ResultTables tables;
    const NameList list = 名簿表示(rosterOf({student(42, 2019, QStringLiteral("星*太郎"))}),
                                   tables, 1, QStringLiteral("全学年"));
    ASSERT_EQ(list.lines.size(), 2);
    EXPECT_TRUE(list.lines[1].startsWith(QStringLiteral("小1 星*太郎　　")));
    // The number is taken after the last star, so a star inside the name does not change the
    // student found.
    EXPECT_EQ(list.numberLabel(1), QStringLiteral("42"));
}

TEST(NameList, ofAnEmptyRosterHoldsOnlyTheHeader)
{
    // An empty roster still yields the header line, and studentCount leaves the header out.
    const NameList list = 名簿表示(rosterOf({}), ResultTables(), 2, QStringLiteral("全学年"));
    EXPECT_EQ(list.lines, QStringList({kHeader}));
    EXPECT_TRUE(list.companion.isEmpty());
    EXPECT_EQ(list.studentCount(), 0);
}
