/*
 * Builds a file's text in memory with quotedLine and row, then encodes it to code page 932 and
 * hands it to sharedfile::replaceFile, refusing to save when a character cannot be encoded.
 */
#include "fieldfile/fieldwriter.h"

#include "fieldfile/cp932.h"
#include "fieldfile/sharedfile.h"


namespace kz {

// The value is written as it stands between the quotes, and the line ends with CR LF.
void FieldWriter::quotedLine(const QString& value)
{
    m_text += u'"';
    m_text += value;
    m_text += QStringLiteral("\"\r\n");
}

void FieldWriter::row(const QStringList& values)
{
    m_text += values.join(u',');
    m_text += QStringLiteral("\r\n");
}

QByteArray FieldWriter::bytes(bool* lossless) const
{
    return cp932::encode(m_text, lossless);
}

// The encoding is checked before any file is touched, so a lossy text leaves the file on disk as
// it was.
bool FieldWriter::save(const QString& path, QString* error) const
{
    bool lossless = true;
    const QByteArray data = bytes(&lossless);
    if (!lossless) {
        if (error)
            *error = QStringLiteral("%1: シフトJISで書けない文字があるため保存しませんでした").arg(path);
        return false;
    }
    return replaceFileContents(path, data, error);
}

bool replaceFileContents(const QString& path, const QByteArray& bytes, QString* error)
{
    return sharedfile::replaceFile(path, bytes, error);
}

} // namespace kz
