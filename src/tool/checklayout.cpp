/*
 * Judges ownership and permission bits of the shared data tree against who should be able to do
 * what. rolesOf first derives the teachers from the results folder's planters, and the students
 * from --as-group or from the group of the group-writable results files. Judge then compares each
 * folder's and file's stat with those roles and appends errors to one vector. checkShareLayout
 * walks the results folder, the journal, the catalogue tree, the data root and the program folder
 * in turn. checkJournal reports a rewrite left unfinished, and checkOddFiles reports leftover,
 * hard-linked and odd objects.
 */
#include "tool/checklayout.h"

#include "config/configuration.h"
#include "fieldfile/shareaccess.h"
#include "fieldfile/sharedfile.h"
#include "platform/journaltrust.h"
#include "platform/passcode.h"
#include "results/auditlog.h"
#include "results/recordedit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace kz::tool {
namespace {

using shareaccess::Accounts;

// follow chooses stat, which looks through a symbolic link, or lstat, which reports the link
// itself. Callers listing folder entries pass false, so a link is neither judged as its target nor
// walked into. Any failure gives nullopt.
std::optional<struct stat> statOf(const QString& path, bool follow)
{
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if ((follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0)
        return std::nullopt;
    return st;
}

QString accountText(uid_t uid)
{
    // Falls back to the number when the uid has no passwd entry on this PC, for example "1005".
    const struct passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// "0664 root:kz-teachers"
QString ownershipText(const struct stat& st)
{
    // Only the permission bits are shown, in octal padded to four digits: st_mode 0100664 gives
    // "0664", and a setgid folder with 042775 gives "2775".
    return QStringLiteral("%1 %2:%3")
        .arg(uint(st.st_mode & 07777), 4, 8, QChar(u'0'))
        .arg(accountText(st.st_uid), shareaccess::groupName(st.st_gid));
}

Accounts groupAccounts(gid_t group)
{
    // The members of one group: uid 0 in the owner's place, the group included and everyone else
    // not.
    return {0, group, true, false};
}

// The accounts that may pass through the folder `st` (search it).
Accounts passersOf(const struct stat& st)
{
    // Searching a folder takes its execute bit: S_IXGRP lets the group pass and S_IXOTH lets
    // everyone pass.
    return {st.st_uid, st.st_gid, (st.st_mode & S_IXGRP) != 0, (st.st_mode & S_IXOTH) != 0};
}

bool mayWrite(const Accounts& who, const struct stat& file)
{
    return shareaccess::within(who, shareaccess::writersOf(file));
}

// Planting is what a folder's write access allows: making, removing and replacing names in it.
// Folders are judged with this and files with mayWrite.
bool mayPlant(const Accounts& who, const struct stat& folder)
{
    return shareaccess::within(who, shareaccess::plantersOf(folder));
}

// Some account besides the owner (and root) may write it.
bool othersWrite(const struct stat& st)
{
    // Only the group and everyone count here, so a folder or file that only its owner may change
    // gives false.
    const Accounts w = S_ISDIR(st.st_mode) ? shareaccess::plantersOf(st) : shareaccess::writersOf(st);
    return w.groupIncluded || w.everyone;
}

bool everyoneWrites(const struct stat& st)
{
    return (st.st_mode & S_IWOTH) != 0;
}

// Who is who in the tree (see the header).
struct Roles {
    Accounts teachers;         // who may correct: the results folder's planters
    QString teachersText;
    std::optional<Accounts> students; // who record, when known
    QString studentsText;
    Accounts recorders;        // whose recording is judged: the students, else the teachers
    QString recordersText;
    bool teachersRecordToo = false; // --as-group named the teachers' group
};

QString groupText(const QString& role, gid_t group)
{
    return QStringLiteral("%1（グループ「%2」）").arg(role, shareaccess::groupName(group));
}

// Fills Roles from the results folder's stat and the results files in it; a warning about the
// students' group goes to `problems`.
Roles rolesOf(const AppPaths& paths, const struct stat& folder, std::optional<gid_t> asGroup,
              std::vector<Problem>& problems)
{
    Roles r;
    r.teachers = shareaccess::plantersOf(folder);
    // When the folder's group may plant, the teachers are that group; otherwise only the folder's
    // owner counts as the teachers.
    r.teachersText = r.teachers.groupIncluded ? groupText(QStringLiteral("先生"), folder.st_gid)
                                              : QStringLiteral("フォルダの持ち主「%1」").arg(accountText(folder.st_uid));
    // Naming the teachers' own group marks that the teachers record too and drops the option. The
    // students are then looked for in the results files as if no group had been named.
    if (asGroup && r.teachers.groupIncluded && *asGroup == r.teachers.group) {
        r.teachersRecordToo = true;
        asGroup.reset();
    }
    if (asGroup) {
        r.students = groupAccounts(*asGroup);
    } else {
        std::optional<gid_t> found;
        bool several = false;
        const QDir dir(paths.programData);
        for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
            if (!AppPaths::isResultsFileName(name))
                continue;
            const auto st = statOf(dir.filePath(name), false);
            // Only regular, group-writable results files count. lstat keeps a link from lending
            // its target's group.
            if (!st || !S_ISREG(st->st_mode) || !(st->st_mode & S_IWGRP))
                continue;
            // Files with groups 1001, 1001 and 1002 set several, so the students stay unknown and
            // a warning asks for --as-group. An empty folder leaves them unknown with no warning.
            if (found && *found != st->st_gid)
                several = true;
            found = st->st_gid;
        }
        if (several)
            problems.push_back(Problem::warning(
                paths.programData, {},
                QStringLiteral("成績ファイルのグループがそろっていません。生徒のグループを決められないため、"
                               "check --as-group で生徒のグループを指定してください（setup-share でそろえられます）")));
        else if (found)
            r.students = groupAccounts(*found);
    }
    if (r.students) {
        r.studentsText = groupText(QStringLiteral("生徒"), r.students->group);
        r.recorders = *r.students;
        r.recordersText = r.studentsText;
    } else {
        r.recorders = r.teachers;
        r.recordersText = r.teachers.groupIncluded ? groupText(QStringLiteral("記録するアカウント"), folder.st_gid)
                                                   : r.teachersText;
    }
    return r;
}

// The first folder from the root down to `folder` that `who` cannot pass through.
std::optional<QString> closedOnTheWay(const QString& folder, const Accounts& who)
{
    QStringList chain;
    // For "/srv/kz/data" the chain becomes "/", "/srv", "/srv/kz", "/srv/kz/data", root first,
    // because each parent is prepended.
    for (QString p = QFileInfo(folder).absoluteFilePath(); !p.isEmpty();) {
        chain.prepend(p);
        const QString up = QFileInfo(p).path();
        // The parent of "/" is "/" again, which ends the climb.
        if (up == p)
            break;
        p = up;
    }
    for (const QString& p : chain) {
        const auto st = statOf(p, true);
        // Entries that cannot be stated, or that are not folders, are passed over; the first
        // folder these accounts cannot search is returned.
        if (st && S_ISDIR(st->st_mode) && !shareaccess::within(who, passersOf(*st)))
            return p;
    }
    return std::nullopt;
}

class Judge {
public:
    // Judge holds references to the roles and the output vector, so both must outlive it;
    // checkShareLayout owns both of them.
    Judge(const Roles& roles, std::vector<Problem>& problems) : r(roles), out(problems) {}

    void error(const QString& path, const struct stat& st, const QString& what)
    {
        // Every message ends with the object's mode and owner, in the form ownershipText writes.
        out.push_back(Problem::error(path, {}, QStringLiteral("%1（%2）").arg(what, ownershipText(st))));
    }

    // A folder or file of the shared data that nobody but the teachers should change.
    void teachersOnly(const QString& path, const struct stat& st, const QString& what)
    {
        const bool folder = S_ISDIR(st.st_mode);
        // Write access for everyone is reported alone and the method returns, so one object gives
        // one error and not a second one about the students.
        if (everyoneWrites(st)) {
            error(path, st,
                  folder ? QStringLiteral("だれでもこのフォルダにファイルを作ったり、消したり、置き換えたりできます（%1）").arg(what)
                         : QStringLiteral("だれでも書き換えられます（%1）").arg(what));
            return;
        }
        // The students are checked only when they are known: a folder is judged by planting, a
        // file by writing.
        if (r.students && (folder ? mayPlant(*r.students, st) : mayWrite(*r.students, st)))
            error(path, st,
                  folder ? QStringLiteral("%1がこのフォルダにファイルを作ったり、消したり、置き換えたりできます（%2）。"
                                          "setup-share で直せます")
                               .arg(r.studentsText, what)
                         : QStringLiteral("%1が書き換えられます（%2）。setup-share で直せます").arg(r.studentsText, what));
    }

    // A file the teachers must be able to write.
    void teachersWrite(const QString& path, const struct stat& st, const QString& what, const QString& otherwise)
    {
        if (!mayWrite(r.teachers, st))
            error(path, st, QStringLiteral("%1が%2に書き込めません。%3").arg(r.teachersText, what, otherwise));
    }

    // The programs, the passcode and the path file: root's (or their owner's) alone.
    void ownerOnly(const QString& path, const struct stat& st, const QString& what)
    {
        // Nothing is reported when only the owner (or root) may write.
        if (!othersWrite(st))
            return;
        error(path, st,
              QStringLiteral("%1を、持ち主のほかに%2書き換えられます。プログラムやパスコードをすり替えられないよう、"
                             "書き込みを持ち主だけにしてください（setup-share で直せます）")
                  .arg(what, everyoneWrites(st) ? QStringLiteral("だれでも") : QStringLiteral("グループ「%1」のアカウントも").arg(shareaccess::groupName(st.st_gid))));
    }

    const Roles& r;
    std::vector<Problem>& out;
};

void walkCatalogueFolder(Judge& judge, const QString& folder, bool top)
{
    // lstat means a symbolic link to a folder is not followed, so the walk cannot leave the tree
    // or loop through a link.
    const auto st = statOf(folder, false);
    if (!st || !S_ISDIR(st->st_mode))
        return;
    judge.teachersOnly(folder, *st, QStringLiteral("目次、問題、絵のフォルダ"));
    // Only the top folder must let the teachers plant, since recording the catalogue needs to
    // write there. Subfolders are checked only for others' write access.
    if (top && !mayPlant(judge.r.teachers, *st))
        judge.error(folder, *st, QStringLiteral("%1が目次のフォルダに書き込めないため、目次を「記録」できません").arg(judge.r.teachersText));
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                             QDir::Name)) {
        const QString path = dir.filePath(name);
        const auto child = statOf(path, false);
        if (!child)
            continue;
        // Links and other special objects are neither walked nor judged here.
        if (S_ISDIR(child->st_mode))
            walkCatalogueFolder(judge, path, false);
        else if (S_ISREG(child->st_mode))
            judge.teachersOnly(path, *child, QStringLiteral("目次、問題、絵"));
    }
}

} // namespace

