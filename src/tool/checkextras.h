#pragma once
// Checks of the data tree that the check command adds to the readers' own problems.

#include "fieldfile/dataerror.h"

#include <QString>

#include <optional>
#include <sys/types.h>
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
// The teachers' passcode and the program folder: an unreadable passcode file, a passcode
// file or program folder that everyone may write, a passcode file left in the shared data folder
// (where it is no longer read).
std::vector<Problem> checkPasscodeAndProgramFolder(const AppPaths& paths);
// The accounts whose use of the shared folders is judged: the members of one group, every
// account, or the one account that owns the results folder.
struct Accounts {
    enum class Kind { Group, Everyone, Owner };
    Kind kind = Kind::Group;
    gid_t group = 0;
    uid_t owner = 0;
    QString name; // the group's or the owner's name, or the number when it has none
};
// The accounts that record in the results folder, as its permissions say: its group's when the
// group may write it, everyone when everyone may, else its owner alone; nullopt when the folder
// cannot be looked at.
std::optional<Accounts> resultsFolderAccounts(const AppPaths& paths);
// The group named `nameOrNumber`; nullopt when there is no such group.
std::optional<Accounts> groupNamed(const QString& nameOrNumber);

// The program's data folder and the files in it that every account of `who` must write (the
// results files, their change logs, the rewrite file even when empty), judged by the folders' and
// files' owners, groups and permissions for an account of that group that owns none of them
// (never by what the account running the check may do: root may do everything).
std::vector<Problem> checkResultsWritable(const AppPaths& paths, const Accounts& who);
// Every link, pipe, folder, device or hard-linked file under a name the program reads or writes
// in the program's data folder and the data folder, and copies a save cut short left behind.
std::vector<Problem> checkOddFiles(const AppPaths& paths);
// Records of the results files that no table can place.
// `err` is told when another PC holds a file for more than a second.
std::vector<Problem> checkResultsFiles(const AppPaths& paths, int contents, QTextStream& err);

} // namespace kz::tool
