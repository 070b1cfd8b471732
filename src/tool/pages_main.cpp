// kanrenzu-tool-pages: the whole of kanrenzu-tool, which kanrenzu-tool hands its drawing commands
// over to (pageshandover.h).

#include "tool/tool.h"

#include <QDir>
#include <QGuiApplication>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Printouts are drawn with fonts, which need a GUI application; the tool never opens a
    // window, so a drawing command runs on the offscreen platform unless told otherwise.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (kz::tool::drawsPages(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Outside a desktop session (cron, ssh) Qt would warn on every run that it makes its
        // own runtime folder; make the same private folder quietly.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(::getuid());
            if (::mkdir(runtime.constData(), 0700) == 0 || errno == EEXIST)
                qputenv("XDG_RUNTIME_DIR", runtime);
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return kz::tool::runProgram(*app);
}
