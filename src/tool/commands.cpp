/*
 * Implements four of kanrenzu-tool's read-only listing commands: contents, levels, roster and
 * worksheet. Each checks its positional arguments and loads the configuration from the program's
 * folder. It then reads what it lists and writes it to the standard output. contents, levels and
 * roster write tab-separated rows through writeRow, with a header row first; worksheet writes one
 * indented JSON document. contents and roster pass the problems their readers collected to
 * reportProblems, and exit with DataErrors when any of them is an error.
 */
#include "tool/commands.h"

#include "config/configuration.h"
#include "config/leveltable.h"
#include "visit/visit.h"
#include "fieldfile/random.h"
#include "roster/roster.h"
#include "worksheet/catalogue.h"
#include "worksheet/levels.h"
#include "worksheet/worksheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <optional>

namespace kz::tool {

void writeRow(QTextStream& out, const QStringList& cells)
{
    // Cells are cleaned on copies, so the caller's list is unchanged. An empty list still writes
    // one empty line.
    QStringList clean;
    clean.reserve(cells.size());
    for (QString c : cells) {
        // A cell never breaks the table: tabs and line ends inside become spaces.
        c.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        clean << c;
    }
    out << clean.join(u'\t') << '\n';
}

namespace {

// Booleans become the cells 1 and 0.
QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// The format is 'g' with 15 significant digits. So 0.1 prints as 0.1 and not as the
// 0.10000000000000001 that 17 digits would give, and 2.0 prints as 2 without a point.
QString decimal(double v)
{
    return QString::number(v, 'g', 15);
}

// Reports problems on the standard error; true when any of them is an error.
bool reportProblems(QTextStream& err, const std::vector<Problem>& problems)
{
    // Every problem is printed, not only the first. Warnings and notices share the notice prefix,
    // and only Error sets the result.
    bool errors = false;
    for (const Problem& p : problems) {
        err << (p.severity == Problem::Severity::Error ? QStringLiteral("エラー: ")
                                                       : QStringLiteral("注意: "))
            << p.text() << '\n';
        errors = errors || p.severity == Problem::Severity::Error;
    }
    return errors;
}

// None, and any value outside the enumerators, falls through to the full-width asterisk below.
QString pictureRuleText(PictureRule r)
{
    switch (r) {
    case PictureRule::First:
        return QStringLiteral("最初");
    case PictureRule::Last:
        return QStringLiteral("最後");
    case PictureRule::None:
        break;
    }
    return QStringLiteral("＊");
}

} // namespace

int cmdContents(const Options& o, QTextStream& out, QTextStream& err)
{
    Arguments(o.args).expectPositional(0, QStringLiteral("contents"));
    const Configuration config = loadConfiguration(o.appFolder);
    const Catalogue catalogue = readCatalogueForSelection(config.paths);
    // The content column is one-based, the same numbering the levels command takes as CONTENT.
    writeRow(out, {QStringLiteral("content"), QStringLiteral("name"), QStringLiteral("worksheets"),
                   QStringLiteral("levels")});
    for (int i = 0; i < catalogue.contents.size(); ++i) {
        const CatalogueContent& c = catalogue.contents[i];
        // Each worksheet counts as two levels, so a content with 5 worksheets lists 10 levels.
        writeRow(out, {QString::number(i + 1), c.name, QString::number(c.worksheets.size()),
                       QString::number(2 * c.worksheets.size())});
    }
    return reportProblems(err, catalogue.problems) ? DataErrors : Ok;
}

int cmdLevels(const Options& o, QTextStream& out, QTextStream& err)
{
    const Arguments a(o.args);
    a.expectPositional(1, QStringLiteral("levels"));
    // The number is parsed first. It is checked against the number of contents only after the
    // catalogue is read, because only the catalogue holds that count.
    const int content = contentArgument(a.positional()[0]);
    const Configuration config = loadConfiguration(o.appFolder);
    const Catalogue catalogue = readCatalogueForContent(config.paths, content);
    expectContent(content, catalogue.contents.size());
    const LevelTable table = Visit::preparedLevels(config.paths, catalogue, content);
    // The fifteen header names are split on spaces and must stay in the same order as the cells of
    // each row below.
    writeRow(out, QString("level name file mark odd recordable target minimum clearPoints clearCount "
                          "multiplier banCount banPoints judgeDays banDays")
                      .split(u' '));
    // Levels are numbered from 1 to levelCount inclusive, and table.level is given that one-based
    // number.
    for (int i = 1; i <= table.levelCount; ++i) {
        const Level& l = table.level(i);
        const LevelSetting& s = l.setting;
        writeRow(out, {QString::number(i), l.name, l.file, QString::number(l.mark), flag(l.odd),
                       flag(l.recordable), QString::number(s.targetTime), QString::number(s.minimumTime),
                       QString::number(s.clearPoints), QString::number(s.clearCount),
                       decimal(s.multiplier), QString::number(s.banCount), QString::number(s.banPoints),
                       decimal(s.judgeDays), decimal(s.banDays)});
    }
    // No problem list is reported here, so levels exits Ok whenever reading and preparing the
    // levels did not throw.
    return Ok;
}

int cmdRoster(const Options& o, QTextStream& out, QTextStream& err)
{
    Arguments(o.args).expectPositional(0, QStringLiteral("roster"));
    const Configuration config = loadConfiguration(o.appFolder);
    // The roster is read for today's date from o.now.
    const Roster roster = readRoster(config.paths.rosterFile(), config.common, o.now.date());
    writeRow(out, QString("slot number cohortYear grade fullLabel listLabel name status").split(u' '));
    for (int i = 0; i < roster.listed.size(); ++i) {
        const RosterEntry& e = roster.listed[i];
        // The grade is derived from the roster's school year and the entry's cohort year. The slot
        // column is the one-based position in roster.listed.
        const int grade = gradeNumber(roster.schoolYear, e.cohortYear);
        writeRow(out, {QString::number(i + 1), QString::number(e.studentNumber),
                       QString::number(e.cohortYear), QString::number(grade),
                       roster.rosterGradeLabel(e.studentNumber), halfWidthGradeLabel(grade),
                       e.studentName.trimmed(), QString::number(e.status)});
    }
    return reportProblems(err, roster.problems) ? DataErrors : Ok;
}

int cmdWorksheet(const Options& o, QTextStream& out, QTextStream& err)
{
    std::optional<quint64> seed;
    // --seed takes a value. toULongLong fails on text, on a sign or on an overflow, and any
    // failure is refused as a usage problem.
    const Arguments a(o.args, {{QStringLiteral("--seed"), true, [&seed](const QString& v) {
                                    bool ok = false;
                                    seed = v.toULongLong(&ok);
                                    if (!ok)
                                        throw UsageProblem{QStringLiteral("--seed は整数で指定してください: %1").arg(v)};
                                }}});
    if (a.positional().size() != 1)
        throw UsageProblem{QStringLiteral("worksheet には問題ファイルの名前を一つ指定してください")};

    const Configuration config = loadConfiguration(o.appFolder);
    std::optional<Roster> roster;
    // An unreadable roster does not stop the command. Its error is printed as a notice, and the
    // worksheet is loaded with a null roster in the context.
    try {
        roster = readRoster(config.paths.rosterFile(), config.common, o.now.date());
    } catch (const DataError& e) {
        err << QStringLiteral("注意: ") << e.text() << QStringLiteral("（作者名なしで続けます）\n");
    }
    WorksheetContext context;
    context.dataFolder = config.paths.dataFolder;
    context.common = &config.common;
    // The pointer refers to the optional above, which outlives loadWorksheet.
    context.roster = roster ? &*roster : nullptr;
    // Without --seed, the seed is the second of the day. At 10:00:30 it is 36030, so two runs
    // within the same second draw the same worksheet.
    SeededRandom random(seed ? *seed : quint64(o.now.time().msecsSinceStartOfDay() / 1000));
    const Worksheet w = loadWorksheet(context, a.positional()[0], random);

    QJsonArray labels;
    // Label slots run from 1 to kLabels inclusive. Unused slots are skipped, but each object keeps
    // its slot number.
    for (int i = 1; i <= Worksheet::kLabels; ++i) {
        const WordLabel& l = w.labels[i];
        if (!l.used)
            continue;
        QJsonObject j;
        j.insert(QStringLiteral("number"), i);
        j.insert(QStringLiteral("answer"), l.answer);
        j.insert(QStringLiteral("shown"), l.shown);
        j.insert(QStringLiteral("dummy"), l.dummy);
        j.insert(QStringLiteral("given"), l.given);
        // A negative orderKey is written as JSON null.
        j.insert(QStringLiteral("orderKey"), l.orderKey < 0 ? QJsonValue() : QJsonValue(l.orderKey));
        j.insert(QStringLiteral("comment"), l.comment);
        j.insert(QStringLiteral("steps"), l.steps);
        // The marker position is taken from w.markers at the same slot, and only when the label
        // has a marker; otherwise the value is null.
        j.insert(QStringLiteral("marker"),
                 l.marker ? QJsonValue(QJsonArray{w.markers[i].left, w.markers[i].top}) : QJsonValue());
        labels.append(j);
    }
    QJsonArray pictures;
    for (int i = 1; i <= Worksheet::kPictures; ++i) {
        const Picture& pic = w.pictures[i];
        if (!pic.used)
            continue;
        pictures.append(QJsonObject{{QStringLiteral("slot"), i},
                                    {QStringLiteral("file"), pic.file},
                                    {QStringLiteral("dummy"), pic.dummy}});
    }
    QJsonObject root{
        {QStringLiteral("title"), w.title},
        {QStringLiteral("ordered"), w.ordered},
        {QStringLiteral("nextPage"), w.nextPage.isEmpty() ? QJsonValue() : QJsonValue(w.nextPage)},
        {QStringLiteral("author"), w.author},
        {QStringLiteral("labels"), labels},
        {QStringLiteral("wordList"), QJsonArray::fromStringList(w.wordList)},
        {QStringLiteral("orderList"), QJsonArray::fromStringList(w.orderList)},
        {QStringLiteral("sentences"), QJsonArray::fromStringList(w.sentences)},
        {QStringLiteral("pictures"), pictures},
        {QStringLiteral("pictureRule"), pictureRuleText(w.pictureRule)},
        {QStringLiteral("itemCount"), w.itemCount},
        {QStringLiteral("allowance"), w.allowance},
    };
    // toJson returns UTF-8 bytes, which are decoded into a QString for the text stream.
    out << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return Ok;
}

} // namespace kz::tool
