#pragma once
// The results file "成績累積データN.dat": whole 44-byte records, appended under a whole-file
// lock by several PCs at once, and read under a shared lock with the waiting rules of the
// classroom (another PC busy: wait 1 s and retry; shared folder unreachable: wait 5 s, give up
// at the fourth failure).
//
// The operating system's side (opening, locking, reading and writing bytes) is a RecordStore,
// implemented over POSIX in kz_platform (PosixRecordStore); the waiting here is tested with a
// store in memory.

#include "results/resultrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kz {

// Lets the caller wait `ms` milliseconds: a screen keeps processing its events meanwhile, the
// tool sleeps, a test only notes the wait.
using WaitFn = std::function<void(int ms)>;

class RecordStore {
public:
    enum class Status {
        Ok,        // read (a file that does not exist yet reads as an empty file)
        Busy,      // another program holds the write lock: try again later
        NotFound,  // the folder of the file cannot be reached
        Failed,    // any other error; `error` says what
    };
    struct Window {
        Status status = Status::Ok;
        qint64 recordCount = 0;   // whole records in the file (length div 44)
        qint64 trailingBytes = 0; // bytes of a record cut short at the end (length mod 44)
        qint64 firstRecord = 1;   // record number of the first record in `bytes`
        QByteArray bytes;         // whole records only
        QString error;
    };

    // The file while this program holds its exclusive lock.
    class Locked {
    public:
        virtual ~Locked() = default;
        virtual qint64 length() = 0; // bytes
        // Up to `size` bytes at `offset` (fewer at the end of the file). Throws DataError.
        virtual QByteArray readAt(qint64 offset, qint64 size) = 0;
        // Writes `bytes` at `offset` and flushes them to the disk. Throws DataError.
        virtual void writeAt(qint64 offset, const QByteArray& bytes) = 0;
        // A file beside the results file: its bytes, or nullopt when there is none.
        virtual std::optional<QByteArray> readBeside(const QString& fileName) = 0;
        // Writes a complete new file beside the results file, flushed, and only then puts it in
        // place under `fileName`. Throws DataError.
        virtual void writeBeside(const QString& fileName, const QByteArray& bytes) = 0;
    };
    using LockedWork = std::function<void(Locked&)>;

    // A rewrite of a results file (a record changed or deleted) while this program holds the
    // folder's rewrite file, "成績累積データtemp.dat" beside the results files: one rewrite at
    // a time in a folder, whichever content it changes.
    class Rewriting {
    public:
        virtual ~Rewriting() = default;
        // What a rewrite cut short left in the rewrite file; empty when nothing.
        virtual QByteArray leftover() = 0;
        // Empties the rewrite file, after copying what it held to `keepAs` beside it when that
        // is not empty (a complete, flushed copy; a file of that name is never overwritten).
        // Throws DataError.
        virtual void clearLeftover(const QString& keepAs) = 0;
        // Writes the new content of `resultsPath` into the rewrite file and flushes it, as what
        // changes in the old one: from byte `at` on the bytes of `pieces`, one after another, and
        // the file ending at `newLength`; every other byte of the new content is the old file's
        // (which must reach `newLength` when the pieces end before it). Refused when the rewrite
        // file holds a leftover: that is never overwritten. The bytes of `pieces` stay as they
        // are until putInPlace, which writes them over the file. Throws DataError.
        virtual void write(const QString& resultsPath, qint64 at, const std::vector<QByteArrayView>& pieces,
                           qint64 newLength) = 0;
        // Only while this program holds `resultsPath`'s exclusive lock (exclusive()), once per
        // rewrite, after write() for the same file: makes the new content `resultsPath`'s
        // (written over it in place, so that the file keeps its owner, group and permissions).
        // Only the bytes that change are written. A crash at any
        // moment leaves either the old file or the new one whole, or what finishes the new one.
        // Throws DataError; the results file is then as it was (`present`, the file's whole
        // records from the rewrite's byte `at` on as this program read them under the lock, is
        // what a failed writing puts back). Once the new content is in place and flushed,
        // `meanwhile` (when given) runs while the rewrite file is emptied.
        virtual void putInPlace(const QString& resultsPath, QByteArrayView present,
                                const std::function<void()>& meanwhile) = 0;
    };
    using RewriteWork = std::function<void(Rewriting&)>;

    virtual ~RecordStore() = default;

    // Under a shared lock, reads the last `lastRecords` whole records (all of them when
    // `lastRecords` <= 0). Waits a moment at most: Busy while a writer keeps the file longer.
    virtual Window read(const QString& path, qint64 lastRecords) = 0;
    // The same, reading into `buffer` when this store can (its room is reused: a reader that
    // reads the same window again and again keeps one buffer). The default reads as read().
    virtual Window readInto(const QString& path, qint64 lastRecords, QByteArray buffer);

    // Under a shared lock, reads at most `count` whole records from record number `first` on
    // (fewer at the end of the file; none past it), with the file's record count as read() tells
    // it. The default reads the whole file and keeps those.
    virtual Window readFrom(const QString& path, qint64 first, qint64 count);

