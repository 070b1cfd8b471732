// kanrenzu-tool summary, ranking and view against the sqlite3 command answering the same
// question over the same rows: the demonstration tree with a results file of 1,000,000 records
// (millionrecords.h), loaded once into an sqlite database with the level table and the roster
// the tool uses (not timed). Each command runs as a program of its own, the tool's and
// sqlite3's turn about, and the median wall time of each (process start included) is compared.
// The answers are compared row for row once, cells split at spaces (the column widths are the
// tool's; the numbers and names must be the same).
//
// Needs the sqlite3 command (apt-get install -y sqlite3); run bench/sqlite_compare.sh. Given
// more than one kanrenzu-tool (another build's, say), it times each against the same sqlite3
// runs.

#include "config/configuration.h"
#include "fieldfile/dates.h"
#include "results/views.h"
#include "roster/roster.h"
#include "visit/visit.h"
#include "worksheet/catalogue.h"

#include "millionrecords.h"
#include "programrun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace kz;

constexpr int kRuns = 11;
constexpr int kStudent = 5;   // on the demonstration roster and in the file
constexpr int kLevel = 1;
constexpr qint64 kWindow = 20000; // the records the tables and the period view fold

QString number(double v)
{
    return QString::number(v, 'g', 17);
}

QString sqlText(const QString& s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// The database: the records with their numbers, the content's level table and every student the
// roster names (the listed ones with their slot).
void loadDatabase(const QString& db, const QString& recordsPath, const LevelTable& levels, const Roster& roster,
                  const QString& work)
{
    const QString csv = work + QStringLiteral("/records.csv");
    {
        QFile in(recordsPath);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        QFile out(csv);
        out.open(QIODevice::WriteOnly);
        QByteArray text;
        char line[160];
        const qint64 n = bytes.size() / ResultRecord::kSize;
        for (qint64 i = 0; i < n; ++i) {
            const ResultRecord r = ResultRecord::decode(bytes.constData() + i * ResultRecord::kSize);
            const int len = std::snprintf(line, sizeof line, "%lld,%.17g,%.17g,%d,%d,%d\n", (long long)(i + 1),
                                          r.recordDate, r.recordTime, int(r.studentNumber), int(r.level),
                                          int(r.resultTime));
            text.append(line, len);
        }
        out.write(text);
    }
    QString sql = QStringLiteral(
        "CREATE TABLE r(id INTEGER PRIMARY KEY, d REAL, t REAL, s INTEGER, l INTEGER, rt INTEGER);\n"
        ".import --csv '%1' r\n"
        "CREATE TABLE lv(l INTEGER PRIMARY KEY, target INTEGER, mult REAL, judge REAL, ban REAL,\n"
        "  clearPoints INTEGER, clearCount INTEGER, banCount INTEGER, banPoints INTEGER);\n"
        "CREATE TABLE st(s INTEGER PRIMARY KEY, name TEXT, grade INTEGER, slot INTEGER);\n"
        "BEGIN;\n")
                      .arg(csv);
    for (int l = 1; l <= levels.levelCount; ++l) {
        const LevelSetting& s = levels.level(l).setting;
        sql += QStringLiteral("INSERT INTO lv VALUES(%1,%2,%3,%4,%5,%6,%7,%8,%9);\n")
                   .arg(l)
                   .arg(s.targetTime)
                   .arg(number(s.multiplier), number(s.judgeDays), number(s.banDays))
                   .arg(s.clearPoints)
                   .arg(s.clearCount)
                   .arg(s.banCount)
                   .arg(s.banPoints);
    }
    for (int s = 0; s <= kMaxStudent; ++s) {
        if (!roster.knows(s))
            continue;
        int slot = 0;
        for (int i = 0; i < roster.listed.size() && slot == 0; ++i)
            if (roster.listed[i].studentNumber == s)
                slot = i + 1;
        sql += QStringLiteral("INSERT INTO st VALUES(%1,%2,%3,%4);\n")
                   .arg(s)
                   .arg(sqlText(roster.rosterName(s)))
                   .arg(roster.gradeOf(s))
                   .arg(slot ? QString::number(slot) : QStringLiteral("NULL"));
    }
    sql += QStringLiteral("COMMIT;\n");
    const QString script = work + QStringLiteral("/load.sql");
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(sql.toUtf8());
    f.close();
    QProcess p;
    p.setStandardInputFile(script);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), db});
    p.waitForFinished(600000);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "loading the database failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
}

