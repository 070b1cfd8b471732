// The record views of the browser (today, period, personal times), their windows on the results
// file, the period look-back and the choice of view.
#include "casenames.h"
#include "results/views.h"
#include "viewsfixture.h"

namespace kz {
namespace {

using test::kSunday;
using test::kWednesday;

// The day daysBack days before day, at h:m:s; the time of day of day itself is dropped.
QDateTime at(const QDateTime& day, int daysBack, int h, int m, int s = 0)
{
    return QDateTime(day.date().addDays(-daysBack), QTime(h, m, s));
}

class Views : public test::School {
protected:
    void SetUp() override
    {
        roster = test::makeRoster({{1, 8, u"太郎"}, {2, 5, u"花子"}, {3, 5, u"次郎"}});
    }
    ViewInputs inputs() const { return {tables, roster, levels, 2}; }
    static std::vector<QString> texts(const std::vector<ViewRow>& rows)
    {
        std::vector<QString> out;
        for (const ViewRow& r : rows)
            out.push_back(r.text);
        return out;
    }
    // Encodes one record once and appends n copies; the reserve keeps 19999 appends from growing
    // the buffer again and again.
    void addMany(int n, int student, int level, int time, const QDateTime& when)
    {
        const QByteArray one = ResultRecord::make(when, student, level, time, {}).encode();
        store.bytes.reserve(store.bytes.size() + n * one.size());
        for (int i = 0; i < n; ++i)
            store.bytes += one;
    }
};

// ---- period look-back ---------------------------------------------------------------------

struct LookBack {
    int period;
    int weekday; // Sunday = 1
    // The number of days periodDaysBack is expected to give for that period and weekday.
    int days;
};

class PeriodDays : public testing::TestWithParam<LookBack> {};

TEST_P(PeriodDays, lookBackByTheWeekday)
{
    EXPECT_EQ(periodDaysBack(GetParam().period, GetParam().weekday), GetParam().days);
}

// In these cases period 2 looks back 7 days more than period 1 on the same weekday (7 and 14 on
// Sunday, 3 and 10 on weekday 4), while periods 3, 4 and 5 give 30, 365 and 3650 on the weekdays
// tried.
INSTANTIATE_TEST_SUITE_P(Cases, PeriodDays,
                         testing::Values(LookBack{1, 1, 7}, LookBack{2, 1, 14}, LookBack{1, 4, 3},
                                         LookBack{2, 4, 10}, LookBack{1, 2, 1}, LookBack{2, 7, 13},
                                         LookBack{3, 4, 30}, LookBack{4, 1, 365},
                                         LookBack{5, 4, 3650}),
                         [](const auto& i) { return test::caseName(QStringLiteral("period %1 on weekday %2").arg(i.param.period).arg(i.param.weekday)); });

TEST(PeriodSelector, itemsAndWeekdays)
{
    // Weekdays are numbered from Sunday as 1, so Wednesday is 4.
    EXPECT_EQ(sundayFirstWeekday(kSunday.date()), 1);
    EXPECT_EQ(sundayFirstWeekday(kWednesday.date()), 4);
    const QStringList items = periodItems();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0], u"　　　今週の全成績"_s);
    EXPECT_EQ(items[4], u"　　今までの全成績\""_s);
    EXPECT_EQ(periodInitialText(), items[2]);
}

// ---- period view --------------------------------------------------------------------------

TEST_F(Views, thisWeekOnWednesdayShowsMondayOnwardAndSkipsLevelsBeyondTheContent)
{
    add(2, 1, 85, at(kWednesday, 2, 9, 0));      // Monday
    add(1, 1, 99999, at(kWednesday, 2, 9, 30));  // Monday, time ran out
    add(3, 1, 70, at(kWednesday, 3, 23, 0));     // Sunday: before the cut-off
    add(3, 5, 70, at(kWednesday, 0, 9, 0));      // level 5 of a 4-level content
    add(3, 2, 5000, at(kWednesday, 0, 9, 0));    // disqualified today
    const BrowserView v = periodView(records(), inputs(), u"全学年"_s, 1, kWednesday);
    EXPECT_TRUE(v.periodSelectorShown);
    EXPECT_TRUE(v.columnHeader.isEmpty());
    // One list per level from 0 to 4 for a four-level content, which is why the level 5 record
    // appears in no list.
    ASSERT_EQ(v.lists.size(), 5u);
    // On level 1 the faster time is listed first, and the attempt whose time ran out shows no
    // time.
    EXPECT_EQ(texts(v.lists[1]),
              (std::vector<QString>{u"  85秒 12/07●花子　　　  6"_s,
                                    u"    　 12/07Ⅱ太郎　　　  0"_s}));
    EXPECT_EQ(texts(v.lists[2]), (std::vector<QString>{u"5000秒 12/09⑤次郎　　　  0"_s}));
}

