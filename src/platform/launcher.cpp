/*
 * Finds the program menu in the 起動 folder beside the program folder and starts it detached;
 * startLauncher() reports the path that launcherPath() picked.
 */
#include "platform/launcher.h"

#include "fieldfile/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kz {

QString launcherPath(const QString& appFolder)
{
    const QString base =
        QDir::cleanPath(paths::asFolder(appFolder) + QStringLiteral("../起動/プログラムメニューc"));
    const QString exe = base + QStringLiteral(".exe");
    // The extensionless name wins whenever it is a file; the .exe is used only when it alone
    // exists, so the plain name is what gets reported when neither exists.
    if (!QFileInfo(base).isFile() && QFileInfo(exe).isFile())
        return exe;
    return base;
}

bool startLauncher(const QString& appFolder, QString* error)
{
    const QString program = launcherPath(appFolder);
    const QFileInfo info(program);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("プログラムメニューが見つかりません: %1").arg(program);
        return false;
    }
    // The working folder is the launcher's own, so names it opens relative to itself resolve
    // there.
    if (!QProcess::startDetached(program, {QStringLiteral("001")}, info.absolutePath())) {
        if (error)
            *error = QStringLiteral("プログラムメニューを起動できません: %1").arg(program);
        return false;
    }
    return true;
}

} // namespace kz
