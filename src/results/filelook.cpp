/*
 * Compares two looks at a results file. Each look stamps the file and its change log with size,
 * modification time and birth time, and recordsAfter checks that a part read later begins at the
 * last record seen.
 */
#include "results/filelook.h"

#include "results/auditlog.h"

#include <QDir>
#include <QFileInfo>

namespace kz {

FileLook::Stamp FileLook::stampOf(const QString& path)
{
    QFileInfo info(path);
    // With caching off, each stamp reads the file's current metadata. A missing file gives the
    // default stamp, which equals that of any other missing file.
    info.setCaching(false);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified(), info.birthTime()};
}

FileLook FileLook::of(const QString& path)
{
    const QFileInfo info(path);
    FileLook look;
    look.m_path = path;
    look.m_file = stampOf(path);
    look.m_log = stampOf(info.dir().filePath(auditLogName(info.fileName())));
    return look;
}

bool FileLook::onlyGrownSince(const FileLook& earlier) const
{
    return m_path == earlier.m_path && m_log == earlier.m_log && m_file.born == earlier.m_file.born;
}

bool FileLook::unchangedSince(const FileLook& earlier) const
{
    return onlyGrownSince(earlier) && m_file == earlier.m_file;
}

std::optional<QByteArrayView> recordsAfter(qint64 seen, QByteArrayView lastSeen, const RecordStore::Window& part)
{
    constexpr qint64 kSize = ResultRecord::kSize;
    const QByteArrayView bytes(part.bytes);
    if (part.firstRecord != readOnFrom(seen))
        return std::nullopt;
    if (seen == 0)
        return bytes;
    if (bytes.size() < kSize || bytes.first(kSize) != lastSeen)
        return std::nullopt;
    return bytes.sliced(kSize);
}

} // namespace kz
