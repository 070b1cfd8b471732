// kanrenzu-tool commands that print worksheets into a PDF: print-worksheet and print-content.

#include "tool/commands.h"

#include "config/configuration.h"
#include "drill/attempt.h"
#include "paint/pdfpages.h"
#include "paint/sheetpaint.h"
#include "preview/previewscene.h"
#include "roster/roster.h"
#include "worksheet/catalogue.h"

#include <QFile>
#include <QTextStream>
#include <optional>

namespace kz::tool {
namespace {

struct PrintArguments {
    QStringList positional;
    QString pdf;
    // Question and answer go on one page unless --layout two asks for two.
    PrintLayout layout = PrintLayout::OnePage;
};

PrintArguments printArguments(const Options& o, const QString& command)
{
    PrintArguments a;
    const Arguments args(o.args, {{QStringLiteral("--pdf")},
                                  {QStringLiteral("--layout"), true, [&a](const QString& value) {
                                       if (value == QStringLiteral("one"))
                                           a.layout = PrintLayout::OnePage;
                                       else if (value == QStringLiteral("two"))
                                           a.layout = PrintLayout::TwoPages;
                                       else
                                           throw UsageProblem{QStringLiteral("--layout は one（問題答えを1枚に）か two（2枚に分けて）です: %1").arg(value)};
                                   }}});
    args.expectPositional(1, command);
    // print-worksheet prints every positional as a worksheet file, while print-content reads the
    // first one as a content number.
    a.positional = args.positional();
    a.pdf = args.value(QStringLiteral("--pdf"));
    if (a.pdf.isEmpty())
        throw UsageProblem{QStringLiteral("%1 には --pdf で書き出すファイルを指定してください").arg(command)};
    return a;
}

// The worksheets' context: the data folder, and the roster for the maker's name when it reads.
struct PrintContext {
    Configuration config;
    std::optional<Roster> roster;
    WorksheetContext context;

    PrintContext(const Options& o, QTextStream& err) : config(loadConfiguration(o.appFolder))
    {
        // An unreadable roster only costs the maker's name: a warning is written and printing goes
        // on with no roster.
        try {
            roster = readRoster(config.paths.rosterFile(), config.common, o.now.date());
        } catch (const DataError& e) {
            err << QStringLiteral("注意: ") << e.text() << QStringLiteral("（作者名なしで続けます）\n");
        }
        // context keeps pointers into this object's config and roster, so it is valid only while
        // this PrintContext lives where it was built.
        context.dataFolder = config.paths.dataFolder;
        context.common = &config.common;
        context.roster = roster ? &*roster : nullptr;
    }
};

struct Printed {
    int sheets = 0;   // worksheet pages printed
    int failed = 0;   // pages that could not be
};

// Draws the worksheets into `pdf`, each from a new page, and with `followPages` every
// continuation page after its worksheet, in the drill's order. A page that cannot be read is told
// on the standard error and left out (with the pages that would follow it).
Printed printInto(PdfPages& pdf, const PrintContext& pc, const QStringList& files, PrintLayout layout,
                  bool followPages, QTextStream& err)
{
    // One picture cache serves the whole PDF, so pictures can be reused across worksheets.
    paint::PictureCache pictures;
    Printed printed;
    for (const QString& file : files) {
        // seen is kept per file: a chain of continuation pages that returns to an earlier page, as
        // in A to B to A, or that goes past kMaxPages pages is stopped and counted as one failure.
        QStringList seen;
        for (QString page = file; !page.isEmpty();) {
            if (seen.contains(page) || seen.size() >= DrillAttempt::kMaxPages) {
                err << QStringLiteral("エラー: %1 の続きのページ %2 は先に印刷したページか、%3 ページを超えます（ここで止めます）\n")
                           .arg(file, page)
                           .arg(DrillAttempt::kMaxPages);
                ++printed.failed;
                break;
            }
            seen << page;
            std::optional<PreviewScene> scene;
            try {
                // A page that fails to load ends its file's chain, but the next file is still
                // tried.
                scene = loadPreview(pc.context, page);
            } catch (const DataError& e) {
                err << QStringLiteral("エラー: ") << e.text() << QStringLiteral("（印刷しません）\n");
                ++printed.failed;
                break;
            }
            // The first sheet goes on the page the PDF was opened with; each later sheet starts a
            // new page.
            if (printed.sheets > 0)
                pdf.newPage(paint::pageOrientation(layout));
            paint::printSheets(pdf, *scene, layout, pictures);
            ++printed.sheets;
            // An empty next page, or print-worksheet without followPages, ends the chain.
            page = followPages ? scene->nextPage : QString();
        }
    }
    return printed;
}

int writePdf(const PrintContext& pc, const QStringList& files, const PrintArguments& a, bool followPages,
             QTextStream& out, QTextStream& err)
{
    PdfPages pdf(a.pdf, paint::pageOrientation(a.layout));
    if (!pdf.isOpen()) {
        err << QStringLiteral("エラー: ") << pdf.error() << '\n';
        return DataErrors;
    }
    const Printed printed = printInto(pdf, pc, files, a.layout, followPages, err);
    if (printed.sheets == 0) {
        // With nothing printed, the PDF is still finished and then removed, so no empty file is
        // left behind.
        pdf.finish();
        QFile::remove(a.pdf);
        err << QStringLiteral("エラー: 印刷できる問題ファイルがありません（PDFは作りませんでした）\n");
        return DataErrors;
    }
    if (!pdf.finish()) {
        err << QStringLiteral("エラー: ") << pdf.error() << '\n';
        return DataErrors;
    }
    // One line: the PDF path, a tab, and the count of pages printed.
    out << QStringLiteral("%1\t%2\n").arg(a.pdf).arg(printed.sheets);
    // A PDF with some pages left out is kept but is still reported as DataErrors.
    return printed.failed == 0 ? Ok : DataErrors;
}

} // namespace

int cmdPrintWorksheet(const Options& o, QTextStream& out, QTextStream& err)
{
    const PrintArguments a = printArguments(o, QStringLiteral("print-worksheet"));
    const PrintContext pc(o, err);
    return writePdf(pc, a.positional, a, false, out, err);
}

int cmdPrintContent(const Options& o, QTextStream& out, QTextStream& err)
{
    const PrintArguments a = printArguments(o, QStringLiteral("print-content"));
    // The content number is parsed before the configuration and roster are read, so a malformed
    // number fails first.
    const int content = contentArgument(a.positional[0]);
    const PrintContext pc(o, err);
    const Catalogue catalogue = readCatalogueForContent(pc.config.paths, 0); // the file names alone
    expectContent(content, catalogue.contents.size());
    // Content numbers are 1-based; expectContent has already checked this one against the
    // catalogue's size.
    const CatalogueContent& c = catalogue.contents[content - 1];
    QStringList files;
    for (const CatalogueEntry& e : c.worksheets)
        files << e.fileName;
    if (files.isEmpty()) {
        err << QStringLiteral("エラー: 内容 %1「%2」には問題ファイルがありません\n").arg(content).arg(c.name);
        return DataErrors;
    }
    // followPages is true here, so each worksheet's continuation pages are printed after it in
    // order.
    return writePdf(pc, files, a, true, out, err);
}

} // namespace kz::tool
