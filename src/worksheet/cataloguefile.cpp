#include "worksheet/cataloguefile.h"

#include "fieldfile/fieldwriter.h"
#include "fieldfile/paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace kz {

CatalogueFiles CatalogueFiles::in(const AppPaths& paths)
{
    return inFolder(paths.dataFolder);
}

CatalogueFiles CatalogueFiles::inFolder(const QString& dataFolder)
{
    const QString folder = paths::asFolder(dataFolder);
    return {folder + QStringLiteral("関連図目次.txt"), folder + backupName(), folder + lockName()};
}

FileStamp FileStamp::of(const QByteArray& bytes, const QDateTime& modified)
{
    FileStamp s;
    s.exists = true;
    s.size = bytes.size();
    s.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    s.modified = modified;
    return s;
}

bool FileStamp::sameContentAs(const FileStamp& other) const
{
    if (exists != other.exists)
        return false;
    return !exists || (size == other.size && sha256 == other.sha256);
}

CatalogueRead readCatalogueFile(const QString& path)
{
    CatalogueRead r;
    QFile f(path);
    if (!f.exists())
        return r;
    const QDateTime modified = QFileInfo(path).lastModified();
    if (!f.open(QIODevice::ReadOnly)) {
        r.unreadable = true;
        r.stamp.exists = true;
        r.error = f.errorString();
        return r;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.unreadable = true;
        r.stamp.exists = true;
        r.error = f.errorString();
        return r;
    }
    r.stamp = FileStamp::of(bytes, modified);
    r.bytes = std::move(bytes);
    return r;
}

CatalogueSave saveCatalogueFile(const QByteArray& bytes, const CatalogueFiles& files,
                                const FileStamp& loaded, bool overwrite, CatalogueLock& lock)
{
    CatalogueSave result;
    const auto work = [&] {
        const CatalogueRead now = readCatalogueFile(files.catalogue);
        if (now.unreadable) {
            result.status = CatalogueSave::Status::Failed;
            result.error = QStringLiteral("%1: 今の目次を読めないため、記録しませんでした（%2）")
                               .arg(files.catalogue, now.error);
            return;
        }
        if (!overwrite && !now.stamp.sameContentAs(loaded)) {
            result.status = CatalogueSave::Status::ChangedElsewhere;
            result.stamp = now.stamp;
            return;
        }
        QString error;
        // The catalogue being replaced, whole, beside it; without that copy nothing is replaced.
        if (now.bytes && !replaceFileContents(files.backup, *now.bytes, &error)) {
            result.status = CatalogueSave::Status::Failed;
            result.error = QStringLiteral("前の目次を残せないため、記録しませんでした。\n%1").arg(error);
            return;
        }
        if (!replaceFileContents(files.catalogue, bytes, &error)) {
            result.status = CatalogueSave::Status::Failed;
            result.error = error;
            return;
        }
        result.status = CatalogueSave::Status::Saved;
        result.stamp = FileStamp::of(bytes, QFileInfo(files.catalogue).lastModified());
    };
    QString error;
    switch (lock.hold(files.lock, work, &error)) {
    case CatalogueLock::Status::Ok:
        break;
    case CatalogueLock::Status::Busy:
        result.status = CatalogueSave::Status::Busy;
        result.error = error;
        break;
    case CatalogueLock::Status::Failed:
        result.status = CatalogueSave::Status::Failed;
        result.error = QStringLiteral("%1: 目次の記録の鍵を取れません（%2）").arg(files.lock, error);
        break;
    }
    return result;
}

} // namespace kz