    // Takes the exclusive lock, waiting a moment at most, and runs `work` while it is held;
    // creates the file when absent. Busy when another program keeps the file longer; NotFound
    // or Failed (with `error`) when it cannot be opened or locked for writing. A DataError
    // thrown by `work` passes through after the lock is let go.
    virtual Status exclusive(const QString& path, const LockedWork& work, QString* error) = 0;

    // Takes the lock of the rewrite file `tempPath` (creating it empty when absent), waiting a
    // moment at most, and runs `work` while it is held. Busy while another program rewrites a
    // file of the folder; Failed when this store cannot rewrite (the default). A DataError
    // thrown by `work` passes through after the lock is let go.
    virtual Status rewrite(const QString& tempPath, const RewriteWork& work, QString* error);
};

class PendingRecords;

// How an append waits while another PC holds the results file.
class LockWait {
public:
    virtual ~LockWait() = default;
    // Another PC still holds the file: waits a moment (a screen keeps painting) and returns
    // true to try again, or false to stop waiting and keep the record on this PC.
    virtual bool waitMore() = 0;
    // The wait is over, whichever way.
    virtual void done() {}
};

// Where an append landed.
struct AppendOutcome {
    qint64 recordNumber = 0; // of the new record in the results file; 0 when kept pending
    bool keptPending = false; // the record waits on this PC (PendingRecords) to be written
    int delivered = 0;        // records written from the pending file before this one
    QString why;              // why it was kept pending
};

class ResultsFile {
public:
    static constexpr qint64 kRecentWindow = 20000;

    ResultsFile(RecordStore& store, QString path, WaitFn wait = {});

    const QString& path() const { return m_path; }
    RecordStore& store() const { return m_store; }

    // Reads the last `lastRecords` whole records (all when <= 0), waiting while another PC
    // writes and giving up after the fourth failure to reach the folder (DataError).
    RecordStore::Window readWindow(qint64 lastRecords) const;
    // The same, reading into `buffer` (RecordStore::readInto).
    RecordStore::Window readWindowInto(qint64 lastRecords, QByteArray buffer) const;
    // The same for at most `count` records from record number `first` on (RecordStore::readFrom):
    // a long file read a part at a time, each under its own shared lock.
    RecordStore::Window readPart(qint64 first, qint64 count) const;

    // Every record in file order with its record number, unfiltered.
    std::vector<NumberedRecord> readAll() const;
    std::vector<NumberedRecord> readLast(qint64 count) const;

    // With pending records, a record that cannot be written is kept on this PC and every append
    // (and deliverPending) first writes the records kept before it, in order and once.
    void setPending(PendingRecords* pending) { m_pending = pending; }
    // How appends wait for another PC's lock; without one they wait as long as it takes.
    void setLockWait(LockWait* wait) { m_lockWait = wait; }

    // appendRecord: the attempt of `studentNumber` on `level` finished at `now`. Returns the
    // record number, or 0 when the record was kept pending. Throws DataError when it can be
    // neither written nor kept.
    qint64 appendRecord(int studentNumber, int level, int resultTime, const QDateTime& now,
                        const QString& orgCode) const;
    // The same, telling where the record went: written, or kept pending (only once it is on this
    // PC's disk). Throws DataError when it can be neither written nor kept.
    AppendOutcome append(const ResultRecord& record) const;

    // Writes the records kept pending for this file, if any, without waiting for another PC
    // longer than a moment. Returns how many were written; throws nothing (they stay pending).
    int deliverPending() const;

    // Records that cannot be placed in the tables, and a last record cut short, as warnings
    // ("レコード N"). Records of level 0 or student 0 are ordinary and not listed.
    std::vector<Problem> problems() const;

private:
    RecordStore::Window readWaiting(const std::function<RecordStore::Window()>& read) const;
    void underLock(RecordStore::Locked& file, AppendOutcome& out) const;
    RecordStore::Status tryExclusive(const RecordStore::LockedWork& work, QString* error) const;

    RecordStore& m_store;
    QString m_path;
    WaitFn m_wait;
    PendingRecords* m_pending = nullptr;
    LockWait* m_lockWait = nullptr;
};

// The name of the side file that keeps the bytes of a record cut short at `recordNumber` of
// the results file `resultsFileName` ("成績累積データ3.dat" → "成績累積データ3.dat.切れ端12.bin").
QString fragmentFileName(const QString& resultsFileName, qint64 recordNumber, int copy = 1);
// The side files of record fragments set aside beside `resultsPath`.
QStringList fragmentFiles(const QString& resultsPath);
// Copies a record cut short at the end of `file` into a side file (once: a copy with the same
// bytes already there is kept). Returns the side file's name, or an empty text when there is no
// fragment.
QString setFragmentAside(RecordStore::Locked& file, const QString& resultsFileName);

// The warnings of `problems()` for records already read.
std::vector<Problem> recordProblems(const QString& fileName, const RecordStore::Window& window);

} // namespace kz
