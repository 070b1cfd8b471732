/*
 * Reads the catalogue and saves a new one without losing another PC's change. readCatalogueFile
 * returns the bytes with a FileStamp (presence, length, SHA-256, time of change).
 * saveCatalogueFile reads the file again inside CatalogueLock::hold, compares that stamp with the
 * one taken at load, copies the current bytes to the backup and only then replaces the catalogue.
 * The stamp it returns describes the bytes just written, for the next comparison. Separate helpers
 * build the question shown when the file changed elsewhere and create empty results files for
 * contents that lack one.
 */
#include "worksheet/cataloguefile.h"

#include "config/configuration.h"
#include "fieldfile/fieldwriter.h"
#include "fieldfile/paths.h"
#include "fieldfile/sharedfile.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <cerrno>

namespace kz {
namespace {
// The attempt count handed to sharedfile::readFile, so a file absent only while another PC renames
// its new catalogue into place is not taken as missing.
constexpr int kRenameTries = 5;
} // namespace

QString changedElsewhereQuestion(const FileStamp& now, const SavedFileWords& w, const QString& backupName)
{
    // When the file still exists, the question names the other PC's save and its time of change in
    // "M月d日 H:mm" form; when it is gone, it says the file was deleted.
    const QString what =
        now.exists ? QStringLiteral("この画面で%1を読み込んだ後に、別のパソコンで%2が記録されています（%3）。")
                         .arg(w.noun, w.subject, now.modified.toString(QStringLiteral("M月d日 H:mm")))
                   : QStringLiteral("この画面で%1を読み込んだ後に、%2が消されています。").arg(w.noun, w.fileNoun);
    return what
           + QStringLiteral("\n\n読み直す: 今の%1を読み込みます。この画面での変更はなくなります。"
                            "\n上書きする: この画面の%1で記録します。別のパソコンでの変更はなくなります"
                            "（その%1は「%2」に残ります）。"
                            "\nやめる: 記録しません。")
                 .arg(w.noun, backupName);
}

CatalogueFiles CatalogueFiles::in(const AppPaths& paths)
{
    return inFolder(paths.dataFolder);
}

CatalogueFiles CatalogueFiles::inFolder(const QString& dataFolder)
{
    const QString folder = paths::asFolder(dataFolder);
    return {folder + AppPaths::catalogueName(), folder + backupName(), folder + lockName()};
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
    // Two missing files always match; two present ones match on length and hash alone, so
    // `modified` never takes part in the comparison.
    return !exists || (size == other.size && sha256 == other.sha256);
}

CatalogueRead readCatalogueFile(const QString& path)
{
    CatalogueRead r;
    sharedfile::Failure why;
    // Another PC's "記録" renames a new catalogue into place: a moment without it is no absence.
    std::optional<QByteArray> bytes = sharedfile::readFile(path, &why, kRenameTries);
    if (!bytes) {
        // A missing file returns the default read: no bytes, `unreadable` false and a stamp that
        // does not exist, which matches a stamp loaded from a missing file.
        if (why.kind == sharedfile::Kind::Missing)
            return r;
        r.unreadable = true;
        // An unreadable file is stamped as present so that its stamp never matches one taken when
        // the file was missing.
        r.stamp.exists = true;
        r.error = why.reason;
        return r;
    }
    // The time of change comes from a separate QFileInfo lookup after the read; only length and
    // hash are compared.
    r.stamp = FileStamp::of(*bytes, QFileInfo(path).lastModified());
    r.bytes = std::move(*bytes);
    return r;
}

CatalogueSave saveCatalogueFile(const QByteArray& bytes, const CatalogueFiles& files,
                                const FileStamp& loaded, bool overwrite, CatalogueLock& lock)
{
    CatalogueSave result;
    const auto work = [&] {
        // The file is read again inside the lock, so the comparison, the backup and the
        // replacement all see the same file.
        const CatalogueRead now = readCatalogueFile(files.catalogue);
        if (now.unreadable) {
            result.status = CatalogueSave::Status::Failed;
            result.error = QStringLiteral("%1: 今の目次を読めないため、記録しませんでした（%2）")
                               .arg(files.catalogue, now.error);
            return;
        }
        // `overwrite` skips only the comparison; an unreadable file has already been refused
        // above.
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
        // The returned stamp is built from the bytes just written, so the next save compares
        // against exactly what this PC put there.
        result.stamp = FileStamp::of(bytes, QFileInfo(files.catalogue).lastModified());
    };
    QString error;
    // Busy keeps the lock's own message; Failed adds the lock file's path to it.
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

QStringList makeMissingResultsFiles(const AppPaths& paths, int contents)
{
    QStringList failures;
    // Contents are numbered from 1; a count of zero or less makes nothing.
    for (int c = 1; c <= contents; ++c) {
        const QString path = paths.resultsFile(c);
        // Only a file that look() reports as Missing is made; any other result skips it.
        if (sharedfile::look(path).kind != sharedfile::Kind::Missing)
            continue;
        sharedfile::Failure why;
        sharedfile::File file = sharedfile::createNew(path, &why);
        if (!file.isOpen()) {
            if (why.error != EEXIST) // another PC made it a moment ago
                failures << why.message;
            continue;
        }
        sharedfile::shareLikeSiblings(file.fd(), paths.programData, &AppPaths::isResultsFileName);
        // errno from whichever of the two calls failed supplies the message.
        if (!sharedfile::syncData(file.fd()) || !file.close())
            failures << path + QStringLiteral(": ") + sharedfile::errorText(errno);
    }
    return failures;
}

} // namespace kz
