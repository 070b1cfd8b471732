#pragma once
// The sequential-input reader: the one rule by which every text file of the system is read.
//
// Values are separated by commas or line ends (CR LF, LF or CR). A value is either a
// double-quoted text (the quotes are not part of it; commas and line ends inside belong to it)
// or an unquoted token with its surrounding blanks removed. A comma followed by a line end
// leaves an empty value ("a,b," is three values); blank lines between values are skipped, so
// a trailing empty line is not a record. Readers take a fixed number of values at
// a time and do not care where the lines break.

#include "fieldfile/dataerror.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>
#include <vector>

namespace kz {

class FieldReader {
public:
    // Reads and decodes the whole file (code page 932). Throws DataError naming the file when
    // it is missing or unreadable, and naming the line when a byte is not valid code page 932.
    // `shownName` is the name used in messages (default: the path).
    static FieldReader open(const QString& path, const QString& shownName = {});
    static FieldReader fromBytes(const QByteArray& cp932Bytes, const QString& shownName);
    FieldReader(QString text, QString shownName);

    // True when no value is left (only blanks and line ends remain).
    bool atEnd();

    // The next value. Throws DataError ("ファイルの終わりを越えて…") past the end.
    QString text();
    // The same value as text(), as a view of the reader's own text: valid while the reader
    // lives, and made without copying.
    QStringView view();
    // The next value read as a number by its leading numeric part; empty or non-numeric is 0.
    double number();
    // number() rounded to a whole number, as a whole-number field reads it.
    int integer();
    // The next n values; throws when the file ends before all n are read.
    QStringList take(int n);

    const QString& fileName() const { return m_name; }
    // Where the last value read began: "12行目 3番目の値".
    QString where() const;
    int line() const { return m_valueLine; }
    // The line where the next value begins (the current line at the end of the file).
    int nextLine();
    [[noreturn]] void fail(const QString& message) const;

private:
    void skipSeparatorsBefore();
    QString m_text;
    QString m_name;
    qsizetype m_pos = 0;
    int m_line = 1;          // line of m_pos
    int m_valueLine = 0;     // line where the last value began
    int m_valueInLine = 0;   // its number within that line
    int m_lastLineCounted = 0;
    bool m_afterComma = false;
};

// "5行目" or "5～7行目": where a record of lines `first` to `last` stands.
QString linesText(int first, int last);

// One record of a fixed number of values, or a group of lines whose values make no whole record.
struct LineRecord {
    QStringList values;
    int firstLine = 0;
    int lastLine = 0;
    bool whole = false;   // false: the lines hold too few or too many values for a record
    // "5行目" or "5～7行目".
    QString lines() const { return linesText(firstLine, lastLine); }
};

// The same record with its values as views of the reader's text (valid while the FieldReader
// lives), for a reader that only looks at the values.
struct RecordView {
    std::span<const QStringView> values;
    int firstLine = 0;
    int lastLine = 0;
    bool whole = false;
    QString lines() const { return linesText(firstLine, lastLine); }
};

// Reads records of a fixed number of values the way the system's files hold them: one record to
// a line, several whole records on one line, or one record over several whole lines (one value
// to a line). When the lines of a file do not fit that way, a line with a value too few or too
// many is found at that line, and the records after it are read as they are written instead of
// shifting by one value each. Only when every value of the file then still makes whole records
// taken in order regardless of line breaks (a file written with records that begin inside a
// line) are they taken that way.
class RecordReader {
public:
    RecordReader(FieldReader& in, int valuesPerRecord) : m_in(in), m_n(valuesPerRecord) {}
    // The next record or faulty group of lines; false at the end of the file.
    bool next(LineRecord& record);
    bool next(RecordView& record);
    const QString& fileName() const { return m_in.fileName(); }

private:
    // A record: `count` values of m_values from `first` on (a record's values, and a faulty
    // group's, always stand together in the file).
    struct Span {
        qsizetype first;
        qsizetype count;
        int firstLine;
        int lastLine;
        bool whole;
    };
    const Span* nextSpan();
    void readAll();
    FieldReader& m_in;
    int m_n;
    bool m_read = false;
    std::vector<QStringView> m_values; // every value of the file, in order
    std::vector<Span> m_records;
    size_t m_next = 0;
};

} // namespace kz
