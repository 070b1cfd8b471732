/*
 * Opens, reads, creates and replaces files in shared folders while refusing links, pipes, devices,
 * sockets and badly shared hard links instead of following them. Each failure is reported as a
 * Failure holding a kind, an errno and a Japanese message. openExisting first looks at the path
 * with lstat, then opens it without following links and without blocking, and checks the opened
 * descriptor again. readFile and openOrCreate build on it. replaceFile writes a marked copy beside
 * the target, syncs it and renames it over the target, while createFile writes a new file created
 * exclusively. Every write passes through deviceWrite, which consults a process-wide fault set
 * with setDeviceFault.
 */
#include "fieldfile/sharedfile.h"

#include "fieldfile/shareaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kz::sharedfile {
namespace {

// Pause before looking again while a path is missing, which lets a rename under way on another PC
// finish.
constexpr auto kRenamePause = std::chrono::milliseconds(20);
// Marks the names of copies still being written; isUnfinishedCopyName recognises them by this
// text.
const QString kUnfinishedMark = QStringLiteral(".書き込み中-");

std::mutex g_deviceMutex;
// Read and changed only under g_deviceMutex. While it is empty, writes and syncs go straight to
// the system.
std::optional<DeviceFault> g_fault;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Does nothing when why is null; the message is the path, ": ", then the reason.
void fill(Failure* why, Kind kind, int error, const QString& path, const QString& reason)
{
    if (why) {
        why->kind = kind;
        why->error = error;
        why->reason = reason;
        why->message = path + QStringLiteral(": ") + reason;
    }
}

void failOdd(Failure* why, const QString& path, Kind kind)
{
    fill(why, kind, 0, path, oddReason(kind));
}

// Kind Regular marks a system error on an ordinary file rather than an odd one. The reason reads
// "what（errno text）".
void failSystem(Failure* why, const QString& path, const QString& what, int error)
{
    fill(why, Kind::Regular, error, path, QStringLiteral("%1（%2）").arg(what, errorText(error)));
}

void failMissing(Failure* why, const QString& path)
{
    fill(why, Kind::Missing, ENOENT, path, QStringLiteral("ファイルがありません"));
}

// One write of at most `size` bytes through the device layer.
ssize_t deviceWrite(int fd, const char* data, size_t size, qint64 offset)
{
    {
        const std::lock_guard<std::mutex> hold(g_deviceMutex);
        // With a fault set, each call spends its size from the byte budget. With a budget of 100,
        // a 64-byte write goes through whole, leaving 36. The next 64-byte write is cut to 36
        // bytes, and the call after that fails with the fault's errno.
        if (g_fault) {
            if (g_fault->bytesBeforeFailure <= 0) {
                errno = g_fault->error;
                return -1;
            }
            size = size_t(std::min<qint64>(qint64(size), g_fault->bytesBeforeFailure));
            g_fault->bytesBeforeFailure -= qint64(size);
        }
    }
    // A negative offset writes at the descriptor's current position; otherwise pwrite writes at
    // offset without moving that position.
    return offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, off_t(offset));
}

bool syncFailsByFault()
{
    const std::lock_guard<std::mutex> hold(g_deviceMutex);
    // errno is set so that syncData reports the injected failure like a real one.
    if (g_fault && g_fault->failSync) {
        errno = g_fault->error;
        return true;
    }
    return false;
}

