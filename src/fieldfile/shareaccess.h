#pragma once
// Who may write what in the shared folders, by owners, groups and permission bits, and by the
// system's account database for who belongs to a group (its listed members and the accounts
// whose first group it is; a directory service answers through the same calls).
//
// Two rules of the shared folders rest on it:
// - A file with a second name is harmless when every account that may put a name in its folder
//   may write the file already: a name planted in the folder then turns nobody's program against
//   a file its planter could not write, and a second name elsewhere (a student's link in his
//   home) gives only what the file's own bits give. Such a file is used like any other; one that
//   is not harmless is refused (sharedfile.h).
// - A file is written only by the accounts allowed to correct when every account that may write
//   it may also put names in its folder (the rewrite journal, journaltrust.h).
//
// An account or group the database does not know is taken as not belonging anywhere, so a rule
// that needs it does not hold.

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace kz::shareaccess {

// A set of accounts: the owner (and root, who may do anything), the members of `group` when
// `groupIncluded`, everyone when `everyone`.
struct Accounts {
    uid_t owner = 0;
    gid_t group = 0;
    bool groupIncluded = false;
    bool everyone = false;
};

// The accounts that may write the file `st` describes.
Accounts writersOf(const struct stat& st);
// The accounts that may create, remove and rename names in the folder `st` describes.
Accounts plantersOf(const struct stat& st);

// True when every account of `a` belongs to `b` as well.
bool within(const Accounts& a, const Accounts& b);

// True when the account `uid` belongs to the group `gid` (as its first group or a listed member).
bool isMember(uid_t uid, gid_t gid);
// The group's name, or its number when this PC has no name for it.
QString groupName(gid_t gid);
// True when this PC knows the group by a name.
bool groupHasName(gid_t gid);

// True when the file `file`, which has more than one name, may be used where it stands in the
// folder `folder` (see above).
bool secondNameIsHarmless(const struct stat& file, const struct stat& folder);

} // namespace kz::shareaccess
