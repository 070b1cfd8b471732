#pragma once
// Session: what the screens share for one run of the program (configuration, the chosen content,
// student and level, the level table, the aggregates of the results file, the last result). The
// app owns it and hands it to each screen by reference; nothing here is global.

#include "config/configuration.h"
#include "config/leveltable.h"
#include "results/resulttables.h"
#include "roster/roster.h"
#include "worksheet/catalogue.h"

#include <QDateTime>
#include <QString>

namespace kz {

class Clock;
class RandomSource;
class CuePlayer;

struct CurrentStudent {
    int number = 0;
    QString name;        // as in the roster (20 characters)
    QString gradeLabel;  // full-width
    QString trimmedName() const { return name.trimmed(); }
};

struct Session {
    Session(Clock& clock, RandomSource& random, CuePlayer& cues)
        : clock(clock), random(random), cues(cues) {}

    Clock& clock;
    RandomSource& random;
    CuePlayer& cues;

    Configuration config;
    LaunchContext launch;
    Catalogue catalogue;

    int content = 0;          // 1-based; 0 = none chosen yet
    QString contentCaption;
    LevelTable levels;        // loaded, derived and (once a name is confirmed) prepared
    Roster roster;
    QString gradeFilter = QStringLiteral("全学年");

    CurrentStudent student;
    int nameChosenAt = 0;     // seconds since midnight when the name was confirmed
    bool teacherSignedIn = false; // the teacher's passcode was given in this session

    ResultTables tables;      // best times and aggregates of the last countAttempts

    int currentLevel = 0;
    bool practiceMode = false;
    int lastResultTime = 0;
    int lastEndReason = 0;
    AttemptFlags lastFlags;

    QDateTime now() const;
    QString resultsFile() const { return config.paths.resultsFile(content); }
};

} // namespace kz
