/*
 * Gets the real user's login name from a reentrant password lookup, falling back to "uid N", and
 * pairs it with the host name and the given time as an edit author.
 */
#include "platform/account.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kz {

QString accountName()
{
    const uid_t uid = ::getuid();
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A fixed 16384-byte buffer: a lookup needing more fails with a nonzero return and falls back
    // to the uid text.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name
        && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("uid %1").arg(uid);
}

EditAuthor editAuthorHere(const QDateTime& now, const QString& program)
{
    QString pc = QSysInfo::machineHostName();
    if (!program.isEmpty())
        pc += QStringLiteral("（%1）").arg(program);
    return {pc, now, accountName()};
}

} // namespace kz
