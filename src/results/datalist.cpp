/*
 * Keeps a results file's raw records in one byte array, with a sorted vector of the byte-array
 * indices of the records whose level is not 0, so a row is decoded only when it is asked for.
 * load() takes a whole read, and extend() adds an appended part once recordsAfter() confirms that
 * the last held record still stands. replaceRecord() and removeRecord() repeat this program's own
 * rewrites without a reread. The free functions turn records and roster entries into the texts of
 * rows, selector entries, the time box value and the CSV file.
 */
#include "results/datalist.h"

#include "fieldfile/dates.h"
#include "fieldfile/text.h"
#include "results/filelook.h"
#include "results/ranking.h"
#include "roster/roster.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>

namespace kz {
namespace {

constexpr qint64 kSize = ResultRecord::kSize;
// A record's level is read straight from its bytes as a little-endian 16-bit number at this
// offset; a record whose level there is 0 gets no row.
constexpr int kLevelOffset = 18;

QString dateText(double recordDate)
{
    return dates::toDate(recordDate).toString(QStringLiteral("yyyy/MM/dd"));
}

// The time of day as the platform writes it: hours without a leading zero.
QString clockText(double recordTime)
{
    const QTime t = dates::toTime(recordTime);
    return t.isValid() ? t.toString(QStringLiteral("H:mm:ss")) : QString();
}

QString organisation(const ResultRecord& r, const DataRowContext& ctx)
{
    // A record whose organisation code differs from the school's own shows the fixed text for
    // another school instead of the organisation line.
    return r.orgCodeText() == ctx.orgCode ? ctx.orgText : QStringLiteral("他塾");
}

QString csvCell(const QString& s)
{
    // A field with a comma, a quote or a line break is quoted with each inner quote doubled, so
    // a"b becomes "a""b"; any other field goes out as it is.
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    return u'"' + QString(s).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

void DataList::load(RecordStore::Window window)
{
    m_bytes = std::move(window.bytes);
    m_first = window.firstRecord;
    m_count = window.recordCount;
    m_rows.clear();
    indexFrom(0);
}

std::optional<QByteArrayView> DataList::appendedPart(const RecordStore::Window& window) const
{
    // Only a list read from the first record can be extended, since recordsAfter counts the held
    // records from the file's start.
    if (m_first != 1)
        return std::nullopt;
    const qint64 listed = m_bytes.size() / kSize;
    // With 10 records held, the part must begin at record 10 and its first record must equal the
    // bytes held for record 10; the records after it are the appended ones. With none held, the
    // whole part is taken.
    return recordsAfter(listed, listed > 0 ? QByteArrayView(m_bytes).last(kSize) : QByteArrayView(), window);
}

std::optional<int> DataList::rowsAddedBy(const RecordStore::Window& window) const
{
    const std::optional<QByteArrayView> added = appendedPart(window);
    if (!added)
        return std::nullopt;
    int rows = 0;
    // Only whole records are counted, so bytes of a record still incomplete at the part's end add
    // no row.
    for (qint64 at = 0; at + kSize <= added->size(); at += kSize)
        rows += qFromLittleEndian<qint16>(added->data() + at + kLevelOffset) != 0 ? 1 : 0;
    return rows;
}

bool DataList::extend(const RecordStore::Window& window)
{
    const std::optional<QByteArrayView> added = appendedPart(window);
    if (!added)
        return false;
    // Taken before the append so that indexFrom examines only the new records.
    const qint64 listed = m_bytes.size() / kSize;
    m_bytes.append(*added);
    m_count = window.recordCount;
    indexFrom(listed);
    return true;
}

void DataList::indexFrom(qint64 index)
{
    const qint64 n = m_bytes.size() / kSize;
    // A whole read reserves its rows at once, with room for those other PCs append while the
    // screen lives (memory only as it is used), so that an append never copies the index.
    if (index == 0)
        m_rows.reserve(size_t(n + n / 8 + 1024));
    // Rows are pushed in index order, so m_rows stays ascending, which every binary search below
    // relies on. For n = 800000 the reserve above is 800000 + 100000 + 1024 = 901024 rows.
    const char* p = m_bytes.constData();
    for (qint64 i = index; i < n; ++i)
        if (qFromLittleEndian<qint16>(p + i * kSize + kLevelOffset) != 0)
            m_rows.push_back(qint32(i));
}

void DataList::replaceRecord(qint64 number, const ResultRecord& r)
{
    // The index is the record's place in m_bytes, so `number` must lie between m_first and the
    // last record held.
    const qint64 index = number - m_first;
    char* at = m_bytes.data() + index * kSize;
    const bool wasListed = qFromLittleEndian<qint16>(at + kLevelOffset) != 0;
    r.encodeInto(at);
    const bool listed = r.level != 0;
    // When the level stays zero or stays nonzero the rows are unchanged; otherwise the index is
    // inserted or erased at its sorted place, where lower_bound lands exactly on it when it was
    // listed.
    if (wasListed == listed)
        return;
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), qint32(index));
    if (listed)
        m_rows.insert(it, qint32(index));
    else
        m_rows.erase(it);
}

void DataList::removeRecord(qint64 number)
{
    const qint64 index = number - m_first;
    // The later records' bytes close the gap, so after the removed row is erased every later row
    // index drops by one; a record of level 0 removes no row but still shifts those after it.
    m_bytes.remove(index * kSize, kSize);
    --m_count;
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), qint32(index));
    if (it != m_rows.end() && *it == index)
        it = m_rows.erase(it);
    for (; it != m_rows.end(); ++it)
        --*it;
}

ResultRecord DataList::record(int row) const
{
    return ResultRecord::decode(m_bytes.constData() + qint64(m_rows[size_t(row)]) * kSize);
}

