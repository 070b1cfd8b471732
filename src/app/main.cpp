// kanrenzu: the relation-diagram drill. The launcher starts it without arguments; words it does
// not know are ignored. --app-folder names the program folder, --version and --help answer
// without a display.

#include "app/application.h"
#include "app/program.h"
#include "config/programoptions.h"

#include <QFileInfo>
#include <cstdio>

namespace {

// The folder of the program file, before any application object exists.
QString programFolder(const char* argv0)
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString exe = self.exists() ? self.canonicalFilePath() : QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
    return QFileInfo(exe).absolutePath();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const kz::ProgramOptions given
        = kz::readProgramOptions(arguments, programFolder(argv[0]), kz::builtSchoolFolder());
    switch (given.action) {
    case kz::ProgramOptions::Action::Version:
        std::fputs(("kanrenzu " + kz::versionNumber() + u'\n').toUtf8().constData(), stdout);
        return 0;
    case kz::ProgramOptions::Action::Help:
        std::fputs(kz::programUsage().toUtf8().constData(), stdout);
        return 0;
    case kz::ProgramOptions::Action::Manual:
        std::fputs(kz::programManPage().toUtf8().constData(), stdout);
        return 0;
    case kz::ProgramOptions::Action::Wrong:
        std::fputs((given.problem + u'\n' + kz::programUsage()).toUtf8().constData(), stderr);
        return 2;
    case kz::ProgramOptions::Action::Run:
        break;
    }

    kz::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kanrenzu"));
    // Screens hide and show in turn; the program ends through the launcher button, an error or
    // the user closing the current screen.
    QApplication::setQuitOnLastWindowClosed(false);

    kz::StartOptions options;
    options.appFolder = given.appFolder;
    kz::Program program(std::move(options));
    QObject::connect(&program, &kz::Program::finished, &app, [](int code) { QCoreApplication::exit(code); });
    program.start();
    return app.exec();
}
