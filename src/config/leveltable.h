#pragma once
// The per-content level settings table (the levels a content's worksheets give are in
// worksheet/levels.h).

#include "config/limits.h"
#include "fieldfile/dataerror.h"

#include <QString>
#include <QSet>
#include <QStringList>
#include <array>
#include <vector>

namespace kz {

struct AppPaths;

// One row of "タイム回数データN.txt" (row 0 is the header line, read like data, never used).
struct LevelSetting {
    int targetTime = 0;     // "目標Time": pass standard time, seconds
    int minimumTime = 0;    // "最低Time": minimum pass line; the time limit is five times it
    int clearPoints = 0;    // "ｸﾘｱﾎﾟｲﾝﾄ": points within the judgement period to clear
    int clearCount = 0;     // "ｸﾘｱ回数": finished attempts within the judgement period to clear
    double multiplier = 0;  // "ﾎﾟｲﾝﾄ倍率": applied to the base points
    int banCount = 0;       // "禁回": finished attempts within the ban period; 0 = no limit
    int banPoints = 0;      // "禁点": points within the ban period; 0 = no limit
    double judgeDays = 0;   // "判期間": days of the judgement period
    double banDays = 0;     // "禁期間": days of the ban period
    QStringList cells;      // the 12 values as read (columns 10-12 carry no meaning but are kept);
                            // deriveLevels never changes them, so they are the file's own text
};

// A level as the screens see it: its settings and what the catalogue gives it.
struct Level {
    LevelSetting setting;
    QString name;          // levelName
    QString file;          // levelFile: the worksheet file name
    int mark = 0;          // levelMark: number of variants of the worksheet, 0 when none
    bool odd = false;      // oddLevel: the practice button is offered
    bool recordable = false;
};

struct LevelTable {
    static constexpr int kMaxWorksheets = 17;
    static constexpr int kColumns = 12;

    QString file;                      // the file it was read from (for messages)
    std::array<Level, kMaxLevel + 1> rows{};  // index 0 = header line
    int rowsRead = 0;                  // lines read, header included
    int levelCount = 0;
    int highestLevel = 0;
    // Cells of levels 1-35 that the reader read as 0 because they hold no number (columns 1-9),
    // and numbers beyond what their column holds (read as its nearest end): each names line and
    // column.
    std::vector<Problem> problems;

    const Level& level(int i) const { return rows.at(i); }
    Level& level(int i) { return rows.at(i); }
};

// One row's settings as readers take them from its 12 cells (a cell that does not read as a
// number reads as 0); the cells are kept as they are.
LevelSetting settingFromCells(const QStringList& cells);

// Reads the level settings table of a content. Throws DataError (file and line) for a missing
// file, more than 36 lines or a short last line.
LevelTable loadLevelTable(const AppPaths& paths, int content);
LevelTable loadLevelTableFile(const QString& path, const QString& shownName);
// The same from the file's bytes as read (code page 932).
LevelTable loadLevelTableBytes(const QByteArray& bytes, const QString& shownName);

// Tells the teacher of a level table's problems once for each content of them: the text of a
// notice the first time a table with these problems is seen, empty afterwards and for a table
// without problems.
class LevelTableNotices {
public:
    QString take(const LevelTable& table);

private:
    ProblemNotices m_told;
};

// A practice level: its caption contains "練". Its attempts are never recorded.
bool isPracticeLevelName(const QString& levelName);
inline bool isPracticeLevel(const Level& level) { return isPracticeLevelName(level.name); }
// Practice levels run with a pass standard time and a minimum line of 600 seconds for the rest
// of the run (a confirmed student's visit applies this).
void applyPracticeTimes(LevelTable& levels);

// Sets highestLevel and recordable, and names the nameless levels 1-30 "ﾚﾍﾞﾙN".
void prepareLevels(LevelTable& table);

// Writes rows 0 .. rowsRead - 1 (header row included) back as they were read: the 12 raw cells
// of each row unquoted, the first eleven each followed by "," and the twelfth by CR LF. The file
// is replaced in one step. Returns false with a Japanese message in `error` when a cell holds a
// comma, a double quote or a line end (it would shift the columns of the file) or when the file
// cannot be written; the old file is then untouched.
bool saveLevelTable(const LevelTable& table, const QString& path, QString* error);

} // namespace kz
