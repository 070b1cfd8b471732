#include "platform/filelock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kz {
namespace {

bool setLock(int fd, short type, int command)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end of the file, however long it grows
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
        const bool unreachable = e == ENOENT || e == ENOTDIR || e == EHOSTDOWN
            || e == EHOSTUNREACH || e == ENOTCONN || e == ESTALE || e == ETIMEDOUT;
        w.status = unreachable ? Status::NotFound : Status::Failed;
        w.error = systemError(e);
        return w;
    }
    if (!FileLock::tryAcquire(f.fd, FileLock::Mode::Shared)) {
        const int e = errno;
        w.status = FileLock::isContention(e) ? Status::Busy : Status::Failed;
        w.error = systemError(e);
        return w;
    }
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

qint64 PosixRecordStore::append(const QString& path, const QByteArray& record)
{
    const auto fail = [&](const QString& what) -> qint64 {
        throw DataError(path, QString(), what + QStringLiteral(": ") + systemError(errno));
    };
    if (record.size() != ResultRecord::kSize)
        throw DataError(path, QString(), QStringLiteral("成績レコードの長さが 44 バイトではありません"));
    Fd f;
    f.fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (f.fd < 0)
        return fail(QStringLiteral("成績ファイルを開けません"));
    if (!FileLock::acquire(f.fd, FileLock::Mode::Exclusive))
        return fail(QStringLiteral("成績ファイルを占有できません"));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        return fail(QStringLiteral("成績ファイルの長さがわかりません"));
    // A record cut short at the end (a writer that died half-way) is overwritten.
    const qint64 at = (qint64(st.st_size) / ResultRecord::kSize) * ResultRecord::kSize;
    if (!writeFully(f.fd, record.constData(), ResultRecord::kSize, at))
        return fail(QStringLiteral("成績ファイルに書き込めません"));
    if (m_sync && ::fdatasync(f.fd) != 0)
        return fail(QStringLiteral("成績ファイルを保存しきれません"));
    return at / ResultRecord::kSize + 1;
}

void sleepingWait(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace kz
