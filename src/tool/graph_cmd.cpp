// kanrenzu-tool graph: the results graphs of one student, or of every student of a grade group,
// written as A4 portrait pages of a PDF without a display, as the graph panel prints them.

#include "tool/commands.h"
#include "tool/contentdata.h"

#include "paint/graphband.h"
#include "paint/pdfpages.h"
#include "results/graphrun.h"
#include "results/views.h"

#include <QTextStream>
#include <algorithm>

namespace kz::tool {
namespace {

// --levels A-B (or A): the levels drawn, every level of the content when absent.
std::vector<int> levelsOption(const Arguments& p, int levelCount)
{
    // Without --levels the range is 1 to levelCount, so every level of the content is drawn.
    int first = 1;
    int last = levelCount;
    if (p.has(QStringLiteral("--levels"))) {
        const QString text = p.value(QStringLiteral("--levels"));
        // Splitting on the dash gives one part for "3", where the last level becomes the first,
        // and two parts for "2-4"; "1-2-3" has three parts and is refused.
        const QStringList parts = text.split(u'-');
        if (parts.size() > 2)
            throw UsageProblem{QStringLiteral("--levels は A-B の形で指定してください: %1").arg(text)};
        const QString what = QStringLiteral("--levels のレベル");
        first = numberArgument(parts[0], 1, levelCount, what);
        last = parts.size() == 2 ? numberArgument(parts[1], 1, levelCount, what) : first;
        // A reversed range such as "4-2" is refused rather than swapped; "2-4" yields levels 2, 3
        // and 4.
        if (last < first)
            throw UsageProblem{QStringLiteral("--levels は小さいレベルから指定してください: %1").arg(text)};
    }
    std::vector<int> levels;
    for (int l = first; l <= last; ++l)
        levels.push_back(l);
    return levels;
}

} // namespace

int cmdGraph(const Options& o, QTextStream& out, QTextStream& err)
{
    const Arguments p(o.args, {{QStringLiteral("--pdf")},
                               {QStringLiteral("--student")},
                               {QStringLiteral("--grade")},
                               {QStringLiteral("--levels")}});
    if (p.positional().size() != 1)
        throw UsageProblem{QStringLiteral("graph には内容の番号を一つ指定してください")};
    const int content = contentArgument(p.positional()[0]);
    const QString pdfPath = p.value(QStringLiteral("--pdf"));
    if (pdfPath.isEmpty())
        throw UsageProblem{QStringLiteral("graph には書き出すPDFファイルを --pdf で指定してください")};
    const bool oneStudent = p.has(QStringLiteral("--student"));
    // Equal presence means both options or neither were given, and exactly one of them must be.
    if (oneStudent == p.has(QStringLiteral("--grade")))
        throw UsageProblem{QStringLiteral("graph には --student か --grade のどちらか一つを指定してください")};
    const QString grade = gradeOption(p);
    const int student = studentOption(p);

    ContentData data(o, content, ContentData::Use::Aggregates, err);
    // Checked before levelsOption, whose allowed range of 1 to levelCount would be empty for a
    // content with no levels.
    if (data.levels.levelCount < 1) {
        err << QStringLiteral("内容 %1 にはレベルがありません。\n").arg(content);
        return DataErrors;
    }
    const std::vector<int> levels = levelsOption(p, data.levels.levelCount);
    // A single student is looked up in the roster of every grade, so --student is not limited by
    // --grade.
    const std::vector<int> listed = studentsOfGradeGroup(*data.roster, allGradesItem());
    std::vector<int> students;
    if (oneStudent) {
        if (std::find(listed.begin(), listed.end(), student) == listed.end())
            throw UsageProblem{QStringLiteral("生徒番号 %1 は名簿にありません").arg(student)};
        students = {student};
    } else {
        students = studentsOfGradeGroup(*data.roster, grade);
        if (students.empty()) {
            err << QStringLiteral("%1 の生徒は名簿にいません。\n").arg(grade);
            return DataErrors;
        }
    }

    const std::vector<NumberedRecord> records = data.file->readLast(kPeriodWindow);
    // With --student, the grade group given to the graphs is the all-grades item, whatever --grade
    // holds.
    const GraphInputs in{data.tables, *data.roster, data.levels, data.catalogue.title,
                         oneStudent ? allGradesItem() : grade};
    PdfPages pdf(pdfPath, QPageLayout::Portrait);
    if (!pdf.isOpen()) {
        err << pdf.error() << '\n';
        return DataErrors;
    }
    GraphStyle style;
    style.target = GraphTarget::Printer;
    // A point is 1/72 inch, so 600 dots per inch, for example, would give about 8.33 pixels per
    // point.
    style.pixelsPerPoint = PdfPages::kDotsPerInch / 72.0;
    const QRectF page = graphPageArea(pdf.pageRect(), PdfPages::kDotsPerInch);
    // drawGraphDocument calls this whenever a student's graphs run past one page, so the
    // continuation pages keep the portrait layout.
    auto newPage = [&pdf] { pdf.newPage(QPageLayout::Portrait); };

    writeRow(out, {QStringLiteral("student"), QStringLiteral("name"), QStringLiteral("firstPage"),
                   QStringLiteral("pages")});
    // A running total of the pages drawn gives each student's 1-based first page: if the first
    // student takes 2 pages, the next row says firstPage 3.
    int pages = 0;
    for (int s : students) {
        // Each student starts on a fresh page.
        if (pages > 0)
            newPage();
        const GraphStudentRun run = graphStudentRun(records, in, s, levels, o.now);
        const int drawn = drawGraphDocument(pdf.painter(), page, run, style, newPage);
        writeRow(out, {QString::number(s), data.roster->rosterName(s).trimmed(), QString::number(pages + 1),
                       QString::number(drawn)});
        pages += drawn;
    }
    // Rows already written to out stay even when finishing the PDF fails; the exit status is then
    // DataErrors.
    if (!pdf.finish()) {
        err << pdf.error() << '\n';
        return DataErrors;
    }
    return Ok;
}

} // namespace kz::tool
