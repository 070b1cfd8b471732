// kanrenzu-tool commands over the results file: results, summary, ranking and view.

#include "tool/commands.h"
#include "tool/contentdata.h"

#include "config/configuration.h"
#include "config/leveltable.h"
#include "fieldfile/dates.h"
#include "platform/filelock.h"
#include "results/ranking.h"
#include "results/resultsfile.h"
#include "results/resulttables.h"
#include "results/views.h"
#include "roster/roster.h"
#include "visit/visit.h"
#include "worksheet/catalogue.h"
#include "worksheet/levels.h"

#include <QTextStream>
#include <QThread>
#include <memory>

namespace kz::tool {

// Sleeps while another PC holds the results file; after a second of it, says so once on the
// standard error, so that an administrator knows why nothing happens.
WaitFn waitSaying(QTextStream& err)
{
    auto waited = std::make_shared<int>(0);
    return [&err, waited](int ms) {
        QThread::msleep(static_cast<unsigned long>(ms));
        const bool first = *waited < 1000;
        *waited += ms;
        if (first && *waited >= 1000) {
            err << QStringLiteral("ほかのPCが成績ファイルを使っているため、空くのを待っています…\n");
            err.flush();
        }
    };
}

ContentData::ContentData(const Options& o, int content, bool aggregate, QTextStream& err)
{
    config = loadConfiguration(o.appFolder);
    catalogue = readCatalogueForSelection(config.paths);
    expectContent(content, catalogue.contents.size());
    levels = Visit::preparedLevels(config.paths, catalogue, content);
    roster = readRoster(config.paths.rosterFile(), config.common, o.now.date());
    file = std::make_unique<ResultsFile>(store, config.paths.resultsFile(content), waitSaying(err));
    if (aggregate)
        countAttempts(tables, *file, levels, o.now);
}

QString gradeOption(const Arguments& p)
{
    const QString grade = p.value(QStringLiteral("--grade"), allGradesItem());
    if (!gradeFilterItems().contains(grade))
        throw UsageProblem{QStringLiteral("--grade は %1 のどれかです: %2")
                               .arg(gradeFilterItems().join(QStringLiteral("、")), grade)};
    return grade;
}

int studentOption(const Arguments& p)
{
    if (!p.has(QStringLiteral("--student")))
        return 0;
    return numberArgument(p.value(QStringLiteral("--student")), 0, kMaxStudent,
                          QStringLiteral("--student"));
}

namespace {

// A CSV cell: quoted when it holds a comma, a quote or a line end.
QString csvCell(const QString& s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace

int cmdResults(const Options& o, QTextStream& out, QTextStream& err)
{
    const Arguments p(o.args, {{QStringLiteral("--csv"), false}});
    if (p.positional().size() != 1)
        throw UsageProblem{QStringLiteral("results には内容の番号を一つ指定してください")};
    const int content = contentArgument(p.positional()[0]);
    const Configuration config = loadConfiguration(o.appFolder);
    expectContent(content, readCatalogueForSelection(config.paths).contents.size());
    PosixRecordStore store(false);
    ResultsFile file(store, config.paths.resultsFile(content), waitSaying(err));
    const bool csv = p.has(QStringLiteral("--csv"));
    const QStringList header{QStringLiteral("record"), QStringLiteral("date"), QStringLiteral("time"),
                             QStringLiteral("student"), QStringLiteral("level"), QStringLiteral("result"),
                             QStringLiteral("org")};
    // A spreadsheet recognises UTF-8 Japanese text by the byte order mark; rows end in CR LF.
    auto row = [&](const QStringList& cells) {
        if (!csv) {
            writeRow(out, cells);
            return;
        }
        QStringList quoted;
        for (const QString& c : cells)
            quoted << csvCell(c);
        out << quoted.join(u',') << "\r\n";
    };
    if (csv)
        out << QChar(0xFEFF);
    row(header);
    for (const NumberedRecord& n : file.readAll()) {
        const ResultRecord& r = n.record;
        row({QString::number(n.recordNumber), dates::isoDate(r.recordDate), dates::isoTime(r.recordTime),
             QString::number(r.studentNumber), QString::number(r.level), QString::number(r.resultTime),
             r.orgCodeText().trimmed()});
    }
    return Ok;
}

int cmdSummary(const Options& o, QTextStream& out, QTextStream& err)
{
    const Arguments p(o.args);
    if (p.positional().size() != 2)
        throw UsageProblem{QStringLiteral("summary には内容の番号と生徒番号を指定してください")};
    const int content = contentArgument(p.positional()[0]);
    const int student = numberArgument(p.positional()[1], 0, kMaxStudent, QStringLiteral("生徒番号"));
    ContentData data(o, content, true, err);
    writeRow(out, QString("level todayCount todayPoints periodCount periodPoints banCount banPoints "
                          "totalCount totalPoints personalBest cleared overPracticed")
                      .split(u' '));
    for (const LevelSummary& s : summariseStudent(data.tables, data.levels, student)) {
        const AttemptTotals& t = s.totals;
        writeRow(out, {QString::number(s.level), QString::number(t.todayCount), QString::number(t.todayPoints),
                       QString::number(t.periodCount), QString::number(t.periodPoints),
                       QString::number(t.banCount), QString::number(t.banPoints),
                       QString::number(t.totalCount), QString::number(t.totalPoints),
                       QString::number(s.personalBest), s.cleared ? QStringLiteral("1") : QStringLiteral("0"),
                       s.overPracticed ? QStringLiteral("1") : QStringLiteral("0")});
    }
    return Ok;
}

int cmdRanking(const Options& o, QTextStream& out, QTextStream& err)
{
    const Arguments p(o.args, {{QStringLiteral("--grade")}, {QStringLiteral("--student")}});
    if (p.positional().size() != 3)
        throw UsageProblem{QStringLiteral("ranking には内容の番号、レベル、種類を指定してください")};
    const int content = contentArgument(p.positional()[0]);
    const int level = numberArgument(p.positional()[1], 1, kMaxLevel, QStringLiteral("レベル"));
    RankingKind kind;
    if (p.positional()[2] == QStringLiteral("points"))
        kind = RankingKind::CumulativePoints;
    else if (p.positional()[2] == QStringLiteral("today-points"))
        kind = RankingKind::TodayPoints;
    else if (p.positional()[2] == QStringLiteral("time"))
        kind = RankingKind::BestTime;
    else
        throw UsageProblem{QStringLiteral("種類は points、today-points、time のどれかです: %1").arg(p.positional()[2])};
    const QString grade = gradeOption(p);
    const int student = studentOption(p);
    ContentData data(o, content, true, err);
    if (level > data.levels.levelCount)
        throw UsageProblem{QStringLiteral("内容 %1 のレベルは %2 までです").arg(content).arg(data.levels.levelCount)};
    const RowContext ctx{data.roster, student, grade};
    const LevelRanking ranking = rankLevel(data.tables, ctx, level, kind);
    writeRow(out, {QStringLiteral("row")});
    for (const ViewRow& r : ranking.rows)
        writeRow(out, {r.text});
    return Ok;
}

int cmdView(const Options& o, QTextStream& out, QTextStream& err)
{
    const Arguments p(o.args, {{QStringLiteral("--grade")}, {QStringLiteral("--student")}, {QStringLiteral("--period")}});
    if (p.positional().size() != 2)
        throw UsageProblem{QStringLiteral("view には内容の番号と表示（today、period、personal）を指定してください")};
    const int content = contentArgument(p.positional()[0]);
    ViewRequest request;
    if (p.positional()[1] == QStringLiteral("today")) {
        request.kind = ViewKind::Time;
        request.list = ListChoice::Second;
    } else if (p.positional()[1] == QStringLiteral("period")) {
        request.kind = ViewKind::Time;
        request.list = ListChoice::Third;
    } else if (p.positional()[1] == QStringLiteral("personal")) {
        request.kind = ViewKind::PersonalTimes;
    } else {
        throw UsageProblem{QStringLiteral("表示は today、period、personal のどれかです: %1").arg(p.positional()[1])};
    }
    request.gradeFilter = gradeOption(p);
    if (p.has(QStringLiteral("--period")))
        request.period = numberArgument(p.value(QStringLiteral("--period")), 1, 5, QStringLiteral("--period"));
    const int student = studentOption(p);
    ContentData data(o, content, true, err);
    const ViewInputs in{data.tables, data.roster, data.levels, student};
    const BrowserView view = buildView(request, in, *data.file, o.now);
    writeRow(out, {QStringLiteral("level"), QStringLiteral("row")});
    for (int level = 1; level < int(view.lists.size()); ++level)
        for (const ViewRow& r : view.lists[level])
            writeRow(out, {QString::number(level), r.text});
    return Ok;
}

} // namespace kz::tool
