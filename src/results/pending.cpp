/*
 * Keeps, in a local folder, result records not yet written to a results file. There is one file of
 * whole records per results file, named by a hash of its full path and its file name. Beside it
 * may sit a ".送信中" note holding an eight-byte offset and the records of a cut-short write. Every
 * change takes the folder's lock, a lock on a lock file that the same object may take again while
 * holding it; Hold takes it for a scope and releases it at the end. Taking the lock first checks
 * or makes the folder and afterwards removes unfinished copies. Reading the record files does not
 * take the lock.
 */
#include "results/pending.h"

#include "fieldfile/dataerror.h"
#include "fieldfile/dates.h"
#include "fieldfile/sharedfile.h"
#include "results/resultrecord.h"

#include <algorithm>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace kz {
namespace {

const QString kNoteSuffix = QStringLiteral(".送信中");
const QString kLockName = QStringLiteral("kanrenzu.lock");
constexpr int kLockTryMs = 20;

// The bytes of a file of this folder; nullopt when there is none. Throws DataError when one is
// there but cannot be read: it is never taken for an empty one.
std::optional<QByteArray> readKept(const QString& path)
{
    sharedfile::Failure why;
    std::optional<QByteArray> bytes = sharedfile::readFile(path, &why);
    // Only a missing file reads as none. Any other failure throws, so kept records are never
    // replaced from a copy that merely read as empty.
    if (!bytes && why.kind != sharedfile::Kind::Missing)
        throw DataError(path, QString(), QStringLiteral("保管用のファイルを読めません: %1").arg(why.reason));
    return bytes;
}

// A complete new copy, flushed, put in place; the old file whole on any failure. Only under the
// folder's lock, which made and judged the folder.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!sharedfile::replaceFile(path, bytes, &error))
        throw DataError(path, QString(), QStringLiteral("保管用のファイルに書き込めません: %1").arg(error));
}

void removeKept(const QString& path)
{
    // A file already gone counts as removed.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw DataError(path, QString(),
                        QStringLiteral("保管用のファイルを消せません: %1").arg(sharedfile::errorText(errno)));
}

QByteArray wholeRecords(QByteArray bytes)
{
    // A trailing partial record is dropped: two and a half records' bytes keep two.
    bytes.truncate(bytes.size() / ResultRecord::kSize * ResultRecord::kSize);
    return bytes;
}

} // namespace

PendingRecords::PendingRecords(QString folder, FolderCheck check)
    : m_folder(std::move(folder)), m_check(std::move(check))
{
}

PendingRecords::~PendingRecords()
{
    // Closing the descriptor also releases the lock if it is still held.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString PendingRecords::lockFile() const
{
    return m_folder + u'/' + kLockName;
}

void PendingRecords::lock() const
{
    // Nested holds only count up, so a method holding the lock can call one that takes it again.
    if (m_holds > 0) {
        ++m_holds;
        return;
    }
    // Without a check function the folder is simply created, along with its parents.
    if (m_check) {
        if (const QString why = m_check(m_folder); !why.isEmpty())
            throw DataError(m_folder, QString(), QStringLiteral("成績を保管するフォルダに使えません。%1").arg(why));
    } else if (!QDir().mkpath(m_folder)) {
        throw DataError(m_folder, QString(), QStringLiteral("成績を保管するフォルダを作れません"));
    }
    sharedfile::Failure why;
    sharedfile::File f = sharedfile::openOrCreate(lockFile(), &why);
    if (!f.isOpen())
        throw DataError(lockFile(), QString(), why.reason);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET; // the whole file; l_pid stays 0 for an open-file-description lock
        // F_OFD_SETLK does not block. A lock held through another open of the file fails at once
        // with EAGAIN or EACCES, and the loop retries every kLockTryMs until kPatienceMs has
        // passed.
        if (::fcntl(f.fd(), F_OFD_SETLK, &fl) == 0)
            break;
        const int e = errno;
        // An interrupted call is retried at once, with no wait.
        if (e == EINTR)
            continue;
        if (e != EAGAIN && e != EACCES)
            throw DataError(lockFile(), QString(),
                            QStringLiteral("成績を保管するフォルダの鍵を取れません: %1").arg(sharedfile::errorText(e)));
        if (waited.elapsed() >= kPatienceMs)
            throw DataError(lockFile(), QString(),
                            QStringLiteral("ほかのパソコンが成績を保管するフォルダを使い続けています"));
        // When m_wait is set it replaces the sleep, so the waiting can be driven from outside.
        if (m_wait)
            m_wait(kLockTryMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kLockTryMs));
    }
    // The descriptor is taken out of f so that leaving this scope does not close it and release
    // the lock.
    m_lockFd = f.release();
    m_holds = 1;
    // Every copy is written under this lock, so a fresh copy found now is what a program
    // stopped while writing left: it was never put in place and goes.
    for (const QString& name : QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden))
        if (sharedfile::isUnfinishedCopyName(name))
            ::unlink(QFile::encodeName(m_folder + u'/' + name).constData());
}

