#pragma once
// Session: what the screens share for one run of the program: the configuration, the catalogue
// and roster as last read, the visit (content, student, level, last result), the aggregates of
// the results file and the one results store of the run. The app owns it and hands it to each
// screen by reference; nothing here is global.

#include "config/configuration.h"
#include "results/resulttables.h"
#include "roster/roster.h"
#include "visit/visit.h"
#include "worksheet/catalogue.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace kz {

class Clock;
class RandomSource;
class CuePlayer;
class RecordStore;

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
    QString gradeFilter = QStringLiteral("全学年");

    Visit visit;
    LevelTableNotices levelNotices; // a level table's problems are told to the teacher once
    ResultTables tables;      // best times and aggregates of the last countAttempts

    QDateTime now() const;
    // The results file of the visit's content; waits for another PC's lock with the screen
    // painting.
    ResultsFile resultsFile() const;
    RecordStore& store() const { return *m_store; }

private:
    std::unique_ptr<RecordStore> m_ownStore;
    RecordStore* m_store;
};

} // namespace kz
