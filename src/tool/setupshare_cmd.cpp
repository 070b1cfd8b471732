// kanrenzu-tool setup-share: lays the school's owners, groups and modes (sharerecipe.h) on a
// school tree, printing each change as one line.
//
// Every folder and file is reached from the tree's folder one name at a time without following a
// link, and changed through its own descriptor, so nothing outside the tree is touched. Nothing
// is changed while a link, pipe, device or file with a second name stands in the results folder
// or the catalogue's folder (those folders are written by others), nor when a file anywhere in
// the tree has a second name, which could lie outside it. Links, pipes and devices deeper in the
// tree are left as they are.

#include "config/configuration.h"
#include "fieldfile/paths.h"
#include "fieldfile/sharedfile.h"
#include "fieldfile/shareaccess.h"
#include "tool/checklayout.h"
#include "worksheet/catalogue.h"
#include "tool/commands.h"
#include "tool/sharerecipe.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kz::tool {
namespace {

using sharedfile::File;
using sharedfile::Kind;

// A folder or file of the tree, by its names below the tree's folder.
struct Node {
    QStringList parts;
    ShareRole role;
    struct stat st;
};

QString groupName(gid_t gid)
{
    return shareaccess::groupName(gid);
}

QByteArray native(const QString& name)
{
    return QFile::encodeName(name);
}

class TreeWalk {
public:
    TreeWalk(QString treePath, int treeFd) : m_tree(std::move(treePath)), m_treeFd(treeFd) {}

    QString pathOf(const QStringList& parts) const
    {
        return parts.isEmpty() ? m_tree : m_tree + u'/' + parts.join(u'/');
    }

    // Opens `parts` one name at a time; the last one is not waited on nor followed either.
    File open(const QStringList& parts, bool folder) const
    {
        File current;
        int at = m_treeFd;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const bool last = i + 1 == parts.size();
            int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
            if (!last || folder)
                flags |= O_DIRECTORY;
            File next(::openat(at, native(parts[i]).constData(), flags));
            if (!next.isOpen())
                return {};
            current = std::move(next);
            at = current.fd();
        }
        if (parts.isEmpty())
            return File(::fcntl(m_treeFd, F_DUPFD_CLOEXEC, 0));
        return current;
    }

