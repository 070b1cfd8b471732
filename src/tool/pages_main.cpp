// kanrenzu-tool-pages: the whole of kanrenzu-tool, which kanrenzu-tool hands its drawing commands
// over to (pageshandover.h).

#include "platform/privatefolder.h"
#include "tool/tool.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>

int main(int argc, char** argv)
{
    // Printouts are drawn with fonts, which need a GUI application; the tool never opens a
    // window, so a drawing command runs on the offscreen platform unless told otherwise.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QTemporaryDir> fresh; // outlives the application
    std::unique_ptr<QCoreApplication> app;
    if (kz::tool::drawsPages(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's runtime folder, which it looks at as it starts: the session's when it is this
        // account's own, else a private one in the temporary folder (made quietly: outside a
        // desktop session, cron or ssh, Qt would warn on every run that it makes its own). When
        // neither may be used (another account made the folder under that name), a fresh folder
        // of this run, gone when it ends: never a folder that another account could reach.
        QString why;
        const kz::PrivateFolder runtime = kz::PrivateFolder::runtime(&why);
        if (runtime.isOpen()) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        } else {
            fresh = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kanrenzu-runtime-XXXXXX"));
            if (fresh->isValid())
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fresh->path()));
            QTextStream(stderr) << why << '\n'
                                << QStringLiteral("この実行のあいだだけの一時フォルダを使います。") << '\n';
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return kz::tool::runProgram(*app);
}
