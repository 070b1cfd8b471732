// The browser's rankings: the double merge sort, shared ranks, the grade filter and the rows.
#include "casenames.h"
#include "results/ranking.h"
#include "viewsfixture.h"

#include <algorithm>
#include <limits>
#include <random>

namespace kz {
namespace {

using test::kWednesday;

// ---- merge sort ---------------------------------------------------------------------------

struct SortCase {
    const char* name;
    std::vector<int> keys;   // items are named a, b, c … in this order
    const char* onePass;     // order after one sort
    const char* twoPasses;   // order after the browser's two sorts
};

// Turns each item's original position into a letter, 0 as 'a' and 2 as 'c', so an order reads as a
// short string such as "bca"; it needs fewer than 26 items.
std::string orderOf(const std::vector<SortItem>& items)
{
    std::string s;
    for (const SortItem& i : items)
        s += char('a' + i.item);
    return s;
}

// Pairs each key with its position as the item number, so orderOf names the input positions and a
// tie's order can be told apart.
std::vector<SortItem> itemsOf(const std::vector<int>& keys)
{
    std::vector<SortItem> items;
    for (size_t i = 0; i < keys.size(); ++i)
        items.push_back({keys[i], int(i)});
    return items;
}

class MergeSort : public testing::TestWithParam<SortCase> {};

// One pass leaves equal keys in reverse of their input order, and the second pass reverses them
// back. For {2, 1, 2}: the first pass gives b(1), c(2), a(2), that is "bca". Sorting that again
// flips the tied c and a, giving "bac". With no ties, as in "descending", both passes give the
// same order.
TEST_P(MergeSort, putsTheRightRunFirstOnEqualKeys)
{
    std::vector<SortItem> items = itemsOf(GetParam().keys);
    rankingMergeSort(items);
    EXPECT_EQ(orderOf(items), GetParam().onePass);
    rankingMergeSort(items);
    EXPECT_EQ(orderOf(items), GetParam().twoPasses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeSort,
    testing::Values(SortCase{"twoEqual", {5, 5}, "ba", "ab"},
                    SortCase{"threeEqual", {7, 7, 7}, "cba", "abc"},
                    SortCase{"equalAroundASmallerOne", {2, 1, 2}, "bca", "bac"},
                    SortCase{"tieAtTheEnd", {1, 2, 3, 4, 4}, "abced", "abcde"},
                    SortCase{"descending", {4, 3, 2, 1}, "dcba", "dcba"},
                    SortCase{"empty", {}, "", ""}),
    kz::test::ByName());

// Only the keys are compared with std::sort, so this checks ascending order over 2000 keys with
// many repeats; tie order is left to the cases above.
TEST(MergeSortOrder, sortsManyKeysAscending)
{
    // A fixed seed gives the same keys on every run, so a failing index can be reproduced.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> dist(0, 50);
    std::vector<int> keys(2000);
    for (int& k : keys)
        k = dist(gen);
    std::vector<SortItem> items = itemsOf(keys);
    rankingMergeSort(items);
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(items[i].key, keys[i]) << i;
}

// The rankings' order is worked out without the merge sort: it must leave the items exactly as
// the merge sort's two runs do, ties included, over every spread of keys.
struct OrderCase {
    const char* name;
    size_t count;
    // Both bounds are inclusive, as uniform_int_distribution takes them.
    std::int64_t lowest;
    std::int64_t highest;
    std::int64_t multipleOf = 1; // keys rounded down to a multiple of this
};

class RankingOrder : public testing::TestWithParam<OrderCase> {};

// Two merge sorts give the expected result. rankingOrder must match it item for item, on both key
// and item number, so tied items must also end up in the same order.
TEST_P(RankingOrder, leavesTheItemsAsTwoMergeSortsDo)
{
    const OrderCase& c = GetParam();
    std::mt19937_64 gen(11);
    std::uniform_int_distribution<std::int64_t> dist(c.lowest, c.highest);
    std::vector<SortItem> items;
    for (size_t i = 0; i < c.count; ++i)
        items.push_back({dist(gen) / c.multipleOf * c.multipleOf, int(i)});
    // Keys at both ends, so that the whole spread is used.
    if (c.count >= 4) {
        // With at least four items, positions 1 and count-2 are distinct. Every bound used here
        // with multipleOf above 1 is already a multiple of it: 0 and 1 << 20 with 256.
        items[1].key = c.lowest;
        items[c.count - 2].key = c.highest;
    }
    std::vector<SortItem> expected = items;
    rankingMergeSort(expected);
    rankingMergeSort(expected);
    rankingOrder(items);
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_EQ(items[i].key, expected[i].key) << i;
        ASSERT_EQ(items[i].item, expected[i].item) << i;
    }
}

// Negating kWide and subtracting 1 gives the lowest int64 value, which cannot be written as a
// positive literal and then negated.
constexpr std::int64_t kWide = std::numeric_limits<std::int64_t>::max();

// The spreads range from one repeated key to the full signed 64-bit range. One case spans just
// over 255 (1000 to 1300), one has keys that are all multiples of 256, and one has negative keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankingOrder,
    testing::Values(OrderCase{"empty", 0, 0, 0}, OrderCase{"one", 1, 5, 5},
                    OrderCase{"allEqual", 300, 7, 7},
                    OrderCase{"bestTimesWithManyTies", 2000, 20, 99999},
                    OrderCase{"fewDistinctKeys", 2000, 98, 101},
                    OrderCase{"keysJustOverOneByteApart", 500, 1000, 1300},
                    OrderCase{"keysThatShareTheirLowestByte", 2000, 0, 1 << 20, 256},
                    OrderCase{"negativeAndPositivePointKeys", 2000, -5000000, 1000000},
                    OrderCase{"theWholeRangeOfKeys", 1500, -kWide - 1, kWide}),
    kz::test::ByName());

// ---- rankings -----------------------------------------------------------------------------

class Ranking : public test::School {
protected:
    void SetUp() override
    {
        // The second number is the grade: the rows show 8 as Ⅱ, 9 as Ⅲ, and 5 and 3 as circled
        // digits. The 中２ filter in a later test selects the grade-8 student.
        roster = test::makeRoster({{1, 8, u"太郎"}, {2, 5, u"花子"}, {3, 5, u"次郎"},
                                   {4, 9, u"三郎"}, {5, 3, u"五郎"}});
    }
    // Returns only each row's text for one level's ranking. The defaults show every grade and take
    // student 2 (花子) as the current one, so only 花子's rows carry the ● marks.
    std::vector<QString> rows(int level, RankingKind kind, const QString& filter = u"全学年"_s,
                              int current = 2)
    {
        const RowContext ctx{roster, current, filter};
        std::vector<QString> out;
        for (const ViewRow& r : rankLevel(tables, ctx, level, kind).rows)
            out.push_back(r.text);
        return out;
    }
};

// The two 40s share rank 1, and the 50 takes rank 3, its position, not 2. Students without a time
// still get rows, with "--" in place of a rank and dashes in place of a time.
TEST_F(Ranking, equalBestTimesShareARankAndTheNextTimeTakesItsPosition)
{
    add(2, 2, 40, kWednesday);
    add(3, 2, 40, kWednesday);
    add(1, 2, 50, kWednesday);
    count(kWednesday);
    EXPECT_EQ(rows(2, RankingKind::BestTime),
              (std::vector<QString>{u" 1●花子　　　    40 ●"_s, u" 1⑤次郎　　　    40 　"_s,
                                    u" 3Ⅱ太郎　　　    50 　"_s, u"--Ⅲ三郎　　　------ 　"_s,
                                    u"--③五郎　　　------ 　"_s}));
}

// Student 1's 25 stays rank 1 even where the filter hides that row, so the two 30s show rank 2 and
// the 45 shows rank 4. A filter that nobody passes yields an empty list, not a placeholder row.
TEST_F(Ranking, aFilterHidesRows_butRanksStillCountEveryStudent)
{
    add(1, 1, 25, kWednesday); // junior high, rank 1
    add(2, 1, 30, kWednesday);
    add(3, 1, 30, kWednesday);
    add(5, 1, 45, kWednesday);
    count(kWednesday);
    EXPECT_EQ(rows(1, RankingKind::BestTime, u"小学生全体"_s),
              (std::vector<QString>{u" 2●花子　　　    30 ●"_s, u" 2⑤次郎　　　    30 　"_s,
                                    u" 4③五郎　　　    45 　"_s}));
    EXPECT_EQ(rows(1, RankingKind::BestTime, u"中２"_s),
              (std::vector<QString>{u" 1Ⅱ太郎　　　    25 　"_s}));
    EXPECT_TRUE(rows(1, RankingKind::BestTime, u"高１"_s).empty()) << "not an item: nobody passes";
}

TEST_F(Ranking, unfinishedBestTimesAreShownAsTheirCodes)
{
    // Each add gives student, level, time and date; the rows of the level passed to rows() show
    // these records.
    add(1, 1, 6000, kWednesday); // only a give-up: its best is the code
    add(2, 1, 99998, kWednesday);
    count(kWednesday);
    // As plain numbers, 6000 ranks ahead of 99998. 6000 is printed as a number, while 99998 shows
    // as *失敗*.
    const auto r = rows(1, RankingKind::BestTime);
    EXPECT_EQ(r[0], u" 1Ⅱ太郎　　　  6000 　"_s);
    EXPECT_EQ(r[1], u" 2●花子　　　*失敗* ●"_s);
}

TEST_F(Ranking, pointsRankByAllTimeOrTodayAndTieOnTheRankedFigureOnly)
{
    // Attempts dated yesterday count in the all-time figure but not in today's.
    const QDateTime yesterday = kWednesday.addDays(-1);
    add(1, 1, 60, yesterday); // 11
    add(1, 1, 60, yesterday); // 11 -> total 22, today 0
    add(2, 1, 60, kWednesday); // 11 today
    add(2, 1, 120, yesterday); // 5 -> total 16, today 11
    add(3, 1, 120, kWednesday); // 5 today
    add(3, 1, 60, yesterday);  // 11 -> total 16, today 5
    count(kWednesday);
    // Rows show today/total. The ranked figure alone decides ties: 花子 and 次郎 both rank 2 on 16
    // even though their today figures are 11 and 5. Tied students appear in student-number order.
    EXPECT_EQ(rows(1, RankingKind::CumulativePoints),
              (std::vector<QString>{u" 1Ⅱ太郎　　　  0/   22"_s, u" 2●花子　　　 11/   16"_s,
                                    u" 2⑤次郎　　　  5/   16"_s, u" 4Ⅲ三郎　　　  0/    0"_s,
                                    u" 4③五郎　　　  0/    0"_s}));
    // Ranked by today, 太郎's 22 in total does not lift him above the two students with nothing: all
    // three share rank 3 at 0 today.
    EXPECT_EQ(rows(1, RankingKind::TodayPoints),
              (std::vector<QString>{u" 1●花子　　　 11/   16"_s, u" 2⑤次郎　　　  5/   16"_s,
                                    u" 3Ⅱ太郎　　　  0/   22"_s, u" 3Ⅲ三郎　　　  0/    0"_s,
                                    u" 3③五郎　　　  0/    0"_s}));
}

TEST_F(Ranking, bestTimeRankingsLeaveOutPracticeLevels)
{
    levels.level(3).name = u"練習問題"_s;
    add(1, 3, 30, kWednesday);
    count(kWednesday);
    const RowContext ctx{roster, 2, u"全学年"_s};
    // Only one level is renamed. The best-time ranking leaves its entry without rows even though
    // student 1 has a time there, while the points ranking still lists all five students at that
    // same entry.
    const auto byTime = rankAllLevels(tables, ctx, levels, RankingKind::BestTime);
    ASSERT_EQ(byTime.size(), 5u);
    EXPECT_TRUE(byTime[3].rows.empty());
    EXPECT_EQ(byTime[1].rows.size(), 5u);
    EXPECT_EQ(rankAllLevels(tables, ctx, levels, RankingKind::CumulativePoints)[3].rows.size(), 5u);
}

struct FieldCase {
    const char* name;
    QString actual;
    QString expected;
};

class RowFields : public testing::TestWithParam<FieldCase> {};

// The actual values are computed when the suite is built, so this test only compares strings
// already made.
TEST_P(RowFields, areFilledAsTheRowsShowThem)
{
    EXPECT_EQ(GetParam().actual, GetParam().expected);
}

// Student 7's name has seven characters and student 8's has two Latin letters; grade 10 is one
// that shows no mark.
Roster longNames()
{
    return test::makeRoster({{7, 1, u"長谷川五右衛門"}, {8, 10, u"ab"}});
}

// Names are fitted to five characters: cut to five, or padded with ideographic spaces, with a
// Latin letter counting as one character. rightNumber pads to a minimum width but never cuts.
// Grades 0 and 10 both show a single ideographic space.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowFields,
    testing::Values(FieldCase{"longNameIsCut", rowName(longNames(), 7), u"長谷川五右"_s},
                    FieldCase{"shortNameIsPaddedWithIdeographicSpaces", rowName(longNames(), 8),
                              u"ab　　　"_s},
                    FieldCase{"unknownStudentHasABlankName", rowName(longNames(), 9),
                              u"　　　　　"_s},
                    FieldCase{"wideNumbersAreNotCut", rightNumber(123, 2), u"123"_s},
                    FieldCase{"narrowNumbersArePadded", rightNumber(7, 3), u"  7"_s},
                    FieldCase{"elementaryMark", gradeMark(1), u"①"_s},
                    FieldCase{"juniorHighMark", gradeMark(9), u"Ⅲ"_s},
                    FieldCase{"highSchoolHasNoMark", gradeMark(10), u"　"_s},
                    FieldCase{"kindergartenHasNoMark", gradeMark(0), u"　"_s}),
    kz::test::ByName());

} // namespace
} // namespace kz
