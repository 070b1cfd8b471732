#pragma once
// What the commands over a content's results share: the content read as the program reads it,
// the wait while another PC writes the results file, and their options.

#include "config/configuration.h"
#include "config/leveltable.h"
#include "platform/filelock.h"
#include "results/resultsfile.h"
#include "results/resulttables.h"
#include "roster/roster.h"
#include "tool/arguments.h"
#include "tool/tool.h"
#include "worksheet/catalogue.h"

#include <QStringList>
#include <memory>
#include <optional>

class QTextStream;

namespace kz::tool {

// Sleeps while another PC holds the results file; after a second of it, says so once on the
// standard error, so that an administrator knows why nothing happens.
WaitFn waitSaying(QTextStream& err);

// One content with everything the results commands need, read as the program reads it.
struct ContentData {
    // What a command reads of the content besides its levels and its results file.
    enum class Use {
        Records,    // the roster, for lists of the file's records
        Aggregates, // the roster, and the file counted into `tables`
        OneStudent, // neither: the command counts one student's records itself. The roster file is
                    // still opened and decoded, so that a school whose roster cannot be read is
                    // refused as by every other command over a content.
    };
    Configuration config;
    Catalogue catalogue;
    LevelTable levels;
    std::optional<Roster> roster; // read for Records and Aggregates

    PosixRecordStore store{false};
    std::unique_ptr<ResultsFile> file;
    ResultTables tables;

    ContentData(const Options& o, int content, Use use, QTextStream& err);
};

// --grade: an item of the grade filter, "全学年" when absent.
QString gradeOption(const Arguments& p);
// --student: a student number, 0 when absent.
int studentOption(const Arguments& p);

} // namespace kz::tool
