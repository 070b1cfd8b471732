#pragma once
// The program's version as the selection screen's label and the version box show it.

#include <QString>

namespace kz {

// "Version" followed by major.minor.revision of this program.
inline QString programVersionText()
{
    return QStringLiteral("Version %1.%2.%3").arg(KZ_VERSION_MAJOR).arg(KZ_VERSION_MINOR).arg(KZ_VERSION_PATCH);
}

} // namespace kz