void PendingRecords::unlock() const
{
    // Only the last release closes the lock file.
    if (--m_holds > 0)
        return;
    ::close(m_lockFd); // lets the lock go
    m_lockFd = -1;
}

PendingRecords::Hold::Hold(const PendingRecords& pending) : m_pending(pending)
{
    m_pending.lock();
}

PendingRecords::Hold::~Hold()
{
    m_pending.unlock();
}

QString PendingRecords::fileFor(const QString& resultsPath) const
{
    const QFileInfo info(resultsPath);
    const QByteArray code = QCryptographicHash::hash(
        QDir::cleanPath(info.absoluteFilePath()).toUtf8(), QCryptographicHash::Sha1);
    // Eight hex digits of the SHA-1 of the cleaned absolute path tell apart results files of the
    // same name in different folders. The file name follows the "-".
    return m_folder + u'/' + QString::fromLatin1(code.toHex().left(8)) + u'-' + info.fileName();
}

QString PendingRecords::noteFor(const QString& resultsPath) const
{
    return fileFor(resultsPath) + kNoteSuffix;
}

void PendingRecords::add(const QString& resultsPath, const QByteArray& record)
{
    // The length is checked before the lock is taken, so a wrong length changes nothing.
    if (record.size() != ResultRecord::kSize)
        throw DataError(resultsPath, QString(), QStringLiteral("成績レコードの長さが 44 バイトではありません"));
    const Hold hold(*this);
    const QString path = fileFor(resultsPath);
    // The file is read, extended and replaced under one hold, so two adds cannot lose each other's
    // record.
    writeWhole(path, wholeRecords(readKept(path).value_or(QByteArray())) + record);
}

QByteArray PendingRecords::records(const QString& resultsPath) const
{
    sharedfile::Failure why;
    // Here any read failure, not only a missing file, reads as no records.
    return wholeRecords(sharedfile::readFile(fileFor(resultsPath), &why).value_or(QByteArray()));
}

qint64 PendingRecords::count(const QString& resultsPath) const
{
    return records(resultsPath).size() / ResultRecord::kSize;
}

bool PendingRecords::any(const QString& resultsPath) const
{
    // This is true unless both files are reported missing, even when they are empty.
    return sharedfile::look(fileFor(resultsPath)).kind != sharedfile::Kind::Missing
           || sharedfile::look(noteFor(resultsPath)).kind != sharedfile::Kind::Missing;
}

void PendingRecords::clearUnfinishedCopies() const
{
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    // The lock is taken only when an unfinished copy is present, because taking it is what removes
    // them.
    if (std::any_of(names.begin(), names.end(), sharedfile::isUnfinishedCopyName)) {
        const Hold hold(*this); // taking the lock clears them
    }
}

void PendingRecords::dropFirst(const QString& resultsPath, qint64 count)
{
    const Hold hold(*this);
    const QString path = fileFor(resultsPath);
    // Dropping as many records as are kept, or more, leaves nothing, and then the file is removed
    // rather than left empty.
    const QByteArray rest = wholeRecords(readKept(path).value_or(QByteArray())).mid(count * ResultRecord::kSize);
    if (rest.isEmpty()) {
        removeKept(path);
        return;
    }
    writeWhole(path, rest);
}

