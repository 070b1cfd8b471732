#pragma once
// The levels a content's worksheets give: names, files, marks and times of the level table.

#include "config/leveltable.h"

#include <QVector>
#include <vector>

namespace kz {

struct AppPaths;
struct CatalogueContent;

// Completes the table from the catalogue: two levels per worksheet with their names, files,
// marks and times. Levels 1 .. levelCount get targetTime = 10 s per blank and minimumTime = five
// times that, at least 300; the raw cells keep the file's text, and levels above the count keep
// the file's times but lose any name, file, mark and odd flag. A file name too short for the
// title rule gives an empty name. Throws DataError when the content has more than 17 worksheets.
void deriveLevels(LevelTable& table, const CatalogueContent& content);

// The level table written for a content that has none, for the teacher to tune in the level
// settings editor: the header line and all 35 levels, so worksheets added later find their rows.
// A level of worksheet w takes the times its blanks give (`blankCounts[w - 1]`: 10 s per blank,
// the minimum five times that and at least 300), as deriveLevels would; a level beyond the
// worksheets takes those of a worksheet of ten blanks. Every level: ｸﾘｱﾎﾟｲﾝﾄ 15 and ｸﾘｱ回数 3
// (three attempts at about the target time within the judgement period clear it: an attempt at
// the target time earns 5 points), ﾎﾟｲﾝﾄ倍率 1, no too-much-practice limit (禁回 and 禁点 0, so no
// student is stopped before the teacher sets one), 判期間 30 days, 禁期間 1 day.
LevelTable startingLevelTable(const QVector<int>& blankCounts);
// The values above in a few lines for the teacher.
QString startingLevelTableText();
// The question after "記録" when contents have no level table: each content of `missing` by its
// number, its name from `contentNames` (content n is contentNames[n - 1]) and the file it
// lacks, then the values a starting table would hold.
QString startingLevelTableOffer(const AppPaths& paths, const std::vector<int>& missing,
                                const QStringList& contentNames);

// The contents among the first `contentCount` (at most the 30 the selection screen offers) whose
// level table file does not exist.
std::vector<int> contentsWithoutLevelTable(const AppPaths& paths, int contentCount);

// Writes the starting table of `content` as a complete new file put in place in one step. A table
// that exists is never replaced (true, nothing written). False with a Japanese message in `error`
// when the file cannot be written.
bool createStartingLevelTable(const AppPaths& paths, int content, const QVector<int>& blankCounts,
                              QString* error);

// The blank count of each of `fileNames` in `dataFolder` (0 for a file that cannot be read).
QVector<int> blankCountsOf(const QString& dataFolder, const QStringList& fileNames);

} // namespace kz
