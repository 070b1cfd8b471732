#pragma once
// Files in the folders that several PCs and several accounts share (the data folder, the results
// folder, their side files, locks, logs and backups, the kept-records folder).
//
// Anyone who may create files in such a folder may also plant a symbolic link, a named pipe, a
// folder or a hard link under a name the program uses. So every file there is opened without
// following a link and without waiting on a pipe, and checked after opening to be a plain file
// whose other names, if it has any, give nobody anything (shareaccess.h: every account that may
// put a name in its folder may write the file already, as students' links in their homes to the
// results files they write); anything else is refused with a message naming it, and never deleted. New files
// are created exclusively and take the folder's group and write bits whatever the umask, so that
// every account that may write the folder may write them too. Every write and flush is checked,
// and a file is replaced only by a complete new copy, flushed, renamed over it and the rename
// flushed too, so that a full disk, a quota or an I/O error leaves the old file whole.
//
// These are POSIX calls in the model on purpose: the rules of the shared files live here, and
// every reader and writer of the model goes through them.
//
// Every write of this module, and of the callers' own descriptors through writeAll(), passes
// through one device layer that tests can make fail (FailingDevice), as a full disk would.

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace kz::sharedfile {

// What stands under a name, seen without following it.
enum class Kind {
    Missing,
    Regular,
    SymbolicLink,
    Fifo,
    Folder,
    Device,
    Socket,
    HardLinked, // a plain file that has another name as well, which could turn a write against
                // a file that someone who may name things in its folder may not write
    Unreachable, // the name cannot be looked at (no permission, a share gone)
};

struct Look {
    Kind kind = Kind::Missing;
    int error = 0;   // errno when Unreachable
    mode_t mode = 0; // the permission bits (07777)
    uid_t owner = 0;
    gid_t group = 0;
    qint64 size = 0;
    nlink_t links = 0; // names the file has (a harmless second name leaves it Regular)
};

// What the status `st` (of lstat or fstat) says stands there; a plain file with more than one
// name is HardLinked.
Kind kindOf(const struct stat& st);
// The same for an object in the folder `folder`: a plain file whose second name is harmless there
// (every account that may put names in the folder may write the file already,
// shareaccess.h) is Regular.
Kind kindIn(const struct stat& st, const QString& folder);
// Looks at `path` without following it (lstat).
Look look(const QString& path);
// True for the kinds the program never opens: links, pipes, folders, devices, sockets and
// hard-linked files.
bool isOdd(Kind kind);
// "…: シンボリックリンクです。…": why the program does not use `path`, in Japanese.
QString oddMessage(const QString& path, Kind kind);
// The same without the path.
QString oddReason(Kind kind);

// The system's error `error` in words a teacher understands ("ディスクがいっぱいです"), with the
// system's own text after it.
QString errorText(int error);

// Why an open or a write failed. `message` names the file and is meant for the user.
struct Failure {
    Kind kind = Kind::Regular; // Missing, an odd kind, or Regular for an error of the system
    int error = 0;             // errno, when the system said no
    QString message;           // "<path>: <reason>"
    QString reason;            // the same without the path, for messages that name the file already
};

// An open descriptor, closed when it goes.
class File {
public:
    File() = default;
    explicit File(int fd) : m_fd(fd) {}
    File(File&& other) noexcept : m_fd(other.release()) {}
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    int release();
    // Closes now; false (with errno) when the system reports an error of a delayed write.
    bool close();

private:
    int m_fd = -1;
};

enum class Access { Read, ReadWrite };

// Opens the plain file `path`. Refuses a link, pipe, folder, device or hard-linked file (never
// opening a pipe for good: the open does not wait). `renameTries`: a name that is missing, or a
// file that lost its name as it was opened, is looked for again that many times a moment apart,
// because another PC replaces the file by a rename now and then.
File openExisting(const QString& path, Access access, Failure* why, int renameTries = 0);
// Opens `path` for reading and writing, creating it as createNew() does when it is missing.
File openOrCreate(const QString& path, Failure* why);
// Creates `path`, which must not exist under any form (a planted link or file is refused), with
// the folder's group and write bits.
File createNew(const QString& path, Failure* why);

// The permission bits of a file created in `folder`: read for all, written by the owner, and by
// the group and the others when they may write the folder.
mode_t modeForNewFileIn(const QString& folder);
// Gives the new file `fd` the group of its folder (where this account may) and `mode`.
void settleNewFile(int fd, const QString& folder, mode_t mode);

// Gives the file `fd`, just made in `folder`, the group and group bits of the plain files there
// that `isSibling` names and that root or the folder's owner owns, when those all have one group:
// a new results file then takes the group of the accounts that record (the school's layout gives
// the results folder itself to the teachers). Only root and the folder's owner can have chosen
// those files' group; files of other owners are not asked. False when there was no such group or
// this account may not give it.
bool shareLikeSiblings(int fd, const QString& folder, bool (*isSibling)(const QString& fileName));

// Writes every byte at `offset`, or at the current position when `offset` is negative. False
// with errno set on any failure (a short write included).
bool writeAll(int fd, const char* data, qint64 size, qint64 offset = -1);
inline bool writeAll(int fd, const QByteArray& bytes, qint64 offset = -1)
{
    return writeAll(fd, bytes.constData(), bytes.size(), offset);
}
// Cuts (or lengthens) the file `fd` to `length` bytes; false with errno set.
bool cutTo(int fd, qint64 length);
// Flushes the data of `fd` to the disk (fdatasync); false with errno set.
bool syncData(int fd);
// Flushes the folder `folder` itself, so that a new name in it survives a power cut. A file
// system that cannot flush folders is no failure.
bool syncFolder(const QString& folder);

// The whole content of the open file.
std::optional<QByteArray> readAll(int fd);
// The whole content of the plain file `path`; nullopt with `why` when it is missing (kind
// Missing), odd or unreadable.
std::optional<QByteArray> readFile(const QString& path, Failure* why, int renameTries = 0);

// Puts `bytes` in place of `path` as a complete new file: written under a fresh name in the same
// folder (created exclusively), flushed, renamed over `path`, the folder flushed. The new file
// keeps the old file's permissions and group, or takes the folder's when there was none. A
// link, pipe, folder or hard-linked file under `path` is refused and left as it is. On any
// failure the old file is untouched, the fresh file removed, and false returned with a Japanese
// message naming `path` in `error`.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error);
// Creates `path` holding `bytes`, flushed; never replaces anything there. On failure nothing is
// left under the name (when this call made it) and `why` says why.
bool createFile(const QString& path, const QByteArray& bytes, Failure* why);

// The fresh names replaceFile() uses beside `path` while it writes ("….書き込み中-…"); one left
// behind means a program stopped while it was writing.
bool isUnfinishedCopyName(const QString& fileName);

// The device layer under every write of the shared files. When a fault is set, writes succeed
// for `bytesBeforeFailure` more bytes and then fail with `error` (ENOSPC for a full disk, EDQUOT
// for a quota, EIO for a failing device); with `failSync`, every flush fails with `error` too.
struct DeviceFault {
    qint64 bytesBeforeFailure = 0;
    int error = 0;
    bool failSync = false;
};
void setDeviceFault(std::optional<DeviceFault> fault);

// Sets a device fault for as long as it lives (tests).
class FailingDevice {
public:
    explicit FailingDevice(DeviceFault fault) { setDeviceFault(fault); }
    ~FailingDevice() { setDeviceFault(std::nullopt); }
    FailingDevice(const FailingDevice&) = delete;
    FailingDevice& operator=(const FailingDevice&) = delete;
};

} // namespace kz::sharedfile