// The base points of a result time `rt` against the level's `target` (x: how much under it).
const QString kBaseSql = QStringLiteral(
    "CASE WHEN rt > 99997 OR target <= 0 THEN 0\n"
    "    WHEN rt <= target THEN CAST(x * x * x * 50 + 5 + 1e-9 AS INTEGER)\n"
    "    WHEN rt < 2 * target THEN 4 WHEN rt < 10 * target THEN 1 ELSE 0 END");

// The records the tables fold (the last 20000, an attempt of a student 1-5000 on a level 1-35
// with a plausible date and time), with their points by the level's settings.
QString pointsOfWindow(const QString& where)
{
    return QStringLiteral(
               "w AS (SELECT id, l, d, s, rt FROM r WHERE id > (SELECT max(id) FROM r) - {WINDOW} {WHERE}\n"
               "  AND l BETWEEN 1 AND 35 AND s BETWEEN 1 AND 5000 AND d BETWEEN 0 AND 2958465\n"
               "  AND t >= 0 AND t < 1 AND rt >= 0),\n"
               "x AS (SELECT w.id, w.l, w.d, w.s, w.rt, lv.target, lv.mult, lv.judge, lv.ban,\n"
               "  min(1.0, (lv.target - w.rt) * 1.0 / lv.target) AS x FROM w JOIN lv ON lv.l = w.l),\n"
               "p AS (SELECT id, l, d, s, rt, judge, ban, (rt < 5000) AS fin,\n"
               "  CAST(max(-1000000, min(1000000, floor(({BASE}) * mult + 1e-9))) AS INTEGER) AS pts\n"
               "  FROM x)\n")
        .replace(QStringLiteral("{WINDOW}"), QString::number(kWindow))
        .replace(QStringLiteral("{WHERE}"), where)
        .replace(QStringLiteral("{BASE}"), kBaseSql);
}

// A roster student's mark (or the current student's) and name cut to five characters.
QString markName(const QString& s, const QString& grade, const QString& name)
{
    return QStringLiteral("CASE WHEN {S} = {CURRENT} THEN '●' WHEN {GRADE} BETWEEN 1 AND 9"
                          " THEN substr('①②③④⑤⑥ⅠⅡⅢ', {GRADE}, 1) ELSE '　' END"
                          " || substr(trim(coalesce({NAME}, ''), ' ' || char(9)) || '　　　　　', 1, 5)")
        .replace(QStringLiteral("{S}"), s)
        .replace(QStringLiteral("{CURRENT}"), QString::number(kStudent))
        .replace(QStringLiteral("{GRADE}"), grade)
        .replace(QStringLiteral("{NAME}"), name);
}

struct Question {
    const char* name;
    QStringList toolArgs;
    QString sql;
};

