// kanrenzu-tool commands over the results file: results, summary, ranking and view.

#include "tool/commands.h"
#include "tool/contentdata.h"

#include "config/configuration.h"
#include "config/leveltable.h"
#include "fieldfile/dates.h"
#include "fieldfile/fieldreader.h"
#include "platform/filelock.h"
#include "results/ranking.h"
#include "results/resultsfile.h"
#include "results/resulttables.h"
#include "results/views.h"
#include "roster/roster.h"
#include "visit/visit.h"
#include "worksheet/catalogue.h"
#include "worksheet/levels.h"

#include <QIODevice>
#include <QTextStream>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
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

ContentData::ContentData(const Options& o, int content, Use use, QTextStream& err)
{
    config = loadConfiguration(o.appFolder);
    // The content's own worksheets give its levels; the others' are not read.
    catalogue = readCatalogueForContent(config.paths, content);
    expectContent(content, catalogue.contents.size());
    levels = Visit::preparedLevels(config.paths, catalogue, content);
    if (use == Use::OneStudent)
        FieldReader::open(config.paths.rosterFile());
    else
        roster = readRoster(config.paths.rosterFile(), config.common, o.now.date());
    file = std::make_unique<ResultsFile>(store, config.paths.resultsFile(content), waitSaying(err));
    if (use == Use::Aggregates)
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

namespace {

// The rows of `results` as UTF-8 bytes, put together a record at a time from the file's bytes:
// the same text as the cells made one by one, without a string per cell. A date and a school
// code are made as text once for a run of records that share them.
class ResultRows {
public:
    explicit ResultRows(bool csv) : m_csv(csv) {}

    void add(qint64 recordNumber, const char* bytes)
    {
        const ResultRecord r = ResultRecord::decode(bytes);
        number(recordNumber);
        separator();
        if (!m_haveDay || std::memcmp(&m_day, &r.recordDate, sizeof m_day) != 0) {
            m_day = r.recordDate;
            m_haveDay = true;
            m_dayText = dates::isoDate(r.recordDate).toUtf8();
        }
        m_out += m_dayText;
        separator();
        time(r.recordTime);
        separator();
        number(r.studentNumber);
        separator();
        number(r.level);
        separator();
        number(r.resultTime);
        separator();
        if (!m_haveOrg || r.orgCode != m_org) {
            m_org = r.orgCode;
            m_haveOrg = true;
            m_orgText = cell(r.orgCodeText().trimmed()).toUtf8();
        }
        m_out += m_orgText;
        m_out += m_csv ? "\r\n" : "\n";
    }

    // Hands over what was put together so far.
    QByteArray take() { return std::exchange(m_out, QByteArray()); }
    qint64 size() const { return m_out.size(); }

private:
    void separator() { m_out += m_csv ? ',' : '\t'; }

    void number(qint64 value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_out.append(digits, end - digits);
    }

    // HH:mm:ss of the fraction of a day, rounded to the second as dates::isoTime does.
    void time(double value)
    {
        if (!std::isfinite(value)) {
            m_out += dates::isoTime(value).toUtf8();
            return;
        }
        long long secs = std::llround(std::fabs(value - std::trunc(value)) * 86400.0);
        if (secs >= 86400)
            secs = 86399;
        const int parts[3] = {int(secs / 3600), int(secs / 60 % 60), int(secs % 60)};
        char text[8];
        for (int i = 0; i < 3; ++i) {
            text[i * 3] = char('0' + parts[i] / 10);
            text[i * 3 + 1] = char('0' + parts[i] % 10);
            if (i < 2)
                text[i * 3 + 2] = ':';
        }
        m_out.append(text, 8);
    }

    QString cell(QString s) const
    {
        if (m_csv)
            return csvCell(s);
        // As writeRow: a cell never breaks the table.
        return s.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    }

    bool m_csv;
    QByteArray m_out;
    double m_day = 0;
    bool m_haveDay = false;
    QByteArray m_dayText;
    std::array<char, 5> m_org{};
    bool m_haveOrg = false;
    QByteArray m_orgText;
};

// Writes `bytes` after what `out` holds, to its device when it has one.
void writeBytes(QTextStream& out, const QByteArray& bytes)
{
    out.flush();
    if (QIODevice* device = out.device())
        device->write(bytes);
    else
        out << QString::fromUtf8(bytes);
}

} // namespace

int cmdResults(const Options& o, QTextStream& out, QTextStream& err)
{
    const Arguments p(o.args, {{QStringLiteral("--csv"), false}});
    if (p.positional().size() != 1)
        throw UsageProblem{QStringLiteral("results には内容の番号を一つ指定してください")};
    const int content = contentArgument(p.positional()[0]);
    const Configuration config = loadConfiguration(o.appFolder);
    expectContent(content, readCatalogueForContent(config.paths, 0).contents.size());
    PosixRecordStore store(false);
    ResultsFile file(store, config.paths.resultsFile(content), waitSaying(err));
    const bool csv = p.has(QStringLiteral("--csv"));
    const QStringList header{QStringLiteral("record"), QStringLiteral("date"), QStringLiteral("time"),
                             QStringLiteral("student"), QStringLiteral("level"), QStringLiteral("result"),
                             QStringLiteral("org")};
    // A spreadsheet recognises UTF-8 Japanese text by the byte order mark; rows end in CR LF.
    if (csv) {
        out << QChar(0xFEFF);
        QStringList quoted;
        for (const QString& c : header)
            quoted << csvCell(c);
        out << quoted.join(u',') << "\r\n";
    } else {
        writeRow(out, header);
    }
    // The file a part at a time, each under its own shared lock, up to the records it held at
    // the first part: what other PCs append meanwhile is left for the next listing. Each part
    // begins with the last record of the one before, so that a correction of the file that
    // moved the records between two parts is seen (and said) rather than listed.
    constexpr qint64 kSize = ResultRecord::kSize;
    constexpr qint64 kPart = 65536;
    ResultRows rows(csv);
    qint64 records = -1;
    qint64 next = 1;
    QByteArray last;
    while (records < 0 || next <= records) {
        const qint64 from = last.isEmpty() ? next : next - 1;
        const RecordStore::Window w =
            file.readPart(from, records < 0 ? kPart : std::min(kPart, records - from + 1));
        if (records < 0)
            records = w.recordCount;
        const qint64 n = w.bytes.size() / kSize;
        qint64 i = 0;
        if (!last.isEmpty()) {
            if (n == 0 || w.bytes.left(kSize) != last)
                throw DataError(file.path(), QStringLiteral("レコード %1").arg(next - 1),
                                QStringLiteral("書き出しの途中で成績ファイルが直されました（レコードの削除など）。"
                                               "ここまでの行は直される前のものです。もう一度実行してください"));
            i = 1;
        }
        for (; i < n; ++i, ++next)
            rows.add(next, w.bytes.constData() + i * kSize);
        writeBytes(out, rows.take());
        if (n > 0)
            last = w.bytes.right(kSize);
        if (n < kPart && next <= records) // the file grew shorter than it was
            throw DataError(file.path(), QStringLiteral("レコード %1").arg(next),
                            QStringLiteral("書き出しの途中で成績ファイルが直されました（レコードの削除など）。"
                                           "ここまでの行は直される前のものです。もう一度実行してください"));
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
    // The student's rows need his own records alone.
    ContentData data(o, content, ContentData::Use::OneStudent, err);
    countStudentAttempts(data.tables, *data.file, data.levels, o.now, student);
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
    ContentData data(o, content, ContentData::Use::Aggregates, err);
    if (level > data.levels.levelCount)
        throw UsageProblem{QStringLiteral("内容 %1 のレベルは %2 までです").arg(content).arg(data.levels.levelCount)};
    const RowContext ctx{*data.roster, student, grade};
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
    // The views the command offers list records: none of them needs the aggregates.
    ContentData data(o, content, ContentData::Use::Records, err);
    const ViewInputs in{data.tables, *data.roster, data.levels, student};
    const BrowserView view = buildView(request, in, *data.file, o.now);
    writeRow(out, {QStringLiteral("level"), QStringLiteral("row")});
    for (int level = 1; level < int(view.lists.size()); ++level)
        for (const ViewRow& r : view.lists[level])
            writeRow(out, {QString::number(level), r.text});
    return Ok;
}

} // namespace kz::tool
