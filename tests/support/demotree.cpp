/*
 * Installs the demonstration tree once per test program, by running the install script into a
 * temporary folder. Both functions add a subfolder to that installed root.
 */
#include "demotree.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kz::test {
namespace {

QString installedRoot()
{
    // These statics keep the temporary folder alive until the program ends. The folder is made
    // before the checks below, so later calls return the first call's root without running the
    // script again, even if that first call failed.
    static std::unique_ptr<QTemporaryDir> dir;
    static QString root;
    if (dir)
        return root;
    dir = std::make_unique<QTemporaryDir>();
    const QString source = qEnvironmentVariable("KZ_SOURCE_DIR");
    if (source.isEmpty()) {
        ADD_FAILURE() << "KZ_SOURCE_DIR is not set";
        return {};
    }
    root = dir->path() + QStringLiteral("/demo");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {source + QStringLiteral("/scripts/install-demo.sh"), root});
    // Waits up to 120000 ms, which is two minutes, for the script to finish.
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        ADD_FAILURE() << "install-demo.sh failed: " << p.readAll().toStdString();
    // The root ends in "/", so callers can add folder names to it directly.
    root += QLatin1Char('/');
    return root;
}

} // namespace

QString demoAppFolder()
{
    return installedRoot() + QStringLiteral("関連図/");
}

QString demoDataRoot()
{
    return installedRoot() + QStringLiteral("共有/");
}

} // namespace kz::test