    // What stands under `parts`, not followed; Missing or Unreachable when it cannot be looked at.
    Kind lookAt(const QStringList& parts, struct stat* st) const
    {
        if (parts.isEmpty())
            return ::fstat(m_treeFd, st) == 0 ? sharedfile::kindOf(*st) : Kind::Unreachable;
        const File parent = open(parts.mid(0, parts.size() - 1), true);
        if (!parent.isOpen())
            return Kind::Unreachable;
        if (::fstatat(parent.fd(), native(parts.last()).constData(), st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Kind::Missing : Kind::Unreachable;
        return sharedfile::kindOf(*st);
    }

    // The names in the folder `parts`, without "." and "..".
    QStringList namesIn(const QStringList& parts) const
    {
        QStringList names;
        File folder = open(parts, true);
        if (!folder.isOpen())
            return names;
        DIR* dir = ::fdopendir(folder.fd());
        if (!dir)
            return names;
        folder.release();
        while (const dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names << QFile::decodeName(e->d_name);
        }
        ::closedir(dir);
        names.sort();
        return names;
    }

    // Adds the folder `parts` of role `role`, refusing when it is not a folder.
    bool addFolder(const QStringList& parts, ShareRole role)
    {
        struct stat st {};
        const Kind kind = lookAt(parts, &st);
        if (kind != Kind::Folder) {
            refuse(pathOf(parts), kind == Kind::Missing ? QStringLiteral("フォルダがありません")
                                                        : sharedfile::oddReason(kind));
            return false;
        }
        nodes.push_back({parts, role, st});
        return true;
    }

    // Adds every folder and file below `parts`: folders as `folderRole`, files as `fileRole`.
    // With `strict`, what is neither a folder nor a plain file with one name directly in it is
    // refused; deeper, only a file with a second name is.
    void addBelow(const QStringList& parts, ShareRole folderRole, ShareRole fileRole, bool strict,
                  const QString& skip = {})
    {
        for (const QString& name : namesIn(parts)) {
            if (name == skip)
                continue;
            const QStringList child = parts + QStringList{name};
            struct stat st {};
            const Kind kind = lookAt(child, &st);
            if (kind == Kind::Folder) {
                nodes.push_back({child, folderRole, st});
                addBelow(child, folderRole, fileRole, false);
            } else if (kind == Kind::Regular || kind == Kind::HardLinked) {
                addFile(child, fileRole, st);
            } else if (strict || kind == Kind::Unreachable) {
                refuse(pathOf(child), sharedfile::oddReason(kind));
            }
        }
    }

    void refuse(const QString& path, const QString& why) { refusals << path + QStringLiteral(": ") + why; }

    // A file with a second name may have it outside the tree: its owner, group and mode are never
    // changed here. One that has what the recipe gives it already (a results file a student
    // linked into his home) is left as it is; any other stops the run.
    void addFile(const QStringList& parts, ShareRole role, const struct stat& st)
    {
        if (st.st_nlink <= 1) {
            nodes.push_back({parts, role, st});
            return;
        }
        const Ownership now{st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
        if (changeFrom(now, recipeFor(role, parts.last(), now.mode, groups)).empty())
            return;
        refuse(pathOf(parts),
               QStringLiteral("ほかの名前（ハードリンク）もあるファイルです。その名前はツリーの外かもしれないため、"
                              "所有者やモードを変えません（find / -xdev -samefile %1 で探せます）")
                   .arg(pathOf(parts)));
    }

    ShareGroups groups;

    std::vector<Node> nodes;
    QStringList refusals;

private:
    QString m_tree;
    int m_treeFd;
};

// Applies `change` to `node` through its own descriptor; an error message, empty when done.
QString apply(const TreeWalk& walk, const Node& node, const ShareChange& change)
{
    const QString path = walk.pathOf(node.parts);
    const File f = walk.open(node.parts, S_ISDIR(node.st.st_mode));
    struct stat now {};
    if (!f.isOpen() || ::fstat(f.fd(), &now) != 0)
        return path + QStringLiteral(": 開けません（%1）").arg(sharedfile::errorText(errno));
    if (now.st_dev != node.st.st_dev || now.st_ino != node.st.st_ino)
        return path + QStringLiteral(": 作業中にほかのものに置き換えられました");
    if (change.chown && ::fchown(f.fd(), change.chown->owner, change.chown->group) != 0)
        return path + QStringLiteral(": 所有者を変えられません（%1）").arg(sharedfile::errorText(errno));
    if (change.chmod && ::fchmod(f.fd(), *change.chmod) != 0)
        return path + QStringLiteral(": モードを変えられません（%1）").arg(sharedfile::errorText(errno));
    return {};
}

gid_t groupArgument(const Arguments& a, const QString& option)
{
    if (!a.has(option))
        throw UsageProblem{QStringLiteral("setup-share には %1 GROUP が必要です").arg(option)};
    const auto g = groupNamed(a.value(option));
    if (!g)
        throw UsageProblem{QStringLiteral("グループ「%1」がありません").arg(a.value(option))};
    return *g;
}

} // namespace

int cmdSetupShare(const Options& o, QTextStream& out, QTextStream& err)
{
    const QString studentsOption = QStringLiteral("--students");
    const QString teachersOption = QStringLiteral("--teachers");
    const QString programOption = QStringLiteral("--program-folder");
    const QString dryRunOption = QStringLiteral("--dry-run");
    const Arguments a(o.args, {{studentsOption}, {teachersOption}, {programOption}, {dryRunOption, false}});
    a.expectPositional(1, QStringLiteral("setup-share"));
    ShareGroups groups;
    groups.students = groupArgument(a, studentsOption);
    groups.teachers = groupArgument(a, teachersOption);
    const QString programName = a.value(programOption, QStringLiteral("関連図"));
    if (programName.isEmpty() || programName.contains(u'/') || programName == QStringLiteral("..")
        || programName == QStringLiteral("."))
        throw UsageProblem{QStringLiteral("--program-folder にはツリーの中のフォルダの名前だけを指定してください")};
    const bool dryRun = a.has(dryRunOption);

    if (!dryRun && ::geteuid() != 0) {
        err << QStringLiteral("setup-share は root で実行してください（--dry-run は誰でも実行できます）\n");
        return DataErrors;
    }

    const QString tree = QFileInfo(a.positional().first()).canonicalFilePath();
    const File treeFd(tree.isEmpty() ? -1 : ::open(native(tree).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!treeFd.isOpen()) {
        err << QStringLiteral("フォルダ %1 がありません\n").arg(a.positional().first());
        return DataErrors;
    }
    const AppPaths paths = resolveAppPaths(tree + u'/' + programName); // throws DataError
    const QString root = QDir::cleanPath(paths.dataRoot);
    if (!root.startsWith(tree + u'/')) {
        err << QStringLiteral("パスデータ.txt の示すデータフォルダ %1 が %2 の中にありません。"
                              "ツリーの外は変えません\n")
                   .arg(root, tree);
        return DataErrors;
    }
    const QStringList rootParts = root.mid(tree.size() + 1).split(u'/');
    const QStringList resultsParts = rootParts + QStringList{programName};
    const QStringList dataParts = resultsParts + QStringList{QStringLiteral("data")};

    TreeWalk walk(tree, treeFd.fd());
    walk.groups = groups;
    walk.addFolder({}, ShareRole::TreeFolder);
    struct stat pathFileStat {};
    const QStringList pathFileParts{QStringLiteral("パスデータ.txt")};
    const Kind pathFileKind = walk.lookAt(pathFileParts, &pathFileStat);
    if (pathFileKind == Kind::Regular || pathFileKind == Kind::HardLinked)
        walk.addFile(pathFileParts, ShareRole::PathFile, pathFileStat);
    else
        walk.refuse(walk.pathOf(pathFileParts), sharedfile::oddReason(pathFileKind));
    if (walk.addFolder({programName}, ShareRole::ProgramFolder))
        walk.addBelow({programName}, ShareRole::ProgramFolder, ShareRole::ProgramFile, false);
    walk.addFolder(rootParts, ShareRole::DataRoot);
    bool journalMissing = false;
    QStringList missingResults;
    if (walk.addFolder(resultsParts, ShareRole::ResultsFolder)) {
        // Folders in the results folder other than the catalogue's are not the recipe's.
        for (const QString& name : walk.namesIn(resultsParts)) {
            const QStringList child = resultsParts + QStringList{name};
            struct stat st {};
            const Kind kind = walk.lookAt(child, &st);
            if (kind == Kind::Regular || kind == Kind::HardLinked)
                walk.addFile(child, ShareRole::ResultsFile, st);
            else if (kind != Kind::Folder)
                walk.refuse(walk.pathOf(child), sharedfile::oddReason(kind));
        }
        struct stat st {};
        journalMissing = walk.lookAt(resultsParts + QStringList{journalName()}, &st) == Kind::Missing;
        // The results file of every content of the catalogue: students may not make one.
        const int contents = static_cast<int>(readCatalogueForSelection(paths).contents.size());
        for (int c = 1; c <= contents; ++c) {
            const QString name = QFileInfo(paths.resultsFile(c)).fileName();
            if (walk.lookAt(resultsParts + QStringList{name}, &st) == Kind::Missing)
                missingResults << name;
        }
        if (walk.addFolder(dataParts, ShareRole::CatalogueFolder))
            walk.addBelow(dataParts, ShareRole::CatalogueFolder, ShareRole::CatalogueFile, true);
    }
    if (!walk.refusals.isEmpty()) {
        err << QStringLiteral("何も変えませんでした。次のものを調べてから、もう一度実行してください（ファイルでない"
                              "ものは取り除き、ほかの名前もあるファイルは学校のファイルでないほうの名前を消し、無い"
                              "フォルダは作ってください）:\n");
        for (const QString& r : walk.refusals)
            err << QStringLiteral("  ") << r << '\n';
        return DataErrors;
    }

    int changes = 0;
    for (const Node& node : walk.nodes) {
        const Ownership now{node.st.st_uid, node.st.st_gid, mode_t(node.st.st_mode & 07777)};
        const ShareChange change
            = changeFrom(now, recipeFor(node.role, node.parts.value(node.parts.size() - 1), now.mode, groups));
        if (change.empty())
            continue;
        for (const QString& line : changeLines(walk.pathOf(node.parts), change, groupName))
            out << line << '\n';
        ++changes;
        if (dryRun)
            continue;
        if (const QString problem = apply(walk, node, change); !problem.isEmpty()) {
            out.flush();
            err << problem << '\n';
            return DataErrors;
        }
    }
    // Files the recipe needs that are not there: made empty, through the folder, never following
    // a link and never over anything standing under the name.
    std::vector<std::pair<QString, Ownership>> toMake;
    if (journalMissing)
        toMake.push_back({journalName(), journalOwnership(groups)});
    for (const QString& name : missingResults)
        toMake.push_back({name, resultsFileOwnership(groups)});
    for (const auto& [name, made] : toMake) {
        const QStringList parts = resultsParts + QStringList{name};
        out << createLine(walk.pathOf(parts), made, groupName) << '\n';
        ++changes;
        if (dryRun)
            continue;
        const File results = walk.open(resultsParts, true);
        const File file(results.isOpen() ? ::openat(results.fd(), native(name).constData(),
                                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                                         : -1);
        if (!file.isOpen() || ::fchown(file.fd(), made.owner, made.group) != 0 || ::fchmod(file.fd(), made.mode) != 0) {
            out.flush();
            err << walk.pathOf(parts) << QStringLiteral(": 作れません（%1）\n").arg(sharedfile::errorText(errno));
            return DataErrors;
        }
    }
    if (changes == 0)
        out << QStringLiteral("変えるものはありません。\n");
    else if (dryRun)
        out << QStringLiteral("--dry-run のため何も変えていません。\n");

    // The numbers are what the files keep: every PC must give them the same names.
    out << QStringLiteral("グループ: 生徒 %1（番号 %2）、先生 %3（番号 %4）。どのパソコンでも同じ番号にしてください\n")
               .arg(groupName(groups.students))
               .arg(groups.students)
               .arg(groupName(groups.teachers))
               .arg(groups.teachers);

    // The check's verdict for the accounts of each group, which ends the run.
    bool clean = true;
    for (const gid_t g : {groups.students, groups.teachers}) {
        out << QStringLiteral("== check --as-group %1\n").arg(groupName(g));
        Options check = o;
        check.appFolder = paths.appFolder;
        check.args = QStringList{QStringLiteral("--as-group"), QString::number(g)};
        QString summary;
        QTextStream summaryStream(&summary);
        out.flush();
        clean = cmdCheck(check, out, summaryStream) == Ok && clean;
        summaryStream.flush();
        out << summary;
    }
    // Its own work done, setup-share succeeds; what check found is its last word.
    out << (clean ? QStringLiteral("check はエラーを見つけませんでした。\n")
                  : QStringLiteral("check がエラーを見つけました。上の一覧を確かめてください。\n"));
    return Ok;
}

} // namespace kz::tool