// The answer's rows, each a list of cells, each cell split at spaces; the tool's header left out.
QList<QStringList> normalised(const QString& path, bool header)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (header && !lines.isEmpty())
        lines.removeFirst();
    QList<QStringList> rows;
    for (const QString& line : lines) {
        QStringList cells;
        for (const QString& cell : line.split(u'\t'))
            cells << cell.split(u' ', Qt::SkipEmptyParts).join(u' ');
        rows << cells;
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_sqlite_compare SOURCE-FOLDER KANRENZU-TOOL [ANOTHER-KANRENZU-TOOL...]\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QStringList tools;
    for (int i = 2; i < argc; ++i)
        tools << QString::fromLocal8Bit(argv[i]);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/demo");
    if (!bench::installDemoTree(source, root))
        return 1;
    const QString appFolder = root + QStringLiteral("/関連図/");
    const QString results = root + QStringLiteral("/共有/関連図/成績累積データ1.dat");
    {
        bench::Fixture f;
        QFile::remove(results);
        if (!QFile::copy(f.path, results))
            return 1;
    }
    const QDateTime now = bench::kNow;
    const Configuration config = loadConfiguration(appFolder);
    const LevelTable levels = Visit::preparedLevels(config.paths, readCatalogueForSelection(config.paths), 1);
    const Roster roster = readRoster(config.paths.rosterFile(), config.common, now.date());
    const QString db = dir.path() + QStringLiteral("/results.db");
    loadDatabase(db, results, levels, roster, dir.path());

    const double nowValue = dates::fromDateTime(now);
    const double today = dates::fromDate(now.date());
    const QString nowText = now.toString(Qt::ISODate);
    const QString todayTest = QStringLiteral("(d >= %1 AND d < %2)").arg(number(today), number(today + 1));

    const QString summarySql =
        QStringLiteral("WITH ") + pointsOfWindow(QStringLiteral("AND s = %1").arg(kStudent))
        + QStringLiteral(
              ", a AS (SELECT lv.l AS l, lv.clearPoints AS cp, lv.clearCount AS cc, lv.banCount AS bc,\n"
              "  lv.banPoints AS bp,\n"
              "  coalesce(sum(fin * {TODAY}), 0) AS tc, coalesce(sum(CASE WHEN {TODAY} THEN pts ELSE 0 END), 0) AS tpts,\n"
              "  coalesce(sum(fin * (d > {NOW} - p.judge)), 0) AS pc,\n"
              "  coalesce(sum(CASE WHEN d > {NOW} - p.judge THEN pts ELSE 0 END), 0) AS ppts,\n"
              "  coalesce(sum(fin * (d > {NOW} - p.ban)), 0) AS nc,\n"
              "  coalesce(sum(CASE WHEN d > {NOW} - p.ban THEN pts ELSE 0 END), 0) AS npts,\n"
              "  coalesce(sum(fin), 0) AS ac, coalesce(sum(pts), 0) AS apts, coalesce(min(rt), 99999) AS best\n"
              "  FROM lv LEFT JOIN p ON p.l = lv.l GROUP BY lv.l)\n"
              "SELECT l, tc, tpts, pc, ppts, nc, npts, ac, apts, best, (pc >= cc AND ppts >= cp),\n"
              "  ((bc != 0 AND nc >= bc) OR (bp != 0 AND npts >= bp)) FROM a ORDER BY l;")
              .replace(QStringLiteral("{TODAY}"), todayTest)
              .replace(QStringLiteral("{NOW}"), number(nowValue));

    const QString rankingSql =
        QStringLiteral("WITH ") + pointsOfWindow(QStringLiteral("AND l = %1").arg(kLevel))
        + QStringLiteral(
              ", a AS (SELECT s, sum(pts) AS total, sum(CASE WHEN {TODAY} THEN pts ELSE 0 END) AS tp FROM p GROUP BY s),\n"
              "k AS (SELECT st.slot, st.s, st.name, st.grade, coalesce(a.total, 0) AS total,\n"
              "  coalesce(a.tp, 0) AS tp FROM st LEFT JOIN a ON a.s = st.s WHERE st.slot IS NOT NULL)\n"
              "SELECT printf('%2d', RANK() OVER (ORDER BY total DESC)) || {MARKNAME} || printf('%3d/%5d', tp, total)\n"
              "FROM k ORDER BY 1000000 - 1000 * total - tp, slot;")
              .replace(QStringLiteral("{TODAY}"), todayTest)
              .replace(QStringLiteral("{MARKNAME}"),
                       markName(QStringLiteral("k.s"), QStringLiteral("grade"), QStringLiteral("name")));

    // The period view of the last 30 days: the records of the window that a list can show (any
    // student 0-5000, a level of the content), in file order within each level.
    const QString viewSql =
        QStringLiteral(
            "SELECT w.l, CASE WHEN rt >= 90000 THEN '    　' ELSE printf('%4d秒', rt) END || ' '\n"
            "  || strftime('%m/%d', d + 2415018.5) || {MARKNAME} || printf('%3d', {BASE})\n"
            "FROM (SELECT r.*, lv.target, min(1.0, (lv.target - r.rt) * 1.0 / lv.target) AS x FROM r\n"
            "  JOIN lv ON lv.l = r.l WHERE r.id > (SELECT max(id) FROM r) - {WINDOW}\n"
            "  AND r.s BETWEEN 0 AND 5000 AND r.d BETWEEN 0 AND 2958465 AND r.t >= 0 AND r.t < 1 AND r.rt >= 0\n"
            "  AND r.d > {CUTOFF}) AS w LEFT JOIN st ON st.s = w.s ORDER BY w.l, w.id;")
            .replace(QStringLiteral("{MARKNAME}"),
                     markName(QStringLiteral("w.s"), QStringLiteral("st.grade"), QStringLiteral("st.name")))
            .replace(QStringLiteral("{BASE}"), kBaseSql)
            .replace(QStringLiteral("{WINDOW}"), QString::number(kWindow))
            .replace(QStringLiteral("{CUTOFF}"), number(periodCutoff(3, now)));

    const QStringList global{QStringLiteral("--app-folder"), appFolder, QStringLiteral("--now"), nowText};
    const QString student = QString::number(kStudent);
    const Question questions[] = {
        {"summary", global + QStringList{QStringLiteral("summary"), QStringLiteral("1"), student}, summarySql},
        {"ranking", global + QStringList{QStringLiteral("ranking"), QStringLiteral("1"), QString::number(kLevel),
                                         QStringLiteral("points"), QStringLiteral("--student"), student},
         rankingSql},
        {"view", global + QStringList{QStringLiteral("view"), QStringLiteral("1"), QStringLiteral("period"),
                                      QStringLiteral("--student"), student},
         viewSql},
    };
    bool allSame = true;
    for (const Question& q : questions) {
        const QStringList sqlite{QStringLiteral("sqlite3"), QStringLiteral("-readonly"), QStringLiteral("-batch"),
                                 QStringLiteral("-tabs"), db, q.sql};
        const QString sqlOut = dir.path() + QStringLiteral("/sqlite.txt");
        // Each tool, then sqlite3, in turn: the machine's load moves all of them alike.
        std::vector<std::vector<double>> toolMs(size_t(tools.size()));
        std::vector<double> sqlMs;
        for (int i = 0; i < kRuns; ++i) {
            for (qsizetype t = 0; t < tools.size(); ++t)
                toolMs[size_t(t)].push_back(bench::runProgram(QStringList{tools[t]} + q.toolArgs,
                                                              i == 0 ? dir.path() + QStringLiteral("/tool%1.txt").arg(t)
                                                                     : QStringLiteral("/dev/null"))
                                               .ms);
            sqlMs.push_back(bench::runProgram(sqlite, i == 0 ? sqlOut : QStringLiteral("/dev/null")).ms);
        }
        const auto median = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        const double s = median(sqlMs);
        const QList<QStringList> b = normalised(sqlOut, false);
        for (qsizetype t = 0; t < tools.size(); ++t) {
            const QList<QStringList> a = normalised(dir.path() + QStringLiteral("/tool%1.txt").arg(t), true);
            const bool same = a == b && !a.isEmpty();
            allSame = allSame && same;
            for (qsizetype i = 0; !same && i < std::max(a.size(), b.size()); ++i) {
                const QString x = i < a.size() ? a[i].join(u'|') : QStringLiteral("(none)");
                const QString y = i < b.size() ? b[i].join(u'|') : QStringLiteral("(none)");
                if (x != y) {
                    std::printf("%s: row %lld differs:\n  tool   %s\n  sqlite %s\n", q.name, (long long)i + 1,
                                x.toUtf8().constData(), y.toUtf8().constData());
                    break;
                }
            }
            const double m = median(toolMs[size_t(t)]);
            std::printf("%-8s %s %6.1f ms = %.2f x sqlite3 %6.1f ms (medians of %d; %lld rows, %s)\n", q.name,
                        tools[t].toUtf8().constData(), m, m / s, s, kRuns, (long long)a.size(),
                        same ? "the same answer" : "DIFFERENT ANSWERS");
        }
    }
    return allSame ? 0 : 1;
}
