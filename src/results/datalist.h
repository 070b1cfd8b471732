#pragma once
// The results data screen's rules: the list of every record of a results file (all but those of
// level 0) with its rows made only when they are shown, so that a file of a million records
// opens at once; the student selector's rows; the time box's number; the row selected after a
// deletion; the records as a CSV file for a spreadsheet.

#include "results/resultsfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QIODevice;

namespace kz {

class Roster;

// What a row needs besides its record.
struct DataRowContext {
    const Roster& roster;
    QString orgCode; // the school's own code: rows of other codes say "他塾"
    QString orgText; // the organisation line shown on the school's own rows
};

class DataList {
public:
    // Takes the records of a whole-file read.
    void load(RecordStore::Window window);
    // Adds the records appended since: `window` holds the file from the last record listed on
    // (from the first when there was none; ResultsFile::readPart). False, with the list as it
    // was, when that record no longer stands there.
    bool extend(const RecordStore::Window& window);
    // How many rows extend(window) would list; nullopt when it would refuse the window.
    std::optional<int> rowsAddedBy(const RecordStore::Window& window) const;

    // The same change as this program just made to the file the list was read from (and nobody
    // else since): record `number`, held in the list, replaced by `r`, or removed with the
    // records after it moving up one.
    void replaceRecord(qint64 number, const ResultRecord& r);
    void removeRecord(qint64 number);

    // Whole records in the file ("総レコード数"), listed or not.
    qint64 recordCount() const { return m_count; }
    int rowCount() const { return int(m_rows.size()); }
    qint64 recordNumber(int row) const { return m_first + m_rows[size_t(row)]; }
    ResultRecord record(int row) const;
    // The row of record `number`, or of the first listed record after it; -1 when none.
    int rowFrom(qint64 number) const;
    // The row of exactly record `number`; -1 when it is not listed.
    int rowOf(qint64 number) const;

    QString rowText(int row, const DataRowContext& ctx) const;

private:
    void indexFrom(qint64 index); // lists the records of m_bytes from `index` on
    // The bytes of `window` that extend() would add; nullopt when they do not follow those held.
    std::optional<QByteArrayView> appendedPart(const RecordStore::Window& window) const;

    QByteArray m_bytes;
    qint64 m_first = 1;
    qint64 m_count = 0;
    std::vector<qint32> m_rows; // index of each listed record in m_bytes
};

// "総レコード数:" followed by the count.
QString recordCountText(qint64 count);
// The line shown in an empty list.
QString noRecordsText();

// One row: number, date, time of day, level, time, student number, name, grade, organisation.
QString dataRowText(qint64 number, const ResultRecord& r, const DataRowContext& ctx);
// The record's date and time of day as the rows show them: "2026/12/09　9:00:00".
QString dataDateTimeText(const ResultRecord& r);
// The name of a row: the roster's trimmed name, or "？" for a student the roster does not know.
QString dataRowName(const Roster& roster, int student);

// A row of the student selector: the number, " /  " and the name.
QString studentSelectorText(int number, const QString& name);
// One row per listed roster student, in roster order.
QStringList studentSelectorRows(const Roster& roster);
// The number before the first "/" of a selector row, rounded half to even.
int selectorStudent(const QString& text);

// The time the time box's text saves: a whole number of seconds 0-99999 (full-width digits read
// as digits, blanks around it ignored). nullopt for anything else (empty, letters, a fraction, a
// sign, a number beyond 99999): such a text is refused, never saved as 0.
std::optional<int> savedTime(const QString& text);
constexpr int kMaxSavedTime = 99999;

// The row to select after record `deleted` was deleted and the list rebuilt: the record that
// followed it, or the last row when it was the last; -1 in an empty list.
int rowAfterDeletion(const DataList& list, qint64 deleted);

// The listed records as CSV (UTF-8 with a byte order mark, CR LF line ends, a header line),
// the fields of the rows as shown. Returns false when `out` fails.
bool writeDataCsv(QIODevice& out, const DataList& list, const DataRowContext& ctx);
// The file name offered: "成績データ3.csv".
QString dataCsvName(int content);

} // namespace kz
