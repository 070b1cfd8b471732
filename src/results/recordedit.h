#pragma once
// Correcting and deleting records of a results file that other PCs keep appending to, without
// ever losing or corrupting a record.
//
// Every change runs while this program holds the folder's rewrite file and the results file's
// exclusive lock (the lock that appends take). Under the lock the record at the position is
// read again and compared with the record the teacher opened: when another PC changed the file
// meanwhile, nothing is written (EditRefused). Otherwise the complete new content is kept in the
// folder's rewrite file and flushed, the change goes into the change log marked unfinished, the
// new content is written over the old file in place (the store's journal) and the mark is taken
// off; an appender waiting for the file then writes after the new content. A program killed at
// any moment leaves the old file or the new one whole (or the journal that finishes it), and
// every record appended before, during or after.
//
// The change log only tells of changes that happened. An entry still marked unfinished (its
// program stopped between the log and the end of the rewrite) is settled under the results
// file's lock before that file's next rewrite, and when the leftover of its rewrite is settled:
// the file shows whether the new content went in place (auditlog.h), and the entry is marked
// finished or cancelled.
//
// What a rewrite cut short leaves in "成績累積データtemp.dat" is settled before the next
// rewrite and at the start of the program: when it is no more than one of the folder's results
// files with one record changed, deleted or added (a change that did not happen), it is emptied
// and that file's log is settled; anything else is kept beside it under a name of its own.

#include "results/auditlog.h"
#include "results/filelook.h"
#include "results/resultsfile.h"

#include <functional>

namespace kz {

// A change that was not made: the record is no longer the one opened, or an entry of the change
// log cannot be undone as it stands. Nothing was written.
class EditRefused : public DataError {
public:
    using DataError::DataError;
};

// Who makes a change, for the change log.
struct EditAuthor {
    QString pc;
    QDateTime now;
    QString account; // the operating-system account
};

// "2026-12-13 08:00:00 kyoushitsu-2・sensei1": who, where and when, for a note of the change log.
QString editAuthorText(const EditAuthor& who);

// The name of the rewrite file, one per folder of results files.
QString rewriteFileName();

class RecordEditor {
public:
    // Tries while another PC holds the file, waiting `wait` (1 s) between tries, before giving up.
    static constexpr int kBusyTries = 30;

    RecordEditor(RecordStore& store, QString resultsPath, WaitFn wait = {});

    const QString& path() const { return m_path; }
    QString auditLogPath() const;

    // Replaces record `number`, which must still be `opened`, by `replacement`. Returns the entry
    // written to the change log. Throws EditRefused, or DataError when the file cannot be
    // rewritten (it is then as it was).
    AuditEntry change(qint64 number, const ResultRecord& opened, const ResultRecord& replacement,
                      const EditAuthor& who);
    // Deletes record `number`, which must still be `opened`; the records after it move up one.
    AuditEntry remove(qint64 number, const ResultRecord& opened, const EditAuthor& who);
    // Undoes entry `entryNumber` of the change log: a changed record gets its old contents back
    // (wherever it has moved), a deleted record goes back to its place (whatever records like it
    // stand elsewhere), a record put back is deleted again. Refused when the entry made no change
    // (cancelled), was undone already, or the file no longer holds what the entry left.
    AuditEntry restore(int entryNumber, const EditAuthor& who);

    // The change log as written so far (empty when there is none).
    std::vector<AuditEntry> auditLog() const;

    // The results file and its change log as the last change found them under the lock, before
    // it wrote anything, and as it left them (FileLook): a reader that kept the records it read
    // after the look `before` (the file may only have grown since) may make the same change to
    // them and go on from the look `after`. Empty until a change is made.
    struct Looks {
        FileLook before;
        FileLook after;
    };
    const std::optional<Looks>& lastLooks() const { return m_looks; }

    // What to do to the records, worked out under the lock from the records as they are.
    struct Edit {
        enum class Kind { Replace, Remove, Insert };
        Kind kind = Kind::Replace;
        qint64 at = 0;               // record number
        ResultRecord record;         // Replace, Insert: the record written there
    };
    // The file's whole records as read under the lock: those from record `first` on (to the
    // end), of `count`.
    struct Part {
        QByteArrayView bytes;
        qint64 first = 1;
        qint64 count = 0;
    };
    using Planner = std::function<Edit(const Part& records, const std::vector<AuditEntry>& log)>;

private:
    // Reads the file from record `readFrom` on (a change or a deletion needs no record before
    // the one it edits; everything from it on may move) and makes the edit `plan` says.
    AuditEntry run(qint64 readFrom, const Planner& plan, AuditEntry entry);

    RecordStore& m_store;
    QString m_path;
    WaitFn m_wait;
    std::optional<Looks> m_looks;
};

// The records of `records` with `edit` made.
QByteArray applyEdit(const QByteArray& records, const RecordEditor::Edit& edit);

// How a rewrite's leftover compares with a results file: the leftover is the file (or the start
// of it, a rewrite cut short) with at most one record changed, deleted or added.
struct Derivation {
    enum class Kind { Same, Changed, Removed, Added };
    Kind kind = Kind::Same;
    qint64 index = 0;                  // record number of the difference
    std::optional<ResultRecord> before; // the file's record there (Changed, Removed)
    std::optional<ResultRecord> after;  // the leftover's record there (Changed, Added)
};
std::optional<Derivation> leftoverDerivation(const QByteArray& leftover, const QByteArray& records);

// What was found in the rewrite file.
struct LeftoverOutcome {
    bool found = false;     // it held something
    QString resultsFile;    // the results file it was a rewrite of (emptied then)
    QString keptAs;         // otherwise: the name it was kept under, beside it
    bool deferred = false;  // left as it was: a results file it may belong to was busy
};

// Settles the leftover of a rewrite cut short in the folder of `resultsFolder`'s results files,
// when no other program is rewriting there. Throws DataError when it cannot be set aside.
LeftoverOutcome settleRewriteLeftover(RecordStore& store, const QString& resultsFolder,
                                      const EditAuthor& who);
// Settles the unfinished entries of `resultsPath`'s change log, waiting a moment at most for the
// file's lock. False when the file could not be had (they stay unfinished for the next try).
bool settleChangeLog(RecordStore& store, const QString& resultsPath, const EditAuthor& who);
// The same while the rewrite file is held.
LeftoverOutcome settleLeftover(RecordStore::Rewriting& rewriting, RecordStore& store,
                               const QString& resultsFolder, const EditAuthor& who);

// A message for the teacher about a leftover kept aside; empty when there is nothing to say.
QString leftoverMessage(const LeftoverOutcome& outcome);

} // namespace kz
