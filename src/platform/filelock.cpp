#include "platform/filelock.h"

#include "fieldfile/sharedfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kz {
namespace {

bool setLock(int fd, short type, int command, qint64 start = 0, qint64 length = 0)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(length); // 0: to the end of the file, however long it grows
    fl.l_pid = 0; // must be 0 for open-file-description locks
    for (;;) {
        if (::fcntl(fd, command, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

QString systemError(int error)
{
    return sharedfile::errorText(error);
}

// Closes the descriptor (which also lets the lock go) when the operation ends.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool folderExists(const QString& path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

bool readFully(int fd, char* out, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        size -= n;
        offset += n;
    }
    return true;
}

// Every write of a shared file goes through the one checked device layer.
bool writeFully(int fd, const char* in, qint64 size, qint64 offset)
{
    return sharedfile::writeAll(fd, in, size, offset);
}

// The data lock and the gate of PosixRecordStore.
bool tryData(int fd, short type)
{
    return setLock(fd, type, F_OFD_SETLK, 0, PosixRecordStore::kGate);
}
bool tryGate(int fd, short type)
{
    return setLock(fd, type, F_OFD_SETLK, PosixRecordStore::kGate, 1);
}
void openGate(int fd)
{
    setLock(fd, F_UNLCK, F_OFD_SETLK, PosixRecordStore::kGate, 1);
}

// A short pause between two tries, a little different each time so that tries spread out.
void breathe(int& turn)
{
    ++turn;
    std::this_thread::sleep_for(std::chrono::microseconds(500 + (turn * 397) % 1500));
}

// True when `fd` is still the file that `path` names: a rewrite puts a new file in place of
// the old one, and whoever opened the old one must go to the new one.
bool isCurrent(int fd, const QString& path)
{
    struct stat open {}, named {};
    if (::fstat(fd, &open) != 0)
        return true; // nothing to compare: the work on it reports the error
    if (::lstat(QFile::encodeName(path).constData(), &named) != 0)
        return errno != ENOENT; // removed: whoever comes next makes it anew
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool syncFolderOf(const QString& path)
{
    return sharedfile::syncFolder(QFileInfo(path).absolutePath());
}

constexpr int kRenameTries = 3;

bool unreachableError(int e)
{
    return e == ENOENT || e == ENOTDIR || e == EHOSTDOWN || e == EHOSTUNREACH || e == ENOTCONN
        || e == ESTALE || e == ETIMEDOUT;
}

// A file of the results folder that could not be opened or made: an odd object under its name
// is a failure named in the message, a folder out of reach is NotFound.
RecordStore::Status openFailed(const sharedfile::Failure& why, QString* error)
{
    const bool system = why.kind == sharedfile::Kind::Regular || why.kind == sharedfile::Kind::Missing;
    if (error)
        *error = system ? systemError(why.error) : why.message;
    return system && unreachableError(why.error) ? RecordStore::Status::NotFound : RecordStore::Status::Failed;
}

class PosixLocked final : public RecordStore::Locked {
public:
    PosixLocked(int fd, const QString& path, bool sync) : m_fd(fd), m_path(path), m_sync(sync) {}

    qint64 length() override
    {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            fail(QStringLiteral("成績ファイルの長さがわかりません"));
        return st.st_size;
    }
    QByteArray readAt(qint64 offset, qint64 size) override
    {
        const qint64 available = std::max<qint64>(0, std::min(size, length() - offset));
        QByteArray out(available, '\0');
        if (!readFully(m_fd, out.data(), available, offset))
            fail(QStringLiteral("成績ファイルを読めません"));
        return out;
    }
    void writeAt(qint64 offset, const QByteArray& bytes) override
    {
        const qint64 before = length();
        if (!writeFully(m_fd, bytes.constData(), bytes.size(), offset)) {
            // An append that did not land whole (a full disk) is taken back, so that no part of
            // a record is left at the end of the file.
            const int e = errno;
            if (offset >= before && ::ftruncate(m_fd, off_t(before)) == 0)
                ::fdatasync(m_fd);
            errno = e;
            fail(QStringLiteral("成績ファイルに書き込めません"));
        }
        if (m_sync && !sharedfile::syncData(m_fd)) {
            // Not known to be on the disk: taken back, and told as not written.
            const int e = errno;
            if (offset >= before)
                ::ftruncate(m_fd, off_t(before));
            errno = e;
            fail(QStringLiteral("成績ファイルを保存しきれません"));
        }
    }
    std::optional<QByteArray> readBeside(const QString& fileName) override
    {
        sharedfile::Failure why;
        std::optional<QByteArray> bytes = sharedfile::readFile(besidePath(fileName), &why);
        if (!bytes && why.kind != sharedfile::Kind::Missing)
            throw DataError(besidePath(fileName), QString(), why.message);
        return bytes;
    }
    void writeBeside(const QString& fileName, const QByteArray& bytes) override
    {
        QString error;
        if (!sharedfile::replaceFile(besidePath(fileName), bytes, &error))
            throw DataError(besidePath(fileName), QString(),
                            QStringLiteral("成績ファイルの横にファイルを作れません: %1").arg(error));
    }

private:
    [[noreturn]] void fail(const QString& what)
    {
        throw DataError(m_path, QString(), what + QStringLiteral(": ") + systemError(errno));
    }
    QString besidePath(const QString& fileName) const
    {
        return QFileInfo(m_path).absoluteDir().filePath(fileName);
    }
    int m_fd;
    QString m_path;
    bool m_sync;
};

// The folder's rewrite file while this program holds its lock.
class PosixRewriting final : public RecordStore::Rewriting {
public:
    PosixRewriting(int fd, const QString& path) : m_fd(fd), m_path(path) {}

    bool spent() const { return m_spent; }
    // The rewrite stopped before its new file was put in place: what it wrote is dropped.
    void abandon()
    {
        if (m_written && !m_spent)
            empty();
    }

    QByteArray leftover() override
    {
        if (m_spent)
            return {};
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            fail(QStringLiteral("書き換え用のファイルの長さがわかりません"));
        QByteArray out(qint64(st.st_size), '\0');
        if (!readFully(m_fd, out.data(), out.size(), 0))
            fail(QStringLiteral("書き換え用のファイルを読めません"));
        return out;
    }

    void clearLeftover(const QString& keepAs) override
    {
        if (!keepAs.isEmpty()) {
            const QByteArray bytes = leftover();
            const QString kept = QFileInfo(m_path).absoluteDir().filePath(keepAs);
            sharedfile::Failure why;
            if (!sharedfile::createFile(kept, bytes, &why))
                throw DataError(kept, QString(),
                                QStringLiteral("書き換えの途中で残ったファイルを移せません: ") + why.message);
        }
        if (::ftruncate(m_fd, 0) != 0 || !sharedfile::syncData(m_fd))
            fail(QStringLiteral("書き換え用のファイルを空にできません"));
        m_written = false;
    }

    void write(const QByteArray& bytes) override
    {
        if (m_spent || !leftover().isEmpty())
            throw DataError(m_path, QString(),
                            QStringLiteral("書き換え用のファイルが空ではないため、上書きしません"));
        if (!writeFully(m_fd, bytes.constData(), bytes.size(), 0) || !sharedfile::syncData(m_fd)) {
            const int e = errno;
            empty();
            errno = e;
            fail(QStringLiteral("新しい成績ファイルを書ききれません"));
        }
        m_written = true;
    }

    void putInPlace(const QString& resultsPath) override
    {
        if (m_spent || !m_written)
            throw DataError(m_path, QString(), QStringLiteral("新しい成績ファイルがまだ書かれていません"));
        // The new file keeps the old one's permissions (and its group, where that is allowed),
        // so that every PC that could append to the old file can append to the new one.
        const QByteArray target = QFile::encodeName(resultsPath);
        struct stat old {};
        // Looked at, never followed: only a plain results file gives its permissions.
        if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1) {
            ::fchmod(m_fd, old.st_mode & 07777);
            if (::fchown(m_fd, uid_t(-1), old.st_gid) != 0) {
                // Not a member of that group: the permissions alone must do.
            }
        }
        if (const auto there = sharedfile::look(resultsPath); sharedfile::isOdd(there.kind)) {
            const QString why = sharedfile::oddMessage(resultsPath, there.kind);
            empty();
            throw DataError(resultsPath, QString(), why);
        }
        if (::rename(QFile::encodeName(m_path).constData(), target.constData()) != 0) {
            const int e = errno;
            empty();
            errno = e;
            fail(QStringLiteral("新しい成績ファイルを置けません"));
        }
        m_spent = true;
        if (!syncFolderOf(resultsPath)) // the new name survives a power cut
            fail(QStringLiteral("新しい成績ファイルを置きましたが、ディスクに書ききれたか確かめられません"));
    }

private:
    [[noreturn]] void fail(const QString& what)
    {
        throw DataError(m_path, QString(), what + QStringLiteral(": ") + systemError(errno));
    }
    // Back to empty after a failure: what was written is no leftover of a rewrite cut short.
    void empty()
    {
        if (::ftruncate(m_fd, 0) == 0)
            ::fdatasync(m_fd);
        m_written = false;
    }
    int m_fd;
    QString m_path;
    bool m_written = false;
    bool m_spent = false;
};

} // namespace

bool FileLock::acquire(int fd, Mode mode)
{
    return setLock(fd, mode == Mode::Shared ? F_RDLCK : F_WRLCK, F_OFD_SETLKW);
}

bool FileLock::tryAcquire(int fd, Mode mode)
{
    return setLock(fd, mode == Mode::Shared ? F_RDLCK : F_WRLCK, F_OFD_SETLK);
}

bool FileLock::release(int fd)
{
    return setLock(fd, F_UNLCK, F_OFD_SETLK);
}

bool FileLock::isContention(int error)
{
    return error == EAGAIN || error == EACCES;
}

RecordStore::Window PosixRecordStore::read(const QString& path, qint64 lastRecords)
{
    Window w;
    Fd f;
    QElapsedTimer waited;
    waited.start();
    bool gate = false;
    int turn = 0;
    for (;;) {
        if (f.fd < 0) {
            sharedfile::Failure why;
            // A moment without the name is another PC's rewrite renaming its new file in place.
            f.fd = sharedfile::openExisting(path, sharedfile::Access::Read, &why, kRenameTries).release();
            if (f.fd < 0) {
                const int e = why.error;
                if (why.kind == sharedfile::Kind::Missing && folderExists(path))
                    return w; // not written yet: no records
                // The folder is gone or the share behind it does not answer (a server restarting).
                w.status = why.kind == sharedfile::Kind::Regular && unreachableError(e) ? Status::NotFound
                         : why.kind == sharedfile::Kind::Missing                   ? Status::NotFound
                                                                                   : Status::Failed;
                w.error = why.kind == sharedfile::Kind::Regular ? systemError(e) : why.message;
                return w;
            }
            gate = false;
        }
        // Holding the gate, wait for the appends under way; give up after a moment.
        if (!gate)
            gate = tryGate(f.fd, F_RDLCK);
        if (gate && tryData(f.fd, F_RDLCK)) {
            if (isCurrent(f.fd, path))
                break;
            // A rewrite put a new file in place while this one waited: read the new one.
            ::close(f.fd);
            f.fd = -1;
            continue;
        }
        const int e = errno;
        if (!FileLock::isContention(e)) {
            w.status = Status::Failed;
            w.error = systemError(e);
            return w;
        }
        if (waited.elapsed() >= kPatienceMs) {
            w.status = Status::Busy;
            w.error = systemError(e);
            return w;
        }
        breathe(turn);
    }
    openGate(f.fd);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        w.status = Status::Failed;
        w.error = systemError(errno);
        return w;
    }
    const qint64 length = st.st_size;
    w.recordCount = length / ResultRecord::kSize;
    w.trailingBytes = length % ResultRecord::kSize;
    const qint64 first =
        (lastRecords > 0 && w.recordCount > lastRecords) ? w.recordCount - lastRecords : 0;
    w.firstRecord = first + 1;
    const qint64 bytes = (w.recordCount - first) * ResultRecord::kSize;
    w.bytes.resize(bytes);
    if (!readFully(f.fd, w.bytes.data(), bytes, first * ResultRecord::kSize)) {
        w.status = Status::Failed;
        w.error = errno ? systemError(errno) : QStringLiteral("ファイルが途中で短くなりました");
        w.bytes.clear();
    }
    return w;
}

RecordStore::Status PosixRecordStore::exclusive(const QString& path, const LockedWork& work,
                                                QString* error)
{
    const auto failed = [&](Status status, int e) {
        if (error)
            *error = systemError(e);
        return status;
    };
    Fd f;
    QElapsedTimer waited;
    waited.start();
    int turn = 0;
    for (;;) {
        if (f.fd < 0) {
            sharedfile::Failure why;
            f.fd = sharedfile::openOrCreate(path, &why).release();
            if (f.fd < 0)
                return openFailed(why, error);
        }
        // Pass the gate (not while a reader waits at it), then try the data lock.
        if (tryGate(f.fd, F_WRLCK)) {
            const bool got = tryData(f.fd, F_WRLCK);
            const int e = errno;
            openGate(f.fd);
            if (got) {
                if (isCurrent(f.fd, path))
                    break;
                // A rewrite put a new file in place while this one waited for the old one:
                // write to the file that is there now.
                ::close(f.fd);
                f.fd = -1;
                continue;
            }
            errno = e;
        }
        const int e = errno;
        if (!FileLock::isContention(e))
            return failed(Status::Failed, e);
        if (waited.elapsed() >= kPatienceMs)
            return failed(Status::Busy, e);
        breathe(turn);
    }
    PosixLocked locked(f.fd, path, m_sync);
    work(locked); // a DataError closes the file, and so lets the lock go, on its way out
    return Status::Ok;
}

RecordStore::Status PosixRecordStore::rewrite(const QString& tempPath, const RewriteWork& work,
                                              QString* error)
{
    Fd f;
    QElapsedTimer waited;
    waited.start();
    int turn = 0;
    for (;;) {
        if (f.fd < 0) {
            sharedfile::Failure why;
            f.fd = sharedfile::openOrCreate(tempPath, &why).release();
            if (f.fd < 0)
                return openFailed(why, error);
        }
        // The same bytes as the data lock: once the file is renamed into place, it is locked
        // like a results file until this rewrite lets it go.
        if (tryData(f.fd, F_WRLCK)) {
            if (isCurrent(f.fd, tempPath))
                break;
            // Another rewrite put this file in place meanwhile: take the one there now.
            ::close(f.fd);
            f.fd = -1;
            continue;
        }
        const int e = errno;
        if (!FileLock::isContention(e) || waited.elapsed() >= kPatienceMs) {
            if (error)
                *error = systemError(e);
            return FileLock::isContention(e) ? Status::Busy : Status::Failed;
        }
        breathe(turn);
    }
    PosixRewriting rewriting(f.fd, tempPath);
    const auto tidy = [&] {
        // An empty rewrite file is not left lying in the folder.
        struct stat st {};
        if (!rewriting.spent() && ::fstat(f.fd, &st) == 0 && st.st_size == 0 && isCurrent(f.fd, tempPath))
            ::unlink(QFile::encodeName(tempPath).constData());
    };
    try {
        work(rewriting);
    } catch (...) {
        rewriting.abandon();
        tidy();
        throw;
    }
    rewriting.abandon();
    tidy();
    return Status::Ok;
}

QString userPendingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/kanrenzu/未送信の成績");
}

void sleepingWait(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace kz
