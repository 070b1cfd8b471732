// kanrenzu-tool check: reads the whole data tree and lists every problem found.

#include "tool/commands.h"

#include "config/configuration.h"
#include "visit/visit.h"
#include "fieldfile/random.h"
#include "platform/filelock.h"
#include "results/pending.h"
#include "roster/roster.h"
#include "tool/checkextras.h"
#include "tool/checklayout.h"
#include "worksheet/catalogue.h"
#include "worksheet/levels.h"
#include "worksheet/worksheet.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <QTextStream>
#include <optional>

namespace kz::tool {
namespace {

// A source that always draws the same value: picks one given variant of a worksheet.
class ConstantRandom : public RandomSource {
public:
    // Every draw returns v, so a page that draws any number of times loads the same way on each
    // run.
    explicit ConstantRandom(double v) : m_v(v) {}
    double next() override { return m_v; }

private:
    double m_v;
};

// Collects problems in the order they are added and remembers whether any was an error. write()
// prints them as rows, with file paths shown relative to the data root.
class Report {
public:
    explicit Report(QString dataRoot) : m_root(std::move(dataRoot)) {}
    void add(const Problem& p)
    {
        // Only errors decide the exit status; warnings and notices are listed but leave the result
        // Ok.
        if (p.severity == Problem::Severity::Error)
            m_errors = true;
        m_problems.push_back(p);
    }
    void add(const std::vector<Problem>& ps)
    {
        for (const Problem& p : ps)
            add(p);
    }
    void add(const DataError& e) { add(Problem::from(e)); }
    bool hasErrors() const { return m_errors; }
    // The closing line of the report, for the standard error (the table stays a table).
    QString summary() const
    {
        const auto count = [&](Problem::Severity s) {
            return std::count_if(m_problems.begin(), m_problems.end(), [s](const Problem& p) { return p.severity == s; });
        };
        const auto errors = count(Problem::Severity::Error), warnings = count(Problem::Severity::Warning),
                   notices = count(Problem::Severity::Notice);
        // Notices alone do not count as problems: 0 errors, 0 warnings and 2 notices give the
        // no-problem sentence followed by the notice count.
        QString text = errors + warnings == 0
            ? QStringLiteral("問題は見つかりませんでした。")
            : QStringLiteral("エラー %1 件、警告 %2 件が見つかりました。").arg(errors).arg(warnings);
        if (notices > 0)
            text += QStringLiteral("（お知らせ %1 件）").arg(notices);
        return text;
    }
    void write(QTextStream& out) const
    {
        writeRow(out, {QStringLiteral("severity"), QStringLiteral("file"), QStringLiteral("where"),
                       QStringLiteral("message")});
        QSet<QString> seen;
        for (const Problem& p : m_problems) {
            const QStringList row{p.severity == Problem::Severity::Error     ? QStringLiteral("error")
                                  : p.severity == Problem::Severity::Warning ? QStringLiteral("warning")
                                                                             : QStringLiteral("notice"),
                                  shown(p.file), p.where, p.message};
            // Duplicates are found by joining all four columns with tabs, so rows that differ in
            // any column are all kept.
            const QString key = row.join(u'\t');
            if (seen.contains(key))
                continue; // a worksheet used by two contents is reported once
            seen.insert(key);
            writeRow(out, row);
        }
    }

private:
    QString shown(const QString& file) const
    {
        // With root "/srv/kz", the file "/srv/kz/a.txt" shows as "/a.txt". An empty root, as when
        // the configuration could not be read, leaves every path whole.
        if (!m_root.isEmpty() && file.startsWith(m_root))
            return file.mid(m_root.size());
        return file;
    }
    QString m_root;
    std::vector<Problem> m_problems;
    bool m_errors = false;
};

// Loads a worksheet and every page that follows it; each variant of a variant worksheet.
void checkWorksheet(Report& report, const WorksheetContext& context, const QString& fileName)
{
    // Drops the first ten characters and a trailing ".txt"; a name with any other ending keeps its
    // end.
    const QString title = fileName.mid(10).chopped(fileName.endsWith(QStringLiteral(".txt")) ? 4 : 0);
    // A count of zero or less means a plain worksheet, checked through its own file.
    const int variants = variantCount(title);
    QStringList firstPages;
    if (variants > 0) {
        for (int k = 1; k <= variants; ++k) {
            // (k - 0.5) / variants puts one draw at the centre of each equal part of 0..1. For 3
            // variants the draws are 0.1667, 0.5 and 0.8333.
            ConstantRandom pickK((k - 0.5) / variants);
            firstPages << drawVariant(fileName, pickK);
        }
    } else {
        firstPages << fileName;
    }
    for (const QString& first : firstPages) {
        QString page = first;
        QSet<QString> visited;
        while (!page.isEmpty()) {
            // A page already seen in this chain, or a page arriving after 100 have loaded, ends
            // the chain with one error naming its first page. A chain of exactly 100 pages passes.
            if (visited.contains(page) || visited.size() >= 100) {
                report.add(Problem::error(context.dataFolder + first, {},
                                          QStringLiteral("続きのページが循環しているか、100 ページを超えています")));
                break;
            }
            visited.insert(page);
            try {
                // A fixed draw of 0.5 makes any random choice inside the page the same on every
                // run.
                ConstantRandom draws(0.5);
                const Worksheet w = loadWorksheet(context, page, draws);
                for (const Problem& p : checkWorksheetPictures(context, w))
                    report.add(p);
                page = w.nextPage;
            } catch (const DataError& e) {
                report.add(e);
                // A page that fails to load ends its chain, since its nextPage is unknown. The
                // other first pages are still followed.
                break;
            }
        }
    }
}

} // namespace

int cmdCheck(const Options& o, QTextStream& out, QTextStream& err)
{
    // Only reads: nothing of the tree is finished, emptied, renamed or removed here; what needs
    // doing is named with the command that does it.
    // The accounts that record: a group named on the command line, else the tree's own
    // (checklayout.h).
    const QString asGroupOption = QStringLiteral("--as-group");
    // --as-group is an option that takes a value and has no check. Giving it twice, or giving any
    // positional word, refuses the command.
    const Arguments a(o.args, {{asGroupOption}});
    if (!a.positional().isEmpty() || a.values(asGroupOption).size() > 1)
        throw UsageProblem{QStringLiteral("check がとるのは --as-group GROUP だけです")};
    std::optional<gid_t> asGroup;
    if (a.has(asGroupOption)) {
        // Takes a group name or a number. An unknown name that is not a whole number is refused
        // before any data is read.
        asGroup = groupNamed(a.value(asGroupOption));
        if (!asGroup)
            throw UsageProblem{QStringLiteral("グループ「%1」がありません").arg(a.value(asGroupOption))};
    }
    std::optional<Configuration> config;
    try {
        // Without a configuration there are no paths, so the report holds only this error, with no
        // root to strip, and the command stops at once.
        config = loadConfiguration(o.appFolder);
    } catch (const DataError& e) {
        Report report({});
        report.add(e);
        report.write(out);
        err << report.summary() << '\n';
        return DataErrors;
    }
    const AppPaths& paths = config->paths;
    Report report(paths.dataRoot);

    std::optional<Roster> roster;
    try {
        // A roster that cannot be read becomes one problem. Worksheets are then loaded with a null
        // roster instead of being skipped.
        roster = readRoster(paths.rosterFile(), config->common, o.now.date());
        report.add(roster->problems);
    } catch (const DataError& e) {
        report.add(e);
    }

    const Catalogue catalogue = readCatalogueForSelection(paths);
    report.add(catalogue.problems);

    WorksheetContext context;
    context.dataFolder = paths.dataFolder;
    context.common = &config->common;
    context.roster = roster ? &*roster : nullptr;
    // Contents are numbered from 1 in messages and results files, so content c sits at index c -
    // 1.
    for (int c = 1; c <= catalogue.contents.size(); ++c) {
        const CatalogueContent& content = catalogue.contents[c - 1];
        for (const CatalogueEntry& entry : content.worksheets)
            checkWorksheet(report, context, entry.fileName);
        try {
            // A level-preparation failure for one content becomes a problem, and the loop goes on
            // with the next content.
            report.add(Visit::preparedLevels(paths, catalogue, c).problems);
        } catch (const DataError& e) {
            report.add(e);
        }
    }
    const int contents = static_cast<int>(catalogue.contents.size());
    report.add(checkSoundFolder(paths));
    report.add(checkResultsFiles(paths, contents, err));
    report.add(checkShareLayout(paths, contents, asGroup));
    report.add(checkOddFiles(paths));
    report.add(checkJournal(paths));
    report.add(checkPasscode(paths));
    // The path of content 1's results file is used only for its folder, which is where the pending
    // records are compared.
    report.add(pendingProblems(PendingRecords(userPendingFolder()),
                               QFileInfo(paths.resultsFile(1)).absolutePath()));
    report.write(out);
    err << report.summary() << '\n';
    // Warnings and notices still exit with Ok; only an error gives DataErrors.
    return report.hasErrors() ? DataErrors : Ok;
}

} // namespace kz::tool
