/*
 * Computes what the results graph draws for one student and level, and the text rows of its pick
 * lists. graphBands places the selected levels three to a page. graphFigures narrows the newest
 * records of the file to the level and the look-back period, then makes two passes over that
 * window. The first pass takes the student's own counted attempts, which fix the time scale; the
 * second makes the dots and the school-wide figures. Ranks and points come from the level
 * rankings, and the summary lines are built last from the finished figures. The list helpers pad
 * rows by fixed-pitch cells and read a student number back from after the last "/".
 */
#include "results/graph.h"

#include "fieldfile/dates.h"
#include "fieldfile/text.h"
#include "results/views.h"

#include <algorithm>
#include <cmath>

namespace kz {
namespace {

QString wholeNumber(double value, int width)
{
    // Halves round up before formatting: 84.5 becomes 85 and 84.4 becomes 84.
    return rightNumber(qint64(std::floor(value + 0.5)), width);
}

QString orDashes(bool present, const QString& text, int width)
{
    // A missing figure shows as "--" in the same width, so the summary's columns keep their
    // places.
    return present ? text : text::rightAligned(QStringLiteral("--"), width);
}

QStringList summaryLines(const GraphFigures& f)
{
    // The own best and average need one counted attempt of the student, and the school's need one
    // counted attempt by anyone. A rank of 0 means no rank and shows as dashes.
    const bool counted = f.countedAttempts > 0;
    const bool school = f.schoolCount > 0;
    QStringList s;
    s << QStringLiteral("回数　　　　　　　") + rightNumber(f.attemptCount, 3) + QStringLiteral("回");
    s << QStringLiteral("タイム  　　 　    本人 / 塾全体");
    s << QStringLiteral("　　順位　　　　") + orDashes(f.timeRank > 0, rightNumber(f.timeRank, 4), 4)
            + QStringLiteral("位");
    s << QStringLiteral("　　最高　　　　") + orDashes(counted, rightNumber(f.ownBest, 4), 4)
            + QStringLiteral(" /") + orDashes(school, rightNumber(f.schoolBest, 4), 4)
            + QStringLiteral("秒");
    s << QStringLiteral("　　平均　　　　") + orDashes(counted, wholeNumber(f.ownAverage, 4), 4)
            + QStringLiteral("秒 /") + orDashes(school, wholeNumber(f.schoolAverage, 4), 4)
            + QStringLiteral("秒");
    s << QStringLiteral("ポイント  　　　");
    s << QStringLiteral("　　順位　　　　")
            + orDashes(f.pointsRank > 0, rightNumber(f.pointsRank, 4), 4) + QStringLiteral("位");
    s << QStringLiteral("　　獲得ポイント") + rightNumber(f.points, 6) + QStringLiteral("点");
    s << QStringLiteral("　　　　　　　　　　　　/") + wholeNumber(f.schoolAveragePoints, 6)
            + QStringLiteral("点");
    s << QStringLiteral("　　　　　　　　　　　　 (塾平均)");
    return s;
}

} // namespace

std::vector<GraphBand> graphBands(const std::vector<int>& selected, int levelCount)
{
    // Offsets in hundredths of the height: start at 5 - 30, step 30, a new page past 90.
    std::vector<GraphBand> out;
    int page = 0;
    // Starting one step early lets the first increment land on 5, so the tops run 0.05, 0.35 and
    // 0.65. The fourth level reaches 95, which is past 90, so it starts page 1 at 0.05 again.
    int offset = 5 - 30;
    for (int level : selected) {
        offset += 30;
        if (offset > 90) {
            ++page;
            offset = 5;
        }
        // Rows after the first out-of-range level are not drawn, even ones that are in range.
        if (level > levelCount)
            break;
        out.push_back({level, page, offset / 100.0});
    }
    return out;
}

int graphTimeScale(int slowest)
{
    // Integer division gives the next multiple of 10 strictly above: slowest 85 gives 90 and 90
    // gives 100. Zero or a negative gives 10, and anything from 990 up is held at kGraphMaxScale.
    return std::min(kGraphMaxScale, 10 * (std::max(0, slowest) / 10 + 1));
}

GraphFigures graphFigures(const std::vector<NumberedRecord>& records, const GraphInputs& in,
                          int student, int level, const QDateTime& now)
{
    GraphFigures f;
    f.student = student;
    f.level = level;
    f.nameLine = text::trimBlanks(in.roster.rosterName(student));
    // Outside 1..kMaxLevel the title ends in the blank, with no caption.
    f.title = in.catalogueTitle + u' '
        + (level >= 1 && level <= kMaxLevel ? in.levels.level(level).name : QString());

    const double cutoff = dates::fromDateTime(now) - kPersonalLookBackDays;
    const size_t n = records.size();
    // Only the last kPeriodWindow records of the file are scanned; with fewer records, all of them
    // are. A record must be dated strictly after the cutoff.
    const size_t first = n > size_t(kPeriodWindow) ? n - size_t(kPeriodWindow) : 0;
    std::vector<const ResultRecord*> window;
    for (size_t i = first; i < n; ++i) {
        const ResultRecord& r = records[i].record;
        if (recordProblem(r) || r.level != level || r.studentNumber < 1 || !(r.recordDate > cutoff))
            continue;
        window.push_back(&r);
    }

    // First pass: the student's attempts, the count, sum and slowest of the counted ones.
    qint64 ownSum = 0;
    f.ownBest = 0;
    for (const ResultRecord* r : window) {
        if (r->studentNumber != student)
            continue;
        // Every attempt of the student in the window is listed, including times at or over the
        // limit and negative ones. Only the counted ones feed the figures.
        f.attempts.push_back({r->resultTime, r->recordDate});
        if (r->resultTime < kGraphTimeLimit && r->resultTime >= 0) {
            ++f.countedAttempts;
            ownSum += r->resultTime;
            f.slowest = std::max(f.slowest, int(r->resultTime));
            // The first counted attempt seeds the best, so the default 0 never wins the minimum.
            f.ownBest = f.countedAttempts == 1 ? int(r->resultTime)
                                               : std::min(f.ownBest, int(r->resultTime));
        }
    }
    // The scale must be fixed before the second pass, which places the dots against it.
    f.timeScale = graphTimeScale(f.slowest);
    if (f.countedAttempts > 0)
        f.ownAverage = double(ownSum) / f.countedAttempts;

    // Second pass: the dots and personal bests, and the school's figures.
    const bool passes = gradePassesFilter(in.roster.gradeOf(student), in.gradeFilter);
    int k = 0;
    int bestSoFar = kGraphTimeLimit;
    qint64 schoolSum = 0;
    for (const ResultRecord* r : window) {
        const int t = r->resultTime;
        if (t >= kGraphTimeLimit || t < 0)
            continue;
        // The school figures cover every student's counted attempts in the window, the chosen
        // student's included. The grade filter does not narrow them.
        schoolSum += t;
        f.schoolBest = f.schoolCount == 0 ? t : std::min(f.schoolBest, t);
        ++f.schoolCount;
        if (r->studentNumber != student || !passes)
            continue;
        // k runs from 1 to countedAttempts, so x ends at the axis's right end. With 4 attempts,
        // the dots sit at 0.375, 0.55, 0.725 and 0.9.
        ++k;
        GraphDot dot;
        dot.time = t;
        dot.date = r->recordDate;
        dot.clipped = t > f.timeScale;
        dot.x = 0.2 + 0.7 * double(k) / double(f.countedAttempts);
        // Time 0 sits at the axis bottom (0.8) and the scale at its top (0.1). With a scale of 90,
        // 45 seconds gives 0.45.
        dot.y = 0.8 - 0.7 * double(std::min(t, f.timeScale)) / double(f.timeScale);
        // Only a strictly faster time counts. The first counted attempt is always a best, and a
        // time equal to the best so far is not marked.
        if (t < bestSoFar) {
            bestSoFar = t;
            dot.personalBest = true;
            f.bests.push_back({t, r->recordDate,
                               QStringLiteral("%1秒 %2").arg(t).arg(
                                   dates::toDate(r->recordDate).toString(QStringLiteral("MM/dd")))});
        }
        f.dots.push_back(dot);
    }
    if (f.schoolCount > 0)
        f.schoolAverage = double(schoolSum) / f.schoolCount;

    // Ranks and points, from the browser's rankings of the level.
    const RowContext ctx{in.roster, student, in.gradeFilter};
    const LevelRanking byTime = rankLevel(in.tables, ctx, level, RankingKind::BestTime);
    // The ranks are read from the student's rows of the rankings: a student the grade filter
    // hides has no row there, and so no rank here.
    if (const RankedStudent* r = byTime.find(student);
        r && r->shown && r->primary != ResultTables::kNoRecord)
        f.timeRank = r->rank;
    const LevelRanking byPoints = rankLevel(in.tables, ctx, level, RankingKind::CumulativePoints);
    if (const RankedStudent* r = byPoints.find(student); r && r->shown)
        f.pointsRank = r->rank;
    // These are the student's all-time totals from the tables, not limited to the window.
    f.points = in.tables.totals(level, student).totalPoints;
    f.attemptCount = in.tables.totals(level, student).totalCount;
    qint64 pointSum = 0;
    int pointRows = 0;
    // Only rows the grade filter shows with a primary figure above 0 enter the school's average
    // points.
    for (const RankedStudent& r : byPoints.order) {
        if (r.shown && r.primary > 0) {
            pointSum += r.primary;
            ++pointRows;
        }
    }
    if (pointRows > 0)
        f.schoolAveragePoints = double(pointSum) / pointRows;

    // This runs last, because the lines read the figures set above.
    f.summary = summaryLines(f);
    return f;
}

namespace {

// Character cells in a fixed-pitch font: a full-width character takes two, an ASCII character
// and a half-width katakana one.
int cellsOf(const QString& s)
{
    int cells = 0;
    // This counts UTF-16 units. Below U+1100 and in the half-width katakana block a unit takes one
    // cell, otherwise two, so "小３" takes four.
    for (const QChar c : s)
        cells += c.unicode() < 0x1100 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) ? 1 : 2;
    return cells;
}

QString paddedToCells(const QString& s, int cells)
{
    return s + QString(std::max(0, cells - cellsOf(s)), u' ');
}

} // namespace

