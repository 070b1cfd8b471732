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
// Every change writes a complete new copy of the file, flushed, and then puts it in place.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kz {

class PendingRecords {
public:
    struct Note {
        qint64 offset = 0;  // byte offset in the results file of the first record
        QByteArray records; // the whole records being written there
    };

    // `folder` is created when the first record is kept.
    explicit PendingRecords(QString folder);
    const QString& folder() const { return m_folder; }

    // The pending file of `resultsPath`: its results file's name after a short code of the
    // full path, so that two school trees on one PC keep apart.
    QString fileFor(const QString& resultsPath) const;
    QString noteFor(const QString& resultsPath) const;

    // Adds one 44-byte record after the others. Throws DataError.
    void add(const QString& resultsPath, const QByteArray& record);
    // The records kept for `resultsPath`, whole records only.
    QByteArray records(const QString& resultsPath) const;
    qint64 count(const QString& resultsPath) const;
    // Records kept or a delivery note left for `resultsPath`.
    bool any(const QString& resultsPath) const;
    // Rewrites the pending file without its first `count` records (removes it when empty).
    // Throws DataError.
    void dropFirst(const QString& resultsPath, qint64 count);

    std::optional<Note> note(const QString& resultsPath) const;
    void writeNote(const QString& resultsPath, const Note& note); // throws DataError
    void removeNote(const QString& resultsPath);

    // The results files in `resultsFolder` that have records kept or a delivery note here.
    QStringList resultsFilesIn(const QString& resultsFolder) const;

private:
    QString m_folder;
};

struct Problem;
// For `kanrenzu-tool check`: one warning for each record kept for a results file of
// `resultsFolder`, and one for a delivery that was cut short.
std::vector<Problem> pendingProblems(const PendingRecords& pending, const QString& resultsFolder);

} // namespace kz
