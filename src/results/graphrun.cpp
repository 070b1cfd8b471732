/*
 * Plans what a graph run draws: which students are drawn, which levels open selected, and which
 * level goes in which band and page. It also makes the figures of each band and the file name of
 * each student's PDF.
 */
#include "results/graphrun.h"

#include "fieldfile/text.h"
#include "results/viewslevels.h"

#include <QDir>
#include <QFileInfo>

namespace kz {

GraphStudentRun graphStudentRun(const std::vector<NumberedRecord>& records, const GraphInputs& in,
                                int student, const std::vector<int>& selectedLevels,
                                const QDateTime& now)
{
    GraphStudentRun run;
    run.student = student;
    run.bands = graphBands(selectedLevels, in.levels.levelCount);
    run.figures.reserve(run.bands.size());
    // There is one graphFigures call per band, in band order, so figures[i] belongs to bands[i].
    // Each call scans the records again.
    for (const GraphBand& band : run.bands)
        run.figures.push_back(graphFigures(records, in, student, band.level, now));
    return run;
}

std::vector<int> graphRunStudents(const std::vector<int>& selectedStudents, int chosen)
{
    // With no row selected, the chosen student is drawn alone.
    if (selectedStudents.empty())
        return {chosen};
    return selectedStudents;
}

std::vector<int> openingLevelSelection(int levelCount)
{
    std::vector<int> rows;
    // Fewer than three levels are all selected, and a count of zero or less selects none.
    for (int l = 1; l <= std::min(3, levelCount); ++l)
        rows.push_back(l);
    return rows;
}

std::vector<int> studentsOfGradeGroup(const Roster& roster, const QString& gradeItem)
{
    std::vector<int> students;
    for (const RosterEntry& e : roster.listed)
        if (gradePassesFilter(roster.gradeOf(e.studentNumber), gradeItem))
            students.push_back(e.studentNumber);
    return students;
}

QString graphPdfFileName(const QString& chosenPath, int student, const QString& studentName)
{
    const QFileInfo chosen(chosenPath);
    QString name = text::trimBlanks(studentName);
    // Path separators, the other listed characters and control characters become "_", so the name
    // stays one file name in the chosen folder.
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = u'_';
    QString stem = chosen.completeBaseName() + QStringLiteral("_%1").arg(student);
    if (!name.isEmpty())
        stem += u'_' + name;
    // A chosen name without a suffix gets "pdf". completeBaseName keeps everything before the last
    // dot, so "a.b.pdf" keeps "a.b".
    const QString suffix = chosen.suffix().isEmpty() ? QStringLiteral("pdf") : chosen.suffix();
    return chosen.dir().filePath(stem + u'.' + suffix);
}

} // namespace kz
