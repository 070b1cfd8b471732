/*
 * Writes and reads the change log of a results file as text lines. `withEntry` and `withNote`
 * append lines to a log, prefixing a header when the log is new. `parseAuditLog` reads entries
 * back through the same header pattern that `withState` uses to rewrite one entry's state mark in
 * place. `AuditDigester` wraps an OpenSSL SHA-256 context for the digests a rewrite line names.
 * `undoneEntries` and `nextEntryNumber` work on the parsed entries.
 */
#include "results/auditlog.h"

#include "fieldfile/dataerror.h"
#include "fieldfile/dates.h"

#include <QRegularExpression>
#include <algorithm>
#include <new>
#include <openssl/evp.h>

namespace kz {
namespace {

const QString kNone = QStringLiteral("（なし）");
const QString kIndent = QStringLiteral("    ");
const QString kBeforeLine = QStringLiteral("元: ");
const QString kAfterLine = QStringLiteral("新: ");
const QString kBeforeBytes = QStringLiteral("元のバイト: ");
const QString kAfterBytes = QStringLiteral("新のバイト: ");
const QString kRewriteLine = QStringLiteral("書き換え: ");
const QString kUnfinished = QStringLiteral("未完了");
const QString kCancelled = QStringLiteral("取り消し");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The UTF-8 byte order mark, written only at the start of a new log.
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
    // An empty log gets the header first, so the first entry of a new log also writes the byte
    // order mark and the instructions.
    return log.isEmpty() ? auditLogHeader(resultsFileName) : log;
}

std::optional<ResultRecord> recordFromHex(const QString& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.trimmed().toLatin1());
    // A bytes line of any length other than `ResultRecord::kSize` yields no record, so that side
    // of the entry reads as none.
    if (bytes.size() != ResultRecord::kSize)
        return std::nullopt;
    return ResultRecord::decode(bytes.constData());
}

QString stateSuffix(AuditEntry::State state)
{
    switch (state) {
    case AuditEntry::State::Done:
        break;
    case AuditEntry::State::Unfinished:
        // The leading two spaces and "（" are what `withState` cuts off, three characters before
        // the state word.
        return QStringLiteral("  （%1）").arg(kUnfinished);
    case AuditEntry::State::Cancelled:
        return QStringLiteral("  （%1: 書き換えが途中で止まり、成績ファイルには入っていません）").arg(kCancelled);
    }
    return {};
}

QString headerLine(const AuditEntry& e)
{
    QString line = QStringLiteral("[%1] %2  PC: %3").arg(e.number).arg(e.time.toString(kTimeFormat), e.pc);
    // The account appears only when it is known, matching the optional user group of the header
    // pattern.
    if (!e.account.isEmpty())
        line += QStringLiteral("  ユーザー: ") + e.account;
    return line + QStringLiteral("  %1  レコード %2").arg(auditActionText(e)).arg(e.recordNumber)
           + stateSuffix(e.state);
}

const QRegularExpression& headerPattern()
{
    // Group 1 is the entry number, 2 the time, 3 the PC, 4 the account and 5 the action. Group 6
    // is the restored entry, 7 the record number and 8 the state word. Any text after the state
    // word, as in the cancelled suffix, is accepted up to the closing "）".
    static const QRegularExpression header(QStringLiteral(
        "^\\[(\\d+)\\] (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)  PC: (.*?)(?:  ユーザー: (.*?))?"
        "  (変更|消去|復元 \\[(\\d+)\\])  レコード (\\d+)(?:  （(未完了|取り消し)[^）]*）)?$"));
    return header;
}

} // namespace

QString auditLogName(const QString& resultsFileName)
{
    return resultsFileName + QStringLiteral(".変更記録.txt");
}

QByteArray auditLogHeader(const QString& resultsFileName)
{
    // The empty last line leaves a blank line between the header and the first entry.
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
    // The hour is padded to two places with a space. 9:00 becomes " 9:00:00", giving "2026/12/12
    // 9:00:00" with two spaces after the date.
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
    // Only Restore reaches this point; it names the entry it undid, so restoring entry 2 gives "復元
    // [2]".
    return QStringLiteral("復元 [%1]").arg(e.restores);
}

QString auditStateText(const AuditEntry& e)
{
    switch (e.state) {
    case AuditEntry::State::Done:
        break;
    case AuditEntry::State::Unfinished:
        return kUnfinished;
    case AuditEntry::State::Cancelled:
        return kCancelled;
    }
    return {};
}

