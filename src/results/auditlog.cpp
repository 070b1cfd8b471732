#include "results/auditlog.h"

#include "fieldfile/dates.h"

#include <QRegularExpression>
#include <algorithm>

namespace kz {
namespace {

const QString kNone = QStringLiteral("（なし）");
const QString kIndent = QStringLiteral("    ");
const QString kBeforeLine = QStringLiteral("元: ");
const QString kAfterLine = QStringLiteral("新: ");
const QString kBeforeBytes = QStringLiteral("元のバイト: ");
const QString kAfterBytes = QStringLiteral("新のバイト: ");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr char kBom[] = "\xEF\xBB\xBF";

QByteArray lines(const QStringList& text)
{
    QByteArray out;
    for (const QString& line : text)
        out += line.toUtf8() + "\r\n";
    return out;
}

QByteArray started(const QByteArray& log, const QString& resultsFileName)
{
    return log.isEmpty() ? auditLogHeader(resultsFileName) : log;
}

std::optional<ResultRecord> recordFromHex(const QString& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.trimmed().toLatin1());
    if (bytes.size() != ResultRecord::kSize)
        return std::nullopt;
    return ResultRecord::decode(bytes.constData());
}

} // namespace

QString auditLogName(const QString& resultsFileName)
{
    return resultsFileName + QStringLiteral(".変更記録.txt");
}

QByteArray auditLogHeader(const QString& resultsFileName)
{
    return QByteArray(kBom)
           + lines({QStringLiteral("%1 の変更記録").arg(resultsFileName),
                    QStringLiteral("成績データの変更・消去・復元のたびに、プログラムが書き足します。"
                                   "書き換えたり消したりしないでください。"),
                    QStringLiteral("変更を元に戻すには: kanrenzu-tool restore 内容の番号 記録の番号"),
                    QString()});
}

QString auditRecordText(const ResultRecord& r)
{
    const QTime t = dates::toTime(r.recordTime);
    return QStringLiteral("%1 %2  ﾚﾍﾞﾙ %3  生徒 %4  %5秒  塾 %6")
        .arg(dates::toDate(r.recordDate).toString(QStringLiteral("yyyy/MM/dd")),
             QStringLiteral("%1:%2").arg(t.hour(), 2).arg(t.toString(QStringLiteral("mm:ss"))))
        .arg(r.level)
        .arg(r.studentNumber)
        .arg(r.resultTime)
        .arg(r.orgCodeText().trimmed());
}

QString auditActionText(const AuditEntry& e)
{
    switch (e.action) {
    case AuditEntry::Action::Change:
        return QStringLiteral("変更");
    case AuditEntry::Action::Delete:
        return QStringLiteral("消去");
    case AuditEntry::Action::Restore:
        break;
    }
    return QStringLiteral("復元 [%1]").arg(e.restores);
}

QByteArray withEntry(const QByteArray& log, const QString& resultsFileName, const AuditEntry& e)
{
    QStringList text{QStringLiteral("[%1] %2  PC: %3  %4  レコード %5")
                         .arg(e.number)
                         .arg(e.time.toString(kTimeFormat), e.pc, auditActionText(e))
                         .arg(e.recordNumber)};
    text << kIndent + kBeforeLine + (e.before ? auditRecordText(*e.before) : kNone);
    text << kIndent + kAfterLine + (e.after ? auditRecordText(*e.after) : kNone);
    if (e.before)
        text << kIndent + kBeforeBytes + QString::fromLatin1(e.before->encode().toHex());
    if (e.after)
        text << kIndent + kAfterBytes + QString::fromLatin1(e.after->encode().toHex());
    for (const QString& note : e.notes)
        text << QStringLiteral("注 [%1]: %2").arg(e.number).arg(note);
    return started(log, resultsFileName) + lines(text);
}

QByteArray withNote(const QByteArray& log, const QString& resultsFileName, int number, const QString& note)
{
    return started(log, resultsFileName) + lines({QStringLiteral("注 [%1]: %2").arg(number).arg(note)});
}

std::vector<AuditEntry> parseAuditLog(const QByteArray& log)
{
    static const QRegularExpression header(QStringLiteral(
        "^\\[(\\d+)\\] (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)  PC: (.*)  (変更|消去|復元 \\[(\\d+)\\])  レコード (\\d+)$"));
    static const QRegularExpression noteLine(QStringLiteral("^注 \\[(\\d+)\\]: (.*)$"));
    std::vector<AuditEntry> out;
    QString text = QString::fromUtf8(log);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    AuditEntry* current = nullptr;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (const auto m = header.match(line); m.hasMatch()) {
            AuditEntry e;
            e.number = m.captured(1).toInt();
            e.time = QDateTime::fromString(m.captured(2), kTimeFormat);
            e.pc = m.captured(3);
            const QString action = m.captured(4);
            e.action = action == QStringLiteral("変更")   ? AuditEntry::Action::Change
                       : action == QStringLiteral("消去") ? AuditEntry::Action::Delete
                                                           : AuditEntry::Action::Restore;
            e.restores = m.captured(5).toInt();
            e.recordNumber = m.captured(6).toLongLong();
            out.push_back(e);
            current = &out.back();
        } else if (const auto n = noteLine.match(line); n.hasMatch()) {
            const int number = n.captured(1).toInt();
            const auto it = std::find_if(out.begin(), out.end(),
                                         [&](const AuditEntry& e) { return e.number == number; });
            if (it != out.end())
                it->notes << n.captured(2);
        } else if (current && line.startsWith(kIndent + kBeforeBytes)) {
            current->before = recordFromHex(line.mid(kIndent.size() + kBeforeBytes.size()));
        } else if (current && line.startsWith(kIndent + kAfterBytes)) {
            current->after = recordFromHex(line.mid(kIndent.size() + kAfterBytes.size()));
        } else if (!line.startsWith(kIndent)) {
            current = nullptr;
        }
    }
    return out;
}

int nextEntryNumber(const std::vector<AuditEntry>& entries)
{
    int last = 0;
    for (const AuditEntry& e : entries)
        last = std::max(last, e.number);
    return last + 1;
}

} // namespace kz
