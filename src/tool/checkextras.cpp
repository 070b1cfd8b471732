#include "tool/checkextras.h"

#include "config/configuration.h"
#include "fieldfile/paths.h"
#include "sound/soundcheck.h"
#include "worksheet/worksheet.h"

#include "platform/filelock.h"
#include "platform/passcode.h"
#include "fieldfile/sharedfile.h"
#include "results/auditlog.h"
#include "results/recordedit.h"
#include "results/resultsfile.h"
#include "tool/contentdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <grp.h>
#include <pwd.h>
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

namespace {

// What an account of `who` may do with `look`'s object, by its owner, group and permission bits
// (`bits` given as the owner's: S_IWUSR, S_IXUSR). A member of the group is taken to own none of
// the files; the folder's owner to be of the folder's group.
bool accountsMay(const sharedfile::Look& look, const Accounts& who, mode_t bits, gid_t folderGroup)
{
    const mode_t asGroup = bits >> 3, asOther = bits >> 6;
    switch (who.kind) {
    case Accounts::Kind::Owner:
        if (look.owner == who.owner)
            return (look.mode & bits) == bits;
        return (look.mode & (look.group == folderGroup ? asGroup : asOther)) == (look.group == folderGroup ? asGroup : asOther);
    case Accounts::Kind::Group:
        return (look.mode & (look.group == who.group ? asGroup : asOther)) == (look.group == who.group ? asGroup : asOther);
    case Accounts::Kind::Everyone:
        break;
    }
    return (look.mode & asOther) == asOther;
}

// Followed, for the folders themselves (a data root may well be a link an administrator made).
std::optional<sharedfile::Look> lookAtFolder(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    sharedfile::Look l;
    l.kind = sharedfile::Kind::Folder;
    l.mode = st.st_mode & 07777;
    l.owner = st.st_uid;
    l.group = st.st_gid;
    return l;
}

QString groupName(gid_t id)
{
    const struct group* g = ::getgrgid(id);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(id);
}

QString accountsText(const Accounts& who)
{
    switch (who.kind) {
    case Accounts::Kind::Group:
        return QStringLiteral("グループ「%1」のアカウント").arg(who.name);
    case Accounts::Kind::Owner:
        return QStringLiteral("フォルダの持ち主「%1」").arg(who.name);
    case Accounts::Kind::Everyone:
        break;
    }
    return QStringLiteral("ほかのアカウント");
}

// The first folder from the root down to `folder` that an account of `who` cannot pass through.
std::optional<QString> closedOnTheWay(const QString& folder, const Accounts& who, gid_t folderGroup)
{
    QStringList chain;
    for (QString p = QFileInfo(folder).absoluteFilePath(); !p.isEmpty();) {
        chain.prepend(p);
        const QString up = QFileInfo(p).path();
        if (up == p)
            break;
        p = up;
    }
    for (const QString& p : chain) {
        const auto l = lookAtFolder(p);
        if (l && !accountsMay(*l, who, S_IXUSR, folderGroup))
            return p;
    }
    return std::nullopt;
}

} // namespace

std::optional<Accounts> resultsFolderAccounts(const AppPaths& paths)
{
    const auto folder = lookAtFolder(paths.programData);
    if (!folder)
        return std::nullopt;
    Accounts a;
    a.group = folder->group;
    a.owner = folder->owner;
    if (folder->mode & S_IWGRP) {
        a.kind = Accounts::Kind::Group;
        const struct group* g = ::getgrgid(a.group);
        a.name = g ? QString::fromLocal8Bit(g->gr_name) : QString::number(a.group);
    } else if (folder->mode & S_IWOTH) {
        a.kind = Accounts::Kind::Everyone;
    } else {
        a.kind = Accounts::Kind::Owner;
        const struct passwd* u = ::getpwuid(a.owner);
        a.name = u ? QString::fromLocal8Bit(u->pw_name) : QString::number(a.owner);
    }
    return a;
}

std::optional<Accounts> groupNamed(const QString& nameOrNumber)
{
    const struct group* g = ::getgrnam(nameOrNumber.toLocal8Bit().constData());
    Accounts a;
    if (g) {
        a.group = g->gr_gid;
        a.name = QString::fromLocal8Bit(g->gr_name);
        return a;
    }
    bool number = false;
    const uint id = nameOrNumber.toUInt(&number);
    if (!number)
        return std::nullopt;
    a.group = gid_t(id);
    g = ::getgrgid(a.group);
    a.name = g ? QString::fromLocal8Bit(g->gr_name) : nameOrNumber;
    return a;
}

