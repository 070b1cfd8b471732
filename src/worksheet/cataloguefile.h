#pragma once
// The catalogue file "関連図目次.txt" as the catalogue screen reads and rewrites it:
// what was loaded (a stamp of its bytes), and "記録", which never loses a catalogue.
//
// "記録" writes a complete new file beside the catalogue, flushes it and only then puts it in place
// (FieldWriter / replaceFileContents), so a crash or a power cut leaves the old or the new
// catalogue whole. The catalogue it replaces is first kept whole as "関連図目次（前回分）.txt". Under
// the catalogue's lock (a lock file beside it: the catalogue itself is a new file after every
// save and cannot carry a lock) the file is compared with what this screen loaded; when another
// PC saved it in between, nothing is written unless the teacher chose to overwrite.

#include "config/configuration.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kz {

// The files of the catalogue in the data folder.
struct CatalogueFiles {
    QString catalogue; // "関連図目次.txt"
    QString backup;    // "関連図目次（前回分）.txt": the catalogue before the last "記録"
    QString lock;      // "関連図目次.lock": taken while a PC compares and saves

    static QString backupName() { return QStringLiteral("関連図目次（前回分）.txt"); }
    static QString lockName() { return QStringLiteral("関連図目次.lock"); }
    static CatalogueFiles in(const AppPaths& paths);
    static CatalogueFiles inFolder(const QString& dataFolder);
};

// What a file held when it was read: whether it was there, its length, a SHA-256 of its bytes and
// its time of change. Two stamps name the same catalogue when presence, length and hash agree
// (a file saved again with the same bytes loses nobody's change).
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    QByteArray sha256;
    QDateTime modified;

    static FileStamp of(const QByteArray& bytes, const QDateTime& modified);
    bool sameContentAs(const FileStamp& other) const;
};

// The catalogue's bytes as read, with their stamp. `bytes` is nullopt when the file is missing or
// cannot be read; `error` then says why when it exists but cannot be read.
struct CatalogueRead {
    std::optional<QByteArray> bytes;
    bool unreadable = false;
    QString error;
    FileStamp stamp;
};
CatalogueRead readCatalogueFile(const QString& path);

// How the question below names the file a teacher saves: the catalogue ("目次", "目次",
// "目次ファイル") or a level table ("表", "この表", "表のファイル").
struct SavedFileWords {
    QString noun;      // "今の…を読み込みます"
    QString subject;   // "別のパソコンで…が記録されています"
    QString fileNoun;  // "…が消されています"
};
// The question when another PC saved the file after this screen loaded it ("読み直す",
// "上書きする", "やめる"); `backupName` is where the file it would replace is kept.
QString changedElsewhereQuestion(const FileStamp& now, const SavedFileWords& words, const QString& backupName);

// The lock the PCs take before they compare and replace the catalogue. The platform's lock is an
// open-file-description lock of `lockFile` (platform/cataloguelock.h).
class CatalogueLock {
public:
    enum class Status { Ok, Busy, Failed };
    virtual ~CatalogueLock() = default;
    // Runs `work` while this program holds `lockFile` exclusively (the file is made when missing);
    // waits a moment at most: Busy while another PC keeps it longer.
    virtual Status hold(const QString& lockFile, const std::function<void()>& work, QString* error) = 0;
};

struct CatalogueSave {
    enum class Status {
        Saved,            // the new catalogue is in place; `stamp` is its stamp
        ChangedElsewhere, // another PC saved after the load; nothing written; `stamp` is the file's
        Busy,             // another PC is saving just now; nothing written
        Failed,           // nothing written (or the old catalogue still whole); `error` says why
    };
    Status status = Status::Failed;
    QString error;
    FileStamp stamp;
};

// "記録": under the lock, compares the catalogue with `loaded` (unless `overwrite`), keeps the
// catalogue it replaces as the backup, and puts `bytes` in its place. A catalogue that exists but
// cannot be read is never replaced.
CatalogueSave saveCatalogueFile(const QByteArray& bytes, const CatalogueFiles& files,
                                const FileStamp& loaded, bool overwrite, CatalogueLock& lock);

// After "記録": the results file of every content of a catalogue of `contents` contents that has
// none yet, made empty, because the students who record there may not make files in the results
// folder. Each takes the group of the other results files, which the students record with
// (sharedfile::shareLikeSiblings). The messages of the files that could not be made.
QStringList makeMissingResultsFiles(const AppPaths& paths, int contents);

} // namespace kz
