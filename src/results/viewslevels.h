#pragma once
// The level strip of the results browser: which level buttons are enabled, where the
// "やりすぎ禁止" notice stands, the keys, the start captions, and the header and per-level
// counter lines.

#include "config/leveltable.h"
#include "config/teacherrights.h"
#include "results/resulttables.h"
#include "roster/roster.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace kz {

struct LevelButtonState {
    bool practice = false;        // a practice level (caption contains "練")
    bool enabled = false;         // the start button may be used
    bool banNotice = false;       // "やりすぎ禁止" covers the start button
    bool practiceButton = false;  // "練習" is shown (odd levels)
    bool listShown = false;       // the results list is shown (never for practice levels)
};

struct LevelStrip {
    std::vector<LevelButtonState> levels; // 1..levelCount, index 0 unused

    int levelCount() const { return int(levels.size()) - 1; }
    // A drill may start at `level`: its button is enabled and no "やりすぎ禁止" notice covers
    // it. The keys go through this test too, so a covered level cannot be started by its key.
    bool mayStart(int level) const;
    // "練習" may start at `level`: the level offers it and its button is enabled. The notice does
    // not block it, since practice records nothing.
    bool mayPractise(int level) const;
};

// The level rules of the browser for `student`; `studentName` is TeacherRights::ruleName (the
// name "先生" opens every level).
LevelStrip levelRules(const ResultTables& tables, const LevelTable& levels, int student,
                      const QString& studentName);

// The browser's keys: "1"-"9" start levels 1-9, "a"-"d" levels 10-13 (a level above the
// content's levels does nothing), "0" goes back.
struct KeyCommand {
    enum class Action { None, Start, Back };
    Action action = Action::None;
    int level = 0;
};
KeyCommand keyCommand(QChar key, int levelCount);

// The start button's caption: "ｽﾀｰﾄ(&3)", "ｽﾀｰﾄ(&3)by" + the maker's trimmed name when the
// worksheet was made by a student of this school, "ｽﾀｰﾄ(&3)by他塾生" when by another school's.
// "&" marks the access key.
QString startButtonCaption(int level, const QString& worksheetFile, const QString& orgCode,
                           const Roster& roster);

// The lines of the header.
struct HeaderLines {
    QString nameLine;        // trimmed name, " ", full-width grade label
    QString numberLine;      // number, ":", orgName
    QString title;           // the catalogue title
    int titlePointSize = 24; // 20 when the title is longer than 9 characters
    QString minutesLine;     // "起動後" N "分"
    QString todayTotalLine;  // "本日総回数＝" N "回"
};
HeaderLines headerLines(const ResultTables& tables, const Roster& roster, int student,
                        const QString& studentName, const QString& orgName,
                        const QString& catalogueTitle, const QDateTime& nameChosenAt,
                        const QDateTime& now);
// "起動後" followed by the whole minutes since the name was chosen and "分".
QString minutesLine(const QDateTime& nameChosenAt, const QDateTime& now);
// The moment the name was chosen, from the seconds since midnight the selection screen noted; a
// name chosen before midnight lies on the day before.
QDateTime nameChosenMoment(int secondsSinceMidnight, const QDateTime& now);

// The lines of one level's column.
struct LevelLines {
    QString startCaption;
    QString targetLine;  // "目標=120秒 3回/30点(×1.5)" or "目標=120秒 --------"
    QString recentLine;  // "最近7日=2回 / 15点"
    QString todayHeader = QStringLiteral("今日");
    QString totalHeader = QStringLiteral("今まで");
    QString todayLine;   // "2回/15点" or "-----"
    QString totalLine;   // "5回/40点" or "------"
};
LevelLines levelLines(const ResultTables& tables, const LevelTable& levels, int level, int student,
                      const QString& orgCode, const Roster& roster);
// A number in its plain decimal form (a multiplier such as 1.5, days such as 7).
QString plainNumber(double value);

// The columns of the level strip, in screen units of 1/1440 inch.
struct StripLayout {
    int columnWidth = 0;
    bool scrollBar = false;
    int scrollMin = 1;
    int scrollMax = 1;
};
StripLayout stripLayout(int levelCount);
// The left edge of level l's column, from the first column, at the given scroll value.
int columnOffset(const StripLayout& layout, int level, int scrollValue);

} // namespace kz
