#pragma once
// The way back to the program menu (the launcher of the family of classroom programs).

#include <QString>

namespace kz {

// appFolder + "../起動/プログラムメニューc", or the same name with ".exe" when only that exists.
QString launcherPath(const QString& appFolder);

// Starts the launcher with the single argument "001" in its own folder, without a shell and
// without waiting for it. Returns false with a Japanese message naming the path when the
// launcher is missing or cannot be started.
bool startLauncher(const QString& appFolder, QString* error);

} // namespace kz
