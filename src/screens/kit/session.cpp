/*
 * Implements the Session's access to results. It picks the record store, using its own when none
 * is given. It builds ResultsFile objects for a content number with a shared keeper of pending
 * records attached, recounts the aggregates, and writes kept results. The PendingRecords keeper is
 * created lazily and replaced only when pendingFolder changes, so the files handed out in a run
 * share one keeper; deliverPending uses a fresh keeper of its own.
 */
#include "screens/kit/session.h"

#include "platform/clock.h"
#include "platform/filelock.h"
#include "platform/privatefolder.h"
#include "results/pending.h"

#include <QFileInfo>
#include "screens/kit/twipslayout.h"

namespace kz {

// When store is null the session creates and owns a PosixRecordStore; m_ownStore is declared
// before m_store, so it already exists when m_store takes its pointer.
Session::Session(Clock& clock, RandomSource& random, CuePlayer& cues, RecordStore* store)
    : clock(clock), random(random), cues(cues),
      m_ownStore(store ? nullptr : std::make_unique<PosixRecordStore>()),
      m_store(store ? store : m_ownStore.get())
{
}

Session::~Session() = default;

QDateTime Session::now() const
{
    return clock.now();
}

ResultsFile Session::resultsFile() const
{
    return resultsFile(visit.content());
}

ResultsFile Session::resultsFile(int content) const
{
    ResultsFile file(*m_store, config.paths.resultsFile(content), waitWithEvents);
    if (!pendingFolder.isEmpty()) {
        // m_pending is mutable so this const method can replace the keeper when pendingFolder has
        // been set or changed since the last call.
        if (!m_pending || m_pending->folder() != pendingFolder) {
            m_pending = std::make_unique<PendingRecords>(pendingFolder, &PrivateFolder::prepare);
            m_pending->setWait(waitWithEvents);
        }
        file.setPending(m_pending.get());
    }
    return file;
}

std::optional<DataError> Session::recountAttempts(const QDateTime& now)
{
    try {
        countAttempts(tables, resultsFile(), visit.levels(), now);
        return std::nullopt;
    } catch (const DataError& e) {
        // On a read failure the tables are loaded from an empty window, so the screens see no
        // records rather than stale aggregates.
        tables.loadWindow({}, &visit.levels(), now);
        return e;
    }
}

int Session::deliverPending() const
{
    if (pendingFolder.isEmpty())
        return 0;
    PendingRecords pending(pendingFolder, &PrivateFolder::prepare);
    pending.setWait(waitWithEvents);
    int written = 0;
    // The data tree's folder is taken from the path of content 1's results file; only kept results
    // for files in that folder are written.
    const QString folder = QFileInfo(config.paths.resultsFile(1)).absolutePath();
    for (const QString& path : pending.resultsFilesIn(folder)) {
        ResultsFile file(*m_store, path, waitWithEvents);
        file.setPending(&pending);
        written += file.deliverPending();
    }
    return written;
}

} // namespace kz
