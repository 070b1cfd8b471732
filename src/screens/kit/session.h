#pragma once
// Session: what the screens share for one run of the program: the configuration, the catalogue
// and roster as last read, the visit (content, student, level, last result), the aggregates of
// the results file and the one results store of the run. The app owns it and hands it to each
// screen by reference; nothing here is global.

#include "config/configuration.h"
#include "results/resulttables.h"
#include "results/views.h"
#include "roster/roster.h"
#include "visit/visit.h"
#include "worksheet/catalogue.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace kz {

class Clock;
class RandomSource;
class CuePlayer;
class RecordStore;
class PendingRecords;

struct Session {
    // The results files are read and written through `store`; by default the operating
    // system's files with their locks.
    Session(Clock& clock, RandomSource& random, CuePlayer& cues, RecordStore* store = nullptr);
    ~Session();

    Clock& clock;
    RandomSource& random;
    CuePlayer& cues;

    Configuration config;
    LaunchContext launch;
    Catalogue catalogue;
    Roster roster;
    QString gradeFilter = allGradesItem(); // the selection screen's
    // What the per-student screen shows: its kind, list, period and grade filter (which starts
    // from the selection screen's at every activation). The graph draws for that grade filter.
    ViewRequest browser;

    Visit visit;
    LevelTableNotices levelNotices; // a level table's problems are told to the teacher once
    RosterNotices rosterNotices;    // and the roster's problems (RosterNotices says to whom)
    ResultTables tables;      // best times and aggregates of the last countAttempts

    // Where results that cannot be written yet are kept on this PC (the user's data folder),
    // used only as a private folder of this account (platform/privatefolder.h); empty: nothing
    // is kept and a failed append is an error.
    QString pendingFolder;

    QDateTime now() const;
    // The results file of the visit's content; waits for another PC's lock with the screen
    // painting, and keeps in `pendingFolder` what it cannot write.
    ResultsFile resultsFile() const;
    ResultsFile resultsFile(int content) const;
    // countAttempts of the visit's content at `now` into `tables`. When the results file cannot
    // be read, the tables are left as if it held no records and the error is returned for the
    // screen to tell.
    std::optional<DataError> recountAttempts(const QDateTime& now);
    // Writes the results kept on this PC for the files of this data tree, where another PC does
    // not hold the file; the rest wait for the next append. Returns how many were written.
    int deliverPending() const;
    RecordStore& store() const { return *m_store; }

private:
    std::unique_ptr<RecordStore> m_ownStore;
    RecordStore* m_store;
    mutable std::unique_ptr<PendingRecords> m_pending;
};

} // namespace kz
