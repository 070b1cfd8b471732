#pragma once
// Checks of the data tree that the check command adds to the readers' own problems.

#include "fieldfile/dataerror.h"

#include <vector>

namespace kz {
struct AppPaths;
struct Worksheet;
struct WorksheetContext;
} // namespace kz

namespace kz::tool {

// Pictures named by a worksheet that do not exist in the data folder.
std::vector<Problem> checkWorksheetPictures(const WorksheetContext& context, const Worksheet& w);
// The sound list and every wave file it names.
std::vector<Problem> checkSoundFolder(const AppPaths& paths);
// Records of the results files that no table can place.
std::vector<Problem> checkResultsFiles(const AppPaths& paths, int contents);

} // namespace kz::tool