std::optional<gid_t> groupNamed(const QString& nameOrNumber)
{
    // A group name wins over a number, so a group actually named "1001" is taken by name.
    // Otherwise digits become the gid without checking that such a group exists, and anything
    // else, a negative number included, gives nullopt.
    if (const struct group* g = ::getgrnam(nameOrNumber.toLocal8Bit().constData()))
        return g->gr_gid;
    bool number = false;
    const uint id = nameOrNumber.toUInt(&number);
    if (!number)
        return std::nullopt;
    return gid_t(id);
}

std::vector<Problem> checkShareLayout(const AppPaths& paths, int contents, std::optional<gid_t> asGroup)
{
    std::vector<Problem> out;
    const auto folder = statOf(paths.programData, true);
    if (!folder || !S_ISDIR(folder->st_mode))
        return out; // reported by the readers that need the folder
    // Roles is built before Judge because Judge keeps a reference to it; any warning rolesOf makes
    // goes first in `out`.
    const Roles roles = rolesOf(paths, *folder, asGroup, out);
    Judge judge(roles, out);

    // Groups that have no name here are numbers that may stand for another group on another PC.
    std::vector<gid_t> named;
    // The teachers' group is listed only when it can plant. The students' group is added only when
    // it differs, so one group is never warned about twice.
    if (roles.teachers.groupIncluded)
        named.push_back(roles.teachers.group);
    if (roles.students && roles.students->group != roles.teachers.group)
        named.push_back(roles.students->group);
    for (const gid_t g : named)
        if (!shareaccess::groupHasName(g))
            out.push_back(Problem::warning(
                paths.programData, {},
                QStringLiteral("グループ番号 %1 にこのパソコンでの名前がありません。共有フォルダは番号で覚えているため、"
                               "パソコンごとに番号が違うと、ほかのグループのアカウントが書き込めたり、だれも書き込めなかったり"
                               "します。どのパソコンでも groupadd -g %1 で同じ番号のグループを作るか、学校のディレクトリ"
                               "サービスのグループを使ってください")
                    .arg(g)));

    // The way to the results files, for those who record and those who correct.
    for (const auto& [who, text] : {std::pair{roles.recorders, roles.recordersText}, std::pair{roles.teachers, roles.teachersText}})
        if (const auto closed = closedOnTheWay(paths.programData, who)) {
            out.push_back(Problem::error(*closed, {},
                                         QStringLiteral("%1がこのフォルダを通れないため、成績ファイルに届きません").arg(text)));
            break;
        }

    // The results folder: the teachers', never the students'.
    if (everyoneWrites(*folder))
        judge.error(paths.programData, *folder,
                    QStringLiteral("だれでも成績ファイルのフォルダにファイルを作ったり、消したり、置き換えたりできます。"
                                   "setup-share で直せます"));
    else if (roles.students && mayPlant(*roles.students, *folder))
        judge.error(paths.programData, *folder,
                    QStringLiteral("%1が成績ファイルのフォルダにファイルを作ったり、消したり、名前を変えたりできます。"
                                   "成績ファイル、変更記録、合格タイムを消したり置き換えたりされるおそれがあります。"
                                   "setup-share で先生のグループのフォルダにしてください")
                        .arg(roles.studentsText));

    // Its files.
    const QDir dir(paths.programData);
    // One flag per content, with index 0 unused: 3 contents give 4 entries and flags 1 to 3. A
    // negative count gives a single unused entry.
    std::vector<bool> hasResults(size_t(std::max(contents, 0)) + 1, false);
    for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name)) {
        const QString path = dir.filePath(name);
        const auto st = statOf(path, false);
        if (!st || !S_ISREG(st->st_mode))
            continue; // odd objects: checkOddFiles
        if (name == rewriteFileName())
            continue; // the journal: below
        // A positive number marks a results file; every other name goes on to the teachers' checks
        // further down.
        if (const int content = AppPaths::contentOfResultsFile(name); content > 0) {
            if (content <= contents)
                hasResults[size_t(content)] = true;
            else
                out.push_back(Problem::warning(
                    path, {},
                    QStringLiteral("目次に内容 %1 がないため、この成績ファイルは使われていません").arg(content)));
            if (everyoneWrites(*st))
                judge.error(path, *st, QStringLiteral("だれでも書き込めます（生徒のグループだけが書き込めれば足ります）。setup-share で直せます"));
            // Teachers who also record are judged only when the recorders can already write, so
            // each file gets at most one of these two errors.
            if (!mayWrite(roles.recorders, *st))
                judge.error(path, *st,
                            QStringLiteral("%1が書き込めません。その成績は記録されず、各パソコンに残ります。setup-share で直せます")
                                .arg(roles.recordersText));
            else if (roles.teachersRecordToo && !mayWrite(roles.teachers, *st))
                judge.error(path, *st,
                            QStringLiteral("%1が書き込めないため、先生の成績が記録されません。先生のアカウントも生徒の"
                                           "グループに入れてください（usermod -aG）")
                                .arg(roles.teachersText));
            continue;
        }
        if (sharedfile::isUnfinishedCopyName(name) || name.startsWith(rewriteFileName()))
            continue; // left behind by a save or a rewrite cut short: checkOddFiles, checkJournal
        judge.teachersOnly(path, *st, QStringLiteral("変更記録、合格タイムなど先生のファイル"));
        // The change log is matched by the ending that auditLogName gives for an empty argument.
        if (name.endsWith(auditLogName(QString())))
            judge.teachersWrite(path, *st, QStringLiteral("変更記録"), QStringLiteral("成績を直せません"));
        else if (name.startsWith(QStringLiteral("タイム回数データ")) && name.endsWith(QStringLiteral(".txt")))
            judge.teachersWrite(path, *st, QStringLiteral("合格タイムのデータ"), QStringLiteral("合格タイムを保存できません"));
    }
    // A missing results file is made by the first attempt, unless those who record may not make
    // files in the folder.
    const bool recordersMake = mayPlant(roles.recorders, *folder);
    // A false flag alone is not enough: look() must also find nothing under the name, so a link or
    // other object in its place is not reported as missing here.
    for (int c = 1; c <= contents; ++c)
        if (!recordersMake && !hasResults[size_t(c)]
            && sharedfile::look(paths.resultsFile(c)).kind == sharedfile::Kind::Missing)
            out.push_back(Problem::warning(
                paths.resultsFile(c), {},
                QStringLiteral("目次の内容 %1 の成績ファイルがありません。生徒はこのフォルダにファイルを作れないため、"
                               "その成績は各パソコンに残ります。先生が目次の画面で「記録」するか、管理者が "
                               "install -m 0664 -o root -g %2 /dev/null %3 で作ってください")
                    .arg(c)
                    .arg(roles.students ? shareaccess::groupName(roles.students->group) : QStringLiteral("生徒のグループ"))
                    .arg(paths.resultsFile(c))));

    // The journal: the teachers' file.
    const QString journalPath = dir.filePath(rewriteFileName());
    const sharedfile::Look journal = sharedfile::look(journalPath);
    // Missing, it is made by the first correction; in a folder a group shares, the administrator
    // makes it the teachers' beforehand.
    if (journal.kind == sharedfile::Kind::Missing && roles.teachers.groupIncluded) {
        out.push_back(Problem::warning(
            journalPath, {},
            QStringLiteral("ありません。先生の最初の成績の書き換えが作りますが、setup-share で先生のグループの"
                           "ファイルとして作っておいてください")));
    } else if (const auto st = statOf(journalPath, false); st && S_ISREG(st->st_mode)) {
        // A distrusted journal that holds data gets the set-aside message; an empty one is told to
        // become the teachers' group's file.
        if (const auto why = journal::distrust(*st, *folder))
            judge.error(journalPath, *st,
                        st->st_size > 0 ? journal::setAsideMessage(*why)
                                        : QStringLiteral("成績の書き換えに使えません: %1。setup-share で先生のグループの"
                                                         "ファイルにしてください")
                                              .arg(*why));
        else
            judge.teachersWrite(journalPath, *st, QStringLiteral("このファイル"), QStringLiteral("成績を直せません"));
    }

    // The catalogue's folder and everything in it, and the data root itself.
    walkCatalogueFolder(judge, QDir(paths.dataFolder).absolutePath(), true);
    // The data root is stated through a link and judged on its own, without walking into it.
    if (const auto root = statOf(paths.dataRoot, true); root && S_ISDIR(root->st_mode))
        judge.teachersOnly(QDir(paths.dataRoot).absolutePath(), *root, QStringLiteral("名簿と共通データのフォルダ"));

    // The programs, the passcode and the path file, and the folders that hold them.
    const QString programFolder = QDir(paths.appFolder).absolutePath();
    // The program folder and its parent are stated through links; the path file and the folder's
    // entries use lstat, so a link among them is passed over.
    if (const auto st = statOf(programFolder, true))
        judge.ownerOnly(programFolder, *st, QStringLiteral("プログラムのフォルダ"));
    // The folder holding the program folder, which is also where the path file lies.
    const QString treeFolder = QFileInfo(programFolder).absolutePath();
    if (const auto st = statOf(treeFolder, true))
        judge.ownerOnly(treeFolder, *st, QStringLiteral("パスデータ.txt とプログラムのフォルダを置くフォルダ"));
    if (const auto st = statOf(paths.pathFile(), false); st && S_ISREG(st->st_mode))
        judge.ownerOnly(QFileInfo(paths.pathFile()).absoluteFilePath(), *st, QStringLiteral("パスデータ.txt"));
    const QDir programs(programFolder);
    // Only the program folder's direct entries are judged; subfolders are judged themselves but
    // not walked.
    for (const QString& name : programs.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const auto st = statOf(programs.filePath(name), false);
        if (st && (S_ISREG(st->st_mode) || S_ISDIR(st->st_mode)))
            judge.ownerOnly(programs.filePath(name), *st,
                            name == TeacherPasscode::fileName() ? QStringLiteral("先生パスコードのファイル")
                                                                : QStringLiteral("プログラムのファイル"));
    }
    return out;
}