// Removes `path` only while it is still the file `fd` that this program created.
void removeOwn(int fd, const QString& path)
{
    struct stat open {}, named {};
    // Device and inode must match, so a name put at path by someone else after creation is left
    // alone.
    if (::fstat(fd, &open) == 0 && ::lstat(native(path).constData(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino)
        ::unlink(native(path).constData());
}

int openFlags(Access access)
{
    // O_NOFOLLOW makes a symbolic link fail with ELOOP. O_NONBLOCK keeps the open of a FIFO from
    // waiting for the other end; openExisting clears it again once the file is known to be
    // regular.
    return (access == Access::Read ? O_RDONLY : O_RDWR) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
}

// Creates `path` exclusively with `mode`; the descriptor or -1 with errno.
int createExclusive(const QString& path, mode_t mode)
{
    for (;;) {
        // With O_EXCL and O_NOFOLLOW, any existing name fails with EEXIST, even a dangling link.
        // Only EINTR is retried.
        const int fd = ::open(native(path).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

} // namespace

Kind kindOf(const struct stat& st)
{
    // The order matters: folders normally have several links, so they are sorted out before the
    // hard-link test, which applies only to regular files.
    if (S_ISLNK(st.st_mode))
        return Kind::SymbolicLink;
    if (S_ISFIFO(st.st_mode))
        return Kind::Fifo;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return Kind::Device;
    if (S_ISSOCK(st.st_mode))
        return Kind::Socket;
    if (S_ISREG(st.st_mode) && st.st_nlink > 1)
        return Kind::HardLinked;
    return Kind::Regular;
}

// A hard-linked file counts as regular when secondNameIsHarmless holds for its folder. If the
// folder cannot be examined, it stays HardLinked.
Kind kindIn(const struct stat& st, const QString& folder)
{
    const Kind kind = kindOf(st);
    if (kind != Kind::HardLinked)
        return kind;
    struct stat dir {};
    if (::stat(native(folder).constData(), &dir) != 0 || !S_ISDIR(dir.st_mode))
        return kind;
    return shareaccess::secondNameIsHarmless(st, dir) ? Kind::Regular : kind;
}

Look look(const QString& path)
{
    Look l;
    struct stat st {};
    // lstat describes the name itself, never a link's target. ENOENT gives Missing; any other
    // error, such as EACCES on a parent folder, gives Unreachable.
    if (::lstat(native(path).constData(), &st) != 0) {
        l.error = errno;
        l.kind = (errno == ENOENT) ? Kind::Missing : Kind::Unreachable;
        return l;
    }
    l.kind = kindIn(st, folderOf(path));
    l.links = st.st_nlink;
    l.mode = st.st_mode & 07777;
    l.owner = st.st_uid;
    l.group = st.st_gid;
    l.size = st.st_size;
    return l;
}

bool isOdd(Kind kind)
{
    // Missing, Unreachable and Regular are not odd; callers handle those themselves.
    return kind == Kind::SymbolicLink || kind == Kind::Fifo || kind == Kind::Folder || kind == Kind::Device
        || kind == Kind::Socket || kind == Kind::HardLinked;
}

QString oddMessage(const QString& path, Kind kind)
{
    return path + QStringLiteral(": ") + oddReason(kind);
}

// HardLinked gets a text of its own. Every other kind gets its description followed by a shared
// request to remove the object.
QString oddReason(Kind kind)
{
    QString what;
    switch (kind) {
    case Kind::SymbolicLink:
        what = QStringLiteral("ファイルではなくシンボリックリンクです");
        break;
    case Kind::Fifo:
        what = QStringLiteral("ファイルではなく名前付きパイプ（FIFO）です");
        break;
    case Kind::Folder:
        what = QStringLiteral("ファイルではなくフォルダです");
        break;
    case Kind::Device:
        what = QStringLiteral("ファイルではなくデバイスです");
        break;
    case Kind::Socket:
        what = QStringLiteral("ファイルではなくソケットです");
        break;
    case Kind::HardLinked:
        // Which of its names is the odd one is not known here: the file may well be the school's
        // own with a name planted elsewhere. So nothing is to be removed on this word alone.
        return QStringLiteral("ほかの名前（ハードリンク）でも呼ばれているファイルで、このフォルダに名前を置ける"
                              "アカウントの中にこのファイルに書き込めないものがあります。ほかのファイルを読み書きして"
                              "しまわないよう、使いません。もう一つの名前を find フォルダ -samefile ファイル で探し、"
                              "学校のファイルでないほうを確かめてください");
    default:
        what = QStringLiteral("ふつうのファイルではありません");
        break;
    }
    return what
        + QStringLiteral("。ほかのファイルを読み書きしてしまわないよう、使いません。"
                         "だれが置いたものか確かめて、取り除いてください");
}

QString errorText(int error)
{
    QString plain;
    switch (error) {
    case ENOSPC:
        plain = QStringLiteral("ディスクがいっぱいです");
        break;
    case EDQUOT:
        plain = QStringLiteral("使える容量の上限（クォータ）を超えました");
        break;
    case EIO:
        plain = QStringLiteral("読み書きのエラーです。ディスクかネットワークの故障かもしれません");
        break;
    case EACCES:
    case EPERM:
        plain = QStringLiteral("このアカウントには許可がありません");
        break;
    case EROFS:
        plain = QStringLiteral("読み取り専用の場所です");
        break;
    default:
        break;
    }
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    // Known errors get a plain Japanese sentence in front of the system's text; any other error
    // gets the system's text alone.
    return plain.isEmpty() ? system : plain + QStringLiteral(": ") + system;
}

File& File::operator=(File&& other) noexcept
{
    // The descriptor this File already holds is closed before the other's is taken, and a
    // self-move changes nothing.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// After this call the File no longer closes the descriptor; the caller owns it.
int File::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool File::close()
{
    if (m_fd < 0)
        return true;
    const int fd = release();
    // After EINTR the descriptor is gone on Linux: only a real error counts.
    return ::close(fd) == 0 || errno == EINTR;
}

File openExisting(const QString& path, Access access, Failure* why, int renameTries)
{
    // Every pass raises tryNo, including one caused by EINTR. With renameTries 3, a path that
    // stays missing is waited for on tries 0, 1 and 2 and reported missing on try 3, after about
    // 60 ms.
    for (int tryNo = 0;; ++tryNo) {
        const bool mayRetry = tryNo < renameTries;
        // Looked at first, so that a device or a pipe is never even opened.
        const Look before = look(path);
        if (isOdd(before.kind)) {
            failOdd(why, path, before.kind);
            return {};
        }
        if (before.kind == Kind::Missing) {
            if (mayRetry) {
                std::this_thread::sleep_for(kRenamePause);
                continue;
            }
            failMissing(why, path);
            return {};
        }
        const int fd = ::open(native(path).constData(), openFlags(access));
        if (fd < 0) {
            const int e = errno;
            if (e == EINTR)
                continue;
            if (e == ENOENT && mayRetry) {
                std::this_thread::sleep_for(kRenamePause);
                continue;
            }
            if (e == ENOENT) {
                failMissing(why, path);
                return {};
            }
            // Swapped for something odd since the look: say what it is now.
            const Look now = look(path);
            // ELOOP comes from O_NOFOLLOW on a link, EISDIR from a folder opened for writing, and
            // ENXIO from a FIFO or device with no other end. When the new look finds nothing odd,
            // the message names a symbolic link.
            if (e == ELOOP || e == EISDIR || e == ENXIO || isOdd(now.kind)) {
                failOdd(why, path, isOdd(now.kind) ? now.kind : Kind::SymbolicLink);
                return {};
            }
            failSystem(why, path, QStringLiteral("開けません"), e);
            return {};
        }
        // From here on, every early return closes the descriptor through the File.
        File file(fd);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            failSystem(why, path, QStringLiteral("開けません"), errno);
            return {};
        }
        // A regular file with no links was unlinked between the lookup and the open.
        if (S_ISREG(st.st_mode) && st.st_nlink == 0) {
            // The file lost its name while it was being opened: another PC put a new one there.
            if (mayRetry) {
                std::this_thread::sleep_for(kRenamePause);
                continue;
            }
            failMissing(why, path);
            return {};
        }
        // The descriptor itself is checked again, so a swap made between the look and the open is
        // judged by what was actually opened.
        if (const Kind k = kindIn(st, folderOf(path)); k != Kind::Regular) {
            failOdd(why, path, k);
            return {};
        }
        const int flags = ::fcntl(fd, F_GETFL);
        // Clearing O_NONBLOCK makes later reads and writes wait as usual.
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            failSystem(why, path, QStringLiteral("開けません"), errno);
            return {};
        }
        return file;
    }
}

File createNew(const QString& path, Failure* why)
{
    const QString folder = folderOf(path);
    const mode_t mode = modeForNewFileIn(folder);
    const int fd = createExclusive(path, mode);
    if (fd < 0) {
        const int e = errno;
        // After a failed create, look names an odd object at the path, such as a planted link,
        // instead of reporting a bare EEXIST.
        const Look there = look(path);
        if (isOdd(there.kind))
            failOdd(why, path, there.kind);
        else
            failSystem(why, path, QStringLiteral("作れません"), e);
        return {};
    }
    File file(fd);
    settleNewFile(fd, folder, mode);
    return file;
}

File openOrCreate(const QString& path, Failure* why)
{
    for (int tryNo = 0;; ++tryNo) {
        Failure failure;
        File f = openExisting(path, Access::ReadWrite, &failure);
        // Only Missing goes on to creation; any other failure of the open is passed to the caller
        // as it is.
        if (f.isOpen() || failure.kind != Kind::Missing) {
            if (!f.isOpen() && why)
                *why = failure;
            return f;
        }
        f = createNew(path, &failure);
        // Another PC may have made it a moment ago: open that one.
        if (f.isOpen() || failure.error != EEXIST || tryNo >= 3) {
            if (!f.isOpen() && why)
                *why = failure;
            return f;
        }
    }
}

mode_t modeForNewFileIn(const QString& folder)
{
    struct stat st {};
    // The base mode is 0644, plus the folder's group and other write bits: a 0775 folder gives
    // 0664, 0777 gives 0666 and 0755 gives 0644. If the folder cannot be examined, the mode stays
    // 0644.
    mode_t mode = 0644;
    if (::stat(native(folder).constData(), &st) == 0)
        mode |= st.st_mode & (S_IWGRP | S_IWOTH);
    return mode;
}

void settleNewFile(int fd, const QString& folder, mode_t mode)
{
    struct stat dir {}, file {};
    // The group is changed only when it differs from the folder's, and a refused fchown is
    // ignored.
    if (::stat(native(folder).constData(), &dir) == 0 && ::fstat(fd, &file) == 0 && file.st_gid != dir.st_gid) {
        if (::fchown(fd, uid_t(-1), dir.st_gid) != 0) {
            // Not a member of the folder's group: the file keeps this account's group.
        }
    }
    // Whatever the umask: the mode decides who may append to and correct the file.
    ::fchmod(fd, mode);
}

bool shareLikeSiblings(int fd, const QString& folder, bool (*isSibling)(const QString& fileName))
{
    struct stat dir {}, own {};
    if (::stat(native(folder).constData(), &dir) != 0 || ::fstat(fd, &own) != 0)
        return false;
    std::optional<gid_t> group;
    mode_t groupBits = 0;
    const QDir d(folder);
    // Only regular sibling files owned by root or by the folder's owner count, and the file itself
    // is skipped. All of them must agree on the group and on the group read/write bits.
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isSibling(name))
            continue;
        struct stat st {};
        if (::lstat(native(d.filePath(name)).constData(), &st) != 0 || !S_ISREG(st.st_mode)
            || (st.st_dev == own.st_dev && st.st_ino == own.st_ino) || (st.st_uid != 0 && st.st_uid != dir.st_uid))
            continue;
        if (group && (*group != st.st_gid || groupBits != (st.st_mode & (S_IRGRP | S_IWGRP))))
            return false; // they disagree: the folder's group stays
        group = st.st_gid;
        groupBits = st.st_mode & (S_IRGRP | S_IWGRP);
    }
    // No qualifying sibling leaves the file as settleNewFile made it.
    if (!group)
        return false;
    if (own.st_gid != *group && ::fchown(fd, uid_t(-1), *group) != 0)
        return false; // not a member of that group: the folder's group stays
    // Only the group read and write bits are replaced. A file of 0644 whose siblings have group rw
    // becomes 0664.
    return ::fchmod(fd, (own.st_mode & 07777 & ~mode_t(S_IRGRP | S_IWGRP)) | groupBits) == 0;
}

bool writeAll(int fd, const char* data, qint64 size, qint64 offset)
{
    // Partial writes continue from where they stopped. A write of zero bytes counts as EIO so the
    // loop cannot spin.
    while (size > 0) {
        const ssize_t n = deviceWrite(fd, data, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
    return true;
}

bool cutTo(int fd, qint64 length)
{
    for (;;) {
        // Retries only EINTR; any other error returns false with errno set.
        if (::ftruncate(fd, off_t(length)) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool syncData(int fd)
{
    // The injected fault is checked first, and fdatasync runs only when no fault is set.
    if (syncFailsByFault())
        return false;
    for (;;) {
        if (::fdatasync(fd) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool syncFolder(const QString& folder)
{
    const int dir = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    // Syncing the folder makes a rename or creation inside it durable. EINVAL and EROFS are
    // accepted because the folder cannot be synced there at all.
    bool ok = ::fsync(dir) == 0 || errno == EINVAL || errno == EROFS;
    // errno is saved before close so that close cannot overwrite the error reported to the caller.
    const int e = errno;
    ::close(dir);
    if (!ok)
        errno = e;
    return ok;
}

std::optional<QByteArray> readAll(int fd)
{
    QByteArray out;
    char buffer[65536];
    qint64 at = 0;
    for (;;) {
        // pread always reads from offset 0, whatever the descriptor's position, in 64 KiB pieces
        // until it reaches the end.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return out;
        out.append(buffer, n);
        at += n;
    }
}

std::optional<QByteArray> readFile(const QString& path, Failure* why, int renameTries)
{
    File f = openExisting(path, Access::Read, why, renameTries);
    if (!f.isOpen())
        return std::nullopt;
    std::optional<QByteArray> bytes = readAll(f.fd());
    if (!bytes)
        failSystem(why, path, QStringLiteral("読めません"), errno);
    return bytes;
}

bool replaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto failed = [&](const QString& what, int e) {
        if (error)
            *error = QStringLiteral("%1: %2（%3）").arg(path, what, errorText(e));
        return false;
    };
    // An odd object at the path is refused, and an unreachable path is an error. A missing file is
    // fine and leads to a new one.
    const Look old = look(path);
    if (isOdd(old.kind)) {
        if (error)
            *error = oddMessage(path, old.kind);
        return false;
    }
    if (old.kind == Kind::Unreachable)
        return failed(QStringLiteral("保存できません"), old.error);

    const QString folder = folderOf(path);
    const QString baseName = QFileInfo(path).fileName();
    const bool had = old.kind == Kind::Regular;
    // An existing file keeps its permission bits without setuid, setgid or sticky. A new file
    // takes its mode from the folder.
    const mode_t mode = had ? (old.mode & 0777) : modeForNewFileIn(folder);

    QString fresh;
    int fd = -1;
    // Up to 16 random names are tried, such as "x.csv.書き込み中-3f2a", and only EEXIST leads to
    // another try.
    for (int tryNo = 0; fd < 0 && tryNo < 16; ++tryNo) {
        fresh = QFileInfo(folder + u'/' + baseName + kUnfinishedMark
                          + QString::number(QRandomGenerator::system()->generate(), 16))
                    .filePath();
        fd = createExclusive(fresh, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failed(QStringLiteral("新しい内容を書くファイルを作れません"), errno);
    File file(fd);
    const auto dropFresh = [&](const QString& what, int e) {
        removeOwn(file.fd(), fresh);
        return failed(what, e);
    };
    // The copy takes the old file's group when allowed, and its mode in either case, so replacing
    // the file changes neither.
    if (had) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_gid != old.group && ::fchown(fd, uid_t(-1), old.group) != 0) {
            // Not a member of the old file's group: the permissions alone must do.
        }
        ::fchmod(fd, mode);
    } else {
        settleNewFile(fd, folder, mode);
    }
    if (!writeAll(fd, bytes))
        return dropFresh(QStringLiteral("書き込めません。前の内容のまま残しました"), errno);
    if (!syncData(fd))
        return dropFresh(QStringLiteral("ディスクに書ききれません。前の内容のまま残しました"), errno);
    // Planted meanwhile? Then it stays, and the new content is not put there.
    if (const Look now = look(path); isOdd(now.kind)) {
        removeOwn(file.fd(), fresh);
        if (error)
            *error = oddMessage(path, now.kind);
        return false;
    }
    // The rename takes place inside one folder, so it replaces the name in a single step and
    // readers see either the old file or the new one.
    if (::rename(native(fresh).constData(), native(path).constData()) != 0)
        return dropFresh(QStringLiteral("新しい内容に置き換えられません。前の内容のまま残しました"), errno);
    const int fdKept = file.release();
    // The close result is kept but reported only after the folder sync. From here on the new
    // content is already in place, and the messages say so.
    const bool closed = ::close(fdKept) == 0 || errno == EINTR;
    const int closeError = errno;
    if (!syncFolder(folder))
        return failed(QStringLiteral("新しい内容に置き換えましたが、ディスクに書ききれたか確かめられません"), errno);
    if (!closed)
        return failed(QStringLiteral("新しい内容に置き換えましたが、ディスクに書ききれたか確かめられません"),
                      closeError);
    return true;
}

bool createFile(const QString& path, const QByteArray& bytes, Failure* why)
{
    // createNew uses O_EXCL, so an existing file makes this fail instead of being overwritten.
    File file = createNew(path, why);
    if (!file.isOpen())
        return false;
    const auto failed = [&](const QString& what) {
        const int e = errno;
        removeOwn(file.fd(), path);
        failSystem(why, path, what, e);
        return false;
    };
    if (!writeAll(file.fd(), bytes))
        return failed(QStringLiteral("書き込めません"));
    if (!syncData(file.fd()))
        return failed(QStringLiteral("ディスクに書ききれません"));
    // The identity is taken before close, so that a failed close removes the path only while it
    // still names this file.
    struct stat st {};
    ::fstat(file.fd(), &st);
    const int fd = file.release();
    if (::close(fd) != 0 && errno != EINTR) {
        const int e = errno;
        struct stat named {};
        if (::lstat(native(path).constData(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev)
            ::unlink(native(path).constData());
        failSystem(why, path, QStringLiteral("ディスクに書ききれません"), e);
        return false;
    }
    if (!syncFolder(folderOf(path))) {
        failSystem(why, path, QStringLiteral("作りましたが、ディスクに書ききれたか確かめられません"), errno);
        return false;
    }
    return true;
}

bool isUnfinishedCopyName(const QString& fileName)
{
    // Matches the mark anywhere in the name, not only after the last dot.
    return fileName.contains(kUnfinishedMark);
}

void setDeviceFault(std::optional<DeviceFault> fault)
{
    // nullopt removes the fault; a fault that is set holds for every later write and sync in the
    // process.
    const std::lock_guard<std::mutex> hold(g_deviceMutex);
    g_fault = fault;
}

} // namespace kz::sharedfile
