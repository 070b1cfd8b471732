#pragma once
// The school's permission recipe for a shared tree, as owners, groups and modes: what every
// folder and file of the tree should have, and the change from what it has. No file is looked
// at here; setup-share walks the tree and applies what this says.
//
// The recipe: the programs, the passcode and the path file are root's alone (folders 0755, files
// 0755 when executable, else 0644); the data root and the catalogue's folder belong to the
// teachers' group (folders 2775, so that new files take the group; files 0664); the results
// folder too (2775), with its files the teachers' (0664) except the results files
// "成績累積データN.dat", which every account of the students' group writes (0664). The rewrite
// journal "成績累積データtemp.dat" is the teachers' like the change logs: the programs follow it
// only when no account that may not correct can write it (journaltrust.h).

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace kz::tool {

// What a folder or file of the tree is to the recipe.
enum class ShareRole {
    TreeFolder,      // the folder of the path file
    PathFile,        // "パスデータ.txt"
    ProgramFolder,   // the program folder and every folder in it
    ProgramFile,     // every file in those
    DataRoot,        // the shared data tree the path file names (only the folder itself)
    CatalogueFolder, // the catalogue's folder "data/" and every folder in it
    CatalogueFile,   // every file in those
    ResultsFolder,   // the program's folder of the data root
    ResultsFile,     // a file directly in the results folder
};

struct ShareGroups {
    gid_t students = 0; // every account that runs the program
    gid_t teachers = 0; // the teachers' accounts
};

// Owner, group and permission bits (07777).
struct Ownership {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    friend bool operator==(const Ownership&, const Ownership&) = default;
};

// What the recipe gives a folder or file of role `role` named `fileName` that has the bits
// `current` now. A folder keeps the set-user-ID and set-group-ID bits its mode does not set (as
// chmod with a four-digit mode keeps them on a folder); a file's mode is exact.
Ownership recipeFor(ShareRole role, const QString& fileName, mode_t current, const ShareGroups& groups);

// The rewrite journal of the results folder, made empty with this when it is missing.
QString journalName();
Ownership journalOwnership(const ShareGroups& groups);
// A results file of a content of the catalogue, made empty with this when it is missing.
Ownership resultsFileOwnership(const ShareGroups& groups);

// What is to change on one folder or file: nothing when both are empty.
struct ShareChange {
    std::optional<Ownership> chown; // owner and group (mode unused)
    std::optional<mode_t> chmod;
    bool empty() const { return !chown && !chmod; }
};
// The change from `now` to `wanted`. The owner and group go first: giving a file away clears
// its set-ID bits, which the mode then sets as wanted.
ShareChange changeFrom(const Ownership& now, const Ownership& wanted);

// The lines that say a change, one per step ("chown root:kz-teachers PATH", "chmod 2775 PATH"),
// each group named by `groupName`.
QStringList changeLines(const QString& path, const ShareChange& change, QString (*groupName)(gid_t));
// "create 0664 root:kz-students PATH"
QString createLine(const QString& path, const Ownership& made, QString (*groupName)(gid_t));

} // namespace kz::tool
