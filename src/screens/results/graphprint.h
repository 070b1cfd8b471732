#pragma once
// Printing the results graph: each student's graphs as a print document of its own, A4
// portrait, three bands a page, drawn by the renderer of the screen. The print dialog is asked
// once for all of them; on a PC without a printer the teacher names one PDF file and several
// students get one file each, named after it with the student's number and name added.

#include "results/graphrun.h"

#include <QStringList>
#include <vector>

class QWidget;

namespace kz {

struct GraphPrintOutcome {
    bool cancelled = false;
    int documents = 0;   // documents ended and sent (or written)
    QStringList files;   // the PDF files written, when there was no printer
    QString error;       // why printing stopped, empty when it did not
};

// Prints `runs` (one per student, in order). `names` are the students' names for the documents'
// titles and the PDF files; `baseTextSize` is the panel's text size in points.
GraphPrintOutcome printGraphRuns(QWidget* parent, const std::vector<GraphStudentRun>& runs,
                                 const QStringList& names, double baseTextSize);

} // namespace kz
