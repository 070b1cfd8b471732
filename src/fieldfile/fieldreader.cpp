/*
 * Reads the comma-separated values of a code page 932 data file and groups them into records.
 * FieldReader decodes the bytes, cuts the text at a DOS end-of-file mark and hands out one value
 * at a time. It counts lines so that every DataError names the line and the value's place in it.
 * RecordReader pulls every value through view() on its first request and splits them into records
 * of m_n values by lines. It hands each record out either as views into that text or as copied
 * strings.
 */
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
    // A Missing failure, and any kind other than Regular, gets its own message; a Regular failure
    // reports its error code's text.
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
    // Everything from the mark on is dropped, including any later lines.
    if (eof >= 0)
        m_text.truncate(eof);
}

void FieldReader::skipSeparatorsBefore()
{
    // After a comma the next value begins at once: a line end there closes an empty value.
    if (m_afterComma) {
        // Only blanks are skipped here, so "a,\n" yields an empty second value before the line
        // end.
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
            // A "\r\n" counts as one line end.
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
    // atEnd moves past blanks and line ends, so it changes the position and line count that
    // nextLine and view then use.
    skipSeparatorsBefore();
    return m_pos >= m_text.size();
}

QString FieldReader::text()
{
    return view().toString();
}

QStringView FieldReader::view()
{
    // fail throws, so reading past the end never returns; the error names the line reached.
    if (atEnd()) {
        m_valueLine = m_line;
        fail(QStringLiteral("ファイルの終わりを越えて読もうとしました（値が足りません）"));
    }
    // The value counter restarts when a value begins on a new line, which gives where() its
    // "n番目の値".
    if (m_line != m_lastLineCounted) {
        m_lastLineCounted = m_line;
        m_valueInLine = 0;
    }
    m_valueLine = m_line;
    ++m_valueInLine;

    const QChar* const text = m_text.constData();
    const qsizetype n = m_text.size();
    QStringView value;
    if (text[m_pos] == u'"') {
        // A quoted value runs to the next quote, so it can hold commas and line ends and keeps its
        // blanks. An unclosed quote takes the rest of the text, and line ends inside the value are
        // added to the line count.
        const qsizetype close = m_text.indexOf(u'"', m_pos + 1);
        const qsizetype end = close < 0 ? n : close;
        value = QStringView(text + m_pos + 1, end - m_pos - 1);
        m_line += int(value.count(u'\n'));
        m_pos = close < 0 ? n : close + 1;
        // Anything between the closing quote and the separator is not part of the value.
        while (m_pos < n && text[m_pos] != u',' && !isLineEnd(text[m_pos]))
            ++m_pos;
    } else {
        qsizetype start = m_pos;
        while (m_pos < n && text[m_pos] != u',' && !isLineEnd(text[m_pos]))
            ++m_pos;
        qsizetype end = m_pos;
        // Unquoted values lose blanks on both sides; an empty span gives an empty value.
        while (start < end && isBlank(text[start]))
            ++start;
        while (end > start && isBlank(text[end - 1]))
            --end;
        value = QStringView(text + start, end - start);
    }
    // Consume the separator: one comma or one line end.
    m_afterComma = false;
    // At the end of the text nothing is consumed and m_afterComma stays false.
    if (m_pos < n) {
        if (text[m_pos] == u',') {
            ++m_pos;
            m_afterComma = true;
        } else if (text[m_pos] == u'\r') {
            ++m_pos;
            if (m_pos < n && text[m_pos] == u'\n')
                ++m_pos;
            ++m_line;
        } else if (text[m_pos] == u'\n') {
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
    // Each value comes from text(), so a shortage throws from view() partway through the loop.
    for (int i = 0; i < n; ++i)
        values.append(text());
    return values;
}

int FieldReader::nextLine()
{
    // The line reported is where the next value starts, after any blanks and blank lines.
    skipSeparatorsBefore();
    return m_line;
}

QString linesText(int first, int last)
{
    if (first == last)
        return QStringLiteral("%1行目").arg(first);
    return QStringLiteral("%1～%2行目").arg(first).arg(last);
}

void RecordReader::readAll()
{
    // The values of the file, line by line (a line is where its values begin).
    struct Line {
        int number;
        qsizetype first;
        qsizetype count;
    };
    std::vector<Line> lines;
    // Values are grouped by the line they begin on, and each group holds at least one value. The
    // views point into the reader's text.
    while (!m_in.atEnd()) {
        const int line = m_in.nextLine();
        Line l{line, qsizetype(m_values.size()), 0};
        while (!m_in.atEnd() && m_in.nextLine() == line)
            m_values.push_back(m_in.view());
        l.count = qsizetype(m_values.size()) - l.first;
        lines.push_back(l);
    }
    const qsizetype total = qsizetype(m_values.size());

    // Records that begin and end at line breaks. The lines gathered for a record follow one
    // another, and so do their values.
    bool faulty = false;
    Span pending{0, 0, 0, 0, false};
    auto flushPending = [&] {
        if (pending.count > 0) {
            m_records.push_back(pending);
            faulty = true;
        }
        pending.count = 0;
    };
    for (const Line& l : lines) {
        const qsizetype k = l.count;
        // With m_n = 4, a pending 3 values followed by a line of 2 would overflow. The 3 become a
        // partial record and the 2 start a new pending one.
        if (pending.count > 0 && pending.count + k > m_n)
            flushPending(); // the lines gathered so far make no record: this line begins the next
        if (pending.count == 0) {
            // A line holding an exact multiple of m_n values makes that many whole records, e.g. 8
            // values with m_n = 4 give two.
            if (k % m_n == 0) {
                for (qsizetype i = 0; i < k; i += m_n)
                    m_records.push_back(Span{l.first + i, m_n, l.number, l.number, true});
                continue;
            }
            // A longer line that is not a multiple is kept as one partial record.
            if (k > m_n) {
                m_records.push_back(Span{l.first, k, l.number, l.number, false});
                faulty = true;
                continue;
            }
            pending = Span{l.first, k, l.number, l.number, false};
            continue;
        }
        pending.count += k;
        pending.lastLine = l.number;
        // Short lines join until their total is exactly m_n, e.g. lines of 2 and 2 with m_n = 4.
        // They then give one whole record spanning firstLine to lastLine.
        if (pending.count == m_n) {
            pending.whole = true;
            m_records.push_back(pending);
            pending = Span{0, 0, 0, 0, false};
        }
    }
    // A pending remainder at the end is kept as a partial record. The line-based records stand
    // when none was partial, or when the value count cannot split evenly.
    flushPending();
    if (!faulty || total % m_n != 0)
        return;

    // Every value makes whole records taken in order: the file's records begin inside lines.
    m_records.clear();
    Span r{0, 0, 0, 0, true};
    for (const Line& l : lines) {
        for (qsizetype v = l.first; v < l.first + l.count; ++v) {
            if (r.count == 0) {
                r.first = v;
                r.firstLine = l.number;
            }
            ++r.count;
            r.lastLine = l.number;
            if (r.count == m_n) {
                m_records.push_back(r);
                r.count = 0;
            }
        }
    }
}

const RecordReader::Span* RecordReader::nextSpan()
{
    // The whole file is read on the first request only; later calls walk m_records.
    if (!m_read) {
        m_read = true;
        readAll();
    }
    if (m_next >= m_records.size())
        return nullptr;
    return &m_records[m_next++];
}

bool RecordReader::next(RecordView& record)
{
    const Span* s = nextSpan();
    if (!s)
        return false;
    // The views point into this reader's m_values and decoded text, so they last only as long as
    // the reader.
    record.values = std::span<const QStringView>(m_values.data() + s->first, size_t(s->count));
    record.firstLine = s->firstLine;
    record.lastLine = s->lastLine;
    record.whole = s->whole;
    return true;
}

bool RecordReader::next(LineRecord& record)
{
    RecordView view;
    if (!next(view))
        return false;
    record.values.clear();
    // Each view is copied into a QString, so the record outlives the reader.
    record.values.reserve(qsizetype(view.values.size()));
    for (QStringView v : view.values)
        record.values.append(v.toString());
    record.firstLine = view.firstLine;
    record.lastLine = view.lastLine;
    record.whole = view.whole;
    return true;
}

QString FieldReader::where() const
{
    // Before any value is read, only the current line is named; afterwards, the line and ordinal
    // of the last value are named.
    if (m_valueLine == 0)
        return QStringLiteral("%1行目").arg(m_line);
    return QStringLiteral("%1行目 %2番目の値").arg(m_valueLine).arg(m_valueInLine);
}

void FieldReader::fail(const QString& message) const
{
    // Always throws, with the place from where().
    throw DataError(m_name, where(), message);
}

} // namespace kz