QByteArray withEntry(const QByteArray& log, const QString& resultsFileName, const AuditEntry& e)
{
    QStringList text{headerLine(e)};
    text << kIndent + kBeforeLine + (e.before ? auditRecordText(*e.before) : kNone);
    text << kIndent + kAfterLine + (e.after ? auditRecordText(*e.after) : kNone);
    if (e.before)
        text << kIndent + kBeforeBytes + QString::fromLatin1(e.before->encode().toHex());
    if (e.after)
        text << kIndent + kAfterBytes + QString::fromLatin1(e.after->encode().toHex());
    // The rewrite line is written only when a new digest was noted. `digestFrom` is stored from 0
    // and written from 1, so 484 becomes "485 バイト目から". A zero leaves the prefix out, meaning
    // whole-file digests.
    if (!e.newDigest.isEmpty())
        text << kIndent + kRewriteLine
                    + (e.digestFrom > 0 ? QStringLiteral("%1 バイト目から ").arg(e.digestFrom + 1) : QString())
                    + QStringLiteral("前 %1 バイト %2 後 %3 バイト %4")
                          .arg(e.oldLength)
                          .arg(QString::fromLatin1(e.oldDigest.toHex()))
                          .arg(e.newLength)
                          .arg(QString::fromLatin1(e.newDigest.toHex()));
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
    const QRegularExpression& header = headerPattern();
    static const QRegularExpression rewrite(QStringLiteral(
        "^(?:([1-9]\\d*) バイト目から )?前 (\\d+) バイト ([0-9a-f]{64}) 後 (\\d+) バイト ([0-9a-f]{64})$"));
    static const QRegularExpression noteLine(QStringLiteral("^注 \\[(\\d+)\\]: (.*)$"));
    std::vector<AuditEntry> out;
    QString text = QString::fromUtf8(log);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    AuditEntry* current = nullptr;
    // Splitting on LF and then chopping a trailing CR reads logs with either line ending.
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (const auto m = header.match(line); m.hasMatch()) {
            AuditEntry e;
            e.number = m.captured(1).toInt();
            e.time = QDateTime::fromString(m.captured(2), kTimeFormat);
            e.pc = m.captured(3);
            e.account = m.captured(4);
            const QString action = m.captured(5);
            e.action = action == QStringLiteral("変更")   ? AuditEntry::Action::Change
                       : action == QStringLiteral("消去") ? AuditEntry::Action::Delete
                                                           : AuditEntry::Action::Restore;
            e.restores = m.captured(6).toInt();
            e.recordNumber = m.captured(7).toLongLong();
            const QString state = m.captured(8);
            e.state = state == kUnfinished ? AuditEntry::State::Unfinished
                      : state == kCancelled ? AuditEntry::State::Cancelled
                                            : AuditEntry::State::Done;
            out.push_back(e);
            current = &out.back();
        } else if (const auto n = noteLine.match(line); n.hasMatch()) {
            const int number = n.captured(1).toInt();
            const auto it = std::find_if(out.begin(), out.end(),
                                         [&](const AuditEntry& e) { return e.number == number; });
            if (it != out.end())
                it->notes << n.captured(2);
        } else if (current && line.startsWith(kIndent + kBeforeBytes)) {
            // Records are rebuilt only from the hex bytes lines; the 元 and 新 lines in words are
            // for readers and are not parsed.
            current->before = recordFromHex(line.mid(kIndent.size() + kBeforeBytes.size()));
        } else if (current && line.startsWith(kIndent + kAfterBytes)) {
            current->after = recordFromHex(line.mid(kIndent.size() + kAfterBytes.size()));
        } else if (current && line.startsWith(kIndent + kRewriteLine)) {
            if (const auto f = rewrite.match(line.mid(kIndent.size() + kRewriteLine.size())); f.hasMatch()) {
                // The 1-based starting byte goes back to 0-based, and a missing start means 0. A
                // rewrite line that fails the pattern leaves the digests empty.
                current->digestFrom = f.captured(1).isEmpty() ? 0 : f.captured(1).toLongLong() - 1;
                current->oldLength = f.captured(2).toLongLong();
                current->oldDigest = QByteArray::fromHex(f.captured(3).toLatin1());
                current->newLength = f.captured(4).toLongLong();
                current->newDigest = QByteArray::fromHex(f.captured(5).toLatin1());
            }
        } else if (!line.startsWith(kIndent)) {
            // Any other unindented line, such as a hand-written remark, ends the current entry, so
            // indented lines after it are not attached to it.
            current = nullptr;
        }
    }
    return out;
}

