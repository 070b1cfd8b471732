#pragma once
// The lists of the results browser (seisekitime1): which view shows which rows in every level's
// list, for a given student, view, grade filter, period and present moment. The screen only
// displays the rows.

#include "results/ranking.h"
#include "results/resultsfile.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace kz {

enum class ViewKind {
    Time,          // "ﾀｲﾑ表示"
    Points,        // "ﾎﾟｲﾝﾄ表示"
    PersonalTimes, // "個人ﾀｲﾑ"
};

// The three list buttons: 1 best / cumulative, 2 today, 3 all of a period.
enum class ListChoice { First = 1, Second = 2, Third = 3 };

struct ViewRequest {
    ViewKind kind = ViewKind::Points;
    ListChoice list = ListChoice::First;
    int period = 3;                       // 1-5, the period selector (item k gives k + 1)
    QString gradeFilter = allGradesItem();
};

// Records the views look at: the today view the last 1000 of the file, the period,
// personal-times and graph views the last 20000.
constexpr qint64 kTodayWindow = 1000;
constexpr qint64 kPeriodWindow = 20000;
// The personal-times view and the graph look back this many days.
constexpr int kPersonalLookBackDays = 3650;

// The view rebuilt when another grade filter is chosen: the time kind runs again, the points
// kind runs for the points kind, and the personal-times view is rebuilt as it is (it shows
// the chosen student's own records, which the filter may hide).
ViewRequest afterGradeFilterChange(const ViewRequest& current, const QString& gradeFilter);

// Captions of the list buttons in a kind ("BEST表示"… or "合計累計"…); the captions the
// buttons carry when the screen activates, before the first view is built.
QStringList listButtonCaptions(ViewKind kind);
QStringList activationListCaptions();

// The column header of the lists: "ベスト成績", "本日の成績", "獲得ポイント（今まで順位）",
// "獲得ポイント（今日の順位）", "個人別ﾀｲﾑ" or empty.
QString columnHeader(const ViewRequest& request);

// True for the views built from the period scan (the period selector is shown with them).
bool isPeriodView(const ViewRequest& request);
// The ranking a view builds, or false when the view lists records instead.
bool rankingOf(const ViewRequest& request, RankingKind* kind);

// The period selector: its five items, and the text it starts with.
QStringList periodItems();
QString periodInitialText();
// Days looked back for period 1-5 on a day of the week (Sunday = 1 … Saturday = 7).
int periodDaysBack(int period, int weekday);
// The weekday of a date counted Sunday = 1 … Saturday = 7.
int sundayFirstWeekday(const QDate& date);
// The cut-off of a period at `now` as a day count: a record is shown when its date is later.
double periodCutoff(int period, const QDateTime& now);

// What every list of the browser shows.
struct ViewInputs {
    const ResultTables& tables;
    const Roster& roster;
    const LevelTable& levels;
    int currentStudent = 0;
};

struct BrowserView {
    QString columnHeader;
    bool periodSelectorShown = false;
    bool graphButtonShown = false;
    // Rows of levels 1..levelCount (index 0 unused); a practice level's list stays empty in the
    // views that leave practice levels out (its list is never shown).
    std::vector<std::vector<ViewRow>> lists;
};

// The today view ("本日のみ"): rows of the records dated today among the last 1000 of `records`
// (records in file order, as read from the end of the file).
BrowserView todayView(const std::vector<NumberedRecord>& records, const ViewInputs& in,
                      const QString& gradeFilter, const QDateTime& now);
// The period view ("オール表示" / "すべて").
BrowserView periodView(const std::vector<NumberedRecord>& records, const ViewInputs& in,
                       const QString& gradeFilter, int period, const QDateTime& now);
// The personal-times view ("個人ﾀｲﾑ"): the current student's records of the last 3650 days.
BrowserView personalTimesView(const std::vector<NumberedRecord>& records, const ViewInputs& in,
                              const QString& gradeFilter, const QDateTime& now);
// A ranking view ("BEST表示", "合計累計", "合計本日").
BrowserView rankingView(const ViewInputs& in, const QString& gradeFilter, RankingKind kind);

// Any view. `records` are needed by the record views only (see recordsNeeded).
BrowserView buildView(const ViewRequest& request, const ViewInputs& in,
                      const std::vector<NumberedRecord>& records, const QDateTime& now);
// How many records at the end of the file a view needs (0 for the rankings).
qint64 recordsNeeded(const ViewRequest& request);
// Reads those records (waiting while another PC writes; DataError when the file cannot be
// read) and builds the view.
BrowserView buildView(const ViewRequest& request, const ViewInputs& in, const ResultsFile& file,
                      const QDateTime& now);

// The request every activation starts with: points, cumulative ranking, the given filter.
ViewRequest activationRequest(const QString& gradeFilter, int period);

} // namespace kz
