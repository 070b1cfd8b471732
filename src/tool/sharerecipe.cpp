/*
 * Works out the owner, group and mode the recipe gives each role, and the change needed to get
 * there from what a folder or file has now. It also writes that change as shell-like lines.
 * Nothing here reads or changes a file. The caller passes the current bits to recipeFor, then
 * passes both results to changeFrom, and prints the change with changeLines or createLine.
 */
#include "tool/sharerecipe.h"

#include "config/configuration.h"
#include "results/recordedit.h"

#include <QStringList>
#include <sys/stat.h>

namespace kz::tool {
namespace {

constexpr mode_t kSetIds = S_ISUID | S_ISGID;

// Keeps the set-ID bits that `current` has and `mode` lacks. For example, 0755 on a folder now at
// 04755 gives 0755 | (04755 & 06000 & ~0755) = 04755.
Ownership folder(gid_t group, mode_t mode, mode_t current)
{
    return {0, group, mode | (current & kSetIds & ~mode)};
}

QString owned(const Ownership& o, QString (*groupName)(gid_t))
{
    return (o.owner == 0 ? QStringLiteral("root") : QString::number(o.owner)) + u':' + groupName(o.group);
}

QString octal(mode_t mode)
{
    // Always four octal digits, zero-padded: 0644 gives "0644" and 02775 gives "2775".
    return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QChar(u'0'));
}

} // namespace

Ownership recipeFor(ShareRole role, const QString& fileName, mode_t current, const ShareGroups& groups)
{
    switch (role) {
    case ShareRole::TreeFolder:
    case ShareRole::ProgramFolder:
        return folder(0, 0755, current);
    case ShareRole::PathFile:
        return {0, 0, 0644};
    case ShareRole::ProgramFile:
        // Any execute bit counts: a file at 0700 becomes 0755, and one at 0600 becomes 0644.
        return {0, 0, mode_t((current & 0111) ? 0755 : 0644)};
    case ShareRole::DataRoot:
    case ShareRole::CatalogueFolder:
    case ShareRole::ResultsFolder:
        return folder(groups.teachers, 02775, current);
    case ShareRole::CatalogueFile:
        return {0, groups.teachers, 0664};
    case ShareRole::ResultsFile:
        // Only names that AppPaths takes as results files go to the students' group; every other
        // file in the results folder stays the teachers'.
        return {0, AppPaths::isResultsFileName(fileName) ? groups.students : groups.teachers, 0664};
    }
    return {};
}

QString journalName()
{
    return rewriteFileName();
}

Ownership journalOwnership(const ShareGroups& groups)
{
    return {0, groups.teachers, 0664};
}

Ownership resultsFileOwnership(const ShareGroups& groups)
{
    return {0, groups.students, 0664};
}

ShareChange changeFrom(const Ownership& now, const Ownership& wanted)
{
    ShareChange c;
    if (now.owner != wanted.owner || now.group != wanted.group)
        c.chown = Ownership{wanted.owner, wanted.group, 0};
    // Only the 07777 bits are compared, so the file-type bits in `now.mode` never cause a chmod.
    if ((now.mode & 07777) != (wanted.mode & 07777))
        c.chmod = wanted.mode & 07777;
    return c;
}

QStringList changeLines(const QString& path, const ShareChange& change, QString (*groupName)(gid_t))
{
    QStringList lines;
    if (change.chown)
        lines << QStringLiteral("chown %1 %2").arg(owned(*change.chown, groupName), path);
    if (change.chmod)
        lines << QStringLiteral("chmod %1 %2").arg(octal(*change.chmod), path);
    return lines;
}

QString createLine(const QString& path, const Ownership& made, QString (*groupName)(gid_t))
{
    return QStringLiteral("create %1 %2 %3").arg(octal(made.mode), owned(made, groupName), path);
}

} // namespace kz::tool
