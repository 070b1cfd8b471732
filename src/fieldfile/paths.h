#pragma once
// Paths on Linux. Stored paths may use "\" (written on Windows PCs); names taken from data files
// never leave their folder; a name that differs from the file on disk only in ASCII letter case
// still finds the file.

#include <QString>
#include <optional>

namespace kz::paths {

// "\" becomes "/".
QString normalise(const QString& stored);

// A folder path ending in exactly one "/".
QString asFolder(const QString& folder);

// The last component of a folder path ("/a/b/関連図/" gives "関連図").
QString lastComponent(const QString& folder);

// True when `name` is relative and has no "." or ".." component and is not empty.
bool isContainedName(const QString& name);

// Finds the file `name` (a name from a data file, "\" or "/" separated) inside `folder`.
// Returns the full path of the existing file, or, when nothing exists under any letter case,
// the path it would have. Returns nullopt with a Japanese reason when the name would leave
// the folder.
std::optional<QString> resolveInFolder(const QString& folder, const QString& name,
                                       QString* why = nullptr);

} // namespace kz::paths
