#include "fieldfile/fieldreader.h"

#include "fieldfile/cp932.h"
#include "fieldfile/sharedfile.h"
#include "fieldfile/text.h"


namespace kz {
namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }
constexpr char16_t kEndOfFileMark = 0x1A; // a DOS end-of-file mark ends the text
constexpr int kRenameTries = 5;

} // namespace

FieldReader FieldReader::open(const QString& path, const QString& shownName)
{
    const QString name = shownName.isEmpty() ? path : shownName;
    sharedfile::Failure why;
    // A file that another PC replaces by a rename is absent for a moment: look again before
    // calling it missing.
    std::optional<QByteArray> bytes = sharedfile::readFile(path, &why, kRenameTries);
    if (!bytes) {
        if (why.kind == sharedfile::Kind::Missing)
            throw DataError(name, {}, QStringLiteral("ファイルがありません"));
        if (why.kind != sharedfile::Kind::Regular)
            throw DataError(name, {}, why.reason);
        throw DataError(name, {}, QStringLiteral("ファイルを読めません（%1）").arg(sharedfile::errorText(why.error)));
    }
    return fromBytes(*bytes, name);
}

FieldReader FieldReader::fromBytes(const QByteArray& bytes, const QString& shownName)
{
    cp932::DecodeResult decoded = cp932::decode(bytes);
    if (decoded.badOffset) {
        const qsizetype off = *decoded.badOffset;
        const int line = int(bytes.left(off).count('\n')) + 1;
        throw DataError(shownName, QStringLiteral("%1行目（%2バイト目）").arg(line).arg(off + 1),
                        QStringLiteral("シフトJIS（コードページ932）として読めない文字があります"));
    }
    return FieldReader(std::move(decoded.text), shownName);
}

FieldReader::FieldReader(QString text, QString shownName)
    : m_text(std::move(text)), m_name(std::move(shownName))
{
    const qsizetype eof = m_text.indexOf(QChar(kEndOfFileMark));
    if (eof >= 0)
        m_text.truncate(eof);
}

void FieldReader::skipSeparatorsBefore()
{
    // After a comma the next value begins at once: a line end there closes an empty value.
    if (m_afterComma) {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
        return;
    }
    // Blanks and whole line ends before a value are not values.
    while (m_pos < m_text.size()) {
        const QChar c = m_text[m_pos];
        if (isBlank(c)) {
            ++m_pos;
        } else if (c == u'\n') {
            ++m_pos;
            ++m_line;
        } else if (c == u'\r') {
            ++m_pos;
            if (m_pos < m_text.size() && m_text[m_pos] == u'\n')
                ++m_pos;
            ++m_line;
        } else {
            break;
        }
    }
}

bool FieldReader::atEnd()
{
    skipSeparatorsBefore();
    return m_pos >= m_text.size();
}

QString FieldReader::text()
{
    if (atEnd()) {
        m_valueLine = m_line;
        fail(QStringLiteral("ファイルの終わりを越えて読もうとしました（値が足りません）"));
    }
    if (m_line != m_lastLineCounted) {
        m_lastLineCounted = m_line;
        m_valueInLine = 0;
    }
    m_valueLine = m_line;
    ++m_valueInLine;

    const qsizetype n = m_text.size();
    QString value;
    if (m_text[m_pos] == u'"') {
        const qsizetype close = m_text.indexOf(u'"', m_pos + 1);
        const qsizetype end = close < 0 ? n : close;
        value = m_text.mid(m_pos + 1, end - m_pos - 1);
        m_line += int(value.count(u'\n'));
        m_pos = close < 0 ? n : close + 1;
        // Anything between the closing quote and the separator is not part of the value.
        while (m_pos < n && m_text[m_pos] != u',' && !isLineEnd(m_text[m_pos]))
            ++m_pos;
    } else {
        const qsizetype start = m_pos;
        while (m_pos < n && m_text[m_pos] != u',' && !isLineEnd(m_text[m_pos]))
            ++m_pos;
        value = text::trimBlanks(m_text.mid(start, m_pos - start));
    }
    // Consume the separator: one comma or one line end.
    m_afterComma = false;
    if (m_pos < n) {
        if (m_text[m_pos] == u',') {
            ++m_pos;
            m_afterComma = true;
        } else if (m_text[m_pos] == u'\r') {
            ++m_pos;
            if (m_pos < n && m_text[m_pos] == u'\n')
                ++m_pos;
            ++m_line;
        } else if (m_text[m_pos] == u'\n') {
            ++m_pos;
            ++m_line;
        }
    }
    return value;
}