QStringList otherStudentRows(const Roster& roster)
{
    // Grade labels and names padded to the widest of the roster, so that in a fixed-pitch font
    // the numbers stand in one column.
    int gradeCells = 0;
    int nameCells = 0;
    // A first pass finds the widest label and name, so the second can pad every row to them.
    for (const RosterEntry& e : roster.listed) {
        gradeCells = std::max(gradeCells, cellsOf(roster.rosterGradeLabel(e.studentNumber)));
        nameCells = std::max(nameCells, cellsOf(text::trimBlanks(roster.rosterName(e.studentNumber))));
    }
    QStringList rows;
    for (const RosterEntry& e : roster.listed)
        rows << paddedToCells(roster.rosterGradeLabel(e.studentNumber), gradeCells) + QStringLiteral(" /  ")
                + paddedToCells(text::trimBlanks(roster.rosterName(e.studentNumber)), nameCells) + u'/'
                + QString::number(e.studentNumber);
    return rows;
}

int studentOfRow(const QString& row)
{
    // The number always ends the row, so the last "/" is used whatever a name holds. A row with no
    // "/" gives 0.
    const qsizetype slash = row.lastIndexOf(u'/');
    if (slash < 0)
        return 0;
    return text::leadingInt(row.mid(slash + 1));
}

QStringList graphLevelRows(const LevelTable& levels)
{
    QStringList rows;
    for (int l = 1; l <= std::min(levels.levelCount, kMaxLevel); ++l)
        rows << levelListRow(l, levels.level(l).name);
    return rows;
}

QString levelListRow(int level, const QString& name)
{
    const QString number = text::rightAligned(level, 2);
    // An empty name gives just the number, with no trailing blank.
    return name.isEmpty() ? number : number + u' ' + name;
}

} // namespace kz