std::vector<Problem> checkJournal(const AppPaths& paths)
{
    std::vector<Problem> out;
    const QString folder = QDir(paths.programData).absolutePath();
    const QString path = QDir(folder).filePath(rewriteFileName());
    const journal::Inspection in = journal::inspect(folder);
    // Only a journal that is present, not empty and not distrusted is described here, and it gives
    // exactly one problem.
    if (in.present && !in.empty && !in.distrust) {
        using K = journal::Parsed::Kind;
        const QString target = in.head.target;
        QString said;
        Problem::Severity severity = Problem::Severity::Warning;
        // A due rewrite still to be followed names the results file and its content number, which
        // is read from the file's name.
        if (in.head.kind == K::Due && in.verdict.kind == journal::Verdict::Kind::Follow) {
            const int content = AppPaths::contentOfResultsFile(target);
            said = QStringLiteral("先生の成績の書き換え（%1）が途中で止まっています。先生のプログラムがこの内容（%2）を"
                                  "開くと仕上げます。すぐに仕上げるには、先生か管理者が kanrenzu-tool journal --finish を"
                                  "実行してください。それまで、この内容の生徒の成績は各パソコンに残ります")
                       .arg(target)
                       .arg(content);
        } else if (in.head.kind == K::Due && in.verdict.kind == journal::Verdict::Kind::Spent) {
            said = QStringLiteral("終わった書き換え（%1）のあとが残っています。次の書き換えか kanrenzu-tool journal --finish "
                                  "で空にします")
                       .arg(target);
        } else if (const auto why = journal::setAsideReason(in)) {
            severity = Problem::Severity::Error;
            said = journal::setAsideMessage(*why);
        } else {
            said = QStringLiteral("書き換えの途中で止まったときのファイルが残っています。次の成績の書き換えか "
                                  "kanrenzu-tool journal --finish で確かめて片付けます");
        }
        out.push_back({severity, path, {}, said});
    }
    const QDir dir(folder);
    // Each leftover named after the journal, with ".残り" and ".bin", gives its own warning, in name
    // order.
    for (const QString& kept : dir.entryList({rewriteFileName() + QStringLiteral(".残り*.bin")}, QDir::Files, QDir::Name))
        out.push_back(Problem::warning(
            dir.filePath(kept), {},
            QStringLiteral("書き換えが途中で止まったときのファイルを、どの成績ファイルのものか確かめられずに残したものです。"
                           "中身を確かめたら消してかまいません")));
    return out;
}

