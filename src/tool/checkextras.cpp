#include "tool/checkextras.h"

#include "config/configuration.h"
#include "fieldfile/paths.h"
#include "sound/soundcheck.h"
#include "worksheet/worksheet.h"

#include "platform/passcode.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace kz::tool {

std::vector<Problem> checkWorksheetPictures(const WorksheetContext& context, const Worksheet& w)
{
    std::vector<Problem> problems;
    for (int i = 1; i <= Worksheet::kPictures; ++i) {
        const Picture& p = w.pictures[i];
        if (!p.used || p.file.trimmed().isEmpty())
            continue;
        QString why;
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
    return kz::checkSoundFolder(paths.soundFolder);
}

namespace {

bool writableByEveryone(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IWOTH) != 0;
}

bool writableByMe(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

std::vector<Problem> checkPasscodeAndProgramFolder(const AppPaths& paths)
{
    std::vector<Problem> problems;
    const TeacherPasscode passcode(paths.appFolder);
    QString why;
    if (passcode.state(&why) == TeacherPasscode::State::Unreadable)
        problems.push_back(Problem::error(passcode.filePath(), {}, why));
    if (QFileInfo::exists(passcode.filePath()) && writableByEveryone(passcode.filePath()))
        problems.push_back(Problem::warning(
            passcode.filePath(), {},
            QStringLiteral("だれでも書き換えられます。先生パスコードを奪われないよう、書き込みを管理者だけにしてください"
                           "（chmod o-w）")));
    if (writableByEveryone(paths.appFolder))
        problems.push_back(Problem::warning(
            paths.appFolder, {},
            QStringLiteral("プログラムのフォルダをだれでも書き換えられます。生徒が書き込む必要はありません。"
                           "書き込みを管理者だけにしてください（chmod o-w）")));
    const QString oldFile = paths.programData + TeacherPasscode::fileName();
    if (QFileInfo(oldFile).absoluteFilePath() != QFileInfo(passcode.filePath()).absoluteFilePath()
        && QFileInfo::exists(oldFile))
        problems.push_back(Problem::warning(
            oldFile, {},
            QStringLiteral("共有データのフォルダにある先生パスコードのファイルは使われません。"
                           "プログラムのフォルダでパスコードを設定し、このファイルは削除してください")));
    return problems;
}

std::vector<Problem> checkResultsWritable(const AppPaths& paths, int contents)
{
    std::vector<Problem> problems;
    if (!QFileInfo(paths.programData).isDir())
        return problems; // reported by the readers that need the folder
    if (!writableByMe(paths.programData))
        problems.push_back(Problem::error(
            paths.programData, {},
            QStringLiteral("成績ファイルのフォルダに書き込めません。生徒の成績を記録できません")));
    for (int c = 1; c <= contents; ++c) {
        const QString file = paths.resultsFile(c);
        if (QFileInfo::exists(file) && !writableByMe(file))
            problems.push_back(Problem::error(
                file, {}, QStringLiteral("成績ファイルに書き込めません。生徒の成績を記録できません")));
    }
    return problems;
}

} // namespace kz::tool
