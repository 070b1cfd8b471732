#include "fieldfile/shareaccess.h"

#include <QFile>

#include <grp.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <vector>

namespace kz::shareaccess {
namespace {

// The reentrant lookups take a buffer; a group of many members needs a larger one.
template <typename Entry, typename Lookup>
std::optional<Entry> lookUp(Lookup lookup, std::vector<char>& buffer)
{
    // The buffer starts at 16384 bytes and grows fourfold on ERANGE, up to 1<<24, which is six
    // tries in all. Any other error, or no entry found, gives nullopt.
    for (size_t size = 16384; size <= (size_t(1) << 24); size *= 4) {
        buffer.resize(size);
        Entry entry {};
        Entry* found = nullptr;
        const int e = lookup(&entry, buffer.data(), buffer.size(), &found);
        if (e == ERANGE)
            continue;
        if (e != 0 || !found)
            return std::nullopt;
        return entry;
    }
    return std::nullopt;
}

std::optional<gid_t> firstGroupOf(uid_t uid)
{
    std::vector<char> buffer;
    const auto pw = lookUp<struct passwd>(
        [uid](struct passwd* e, char* b, size_t n, struct passwd** f) { return ::getpwuid_r(uid, e, b, n, f); },
        buffer);
    if (!pw)
        return std::nullopt;
    return pw->pw_gid;
}

// The accounts of the group `gid`: its listed members and the accounts whose first group it is;
// nullopt when the group is unknown here.
std::optional<std::vector<uid_t>> membersOf(gid_t gid)
{
    std::vector<char> groupBuffer;
    const auto gr = lookUp<struct group>(
        [gid](struct group* e, char* b, size_t n, struct group** f) { return ::getgrgid_r(gid, e, b, n, f); },
        groupBuffer);
    if (!gr)
        return std::nullopt;
    std::vector<uid_t> out;
    std::vector<char> buffer;
    // Each listed member name is turned into a uid. Names the account database does not know are
    // dropped.
    for (char** name = gr->gr_mem; name && *name; ++name) {
        const QByteArray n(*name);
        const auto pw = lookUp<struct passwd>(
            [&n](struct passwd* e, char* b, size_t size, struct passwd** f) {
                return ::getpwnam_r(n.constData(), e, b, size, f);
            },
            buffer);
        if (pw)
            out.push_back(pw->pw_uid);
    }
    // The enumeration of the accounts is one walk for the whole process at a time.
    static std::mutex walking;
    // setpwent, getpwent and endpwent share one process-wide cursor, so the lock keeps two walks
    // from advancing it together. Accounts whose first group is gid are appended too, so a uid can
    // appear twice.
    const std::lock_guard<std::mutex> hold(walking);
    ::setpwent();
    while (const struct passwd* pw = ::getpwent())
        if (pw->pw_gid == gid)
            out.push_back(pw->pw_uid);
    ::endpwent();
    return out;
}

} // namespace

// Only the write bits count. The owner is always in the set, whatever the owner bits say.
Accounts writersOf(const struct stat& st)
{
    return {st.st_uid, st.st_gid, (st.st_mode & S_IWGRP) != 0, (st.st_mode & S_IWOTH) != 0};
}

// Renaming or removing names in a folder needs both write and search permission, so group or
// others count only when both bits are set. A folder of mode 0775 gives the group but not
// everyone.
Accounts plantersOf(const struct stat& st)
{
    constexpr mode_t group = S_IWGRP | S_IXGRP, others = S_IWOTH | S_IXOTH;
    return {st.st_uid, st.st_gid, (st.st_mode & group) == group, (st.st_mode & others) == others};
}

// The first group is checked first because it needs one lookup instead of a walk over every
// account.
bool isMember(uid_t uid, gid_t gid)
{
    if (const auto first = firstGroupOf(uid); first && *first == gid)
        return true;
    const auto members = membersOf(gid);
    if (!members)
        return false;
    for (const uid_t m : *members)
        if (m == uid)
            return true;
    return false;
}

// Root (uid 0) is treated as belonging to any set. When a includes its group, every member of that
// group must be in b. This is skipped when b includes the same group, and it fails when the group
// cannot be looked up.
bool within(const Accounts& a, const Accounts& b)
{
    if (b.everyone)
        return true;
    if (a.everyone)
        return false;
    const auto accountIn = [&](uid_t u) {
        return u == 0 || u == b.owner || (b.groupIncluded && isMember(u, b.group));
    };
    if (!accountIn(a.owner))
        return false;
    if (!a.groupIncluded || (b.groupIncluded && a.group == b.group))
        return true;
    const auto members = membersOf(a.group);
    if (!members)
        return false;
    for (const uid_t m : *members)
        if (!accountIn(m))
            return false;
    return true;
}

QString groupName(gid_t gid)
{
    std::vector<char> buffer;
    const auto gr = lookUp<struct group>(
        [gid](struct group* e, char* b, size_t n, struct group** f) { return ::getgrgid_r(gid, e, b, n, f); },
        buffer);
    // A group without a name falls back to its decimal number, and groupHasName relies on that
    // fallback.
    return gr && gr->gr_name && *gr->gr_name ? QString::fromLocal8Bit(gr->gr_name) : QString::number(gid);
}

bool groupHasName(gid_t gid)
{
    return groupName(gid) != QString::number(gid);
}

bool secondNameIsHarmless(const struct stat& file, const struct stat& folder)
{
    return within(plantersOf(folder), writersOf(file));
}

} // namespace kz::shareaccess
