#include "platform/launcher.h"
#include "platform/singleinstance.h"
#include "testtree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using kz::test::TestTree;

namespace {

// A launcher that writes its folder and arguments, one a line, into "args.txt" beside itself,
// then lives on for a moment as a real program menu would.
const QByteArray kScript = "#!/bin/sh\n"
                           "exec >/dev/null 2>&1 </dev/null\n"
                           "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > args.tmp\n"
                           "mv args.tmp args.txt\n"
                           "sleep 3\n";

QString installLauncher(TestTree& tree, const QString& name)
{
    const QString path = tree.writeBytes(QStringLiteral("教材/起動/") + name, kScript);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

QByteArray waitForFile(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
        QThread::msleep(20);
    }
    return {};
}

} // namespace

TEST(Launcher, isFoundBesideTheProgramFolderWithOrWithoutExe)
{
    TestTree tree;
    const QString app = tree.path(QStringLiteral("教材/関連図/"));
    const QString plain = tree.path(QStringLiteral("教材/起動/プログラムメニューc"));
    EXPECT_EQ(kz::launcherPath(app), plain); // neither exists: the plain name
    installLauncher(tree, QStringLiteral("プログラムメニューc.exe"));
    EXPECT_EQ(kz::launcherPath(app), plain + QStringLiteral(".exe"));
    installLauncher(tree, QStringLiteral("プログラムメニューc"));
    EXPECT_EQ(kz::launcherPath(app), plain);
}

TEST(Launcher, startsDetachedInItsFolderWithTheSingleArgument001AndNoInheritedLock)
{
    TestTree tree;
    installLauncher(tree, QStringLiteral("プログラムメニューc"));
    const QString app = tree.path(QStringLiteral("教材/関連図"));
    auto lock = kz::SingleInstance::acquireIn(tree.path(QStringLiteral("run")), app);
    ASSERT_NE(lock, nullptr);

    QString error;
    ASSERT_TRUE(kz::startLauncher(app, &error)) << error.toStdString();
    const QByteArray args = waitForFile(tree.path(QStringLiteral("教材/起動/args.txt")));
    EXPECT_EQ(QString::fromUtf8(args),
              tree.path(QStringLiteral("教材/起動")) + QStringLiteral("\n001\n"));

    // The program ends after starting the menu; while the menu runs, the next start must work.
    lock.reset();
    EXPECT_NE(kz::SingleInstance::acquireIn(tree.path(QStringLiteral("run")), app), nullptr);
}

TEST(Launcher, aMissingLauncherIsReportedWithItsPath)
{
    TestTree tree;
    QString error;
    EXPECT_FALSE(kz::startLauncher(tree.path(QStringLiteral("教材/関連図")), &error));
    EXPECT_TRUE(error.contains(tree.path(QStringLiteral("教材/起動/プログラムメニューc"))))
        << error.toStdString();
}
