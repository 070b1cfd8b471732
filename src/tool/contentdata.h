#pragma once
// What the commands over a content's results share: the content read as the program reads it,
// the wait while another PC writes the results file, and their arguments.

#include "config/configuration.h"
#include "config/leveltable.h"
#include "platform/filelock.h"
#include "results/resultsfile.h"
#include "results/resulttables.h"
#include "roster/roster.h"
#include "tool/tool.h"
#include "worksheet/catalogue.h"

#include <QMap>
#include <QStringList>
#include <memory>

class QTextStream;

namespace kz::tool {

// Sleeps while another PC holds the results file; after a second of it, says so once on the
// standard error, so that an administrator knows why nothing happens.
WaitFn waitSaying(QTextStream& err);

// A content number of the catalogue; an unknown one is a wrong argument (UsageProblem).
void expectContent(const Catalogue& catalogue, int content);

// One content with everything the results commands need, read as the program reads it;
// `aggregate` counts the results file into `tables`.
struct ContentData {
    Configuration config;
    Catalogue catalogue;
    LevelTable levels;
    Roster roster;
    PosixRecordStore store{false};
    std::unique_ptr<ResultsFile> file;
    ResultTables tables;

    ContentData(const Options& o, int content, bool aggregate, QTextStream& err);
};

// A command's arguments split into positional ones and "--name value" options.
struct Parsed {
    QStringList positional;
    QMap<QString, QString> options;
};
// `valueOptions` take a value, `flags` none; anything else starting with "--" is refused.
Parsed parse(const QStringList& args, const QStringList& valueOptions, const QStringList& flags);

// A whole number from `low` to `high`, or UsageProblem naming `what`.
int numberArgument(const QString& text, int low, int high, const QString& what);
// --grade: an item of the grade filter, "全学年" when absent.
QString gradeOption(const Parsed& p);
// --student: a student number, 0 when absent.
int studentOption(const Parsed& p);

} // namespace kz::tool