int DataList::rowFrom(qint64 number) const
{
    const qint64 index = number - m_first;
    // Finds the first listed index not below number - m_first: with rows at indices 2, 5 and 9 and
    // m_first 1, number 4 (index 3) gives row 1, which is record 6.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), index,
                                     [](qint32 row, qint64 wanted) { return row < wanted; });
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

int DataList::rowOf(qint64 number) const
{
    const int row = rowFrom(number);
    // rowFrom may land on a later record, and the number check turns that into -1.
    return row >= 0 && recordNumber(row) == number ? row : -1;
}

QString DataList::rowText(int row, const DataRowContext& ctx) const
{
    return dataRowText(recordNumber(row), record(row), ctx);
}

QString recordCountText(qint64 count)
{
    return QStringLiteral("総レコード数:") + QString::number(count);
}

QString noRecordsText()
{
    return QStringLiteral("この内容の成績はまだありません。");
}

QString dataDateTimeText(const ResultRecord& r)
{
    return dateText(r.recordDate) + QChar(0x3000) + clockText(r.recordTime);
}

QString dataRowName(const Roster& roster, int student)
{
    if (!roster.knows(student))
        return QStringLiteral("？");
    return text::trimBlanks(roster.rosterName(student));
}

QString dataRowText(qint64 number, const ResultRecord& r, const DataRowContext& ctx)
{
    QString name = dataRowName(ctx.roster, r.studentNumber);
    // Short names are padded with ideographic spaces and long ones are cut by left(6), so every
    // name fills six characters and the columns after it line up.
    if (name.size() < 6)
        name += QString(6 - name.size(), QChar(0x3000));
    QString row;
    row.reserve(64);
    appendNumber(row, number, 4);
    row += u' ';
    row += dateText(r.recordDate);
    row += QChar(0x3000);
    row += text::rightAligned(clockText(r.recordTime), 9);
    row += QStringLiteral("ﾚﾍﾞﾙ");
    row += QString::number(r.level);
    row += QChar(0x3000);
    appendNumber(row, r.resultTime, 5);
    row += QStringLiteral("秒 ");
    row += QChar(0x3000);
    appendNumber(row, r.studentNumber, 4);
    row += u' ';
    row += name.left(6);
    row += u' ';
    row += ctx.roster.knows(r.studentNumber) ? ctx.roster.rosterGradeLabel(r.studentNumber) : QString();
    row += QStringLiteral("++");
    row += organisation(r, ctx);
    return row;
}

QString studentSelectorText(int number, const QString& name)
{
    return QString::number(number) + QStringLiteral(" /  ") + name;
}

QStringList studentSelectorRows(const Roster& roster)
{
    QStringList rows;
    rows.reserve(roster.listed.size());
    for (const RosterEntry& e : roster.listed)
        rows << studentSelectorText(e.studentNumber, text::trimBlanks(e.studentName));
    return rows;
}

int selectorStudent(const QString& text)
{
    // Only the text before the first '/' is read, so a '/' inside the name does not disturb the
    // number.
    return text::leadingInt(text.section(u'/', 0, 0));
}

std::optional<int> savedTime(const QString& text)
{
    // A time saved as 0 would top every ranking, so only a whole number of seconds is taken:
    // digits (half or full width) with blanks around them, nothing else.
    const QString digits = text::toHalfWidth(text).trimmed();
    // Five digits at most keeps the value within kMaxSavedTime. For example, "１２３ " reads as 123,
    // while "12.5", "-3" and "123456" give nullopt.
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int value = digits.toInt();
    return value <= kMaxSavedTime ? std::optional<int>(value) : std::nullopt;
}

int rowAfterDeletion(const DataList& list, qint64 deleted)
{
    if (list.rowCount() == 0)
        return -1;
    // The list has been rebuilt, so the record that followed the deleted one now bears its number.
    // Deleting record 5 makes the old record 6 number 5, which rowFrom(5) finds, or else the next
    // listed record after it. When none follows, the last row is selected.
    const int row = list.rowFrom(deleted);
    return row >= 0 ? row : list.rowCount() - 1;
}

bool writeDataCsv(QIODevice& out, const DataList& list, const DataRowContext& ctx)
{
    // The UTF-8 byte order mark opens the file, before the header line.
    QByteArray chunk("\xEF\xBB\xBF");
    chunk += QStringLiteral("レコード番号,日付,時刻,レベル,タイム,生徒番号,名前,学年,所属\r\n").toUtf8();
    for (int row = 0; row < list.rowCount(); ++row) {
        const ResultRecord r = list.record(row);
        const bool known = ctx.roster.knows(r.studentNumber);
        const QStringList cells{QString::number(list.recordNumber(row)), dateText(r.recordDate),
                                clockText(r.recordTime), QString::number(r.level),
                                QString::number(r.resultTime), QString::number(r.studentNumber),
                                dataRowName(ctx.roster, r.studentNumber),
                                known ? ctx.roster.rosterGradeLabel(r.studentNumber) : QString(),
                                organisation(r, ctx)};
        QStringList quoted;
        for (const QString& c : cells)
            quoted << csvCell(c);
        chunk += quoted.join(u',').toUtf8() + "\r\n";
        // The text is written out each time it passes 1 MiB, so memory stays bounded for a large
        // list. A short write stops at once and returns false, with part of the file already
        // written.
        if (chunk.size() > (1 << 20)) {
            if (out.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    // The remainder is written last; when it is empty, a write of zero bytes still counts as
    // success.
    return out.write(chunk) == chunk.size();
}

QString dataCsvName(int content)
{
    return QStringLiteral("成績データ%1.csv").arg(content);
}

} // namespace kz