std::vector<Problem> checkResultsWritable(const AppPaths& paths, const Accounts& who)
{
    std::vector<Problem> problems;
    const auto folder = lookAtFolder(paths.programData);
    if (!folder)
        return problems; // reported by the readers that need the folder
    const gid_t fg = folder->group;
    if (const auto closed = closedOnTheWay(paths.programData, who, fg))
        problems.push_back(Problem::error(
            *closed, {},
            QStringLiteral("このフォルダを通れないため、成績ファイルに届きません（%1として判定）")
                .arg(accountsText(who))));
    if (!accountsMay(*folder, who, S_IWUSR | S_IXUSR, fg))
        problems.push_back(Problem::error(
            paths.programData, {},
            QStringLiteral("成績ファイルのフォルダに書き込めません（%1として判定）。生徒の成績を記録できません")
                .arg(accountsText(who))));
    const auto judge = [&](const QString& file, const QString& what) {
        const sharedfile::Look l = sharedfile::look(file);
        if (l.kind != sharedfile::Kind::Regular)
            return; // missing, or odd and reported by checkOddFiles
        if (!accountsMay(l, who, S_IWUSR, fg))
            problems.push_back(Problem::error(
                file, {},
                QStringLiteral("%1に書き込めません（%2として判定。%3、グループ %4、%5）。%6")
                    .arg(what, accountsText(who),
                         QString::number(l.mode & 0777, 8).rightJustified(4, u'0'), groupName(l.group),
                         l.size == 0 ? QStringLiteral("空") : QStringLiteral("%1 バイト").arg(l.size),
                         what == QStringLiteral("成績ファイル")
                             ? QStringLiteral("その成績は記録されず、各パソコンに残ります")
                             : QStringLiteral("成績を直せません"))));
    };
    // Every results file there, whether or not the catalogue lists its content now.
    const QRegularExpression resultsName(QStringLiteral("^成績累積データ[0-9]+\\.dat$"));
    for (const QString& name : QDir(paths.programData).entryList(QDir::AllEntries | QDir::System, QDir::Name)) {
        if (!resultsName.match(name).hasMatch())
            continue;
        judge(paths.programData + name, QStringLiteral("成績ファイル"));
        judge(paths.programData + auditLogName(name), QStringLiteral("変更記録"));
    }
    judge(paths.programData + rewriteFileName(), QStringLiteral("書き換え用のファイル"));
    return problems;
}

namespace {

bool isProgramName(const QString& name)
{
    return name.startsWith(QStringLiteral("成績累積データ")) || name.startsWith(QStringLiteral("タイム回数データ"))
        || name.startsWith(QStringLiteral("関連図目次"));
}

void oddFilesIn(const QString& folder, std::vector<Problem>& problems)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                            QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const sharedfile::Look l = sharedfile::look(path);
        const bool ours = isProgramName(name);
        if (sharedfile::isUnfinishedCopyName(name) && l.kind == sharedfile::Kind::Regular) {
            problems.push_back(Problem::warning(
                path, {},
                QStringLiteral("保存の途中で止まったときに残った書きかけのファイルです。使われていません。消してかまいません")));
            continue;
        }
        if (!sharedfile::isOdd(l.kind))
            continue;
        // Folders of other names (pictures, the data folder) are the school's own.
        if (l.kind == sharedfile::Kind::Folder && !ours)
            continue;
        problems.push_back(Problem::error(path, {}, sharedfile::oddReason(l.kind)));
    }
}

} // namespace

std::vector<Problem> checkOddFiles(const AppPaths& paths)
{
    std::vector<Problem> problems;
    oddFilesIn(paths.programData, problems);
    oddFilesIn(paths.dataFolder, problems);
    return problems;
}

std::vector<Problem> checkResultsFiles(const AppPaths& paths, int contents, QTextStream& err)
{
    std::vector<Problem> problems;
    PosixRecordStore store(false);
    for (int c = 1; c <= contents; ++c) {
        ResultsFile file(store, paths.resultsFile(c), waitSaying(err));
        try {
            for (const Problem& p : file.problems())
                problems.push_back(p);
        } catch (const DataError& e) {
            problems.push_back(Problem::from(e));
        }
    }
    return problems;
}


} // namespace kz::tool