QByteArray withState(const QByteArray& log, int number, AuditEntry::State state)
{
    // The log is edited as raw bytes so that every other line stays byte for byte as it was.
    QList<QByteArray> lines = log.split('\n');
    for (QByteArray& raw : lines) {
        const bool cr = raw.endsWith('\r');
        QString line = QString::fromUtf8(cr ? raw.chopped(1) : raw);
        // Only the log's first line can carry the byte order mark; it is removed for matching and
        // put back when the line is rebuilt.
        const bool bom = line.startsWith(QChar(0xFEFF));
        if (bom)
            line.remove(0, 1);
        const auto m = headerPattern().match(line);
        if (!m.hasMatch() || m.captured(1).toInt() != number)
            continue;
        // For example, "… レコード 12  （未完了）" is cut to "… レコード 12", and the new state's suffix is
        // appended. Done appends nothing.
        if (m.capturedStart(8) >= 0)
            line.truncate(m.capturedStart(8) - 3); // "  （" before the state word
        line += stateSuffix(state);
        raw = (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + line.toUtf8() + (cr ? "\r" : "");
        // Only the first header with that number is rewritten.
        return lines.join('\n');
    }
    return log;
}

QByteArray auditDigest(QByteArrayView fileBytes)
{
    AuditDigester digest;
    digest.add(fileBytes);
    return digest.result();
}

// libcrypto's SHA-256 takes the processor's own instructions for it where there are any.
AuditDigester::AuditDigester() : m_ctx(EVP_MD_CTX_new())
{
    // On failure the context is freed first. The error then names the missing library when
    // `missingDigestLibrary` reports one, and is `bad_alloc` otherwise.
    if (m_ctx && EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) == 1)
        return;
    EVP_MD_CTX_free(m_ctx);
    if (const char* missing = missingDigestLibrary())
        throw DataError(QString(), QString(),
                        QStringLiteral("変更記録を書くための暗号ライブラリ %1 を開けません。"
                                       "パッケージ libssl3 が入っているか確かめてください")
                            .arg(QString::fromLatin1(missing)));
    throw std::bad_alloc();
}

AuditDigester::AuditDigester(const AuditDigester& other) : m_ctx(EVP_MD_CTX_new())
{
    // Copying the context's state lets the copy continue from the same point, so a shared start is
    // hashed only once.
    if (!m_ctx || EVP_MD_CTX_copy_ex(m_ctx, other.m_ctx) != 1)
        throw std::bad_alloc();
}

AuditDigester::~AuditDigester()
{
    EVP_MD_CTX_free(m_ctx);
}

void AuditDigester::add(QByteArrayView bytes)
{
    // Empty pieces are skipped without touching the context.
    if (!bytes.isEmpty() && EVP_DigestUpdate(m_ctx, bytes.data(), size_t(bytes.size())) != 1)
        throw std::bad_alloc();
}

QByteArray AuditDigester::result()
{
    // The buffer is sized for the largest digest and cut to the length returned, 32 bytes for
    // SHA-256. Finalizing spends the context.
    QByteArray out(EVP_MAX_MD_SIZE, '\0');
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_ctx, reinterpret_cast<unsigned char*>(out.data()), &size) != 1)
        throw std::bad_alloc();
    out.truncate(int(size));
    return out;
}

std::vector<int> undoneEntries(const std::vector<AuditEntry>& entries)
{
    // From the last entry back: a finished restore counts when no later counted restore undid it.
    std::vector<int> undone;
    const auto isUndone = [&](int n) { return std::find(undone.begin(), undone.end(), n) != undone.end(); };
    std::vector<const AuditEntry*> order;
    for (const AuditEntry& e : entries)
        order.push_back(&e);
    // Entries are walked from the highest number down. Example: entry 3 restores entry 2 and entry
    // 4 restores entry 3. Entry 4 marks 3 as undone; entry 3 is then skipped, so only 3 is undone.
    // Restores that are unfinished or cancelled never count.
    std::sort(order.begin(), order.end(), [](const AuditEntry* a, const AuditEntry* b) { return a->number > b->number; });
    for (const AuditEntry* e : order)
        if (e->action == AuditEntry::Action::Restore && e->state == AuditEntry::State::Done && !isUndone(e->number)
            && !isUndone(e->restores))
            undone.push_back(e->restores);
    return undone;
}

int nextEntryNumber(const std::vector<AuditEntry>& entries)
{
    int last = 0;
    // The maximum number, not the count, decides the next number, so an empty list gives 1 and
    // gaps are never reused.
    for (const AuditEntry& e : entries)
        last = std::max(last, e.number);
    return last + 1;
}

} // namespace kz
