#pragma once
// Everything the results browser shows at one moment, in one value: the header, every level's
// column (buttons, notice, lines, list) and the view's lists. The screen lays it out.

#include "results/views.h"
#include "results/viewslevels.h"

namespace kz {

struct BrowserPageInputs {
    const ResultTables& tables;   // after countAttempts at `now`
    const Roster& roster;
    const LevelTable& levels;     // practice times already applied (applyPracticeTimes)
    int student = 0;
    QString studentName;          // as chosen (20 characters)
    QString orgName;
    QString orgCode;
    QString catalogueTitle;
    QDateTime nameChosenAt;
};

struct BrowserPage {
    HeaderLines header;
    std::vector<LevelLines> lines; // 1..levelCount, index 0 unused
    LevelStrip strip;
    StripLayout layout;
    BrowserView view;
    QStringList listCaptions;      // the three list buttons of the view's kind
    bool dataButton = false;       // "データ処理" (the teacher)
    bool graphPrintButton = false; // the graph's "印刷"
};

// The page for `request`; `records` are the last records of the file (see recordsNeeded).
BrowserPage browserPage(const BrowserPageInputs& in, const ViewRequest& request,
                        const std::vector<NumberedRecord>& records, const QDateTime& now);

// The request every activation starts with: points, cumulative ranking, the given filter.
ViewRequest activationRequest(const QString& gradeFilter, int period);

} // namespace kz
