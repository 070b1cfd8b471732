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
// A rewrite (a record changed or deleted) writes the new content over the old file in place,
// through the folder's journal (rewritejournal.h): whoever takes a results file's lock first
// finishes a journal that is due for it, a reader too (it takes the exclusive lock for that), and
// a program that may not write the journal leaves such a file alone. A reader or an appender that
// opened a file that another program has put under the name meanwhile (an earlier version
// renamed its new files into place) sees, once it has the lock, that the name now belongs to
// another file, and goes to that one.
class PosixRecordStore final : public RecordStore {
public:
    static constexpr qint64 kGate = qint64(1) << 46;
    static constexpr int kPatienceMs = 250;

    // `syncAppends`: flush each append to the disk before the lock is let go, so that a power
    // cut right after an attempt does not lose it.
    explicit PosixRecordStore(bool syncAppends = true) : m_sync(syncAppends) {}

    // A store that only reads (the check): it takes no exclusive lock, so it finishes no
    // journal (a file a due journal is to be followed for reads as the journal would leave it),
    // and refuses to append or rewrite.
    static PosixRecordStore readOnly()
    {
        PosixRecordStore s(false);
        s.m_readOnly = true;
        return s;
    }

    Window read(const QString& path, qint64 lastRecords) override;
    Window readInto(const QString& path, qint64 lastRecords, QByteArray buffer) override;
    Window readFrom(const QString& path, qint64 first, qint64 count) override;
    Status exclusive(const QString& path, const LockedWork& work, QString* error) override;
    // The rewrite file is the folder's journal; it stays in the folder, emptied, after a rewrite.
    Status rewrite(const QString& tempPath, const RewriteWork& work, QString* error) override;

    // Finishes a journal due for the results file `fd` (`path`), which this program holds
    // exclusively. `heldJournal`: the journal's descriptor when this program holds its lock
    // already, else -1.
    enum class Replay { Nothing, Done, Busy, Failed };
    Replay finishJournal(int fd, const QString& path, int heldJournal, QString* error);
    // exclusive() for a program that holds the journal's lock already (`heldJournal`).
    Status lockExclusive(const QString& path, const LockedWork& work, QString* error, int heldJournal);
    // The descriptor of `path` while this store runs work under its exclusive lock, else -1.
    int heldDescriptor(const QString& path) const;

private:
    // read() and readFrom(): the span of records to read, as (index of the first, how many),
    // from the file's record count.
    using Span = std::function<std::pair<qint64, qint64>(qint64 recordCount)>;
    Window readSpan(const QString& path, const Span& span, QByteArray buffer = {});

    bool m_sync;
    bool m_readOnly = false;
    int m_heldFd = -1;         // the results file under exclusive(), while its work runs
    QString m_heldPath;
    int m_journalFd = -1;      // the journal under rewrite(), while its work runs
    QString m_journalPath;
};

// The folder in this user's data folder where results that cannot be written yet are kept
// (PendingRecords, given PrivateFolder::prepare as its check); the program and the tool find the
// same one.
QString userPendingFolder();

// A WaitFn for programs without an event loop (the tool): sleeps.
void sleepingWait(int ms);

} // namespace kz
