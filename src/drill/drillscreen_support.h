#pragma once
// What the drill screen needs from the session's facts before and around an attempt: the
// opener's setup of the controller, the time of day the controller counts in, and where the
// picture shown in a slot is found.

#include "drill/attempt.h"

#include <QDateTime>
#include <QString>

namespace kz {

struct LevelTable;
class ResultTables;
struct Worksheet;

// The student, school and moment the drill is opened for.
struct DrillOpening {
    int level = 0;
    bool practiceMode = false;
    int studentNumber = 0;
    QString studentName;      // trimmed
    QString grade;
    QString schoolName;       // orgName of the common data
    int nameChosenAt = 0;     // seconds since midnight
    double barWidth = 1000;   // the time bar's full width in the screen's units
};

// The controller's setup for `opening.level`: name, file, recordability and times from the level
// table; the earlier attempts (this level, and levels 1-15) from the last aggregation. A level
// that is not recorded gets a time limit of five times its minimum line as well (none when that
// is 0). Throws DataError when the level is outside 1-35 or names no worksheet file.
DrillSetup drillSetupFor(const LevelTable& table, const ResultTables& tables, const DrillOpening& opening);

// Seconds since midnight of `now`, with milliseconds.
double secondsOfDay(const QDateTime& now);

// The file shown in picture slot `slot` at present (its own file or another slot's, while the
// pictures are being put back): the path inside the data folder, empty for an unused slot.
QString placedPicturePath(const Worksheet& sheet, int slot);

} // namespace kz
