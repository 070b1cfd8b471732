#pragma once
// The check of the shared folders' owners, groups and modes against the school's layout (the one
// setup-share lays, sharerecipe.h), read only: who records, who corrects, and every loosening named
// with the file and what it allows.
//
// The roles are read off the tree itself, never off the account that runs the check (root may do
// everything):
// - the teachers, who correct: the accounts that may put names in the results folder (its group
//   when the folder is group-writable, else its owner alone);
// - the students, who record: the group named by --as-group when it is not the teachers', else
//   the group of the group-writable results files (of one group), else unknown, and then the
//   students' side is judged for the teachers' group as layouts of earlier versions had it.
// Group membership comes from the system's account database (shareaccess.h).

#include "fieldfile/dataerror.h"

#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace kz {
struct AppPaths;
}

namespace kz::tool {

// The group named `nameOrNumber`; nullopt when there is no such group and it is no number.
std::optional<gid_t> groupNamed(const QString& nameOrNumber);

// The problems of the layout of the tree `paths` names, for a catalogue of `contents` contents;
// `asGroup` is the group --as-group names. Problems are errors where an account could do what the
// layout keeps it from, or cannot do what it must; warnings for what is untidy or unknown;
// notices for what is worth knowing and harmless.
std::vector<Problem> checkShareLayout(const AppPaths& paths, int contents, std::optional<gid_t> asGroup);

// Every link, pipe, folder, device or hard-linked file under a name the program reads or writes in
// the program's data folder and the data folder, and copies a save cut short left behind. A file
// with a second name that the program uses anyway (shareaccess.h) is a notice.
std::vector<Problem> checkOddFiles(const AppPaths& paths);

// What the rewrite journal of the results folder holds and what will become of it, with the
// command that settles it; leftovers kept aside beside it.
std::vector<Problem> checkJournal(const AppPaths& paths);

} // namespace kz::tool
