#pragma once
// The two writing styles of the system's text files, and the safe way to put a file in place.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kz {

class FieldWriter {
public:
    // Style 1: the value in double quotes on a line of its own.
    void quotedLine(const QString& value);
    // Style 2: a row of unquoted values separated by commas.
    void row(const QStringList& values);

    const QString& text() const { return m_text; }
    // The text in code page 932; `lossless` is false when a character had no place there.
    QByteArray bytes(bool* lossless = nullptr) const;

    // Writes a complete new copy beside `path`, flushes it to disk and replaces the file in one
    // step, so a crash half-way leaves either the old or the new file. Returns false with a
    // Japanese message in `error` on failure (the old file is then untouched).
    bool save(const QString& path, QString* error) const;

private:
    QString m_text;
};

// Replaces `path` by `bytes` with the same guarantees as FieldWriter::save (sharedfile::replaceFile:
// no link followed, every write checked, the old file whole on any failure).
bool replaceFileContents(const QString& path, const QByteArray& bytes, QString* error);

} // namespace kz
