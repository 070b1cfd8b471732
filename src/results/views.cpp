/*
 * Builds the rows of every level's list in the results browser, either from result records read
 * off the end of the results file or from the rankings in the result tables. buildView picks the
 * builder from the request. The three ranking combinations go to rankingView, which needs no
 * records. Personal times, today's times and the period scan each walk the last window of records
 * through forEachListed, filter by date and by RowPeople, and format a fixed-width row per record.
 * recordsNeeded and the file overload of buildView read only as many records as the chosen view
 * looks at, and the remaining functions supply captions, headers and period cut-offs.
 */
#include "results/views.h"

#include "fieldfile/dates.h"
#include "results/scoring.h"

namespace kz {
namespace {

constexpr int kTimeRanOutFrom = 90000; // rows of attempts whose time ran out

// The records of the last `window` of `records` that can be placed on a list of the browser.
template <typename Fn>
void forEachListed(const std::vector<NumberedRecord>& records, qint64 window,
                   const LevelTable& levels, Fn fn)
{
    const size_t n = records.size();
    // Only the last `window` records are looked at, or all of them when there are fewer. For
    // example, 25000 records with a window of 20000 start at index 5000.
    const size_t first = n > size_t(window) ? n - size_t(window) : 0;
    for (size_t i = first; i < n; ++i) {
        const ResultRecord& r = records[i].record;
        // Records with a problem, or with a level outside 1..levelCount, are dropped before fn
        // sees them.
        if (recordProblem(r) || r.level < 1 || r.level > levels.levelCount)
            continue;
        fn(r);
    }
}

BrowserView emptyView(const LevelTable& levels)
{
    BrowserView v;
    // Holds one list per level plus an unused slot 0. The count is clamped to 0..kMaxLevel so a
    // bad table cannot size the vector below zero or past the level limit.
    v.lists.resize(size_t(qBound(0, levels.levelCount, kMaxLevel)) + 1);
    return v;
}

void appendTwoDigits(QString& out, int value)
{
    // Only the last two digits are written, zero-padded: 7 gives "07" and 123 gives "23".
    out += QChar(char16_t(u'0' + value / 10 % 10));
    out += QChar(char16_t(u'0' + value % 10));
}

// "yyyy/mm/dd", or its last five characters "mm/dd".
void appendDate(QString& out, double recordDate, bool withYear)
{
    const QDate d = dates::toDate(recordDate);
    if (withYear) {
        appendNumber(out, d.year(), 4);
        out += u'/';
    }
    appendTwoDigits(out, d.month());
    out += u'/';
    appendTwoDigits(out, d.day());
}

// "09:05" (two-digit hours), or "9:05:03" as the platform writes a time of day.
void appendClock(QString& out, double recordTime, bool seconds)
{
    const QTime t = dates::toTime(recordTime);
    if (seconds)
        appendNumber(out, t.hour(), 1);
    else
        appendTwoDigits(out, t.hour());
    out += u':';
    appendTwoDigits(out, t.minute());
    if (seconds) {
        out += u':';
        appendTwoDigits(out, t.second());
    }
}

// The stored seconds (or code) followed by "秒", right-aligned in 5.
void appendTime(QString& out, int resultTime)
{
    appendNumber(out, resultTime, 4);
    out += QChar(u'秒');
}

} // namespace

// Only the filter changes; kind, list and period are kept, so the same view is rebuilt under the
// new filter.
ViewRequest afterGradeFilterChange(const ViewRequest& current, const QString& gradeFilter)
{
    ViewRequest next = current;
    next.gradeFilter = gradeFilter;
    return next;
}

QStringList listButtonCaptions(ViewKind kind)
{
    if (kind == ViewKind::Points)
        return {QStringLiteral("合計累計"), QStringLiteral("合計本日"), QStringLiteral("すべて")};
    return {QStringLiteral("BEST表示"), QStringLiteral("本日のみ"), QStringLiteral("オール表示")};
}

QStringList activationListCaptions()
{
    return {QStringLiteral("累計順"), QStringLiteral("本日順")};
}

QString columnHeader(const ViewRequest& request)
{
    // The third list of Time and of Points (the period views) gets an empty header, because those
    // views show the period selector instead.
    switch (request.kind) {
    case ViewKind::PersonalTimes:
        return QStringLiteral("個人別ﾀｲﾑ");
    case ViewKind::Time:
        if (request.list == ListChoice::First)
            return QStringLiteral("ベスト成績");
        if (request.list == ListChoice::Second)
            return QStringLiteral("本日の成績");
        return {};
    case ViewKind::Points:
        if (request.list == ListChoice::First)
            return QStringLiteral("獲得ポイント（今まで順位）");
        if (request.list == ListChoice::Second)
            return QStringLiteral("獲得ポイント（今日の順位）");
        return {};
    }
    return {};
}

bool isPeriodView(const ViewRequest& request)
{
    // The personal-times view also scans the record window, but it is not a period view: it has
    // its own fixed look-back and no selector.
    return request.kind != ViewKind::PersonalTimes && request.list == ListChoice::Third;
}

bool rankingOf(const ViewRequest& request, RankingKind* kind)
{
    RankingKind k;
    if (request.kind == ViewKind::Points && request.list == ListChoice::First)
        k = RankingKind::CumulativePoints;
    else if (request.kind == ViewKind::Points && request.list == ListChoice::Second)
        k = RankingKind::TodayPoints;
    else if (request.kind == ViewKind::Time && request.list == ListChoice::First)
        k = RankingKind::BestTime;
    else
        return false;
    // kind may be null when only the yes/no answer is wanted, as in recordsNeeded.
    if (kind)
        *kind = k;
    return true;
}

QStringList periodItems()
{
    return {QStringLiteral("　　　今週の全成績"), QStringLiteral("　　先週からの全成績"),
            QStringLiteral("　　１ヶ月間の全成績"), QStringLiteral("　　１年間の全成績"),
            QStringLiteral("　　今までの全成績\"")};
}

QString periodInitialText()
{
    return QStringLiteral("　　１ヶ月間の全成績");
}

int periodDaysBack(int period, int weekday)
{
    const bool sunday = weekday == 1;
    // Period 1 goes back to this week's Sunday: a Wednesday (4) gives 3 days, and a Sunday gives a
    // full 7. Period 2 adds a week, so a Wednesday gives 10. Any period other than 1-4 gives 3650.
    switch (period) {
    case 1:
        return sunday ? 7 : weekday - 1;
    case 2:
        return sunday ? 14 : weekday - 1 + 7;
    case 3:
        return 30;
    case 4:
        return 365;
    default:
        return 3650;
    }
}

int sundayFirstWeekday(const QDate& date)
{
    // Examples: Sunday gives 7 % 7 + 1 = 1, Monday gives 1 % 7 + 1 = 2, and Saturday gives 6 % 7 +
    // 1 = 7.
    return date.dayOfWeek() % 7 + 1; // Qt counts Monday = 1 … Sunday = 7
}

double periodCutoff(int period, const QDateTime& now)
{
    // The callers keep a record only when its date is strictly later than this value.
    return dates::fromDateTime(now) - periodDaysBack(period, sundayFirstWeekday(now.date()));
}

BrowserView todayView(const std::vector<NumberedRecord>& records, const ViewInputs& in,
                      const QString& gradeFilter, const QDateTime& now)
{
    BrowserView v = emptyView(in.levels);
    v.columnHeader = QStringLiteral("本日の成績");
    RowPeople people({in.roster, in.currentStudent, gradeFilter});
    const QDate today = now.date();
    // Only the last 1000 records are scanned, so on a busy day the earliest of today's attempts
    // can fall outside the window and go unlisted.
    forEachListed(records, kTodayWindow, in.levels, [&](const ResultRecord& r) {
        if (dates::toDate(r.recordDate) != today || !people.passes(r.studentNumber))
            return;
        QString row;
        row.reserve(24);
        // A time-out shows a cross instead of seconds and has no points column. Other rows end
        // with base points, written three wide.
        if (r.resultTime >= kTimeRanOutFrom) {
            row += QStringLiteral("　　× ");
            appendClock(row, r.recordTime, false);
            row += people.markName(r.studentNumber);
        } else {
            appendTime(row, r.resultTime);
            row += u' ';
            appendClock(row, r.recordTime, false);
            row += people.markName(r.studentNumber);
            // The points are recomputed from the level's current target time, so they follow the
            // table as it stands now rather than as it was at the attempt.
            const int target = in.levels.level(r.level).setting.targetTime;
            appendNumber(row, basePoints(r.resultTime, target), 3);
        }
        // Rows keep the file order of the records, older first.
        v.lists[size_t(r.level)].push_back({row, r.studentNumber});
    });
    return v;
}

BrowserView periodView(const std::vector<NumberedRecord>& records, const ViewInputs& in,
                       const QString& gradeFilter, int period, const QDateTime& now)
{
    BrowserView v = emptyView(in.levels);
    v.periodSelectorShown = true;
    RowPeople people({in.roster, in.currentStudent, gradeFilter});
    const double cutoff = periodCutoff(period, now);
    forEachListed(records, kPeriodWindow, in.levels, [&](const ResultRecord& r) {
        // Written as !(date > cutoff) so that a NaN date is dropped too; a plain <= test would let
        // it through.
        if (!(r.recordDate > cutoff) || !people.passes(r.studentNumber))
            return;
        QString row;
        row.reserve(24);
        // Without its time, but as wide as a time ("  85秒"), so the dates stay in one column.
        if (r.resultTime >= kTimeRanOutFrom)
            row += QStringLiteral("    　");
        else
            appendTime(row, r.resultTime);
        row += u' ';
        appendDate(row, r.recordDate, false);
        row += people.markName(r.studentNumber);
        const int target = in.levels.level(r.level).setting.targetTime;
        // Unlike the today view, a timed-out row still gets the points column.
        appendNumber(row, basePoints(r.resultTime, target), 3);
        v.lists[size_t(r.level)].push_back({row, r.studentNumber});
    });
    return v;
}

BrowserView personalTimesView(const std::vector<NumberedRecord>& records, const ViewInputs& in,
                              const QString& gradeFilter, const QDateTime& now)
{
    BrowserView v = emptyView(in.levels);
    v.columnHeader = QStringLiteral("個人別ﾀｲﾑ");
    v.graphButtonShown = true;
    // This view looks back a fixed number of days and ignores the selected period.
    const double cutoff = dates::fromDateTime(now) - kPersonalLookBackDays;
    // The filter is tested once, against the current student's grade. If the filter hides that
    // student, every list stays empty.
    const bool passes = gradePassesFilter(in.roster.gradeOf(in.currentStudent), gradeFilter);
    forEachListed(records, kPeriodWindow, in.levels, [&](const ResultRecord& r) {
        if (!passes || r.studentNumber != in.currentStudent || !(r.recordDate > cutoff))
            return;
        QString row;
        row.reserve(24);
        appendDate(row, r.recordDate, true);
        row += u' ';
        appendClock(row, r.recordTime, true);
        // A time-out row ends after the clock, with no time column.
        if (r.resultTime < kTimeRanOutFrom)
            appendTime(row, r.resultTime);
        v.lists[size_t(r.level)].push_back({row, r.studentNumber});
    });
    return v;
}

BrowserView rankingView(const ViewInputs& in, const QString& gradeFilter, RankingKind kind)
{
    BrowserView v = emptyView(in.levels);
    ViewRequest request;
    // Rebuilds the request this ranking comes from so that columnHeader matches the button:
    // BestTime maps to Time/First, TodayPoints to Points/Second, and CumulativePoints to
    // Points/First.
    request.kind = kind == RankingKind::BestTime ? ViewKind::Time : ViewKind::Points;
    request.list = kind == RankingKind::TodayPoints ? ListChoice::Second : ListChoice::First;
    v.columnHeader = columnHeader(request);
    const RowContext ctx{in.roster, in.currentStudent, gradeFilter};
    std::vector<LevelRanking> all = rankAllLevels(in.tables, ctx, in.levels, kind);
    // Only levels present in both the ranking and the view are moved. Slot 0 is skipped, and
    // surplus levels on either side are dropped.
    for (size_t l = 1; l < all.size() && l < v.lists.size(); ++l)
        v.lists[l] = std::move(all[l].rows);
    return v;
}

qint64 recordsNeeded(const ViewRequest& request)
{
    // Rankings come from the tables, so they read no records. The today view reads 1000 records,
    // and the personal-times and period views read 20000.
    if (rankingOf(request, nullptr))
        return 0;
    if (request.kind == ViewKind::Time && request.list == ListChoice::Second)
        return kTodayWindow;
    return kPeriodWindow;
}

BrowserView buildView(const ViewRequest& request, const ViewInputs& in,
                      const std::vector<NumberedRecord>& records, const QDateTime& now)
{
    RankingKind kind;
    // The tests run in the same order as rankingOf and recordsNeeded. Time/Second is the today
    // view, and whatever remains (a Third list) is the period view.
    if (rankingOf(request, &kind))
        return rankingView(in, request.gradeFilter, kind);
    if (request.kind == ViewKind::PersonalTimes)
        return personalTimesView(records, in, request.gradeFilter, now);
    if (request.kind == ViewKind::Time && request.list == ListChoice::Second)
        return todayView(records, in, request.gradeFilter, now);
    return periodView(records, in, request.gradeFilter, request.period, now);
}

BrowserView buildView(const ViewRequest& request, const ViewInputs& in, const ResultsFile& file,
                      const QDateTime& now)
{
    const qint64 needed = recordsNeeded(request);
    // A ranking skips the file read entirely.
    const std::vector<NumberedRecord> records = needed > 0 ? file.readLast(needed)
                                                           : std::vector<NumberedRecord>{};
    return buildView(request, in, records, now);
}

ViewRequest activationRequest(const QString& gradeFilter, int period)
{
    ViewRequest r;
    r.kind = ViewKind::Points;
    r.list = ListChoice::First;
    // The period is carried along so the selector keeps its choice, although the points ranking
    // built first does not use it.
    r.period = period;
    r.gradeFilter = gradeFilter;
    return r;
}

} // namespace kz