double FieldReader::number()
{
    return text::leadingNumber(text());
}

int FieldReader::integer()
{
    return text::leadingInt(text());
}

QStringList FieldReader::take(int n)
{
    QStringList values;
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values.append(text());
    return values;
}

int FieldReader::nextLine()
{
    skipSeparatorsBefore();
    return m_line;
}

QString LineRecord::lines() const
{
    if (firstLine == lastLine)
        return QStringLiteral("%1行目").arg(firstLine);
    return QStringLiteral("%1～%2行目").arg(firstLine).arg(lastLine);
}

void RecordReader::readAll()
{
    // The values of the file, line by line (a line is where its values begin).
    struct Line {
        int number;
        QStringList values;
    };
    QList<Line> lines;
    qsizetype total = 0;
    while (!m_in.atEnd()) {
        const int line = m_in.nextLine();
        Line l{line, {}};
        while (!m_in.atEnd() && m_in.nextLine() == line)
            l.values.append(m_in.text());
        total += l.values.size();
        lines.append(std::move(l));
    }

    // Records that begin and end at line breaks.
    bool faulty = false;
    LineRecord pending;
    auto flushPending = [&] {
        if (!pending.values.isEmpty()) {
            m_records.append(pending);
            faulty = true;
        }
        pending = LineRecord();
    };
    for (const Line& l : lines) {
        const qsizetype k = l.values.size();
        if (!pending.values.isEmpty() && pending.values.size() + k > m_n)
            flushPending(); // the lines gathered so far make no record: this line begins the next
        if (pending.values.isEmpty()) {
            if (k % m_n == 0) {
                for (qsizetype i = 0; i < k; i += m_n)
                    m_records.append(LineRecord{l.values.mid(i, m_n), l.number, l.number, true});
                continue;
            }
            if (k > m_n) {
                m_records.append(LineRecord{l.values, l.number, l.number, false});
                faulty = true;
                continue;
            }
            pending = LineRecord{l.values, l.number, l.number, false};
            continue;
        }
        pending.values += l.values;
        pending.lastLine = l.number;
        if (pending.values.size() == m_n) {
            pending.whole = true;
            m_records.append(pending);
            pending = LineRecord();
        }
    }
    flushPending();
    if (!faulty || total % m_n != 0)
        return;

    // Every value makes whole records taken in order: the file's records begin inside lines.
    m_records.clear();
    LineRecord r;
    for (const Line& l : lines) {
        for (const QString& v : l.values) {
            if (r.values.isEmpty())
                r.firstLine = l.number;
            r.values.append(v);
            r.lastLine = l.number;
            if (r.values.size() == m_n) {
                r.whole = true;
                m_records.append(r);
                r = LineRecord();
            }
        }
    }
}

bool RecordReader::next(LineRecord& record)
{
    if (!m_read) {
        m_read = true;
        readAll();
    }
    if (m_next >= m_records.size())
        return false;
    record = m_records.at(m_next++);
    return true;
}

QString FieldReader::where() const
{
    if (m_valueLine == 0)
        return QStringLiteral("%1行目").arg(m_line);
    return QStringLiteral("%1行目 %2番目の値").arg(m_valueLine).arg(m_valueInLine);
}

void FieldReader::fail(const QString& message) const
{
    throw DataError(m_name, where(), message);
}

} // namespace kz
