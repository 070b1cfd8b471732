#pragma once
// Records kept on this PC because the results file could not take them (a read-only share, a
// full disk, a server gone, another PC holding the file too long). They wait in a small file of
// the same 44-byte records in the user's data folder, one per results file, and are written to
// the results file, in order and once, at the next append or start of the program.
//
// While records are being written, a delivery note beside them ("….送信中") holds the place in
// the results file where they go and a copy of them. A program killed at any moment leaves
// either the records still pending, or the note from which the next delivery sees how many of
// them landed: none is written twice and none is lost.
//
// Every change writes a complete new copy of the file, flushed, and then puts it in place; a
// record counts as kept only once that copy is on the disk (every write and flush checked).
//
// One account's home folder may be shared by several PCs (a network home), so every
// read-modify-write of the files here runs under the folder's lock: an open-file-description
// lock of "kanrenzu.lock" in the folder, tried again and again for a few seconds at most (the
// wait lets a screen keep painting) and never waited for in the kernel. A delivery holds it from
// the note to the last record dropped, so two PCs never deliver, keep or drop the same records at
// once: nothing is lost or written twice.
//
// The folder lies outside the school's shared folders, in the account's home. Before anything is
// written there, the folder check given to the constructor makes it where it is missing and
// judges it (the program's: platform/privatefolder.h, a folder of this account that no other may
// write, never a link); a folder it refuses takes no record, and the caller writes the record to
// the results file alone or says that it could do neither.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kz {

class PendingRecords {
public:
    struct Note {
        qint64 offset = 0;  // byte offset in the results file of the first record
        QByteArray records; // the whole records being written there
    };

    // How long a change waits for another PC that holds the folder's lock.
    static constexpr int kPatienceMs = 5000;

    // Makes `folder` where it is missing and says why it may not be used; empty when it may be.
    using FolderCheck = std::function<QString(const QString& folder)>;

    // `folder` is made when the first record is kept, by `check`; without one it is only made.
    explicit PendingRecords(QString folder, FolderCheck check = {});
    ~PendingRecords();
    PendingRecords(const PendingRecords&) = delete;
    PendingRecords& operator=(const PendingRecords&) = delete;
    const QString& folder() const { return m_folder; }
    QString lockFile() const;
    // Lets the caller wait `ms` between two tries at the lock (a screen processes its events);
    // without it the program sleeps.
    void setWait(std::function<void(int ms)> wait) { m_wait = std::move(wait); }

    // Holds the folder's lock while it lives; a hold inside another costs nothing. Throws
    // DataError when the lock cannot be had (the folder cannot be made or is refused, another PC
    // keeps it).
    class Hold {
    public:
        explicit Hold(const PendingRecords& pending);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const PendingRecords& m_pending;
    };

    // The pending file of `resultsPath`: its results file's name after a short code of the
    // full path, so that two school trees on one PC keep apart.
    QString fileFor(const QString& resultsPath) const;
    QString noteFor(const QString& resultsPath) const;

    // Adds one 44-byte record after the others, on the disk when this returns. Throws DataError
    // (the record is then not kept; the records kept before are as they were).
    void add(const QString& resultsPath, const QByteArray& record);
    // The records kept for `resultsPath`, whole records only (none when the file cannot be read).
    QByteArray records(const QString& resultsPath) const;
    qint64 count(const QString& resultsPath) const;
    // Records kept or a delivery note left for `resultsPath`.
    bool any(const QString& resultsPath) const;
    // Removes the copies a program stopped while writing left in the folder (taking the
    // folder's lock only when there are any). Throws DataError when the lock cannot be had.
    void clearUnfinishedCopies() const;
    // Rewrites the pending file without its first `count` records (removes it when empty).
    // Throws DataError.
    void dropFirst(const QString& resultsPath, qint64 count);

    // The delivery note; nullopt when there is none. Throws DataError when one is there but cannot
    // be read.
    std::optional<Note> note(const QString& resultsPath) const;
    void writeNote(const QString& resultsPath, const Note& note); // throws DataError
    void removeNote(const QString& resultsPath);       // throws DataError

    // The results files in `resultsFolder` that have records kept or a delivery note here.
    QStringList resultsFilesIn(const QString& resultsFolder) const;

private:
    void lock() const;
    void unlock() const;

    QString m_folder;
    FolderCheck m_check;
    std::function<void(int)> m_wait;
    mutable int m_lockFd = -1;
    mutable int m_holds = 0;
};

struct Problem;
// For `kanrenzu-tool check`: one warning for each record kept for a results file of
// `resultsFolder`, and one for a delivery that was cut short.
std::vector<Problem> pendingProblems(const PendingRecords& pending, const QString& resultsFolder);

} // namespace kz
