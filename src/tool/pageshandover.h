#pragma once
// The drawing commands (printouts, the results graph) run in a program of their own,
// kanrenzu-tool-pages, so that kanrenzu-tool loads neither QtGui nor the libraries it brings.

#include <QString>
#include <QStringList>

namespace kz::tool {

inline constexpr char kPagesProgramName[] = "kanrenzu-tool-pages";

// Where kanrenzu-tool looks for kanrenzu-tool-pages, in order: beside itself (a build folder, or
// both copied into a program folder), in ../libexec/kanrenzu from its folder (an installed tree),
// then where the package puts it (`packagedFolder`).
inline QStringList pagesProgramCandidates(const QString& programFolder, const QString& packagedFolder)
{
    const QString name = QString::fromLatin1(kPagesProgramName);
    return {programFolder + u'/' + name, programFolder + QStringLiteral("/../libexec/kanrenzu/") + name,
            packagedFolder + u'/' + name};
}

} // namespace kz::tool