TEST_F(Views, lastWeekOnSundayLooksBackFourteenDaysToTheHour)
{
    add(3, 1, 60, at(kSunday, 14, 11, 0)); // 14 days ago, later in the day: the date is midnight
    add(3, 1, 61, at(kSunday, 13, 8, 0));
    const BrowserView v = periodView(records(), inputs(), u"全学年"_s, 2, kSunday);
    EXPECT_EQ(texts(v.lists[1]), (std::vector<QString>{u"  61秒 11/30⑤次郎　　　 10"_s}));
}

TEST_F(Views, periodViewFiltersByGrade)
{
    add(1, 1, 60, kWednesday);
    add(3, 1, 60, kWednesday);
    // The grade filter leaves only student 1's record of the two made at the same moment.
    const BrowserView v = periodView(records(), inputs(), u"中学生全体"_s, 3, kWednesday);
    EXPECT_EQ(texts(v.lists[1]), (std::vector<QString>{u"  60秒 12/09Ⅱ太郎　　　 11"_s}));
}

TEST_F(Views, periodViewLooksAtTheLast20000RecordsOnly)
{
    add(1, 1, 60, kWednesday);
    // Together with the first record this makes exactly 20000; the record added below pushes the
    // first one out of the window read.
    addMany(19999, 3, 4, 60, kWednesday);
    EXPECT_EQ(periodView(records(), inputs(), u"全学年"_s, 5, kWednesday).lists[1].size(), 1u)
        << "20000 records: all are read";
    addMany(1, 3, 4, 60, kWednesday);
    EXPECT_TRUE(periodView(records(), inputs(), u"全学年"_s, 5, kWednesday).lists[1].empty())
        << "20001 records: the first is not read";
}

// ---- today view ---------------------------------------------------------------------------

TEST_F(Views, todayViewRows)
{
    add(2, 1, 85, at(kWednesday, 0, 10, 5));
    add(1, 1, 99999, at(kWednesday, 0, 9, 7));
    add(3, 1, 60, at(kWednesday, 1, 10, 0)); // yesterday
    add(0, 1, 85, at(kWednesday, 0, 11, 0)); // a record without a student
    const BrowserView v = todayView(records(), inputs(), u"全学年"_s, kWednesday);
    EXPECT_EQ(v.columnHeader, u"本日の成績"_s);
    EXPECT_FALSE(v.periodSelectorShown);
    // The record without a student is listed with a blank name under all grades but dropped by a
    // grade filter, and yesterday's record appears in neither list.
    EXPECT_EQ(texts(v.lists[1]),
              (std::vector<QString>{u"  85秒 10:05●花子　　　  6"_s, u"　　× 09:07Ⅱ太郎　　　"_s,
                                    u"  85秒 11:00　　　　　　  6"_s}));
    EXPECT_EQ(texts(todayView(records(), inputs(), u"小学生全体"_s, kWednesday).lists[1]),
              (std::vector<QString>{u"  85秒 10:05●花子　　　  6"_s}));
}

TEST_F(Views, todayViewLooksAtTheLast1000RecordsOnly)
{
    // Same window test as the period view's, at 1000 records: 999 more keep the first in, one
    // further pushes it out.
    add(1, 1, 60, kWednesday);
    addMany(999, 3, 4, 60, kWednesday);
    EXPECT_EQ(todayView(records(), inputs(), u"全学年"_s, kWednesday).lists[1].size(), 1u);
    addMany(1, 3, 4, 60, kWednesday);
    EXPECT_TRUE(todayView(records(), inputs(), u"全学年"_s, kWednesday).lists[1].empty());
}

// ---- personal times -----------------------------------------------------------------------

