#pragma once
// Checks of the data tree that the check command adds to the readers' own problems.

#include "fieldfile/dataerror.h"

#include <QString>

#include <vector>

class QTextStream;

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
// The teachers' passcode: an unreadable passcode file, a passcode file left in the shared data
// folder (where it is no longer read).
std::vector<Problem> checkPasscode(const AppPaths& paths);
// Records of the results files that no table can place.
// `err` is told when another PC holds a file for more than a second.
std::vector<Problem> checkResultsFiles(const AppPaths& paths, int contents, QTextStream& err);

} // namespace kz::tool
