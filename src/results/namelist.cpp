/*
 * Builds the name list of the selection screen from the roster and the result tables. Each listed
 * student gets a sorted line that starts with a four-digit cohort year and ends with "*" and the
 * student number. The lines are sorted as text, so the cohort year orders them first. The grade
 * filter then picks which lines reach the visible list. Each visible line is paired with a
 * companion line one position lower, and the number labels and student numbers are read back from
 * it.
 */
#include "results/namelist.h"

#include "fieldfile/text.h"
#include "results/resulttables.h"

#include <algorithm>

namespace kz {

namespace {

// Widths count characters, not cells, and padding uses full-width spaces.
constexpr int kNameWidth = 9;          // grade label, blank and name
constexpr int kWideNameWidth = 11;     // the same for grades 0 and below outside mode 2
constexpr int kTenCharacters = 10;

const QChar kFullWidthSpace(0x3000);

QString cohortText(int cohortYear)
{
    // Zero-padding keeps text order equal to year order: 987 gives "0987".
    return QStringLiteral("%1").arg(cohortYear, 4, 10, QLatin1Char('0'));
}

int validMode(int displayMode)
{
    // Any other value, 0 included, falls back to mode 2.
    return displayMode >= 1 && displayMode <= 4 ? displayMode : namemode::PointsTodayTotal;
}

// A line of the sorted list split into the part after the cohort year and the student number.
// The number is the text after the last "*": a name may itself hold a "*", the number never does.
struct LineParts {
    QString shown;   // grade label, name and figures
    QString number;  // digits after "*"
};

LineParts splitSortedLine(const QString& line, int prefixLength)
{
    const qsizetype star = line.lastIndexOf(u'*');
    // Without a "*" the whole rest is shown and the number is empty.
    if (star < 0)
        return {line.mid(prefixLength), {}};
    return {line.mid(prefixLength, star - prefixLength), line.mid(star + 1)};
}

} // namespace

QStringList displayModeCaptions()
{
    return {QStringLiteral("回数(今日／今まで）"), QStringLiteral("ポイント（今日／今まで）"),
            QStringLiteral("本日（ポイント／回数）"), QStringLiteral("今まで（ポイント／回数）")};
}

StudentFigures studentFigures(const ResultTables& tables, int studentNumber)
{
    StudentFigures f;
    // A student with no records gets all zeros without reading the per-level totals.
    if (!tables.hasRecords(studentNumber))
        return f;
    for (int level = 1; level <= kMaxLevel; ++level) {
        const AttemptTotals t = tables.totals(level, studentNumber);
        f.todayCount += t.todayCount;
        f.todayPoints += t.todayPoints;
        f.totalCount += t.totalCount;
        f.totalPoints += t.totalPoints;
    }
    return f;
}

QString todayCountColumn(qint64 n)
{
    return n == 0 ? QStringLiteral("     ") : text::rightAligned(n, 3) + QStringLiteral("回");
}

QString todayPointsColumn(qint64 n)
{
    return n == 0 ? QStringLiteral("  ") + kFullWidthSpace : text::rightAligned(n, 4);
}

QString totalCountColumn(qint64 n)
{
    return n == 0 ? QStringLiteral("     ") + kFullWidthSpace
                  : text::rightAligned(n, 5) + QStringLiteral("回");
}

QString totalPointsColumn(qint64 n)
{
    return n == 0 ? QStringLiteral("       ") : text::rightAligned(n, 7);
}

QString figureColumns(const StudentFigures& f, int displayMode)
{
    const QString slash = QStringLiteral("/");
    switch (validMode(displayMode)) {
    case namemode::CountsTodayTotal:
        return todayCountColumn(f.todayCount) + slash + totalCountColumn(f.totalCount);
    case namemode::TodayPointsCount:
        return todayPointsColumn(f.todayPoints) + slash + todayCountColumn(f.todayCount);
    case namemode::TotalPointsCount:
        return totalPointsColumn(f.totalPoints) + slash + totalCountColumn(f.totalCount);
    default:
        return todayPointsColumn(f.todayPoints) + slash + totalPointsColumn(f.totalPoints);
    }
}

QString sortedLine(const RosterEntry& entry, int schoolYear, const StudentFigures& f,
                   int displayMode)
{
    const int mode = validMode(displayMode);
    const int grade = gradeNumber(schoolYear, entry.cohortYear);
    QString label = halfWidthGradeLabel(grade) + u' ' + text::trimBlanks(entry.studentName);
    // For example, "小3 山田" is five characters, so four full-width spaces bring it to 9. A longer
    // label is never cut.
    const int width = (grade <= 0 && mode != namemode::PointsTodayTotal) ? kWideNameWidth
                                                                         : kNameWidth;
    if (label.size() < width)
        label += QString(width - label.size(), kFullWidthSpace);
    return cohortText(entry.cohortYear) + label + figureColumns(f, mode) + u'*'
        + QString::number(entry.studentNumber);
}

QString NameList::nameLabelOnClick(int line) const
{
    if (line < 1 || line >= lines.size())
        return noNameLabel();
    return text::trimBlanks(text::trimBlanks(lines[line]).left(kTenCharacters));
}

QString NameList::nameLabelOnDoubleClick(int line) const
{
    if (line < 1 || line >= lines.size())
        return noNameLabel();
    const QString& l = lines[line];
    const qsizetype slash = l.indexOf(u'/');
    // The first "/" ends the first figure column. The result is the label and that figure, unless
    // the name itself holds a "/".
    return text::trimBlanks(slash < 0 ? l : l.left(slash));
}

QString NameList::numberLabel(int line) const
{
    // companion has one entry fewer than lines, because it has no header, so line i reads
    // companion[i - 1].
    if (line < 1 || line > companion.size())
        return {};
    const QString& c = companion[line - 1];
    const qsizetype star = c.lastIndexOf(u'*');
    return star < 0 ? QString() : c.mid(star + 1);
}

int NameList::studentNumberAt(int line) const
{
    const QString number = numberLabel(line);
    return number.isEmpty() ? 0 : text::leadingInt(number);
}

int NameList::lineOf(int studentNumber) const
{
    for (int i = 1; i < lines.size(); ++i)
        if (studentNumberAt(i) == studentNumber)
            return i;
    return -1;
}

NameList 名簿表示(const Roster& roster, const ResultTables& tables, int displayMode,
                  const QString& gradeFilter)
{
    NameList list;
    list.lines.append(NameList::header());

    // The sorted list with what the filter needs beside each line.
    struct Row {
        QString line;
        int grade;
        int prefixLength;
    };
    std::vector<Row> rows;
    rows.reserve(roster.listed.size());
    for (const RosterEntry& e : roster.listed) {
        const StudentFigures f = studentFigures(tables, e.studentNumber);
        rows.push_back({sortedLine(e, roster.schoolYear, f, displayMode),
                        gradeNumber(roster.schoolYear, e.cohortYear),
                        int(cohortText(e.cohortYear).size())});
    }
    // The sort is stable, so lines of equal text keep roster order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.line < b.line; });

    list.sorted.reserve(qsizetype(rows.size()));
    for (const Row& r : rows) {
        // sorted gets every student. lines and companion get only those the grade filter passes,
        // and both are appended together so they stay aligned.
        list.sorted.append(r.line);
        if (!gradePassesFilter(r.grade, gradeFilter))
            continue;
        // The prefix length is the cohort text's own length, so exactly the year is cut off.
        const LineParts parts = splitSortedLine(r.line, r.prefixLength);
        list.lines.append(parts.shown);
        list.companion.append(parts.shown + u'*' + parts.number);
    }
    return list;
}

} // namespace kz
