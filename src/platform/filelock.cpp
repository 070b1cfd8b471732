#include "platform/filelock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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
    return QString::fromLocal8Bit(std::strerror(error));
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

bool writeFully(int fd, const char* in, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, in, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        in += n;
        size -= n;
        offset += n;
    }
    return true;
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

bool unreachableError(int e)
{
    return e == ENOENT || e == ENOTDIR || e == EHOSTDOWN || e == EHOSTUNREACH || e == ENOTCONN
        || e == ESTALE || e == ETIMEDOUT;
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
        if (!writeFully(m_fd, bytes.constData(), bytes.size(), offset))
            fail(QStringLiteral("成績ファイルに書き込めません"));
        if (m_sync && ::fdatasync(m_fd) != 0)
            fail(QStringLiteral("成績ファイルを保存しきれません"));
    }
    std::optional<QByteArray> readBeside(const QString& fileName) override
    {
        QFile f(besidePath(fileName));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }
    void writeBeside(const QString& fileName, const QByteArray& bytes) override
    {
        QSaveFile f(besidePath(fileName));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw DataError(besidePath(fileName), QString(),
                            QStringLiteral("成績ファイルの横にファイルを作れません: %1").arg(f.errorString()));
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
    f.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) {
        const int e = errno;
        if (e == ENOENT && folderExists(path))
            return w; // not written yet: no records
        // The folder is gone or the share behind it does not answer (a server restarting).
        w.status = unreachableError(e) ? Status::NotFound : Status::Failed;
        w.error = systemError(e);
        return w;
    }
    // Holding the gate, wait for the appends under way; give up after a moment.
    QElapsedTimer waited;
    waited.start();
    bool gate = false;
    int turn = 0;
    for (;;) {
        if (!gate)
            gate = tryGate(f.fd, F_RDLCK);
        if (gate && tryData(f.fd, F_RDLCK))
            break;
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
    f.fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (f.fd < 0) {
        const int e = errno;
        return failed(unreachableError(e) ? Status::NotFound : Status::Failed, e);
    }
    QElapsedTimer waited;
    waited.start();
    int turn = 0;
    for (;;) {
        // Pass the gate (not while a reader waits at it), then try the data lock.
        if (tryGate(f.fd, F_WRLCK)) {
            const bool got = tryData(f.fd, F_WRLCK);
            const int e = errno;
            openGate(f.fd);
            if (got)
                break;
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
