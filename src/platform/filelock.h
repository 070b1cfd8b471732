#pragma once
// Whole-file locks for files that several PCs share, and the results file's store over them.
//
// The locks are open-file-description locks (fcntl F_OFD_*): they belong to one open file, not
// to the process, so closing some other descriptor of the same file does not drop them, and two
// threads of one process exclude each other too. NFS and SMB mounts honour them.

#include "results/resultsfile.h"

namespace kz {

class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    // Locks the whole file of `fd`, waiting while another holds a conflicting lock.
    // Returns false with errno set when the lock cannot be taken.
    static bool acquire(int fd, Mode mode);
    // Does not wait: returns false with errno EAGAIN or EACCES when another holds it.
    static bool tryAcquire(int fd, Mode mode);
    static bool release(int fd);
    // True when errno after tryAcquire means "held by another".
    static bool isContention(int error);
};

// The results file over POSIX. The records lie under the data lock (bytes 0 to kGate); one
// byte far beyond them is the gate, which keeps readers from starving while appends keep coming:
// an appender passes the gate (takes it exclusively for an instant) before each try at the data
// lock, and a reader holds the gate shared while it waits for its shared data lock, so that no
// new append starts meanwhile and the reader gets the file after the appends already under way.
// (A reader's descriptor is open for reading only, so its locks are shared ones.) Nobody blocks in the kernel: every lock is tried and tried again for a moment at
// most (kPatienceMs), so a program that hangs holding the file on another PC freezes no
// screen here; after that moment the store answers Busy and the caller decides how to wait.
//
// A file that does not exist reads as empty when its folder exists, and as NotFound when the
// folder cannot be reached.
//
// A rewrite (a record changed or deleted) puts a complete new file in place of the old one. A
// reader or an appender that opened the old file and waited for its lock sees, once it has the
// lock, that the name now belongs to another file, and goes to that one: nothing is appended
// to a file that is no longer there.
class PosixRecordStore final : public RecordStore {
public:
    static constexpr qint64 kGate = qint64(1) << 46;
    static constexpr int kPatienceMs = 250;

    // `syncAppends`: flush each append to the disk before the lock is let go, so that a power
    // cut right after an attempt does not lose it.
    explicit PosixRecordStore(bool syncAppends = true) : m_sync(syncAppends) {}

    Window read(const QString& path, qint64 lastRecords) override;
    Status exclusive(const QString& path, const LockedWork& work, QString* error) override;
    // The rewrite file is locked on the same bytes as the data lock, so that once it is renamed
    // over the results file, that file is locked until the rewrite ends.
    Status rewrite(const QString& tempPath, const RewriteWork& work, QString* error) override;

private:
    bool m_sync;
};

// The folder in this user's data folder where results that cannot be written yet are kept
// (PendingRecords); the program and the tool find the same one.
QString userPendingFolder();

// A WaitFn for programs without an event loop (the tool): sleeps.
void sleepingWait(int ms);

} // namespace kz
