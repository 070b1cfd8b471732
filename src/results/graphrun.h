#pragma once
// A drawing run of the results graph: which students are drawn (or printed), which levels go on
// which page, and the figures of every band. The graph panel, its printing and kanrenzu-tool's
// "graph" command all plan their pages here, so that a printed page holds what the screen shows.

#include "results/graph.h"

#include <QString>
#include <vector>

namespace kz {

// One student's graphs: the bands of the selected levels and their figures (same order).
struct GraphStudentRun {
    int student = 0;
    std::vector<GraphBand> bands;
    std::vector<GraphFigures> figures;

    // Pages (or screens) the bands take; 0 when no level is drawn.
    int pages() const { return bands.empty() ? 0 : bands.back().page + 1; }
};

// The figures of every selected level of `student`, placed three to a page.
GraphStudentRun graphStudentRun(const std::vector<NumberedRecord>& records, const GraphInputs& in,
                                int student, const std::vector<int>& selectedLevels,
                                const QDateTime& now);

// "表示" and "印刷": the students of the selected rows of the other-students list in list
// order, or the chosen student when no row is selected.
std::vector<int> graphRunStudents(const std::vector<int>& selectedStudents, int chosen);

// The level rows selected when the panel opens: the first three (fewer with fewer levels).
std::vector<int> openingLevelSelection(int levelCount);


// Every listed student of a grade group ("中２", "小学生全体", "全学年"…) in roster order.
std::vector<int> studentsOfGradeGroup(const Roster& roster, const QString& gradeItem);

// The PDF of one student when several are printed at once: the name the teacher chose with the
// student's number and trimmed name added ("成績グラフ.pdf" → "成績グラフ_12_山田.pdf"); characters
// a file name cannot hold become "_".
QString graphPdfFileName(const QString& chosenPath, int student, const QString& studentName);

} // namespace kz
