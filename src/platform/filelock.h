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

// The results file over POSIX: reads under a shared lock that is not waited for (Busy while a
// writer holds the file), appends under the exclusive lock. A file that does not exist reads as
// empty when its folder exists, and as NotFound when the folder cannot be reached.
class PosixRecordStore final : public RecordStore {
public:
    // `syncAppends`: flush each appended record to the disk before the lock is let go, so that
    // a power cut right after an attempt does not lose it.
    explicit PosixRecordStore(bool syncAppends = true) : m_sync(syncAppends) {}

    Window read(const QString& path, qint64 lastRecords) override;
    qint64 append(const QString& path, const QByteArray& record) override;

private:
    bool m_sync;
};

// A WaitFn for programs without an event loop (the tool): sleeps.
void sleepingWait(int ms);

} // namespace kz
