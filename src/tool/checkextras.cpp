/*
 * Checks the data tree that the readers do not make on their own: pictures named by a worksheet,
 * the sound folder, the teachers' passcode files and the results files. Each check returns its
 * findings as a vector of problems for the check command's report.
 */
#include "tool/checkextras.h"

#include "config/configuration.h"
#include "fieldfile/paths.h"
#include "sound/soundcheck.h"
#include "worksheet/worksheet.h"

#include "platform/filelock.h"
#include "platform/passcode.h"
#include "fieldfile/sharedfile.h"
#include "results/resultsfile.h"
#include "tool/contentdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

namespace kz::tool {

std::vector<Problem> checkWorksheetPictures(const WorksheetContext& context, const Worksheet& w)
{
    std::vector<Problem> problems;
    // Pictures are indexed from 1 to kPictures, and the label in each problem uses that same
    // number.
    for (int i = 1; i <= Worksheet::kPictures; ++i) {
        const Picture& p = w.pictures[i];
        if (!p.used || p.file.trimmed().isEmpty())
            continue;
        QString why;
        // Two failures are told apart: a name that cannot be resolved in the data folder carries
        // the reason resolveInFolder gives, while a resolved path with nothing there names the
        // file.
        const auto path = paths::resolveInFolder(context.dataFolder, p.file, &why);
        if (!path) {
            problems.push_back(Problem::error(context.dataFolder + w.fileName,
                                              QStringLiteral("絵 %1").arg(i), why));
        } else if (!QFileInfo::exists(*path)) {
            problems.push_back(Problem::error(context.dataFolder + w.fileName, QStringLiteral("絵 %1").arg(i),
                                              QStringLiteral("絵のファイル「%1」がありません").arg(p.file)));
        }
    }
    return problems;
}

std::vector<Problem> checkSoundFolder(const AppPaths& paths)
{
    // The kz:: qualification is needed: unqualified, the name would find this function first.
    return kz::checkSoundFolder(paths.soundFolder);
}

std::vector<Problem> checkPasscode(const AppPaths& paths)
{
    std::vector<Problem> problems;
    const TeacherPasscode passcode(paths.appFolder);
    QString why;
    if (passcode.state(&why) == TeacherPasscode::State::Unreadable)
        problems.push_back(Problem::error(passcode.filePath(), {}, why));
    const QString oldFile = paths.programData + TeacherPasscode::fileName();
    // Absolute paths are compared so that, when the two folders are the same, the file in use is
    // not reported as the old one.
    if (QFileInfo(oldFile).absoluteFilePath() != QFileInfo(passcode.filePath()).absoluteFilePath()
        && QFileInfo::exists(oldFile))
        problems.push_back(Problem::warning(
            oldFile, {},
            QStringLiteral("共有データのフォルダにある先生パスコードのファイルは使われません。"
                           "プログラムのフォルダでパスコードを設定し、このファイルは削除してください")));
    return problems;
}

std::vector<Problem> checkResultsFiles(const AppPaths& paths, int contents, QTextStream& err)
{
    std::vector<Problem> problems;
    // Read only: a journal due for a file is reported (checkJournal), never finished here.
    PosixRecordStore store = PosixRecordStore::readOnly();
    for (int c = 1; c <= contents; ++c) {
        // The stream from waitSaying(err) lets a long wait for another PC's lock be seen while the
        // check runs.
        ResultsFile file(store, paths.resultsFile(c), waitSaying(err));
        try {
            for (const Problem& p : file.problems())
                problems.push_back(p);
        } catch (const DataError& e) {
            // A results file that cannot be read becomes one problem, and the next content is
            // still checked.
            problems.push_back(Problem::from(e));
        }
    }
    return problems;
}


} // namespace kz::tool