std::vector<Problem> checkOddFiles(const AppPaths& paths)
{
    std::vector<Problem> problems;
    // Folders whose names start like the program's own files count as odd; other folders belong to
    // the school and are left alone.
    const auto isProgramName = [](const QString& name) {
        return name.startsWith(QStringLiteral("成績累積データ")) || name.startsWith(QStringLiteral("タイム回数データ"))
            || name.startsWith(QStringLiteral("関連図目次"));
    };
    // Both the results folder and the data folder are listed one level deep; a folder that does
    // not exist is skipped.
    for (const QString& folder : {paths.programData, paths.dataFolder}) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                                 QDir::Name)) {
            const QString path = dir.filePath(name);
            const sharedfile::Look l = sharedfile::look(path);
            // Order matters: an unfinished copy gets only this warning, even when it is
            // hard-linked.
            if (sharedfile::isUnfinishedCopyName(name) && l.kind == sharedfile::Kind::Regular) {
                problems.push_back(Problem::warning(
                    path, {},
                    QStringLiteral("保存の途中で止まったときに残った書きかけのファイルです。使われていません。消してかまいません")));
                continue;
            }
            // A file with 3 links is reported as having 2 other names, and the notice keeps it
            // from the odd-object error.
            if (l.kind == sharedfile::Kind::Regular && l.links > 1) {
                problems.push_back(Problem::notice(
                    path, {},
                    QStringLiteral("ほかの名前（ハードリンク）が %1 個あります。このフォルダに名前を置けるアカウントはどれも"
                                   "このファイルに書き込めるため、害はなく、プログラムはそのまま使います。だれかが別の場所に"
                                   "つけた名前です（find / -xdev -samefile %2 で探せます）。このファイルは消さないでください")
                        .arg(l.links - 1)
                        .arg(path)));
                continue;
            }
            if (!sharedfile::isOdd(l.kind))
                continue;
            // Folders of other names (pictures, the data folder) are the school's own.
            if (l.kind == sharedfile::Kind::Folder && !isProgramName(name))
                continue;
            // What is left is an odd kind that is not an ordinary folder; oddReason supplies the
            // message.
            problems.push_back(Problem::error(path, {}, sharedfile::oddReason(l.kind)));
        }
    }
    return problems;
}

} // namespace kz::tool
