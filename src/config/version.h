#pragma once
// The program's version as the selection screen's label and the version box show it.

#include "config/programoptions.h"

#include <QString>

namespace kz {

// "Version" followed by major.minor.revision of this program (versionNumber).
inline QString programVersionText()
{
    return QStringLiteral("Version ") + versionNumber();
}

} // namespace kz
