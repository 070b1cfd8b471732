#pragma once
// kanrenzu-tool: the command line for administrators and teachers. It reads the same files
// through the same model code as the program.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <span>

class QCoreApplication;
class QTextStream;

namespace kz::tool {

enum ExitCode { Ok = 0, DataErrors = 1, UsageError = 2 };

struct Options {
    QString appFolder;   // --app-folder (default: config/programoptions.h defaultAppFolder)
    QDateTime now;       // --now (default: the clock)
    QString command;
    QStringList args;    // the command's own arguments and options
};

// One command of the tool: its name, what its usage and --help say of it, and what runs it. A
// manual page could be made from these rows alone.
struct Command {
    const char* name;      // "ranking"
    const char* synopsis;  // what follows "kanrenzu-tool [GLOBAL OPTIONS] " in its usage line
    const char* summary;   // the one line of explanation the general usage lists under the synopsis
    const char* details;   // further lines of explanation (one per '\n') of the command's own --help
    // Reads `o.args` through Arguments first; tables go to `out`, messages to `err`. A wrong
    // argument is thrown as UsageProblem, a file that cannot be read as DataError.
    int (*run)(const Options& o, QTextStream& out, QTextStream& err);
    bool drawsPages;       // writes a PDF, which needs fonts and so a GUI application
    bool readsAppFolder;   // reads the program folder, which must then exist
};

// Every command, in the order the general usage lists them (commandtable.cpp).
std::span<const Command> commandTable();
// The command called `name`; nullptr when there is none.
const Command* findCommand(const QString& name);

// Runs the tool on `arguments` (without the program name). Tables go to `out` (UTF-8, tab
// separated, one header line); messages naming file and position go to `err`.
int run(const QStringList& arguments, const QString& defaultAppFolder, const QDateTime& clockNow,
        QTextStream& out, QTextStream& err);

// What the programs' main does once it has made its application object: runs the tool on the
// program's arguments with the clock's time and the program folder when none is named (the
// program's own, as when it was copied there, else the school's folder the package was built
// for), tables and messages in UTF-8 on the standard output and error. Returns the exit code.
int runProgram(const QCoreApplication& app);

// True when the command of `arguments` draws pages (a PDF), which needs fonts and so a GUI
// application (on the offscreen platform); the other commands run without one.
bool drawsPages(const QStringList& arguments);

// The general usage: every command's synopsis and summary.
QString usage();
// A command's own usage, what `kanrenzu-tool COMMAND --help` prints.
QString commandUsage(const Command& command);
// The manual page kanrenzu-tool(1) in roff, made from the usage and the command table (what the
// hidden option --man prints).
QString manPage();
// "kanrenzu-tool 1.0.0".
QString versionText();

} // namespace kz::tool
