#pragma once
// kanrenzu-tool: the command line for administrators and teachers. It reads the same files
// through the same model code as the program.

#include <QDateTime>
#include <QString>
#include <QStringList>

class QTextStream;

namespace kz::tool {

enum ExitCode { Ok = 0, DataErrors = 1, UsageError = 2 };

struct Options {
    QString appFolder;   // --app-folder (default: the folder of the installed program)
    QDateTime now;       // --now (default: the clock)
    QString command;
    QStringList args;    // the command's own arguments and options
};

// Runs the tool on `arguments` (without the program name). Tables go to `out` (UTF-8, tab
// separated, one header line); messages naming file and position go to `err`.
int run(const QStringList& arguments, const QString& defaultAppFolder, const QDateTime& clockNow,
        QTextStream& out, QTextStream& err);

// True when the command of `arguments` draws pages (a PDF), which needs fonts and so a GUI
// application (on the offscreen platform); the other commands run without one.
bool drawsPages(const QStringList& arguments);

QString usage();
// "kanrenzu-tool 1.0.0".
QString versionText();

} // namespace kz::tool