std::optional<PendingRecords::Note> PendingRecords::note(const QString& resultsPath) const
{
    const QByteArray bytes = readKept(noteFor(resultsPath)).value_or(QByteArray());
    // A missing note and one shorter than its eight-byte offset both read as no note.
    if (bytes.size() < 8)
        return std::nullopt;
    Note n;
    n.offset = qFromLittleEndian<qint64>(bytes.constData());
    n.records = wholeRecords(bytes.mid(8));
    return n;
}

void PendingRecords::writeNote(const QString& resultsPath, const Note& note)
{
    // The offset goes little-endian into the first eight bytes, which is how note reads it back.
    QByteArray bytes(8, '\0');
    qToLittleEndian<qint64>(note.offset, bytes.data());
    const Hold hold(*this);
    writeWhole(noteFor(resultsPath), bytes + note.records);
}

void PendingRecords::removeNote(const QString& resultsPath)
{
    const Hold hold(*this);
    removeKept(noteFor(resultsPath));
}

QStringList PendingRecords::resultsFilesIn(const QString& resultsFolder) const
{
    QStringList out;
    const QStringList names = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    for (QString name : names) {
        // A note's name is cut back to its record file's name, so a note on its own still names
        // its results file.
        if (name.endsWith(kNoteSuffix))
            name.chop(kNoteSuffix.size());
        // The first "-" ends the hash, since hex digits hold none; the file name after it may hold
        // more.
        const qsizetype dash = name.indexOf(u'-');
        if (dash < 0 || name.endsWith(QStringLiteral(".tmp")) || sharedfile::isUnfinishedCopyName(name))
            continue;
        const QString candidate = QDir(resultsFolder).filePath(name.mid(dash + 1));
        // A name is kept only when the path rebuilt in resultsFolder hashes back to it. This
        // leaves out files kept for a same-named results file elsewhere. A file and its note give
        // one entry.
        if (QFileInfo(fileFor(candidate)).fileName() == name && !out.contains(candidate))
            out << candidate;
    }
    return out;
}

std::vector<Problem> pendingProblems(const PendingRecords& pending, const QString& resultsFolder)
{
    std::vector<Problem> out;
    for (const QString& path : pending.resultsFilesIn(resultsFolder)) {
        const QString name = QFileInfo(path).fileName();
        const QByteArray kept = pending.records(path);
        // There is one warning per kept record, numbered from 1 in file order.
        for (qint64 i = 0; i * ResultRecord::kSize < kept.size(); ++i) {
            const ResultRecord r = ResultRecord::decode(kept.constData() + i * ResultRecord::kSize);
            out.push_back(Problem::warning(
                name, QStringLiteral("未送信 %1").arg(i + 1),
                QStringLiteral("このパソコンに保管され、まだ書き込まれていない記録です"
                               "（%1 %2、生徒番号 %3、レベル %4、成績 %5）。"
                               "次に記録するときかプログラムを起動したときに書き込みます（保管先 %6）")
                    .arg(dates::isoDate(r.recordDate), dates::isoTime(r.recordTime))
                    .arg(r.studentNumber)
                    .arg(r.level)
                    .arg(r.resultTime)
                    .arg(QDir::toNativeSeparators(pending.fileFor(path)))));
        }
        bool cutShort = false;
        // A note that cannot be read becomes a warning instead of ending the listing.
        try {
            cutShort = pending.note(path).has_value();
        } catch (const DataError& e) {
            out.push_back(Problem::warning(name, QStringLiteral("未送信"), e.text()));
        }
        if (cutShort)
            out.push_back(Problem::warning(
                name, QStringLiteral("未送信"),
                QStringLiteral("書き込みの途中で止まった記録があります。次に記録するときか"
                               "プログラムを起動したときに、どこまで書けたかを確かめて続きを書き込みます")));
    }
    return out;
}

} // namespace kz