TEST_F(Views, personalTimesListTheCurrentStudentsRecords)
{
    add(2, 1, 85, at(kWednesday, 2, 9, 5, 3));
    add(2, 1, 99999, at(kWednesday, 2, 9, 6, 0));
    add(2, 1, 1234, at(kWednesday, 2, 14, 6, 0));
    add(3, 1, 70, at(kWednesday, 0, 9, 0));
    // More than ten years back, so the second list stays empty below.
    add(2, 2, 70, kWednesday.addDays(-3651)); // beyond ten years
    const BrowserView v = personalTimesView(records(), inputs(), u"全学年"_s, kWednesday);
    EXPECT_EQ(v.columnHeader, u"個人別ﾀｲﾑ"_s);
    EXPECT_TRUE(v.graphButtonShown);
    // Only student 2's level 1 records appear; the timed-out one shows no time, and a four-digit
    // time fills its whole width.
    EXPECT_EQ(texts(v.lists[1]),
              (std::vector<QString>{u"2026/12/07 9:05:03  85秒"_s, u"2026/12/07 9:06:00"_s,
                                    u"2026/12/07 14:06:001234秒"_s}));
    EXPECT_TRUE(v.lists[2].empty());
    EXPECT_TRUE(personalTimesView(records(), inputs(), u"中１"_s, kWednesday).lists[1].empty());
}

// ---- choosing the view --------------------------------------------------------------------

struct ViewCase {
    const char* name;
    ViewKind kind;
    ListChoice list;
    const char16_t* header;
    bool periodSelector;
    qint64 records;
};

class ViewChoice : public testing::TestWithParam<ViewCase> {};

TEST_P(ViewChoice, headerSelectorAndRecordsRead)
{
    const ViewCase& c = GetParam();
    const ViewRequest request{c.kind, c.list, 3, u"全学年"_s};
    EXPECT_EQ(columnHeader(request), QString::fromUtf16(c.header));
    EXPECT_EQ(isPeriodView(request), c.periodSelector);
    // The best and points lists read no records (0), today's time list reads 1000, and the period
    // lists and personal times read 20000.
    EXPECT_EQ(recordsNeeded(request), c.records);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewChoice,
    testing::Values(
        ViewCase{"best", ViewKind::Time, ListChoice::First, u"ベスト成績", false, 0},
        ViewCase{"today", ViewKind::Time, ListChoice::Second, u"本日の成績", false, 1000},
        ViewCase{"all", ViewKind::Time, ListChoice::Third, u"", true, 20000},
        ViewCase{"cumulative", ViewKind::Points, ListChoice::First, u"獲得ポイント（今まで順位）",
                 false, 0},
        ViewCase{"todayPoints", ViewKind::Points, ListChoice::Second,
                 u"獲得ポイント（今日の順位）", false, 0},
        ViewCase{"allPoints", ViewKind::Points, ListChoice::Third, u"", true, 20000},
        ViewCase{"personal", ViewKind::PersonalTimes, ListChoice::First, u"個人別ﾀｲﾑ", false,
                 20000}),
    kz::test::ByName());

TEST_F(Views, buildViewReadsTheFileAndDispatches)
{
    add(2, 1, 85, at(kWednesday, 0, 10, 5));
    count(kWednesday);
    const ViewRequest today{ViewKind::Time, ListChoice::Second, 3, u"全学年"_s};
    EXPECT_EQ(texts(buildView(today, inputs(), file, kWednesday).lists[1]),
              (std::vector<QString>{u"  85秒 10:05●花子　　　  6"_s}));
    const ViewRequest best{ViewKind::Time, ListChoice::First, 3, u"全学年"_s};
    // Unlike the today view, the best view shows no time of day but a rank, the name and the best
    // time.
    const BrowserView v = buildView(best, inputs(), file, kWednesday);
    EXPECT_EQ(v.columnHeader, u"ベスト成績"_s);
    EXPECT_EQ(v.lists[1].front().text, u" 1●花子　　　    85 ●"_s);
}

TEST(ListButtons, captionsByKind)
{
    EXPECT_EQ(listButtonCaptions(ViewKind::Time),
              (QStringList{u"BEST表示"_s, u"本日のみ"_s, u"オール表示"_s}));
    EXPECT_EQ(listButtonCaptions(ViewKind::Points),
              (QStringList{u"合計累計"_s, u"合計本日"_s, u"すべて"_s}));
}

} // namespace
} // namespace kz
