/*
 * Builds everything the results browser shows for one request from the shared inputs: the header,
 * the lines of each level, the strip and its layout, the view from buildView, and which buttons
 * appear; activationRequest gives the request that a fresh activation starts from.
 */
#include "results/viewspage.h"

namespace kz {

BrowserPage browserPage(const BrowserPageInputs& in, const ViewRequest& request,
                        const std::vector<NumberedRecord>& records, const QDateTime& now)
{
    BrowserPage page;
    page.header = headerLines(in.tables, in.roster, in.student, in.studentName, in.orgName,
                              in.catalogueTitle, in.nameChosenAt, now);
    // The level count is clamped to 0..kMaxLevel, and lines gets count + 1 slots so that level l
    // sits at index l; for example, 3 levels fill slots 1-3 and leave slot 0 empty.
    const int count = qBound(0, in.levels.levelCount, LevelTable::kMaxLevel);
    page.lines.resize(size_t(count) + 1);
    for (int l = 1; l <= count; ++l)
        page.lines[size_t(l)] = levelLines(in.tables, in.levels, l, in.student, in.orgCode,
                                           in.roster);
    page.strip = levelRules(in.tables, in.levels, in.student, in.studentName);
    page.layout = stripLayout(count);
    const ViewInputs viewInputs{in.tables, in.roster, in.levels, in.student};
    page.view = buildView(request, viewInputs, records, now);
    page.listCaptions = listButtonCaptions(request.kind);
    // Both buttons depend only on the chosen name, not on the request.
    page.dataButton = isTeacherName(in.studentName);
    page.graphPrintButton = showsGraphPrint(in.studentName);
    return page;
}

ViewRequest activationRequest(const QString& gradeFilter, int period)
{
    ViewRequest r;
    r.kind = ViewKind::Points;
    r.list = ListChoice::First;
    r.period = period;
    r.gradeFilter = gradeFilter;
    return r;
}

} // namespace kz
