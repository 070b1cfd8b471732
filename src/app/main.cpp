// kanrenzu: the relation-diagram drill. The launcher starts it without arguments; any that are
// given are ignored.

#include "app/application.h"
#include "app/program.h"

int main(int argc, char** argv)
{
    kz::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kanrenzu"));
    // Screens hide and show in turn; the program ends through the launcher button, an error or
    // the user closing the current screen.
    QApplication::setQuitOnLastWindowClosed(false);

    kz::StartOptions options;
    options.appFolder = QCoreApplication::applicationDirPath();
    kz::Program program(std::move(options));
    QObject::connect(&program, &kz::Program::finished, &app, [](int code) { QCoreApplication::exit(code); });
    program.start();
    return app.exec();
}
