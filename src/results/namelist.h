#pragma once
// The name list of the selection screen: one line per listed student with today's and all-time
// counts or points, the hidden companion lines that carry the student numbers, and the rules
// that turn a clicked line into the name and number labels.

#include "roster/roster.h"

#include <QString>
#include <QStringList>

namespace kz {

class ResultTables;

// The four display modes, in the order of the option buttons.
namespace namemode {
inline constexpr int CountsTodayTotal = 1;  // "回数(今日／今まで）"
inline constexpr int PointsTodayTotal = 2;  // "ポイント（今日／今まで）" (the default)
inline constexpr int TodayPointsCount = 3;  // "本日（ポイント／回数）"
inline constexpr int TotalPointsCount = 4;  // "今まで（ポイント／回数）"
} // namespace namemode

// The captions of the four option buttons, mode 1 first.
QStringList displayModeCaptions();

// A student's figures summed over levels 1-35.
struct StudentFigures {
    qint64 todayCount = 0;
    qint64 todayPoints = 0;
    qint64 totalCount = 0;
    qint64 totalPoints = 0;
};

StudentFigures studentFigures(const ResultTables& tables, int studentNumber);

// The four columns. A zero is shown as blanks of the same width on screen: a half-width blank
// for each digit place, a full-width blank for "回".
QString todayCountColumn(qint64 n);   // "  3回", 0: five spaces
QString todayPointsColumn(qint64 n);  // "  12", 0: two spaces and "　"
QString totalCountColumn(qint64 n);   // "   45回", 0: five spaces and "　"
QString totalPointsColumn(qint64 n);  // "    678", 0: seven spaces

// The two figures of a display mode separated by "/" (mode outside 1-4: mode 2).
QString figureColumns(const StudentFigures& f, int displayMode);

// The line kept in the hidden sorted list: cohort year in four digits, half-width grade label,
// " ", the trimmed name, full-width spaces up to 9 characters for label, blank and name (11 when
// the grade is 0 or below and the mode is not 2), the figures, "*" and the student number.
QString sortedLine(const RosterEntry& entry, int schoolYear, const StudentFigures& f,
                   int displayMode);

class NameList {
public:
    static QString header() { return QStringLiteral("－－－－－－"); }
    static QString noNameLabel() { return QStringLiteral("名前を選びなさい"); }

    QStringList lines;      // the name list; lines[0] is the header
    QStringList companion;  // companion[i - 1] belongs to lines[i]: the line, "*" and the number
    QStringList sorted;     // every listed student before the grade filter, in text order

    int studentCount() const { return int(lines.size()) - 1; }

    // A click on line i: the first ten characters of the trimmed line, trimmed; the header (or a
    // line outside the list) gives "名前を選びなさい".
    QString nameLabelOnClick(int line) const;
    // A double click: the trimmed text before the first "/".
    QString nameLabelOnDoubleClick(int line) const;
    // The number label: the text after "*" in the companion line; empty for the header.
    QString numberLabel(int line) const;
    // The student number of line i, 0 for the header or a line outside the list.
    int studentNumberAt(int line) const;
    // The line of a student, -1 when not listed.
    int lineOf(int studentNumber) const;
};

// 名簿表示: rebuilds the name list from the listed entries of the roster and the aggregates of
// the last countAttempts (taken at the present moment), for a display mode 1-4 and a grade
// filter item ("全学年", "中学生全体", "小３" …).
NameList 名簿表示(const Roster& roster, const ResultTables& tables, int displayMode,
                  const QString& gradeFilter);

} // namespace kz
