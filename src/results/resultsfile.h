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
#include <QString>
#include <functional>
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

    virtual ~RecordStore() = default;

    // Under a shared lock that is not waited for, reads the last `lastRecords` whole records
    // (all of them when `lastRecords` <= 0).
    virtual Window read(const QString& path, qint64 lastRecords) = 0;

    // Under the exclusive lock (waited for), writes the 44 bytes at (length div 44) × 44, so
    // that a record cut short by a crash is overwritten by this whole one; creates the file
    // when absent. Returns the record number written. Throws DataError on failure.
    virtual qint64 append(const QString& path, const QByteArray& record) = 0;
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

    // Every record in file order with its record number, unfiltered.
    std::vector<NumberedRecord> readAll() const;
    std::vector<NumberedRecord> readLast(qint64 count) const;

    // appendRecord: the attempt of `studentNumber` on `level` finished at `now`.
    qint64 appendRecord(int studentNumber, int level, int resultTime, const QDateTime& now,
                        const QString& orgCode) const;

    // Records that cannot be placed in the tables, and a last record cut short, as warnings
    // ("レコード N"). Records of level 0 or student 0 are ordinary and not listed.
    std::vector<Problem> problems() const;

private:
    RecordStore& m_store;
    QString m_path;
    WaitFn m_wait;
};

// The warnings of `problems()` for records already read.
std::vector<Problem> recordProblems(const QString& fileName, const RecordStore::Window& window);

} // namespace kz
