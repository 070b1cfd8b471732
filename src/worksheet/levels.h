#pragma once
// The levels a content's worksheets give: names, files, marks and times of the level table.

#include "config/leveltable.h"

namespace kz {

struct CatalogueContent;

// Completes the table from the catalogue: two levels per worksheet with their names, files,
// marks and times. Levels 1 .. levelCount get targetTime = 10 s per blank and minimumTime = five
// times that, at least 300; the raw cells keep the file's text, and levels above the count keep
// the file's times but lose any name, file, mark and odd flag. A file name too short for the
// title rule gives an empty name. Throws DataError when the content has more than 17 worksheets.
void deriveLevels(LevelTable& table, const CatalogueContent& content);

} // namespace kz
