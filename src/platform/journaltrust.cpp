/*
 * Judges whether the folder's rewrite journal may be followed: it checks that the accounts able to
 * write the journal can also write the results folder, reads the journal's head, bounds-checks it
 * against the results file, and matches a digest of the content it would leave against the audit
 * log. judge makes that decision on descriptors already open. inspect opens the journal, results
 * file and log by path for the same judgement. setAsideReason and setAsideNotice turn the outcome
 * into a message for an administrator.
 */
#include "platform/journaltrust.h"

#include "config/configuration.h"
#include "fieldfile/shareaccess.h"
#include "fieldfile/sharedfile.h"
#include "results/auditlog.h"
#include "results/recordedit.h"
#include "results/resultrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kz::journal {
namespace {

// Looks the account name up with the reentrant getpwuid_r in a 16 KiB buffer; any failure,
// including a buffer too small, falls back to the numeric uid.
QString accountText(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// `size` bytes of `fd` from `offset`; nullopt when they cannot all be read.
std::optional<QByteArray> readSpan(int fd, qint64 offset, qint64 size)
{
    QByteArray out(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        done += n;
    }
    return out;
}

// Only kind and reason change, so a target already recorded in `v` stays in the verdict.
Verdict setAside(Verdict v, const QString& reason)
{
    v.kind = Verdict::Kind::SetAside;
    v.reason = reason;
    return v;
}

} // namespace

// Nullopt when every account that can write the journal is among those that can write the folder;
// otherwise the reason names the first cause found, in this order: writable by everyone, then the
// owner, and failing both the group.
std::optional<QString> distrust(const struct stat& journal, const struct stat& folder)
{
    shareaccess::Accounts writers = shareaccess::writersOf(journal);
    if (writers.owner == ::geteuid())
        writers.owner = 0; // this account's own file: it trusts itself
    const shareaccess::Accounts correctors = shareaccess::plantersOf(folder);
    if (shareaccess::within(writers, correctors))
        return std::nullopt;
    if (writers.everyone && !correctors.everyone)
        return QStringLiteral("だれでも書き込めるファイルです");
    // Only the owner is tested here, with group and everyone cleared, so the group is left as the
    // cause when this passes.
    const bool ownerOk = shareaccess::within({writers.owner, 0, false, false}, correctors);
    if (!ownerOk)
        return QStringLiteral("持ち主のアカウント「%1」は成績ファイルのフォルダに書き込めない（成績を直せない）アカウントです")
            .arg(accountText(journal.st_uid));
    return QStringLiteral("グループ「%1」も書き込めますが、このグループには成績ファイルのフォルダに書き込めない"
                          "（成績を直せない）アカウントがあります")
        .arg(shareaccess::groupName(journal.st_gid));
}

// One change moves the length by at most one record: for a file of L bytes, newLength must lie
// between L−kSize and L+kSize, and `at` may equal L (writing at the end) but not exceed it.
std::optional<QString> beyondBounds(const Head& head, qint64 fileLength)
{
    constexpr qint64 kRecord = ResultRecord::kSize;
    if (head.at > fileLength)
        return QStringLiteral("書き込む位置（%1 バイト目）が成績ファイル（%2 バイト）の外です").arg(head.at).arg(fileLength);
    if (head.newLength > fileLength + kRecord || head.newLength < fileLength - kRecord)
        return QStringLiteral("書き換えたあとの長さ（%1 バイト）が成績ファイル（%2 バイト）と 1 レコードより大きく違います。"
                              "1 回の変更でそうなることはありません")
            .arg(head.newLength)
            .arg(fileLength);
    return std::nullopt;
}

// The checks run from cheap to costly: no descriptor content is read before the trust check, only
// kHeadBytes before the bounds check, and the whole journal only once its size is bounded.
Verdict judge(int journalFd, const struct stat& folder, const QString& resultsName, int fileFd,
              const std::function<QByteArray()>& log)
{
    Verdict v;
    struct stat js {};
    if (::fstat(journalFd, &js) != 0 || js.st_size == 0)
        return v;
    if (const auto why = distrust(js, folder))
        return setAside(v, *why);
    const std::optional<QByteArray> first = readSpan(journalFd, 0, std::min<qint64>(js.st_size, kHeadBytes));
    if (!first)
        return setAside(v, QStringLiteral("読めません"));
    const Head head = readHead(*first, js.st_size);
    v.target = head.target;
    // A journal for another results file is not set aside here: the verdict keeps its default kind
    // with the target recorded.
    if (head.target != resultsName)
        return v;
    if (head.kind == Parsed::Kind::Damaged)
        return setAside(v, QStringLiteral("書き換えの内容が壊れています"));
    // A head that is neither damaged nor due leaves the default verdict.
    if (head.kind != Parsed::Kind::Due)
        return v;
    struct stat fs {};
    if (::fstat(fileFd, &fs) != 0)
        return setAside(v, QStringLiteral("成績ファイルの長さがわかりません"));
    const qint64 fileLength = fs.st_size;
    if (const auto why = beyondBounds(head, fileLength))
        return setAside(v, *why);
    // Within bounds the journal is at most a header and the file's length and a record.
    const std::optional<QByteArray> whole = readSpan(journalFd, 0, js.st_size);
    if (!whole)
        return setAside(v, QStringLiteral("読めません"));
    Parsed due = parse(*whole);
    if (due.kind != Parsed::Kind::Due || due.target != resultsName)
        return setAside(v, QStringLiteral("書き換えの内容が壊れています"));
    if (const char* missing = missingDigestLibrary())
        return setAside(v, QStringLiteral("変更記録と照らし合わせるためのライブラリ %1 がありません（パッケージ libssl3）")
                               .arg(QString::fromLatin1(missing)));
    // The content the journal leaves from its first byte on: its own bytes, and for a changed
    // record the file's bytes after it up to the new length.
    const qint64 end = due.at + due.content.size();
    QByteArray tail;
    if (end < due.newLength) {
        if (fileLength < due.newLength)
            return setAside(v, QStringLiteral("成績ファイルが書き換えの前より短くなっています"));
        const std::optional<QByteArray> rest = readSpan(fileFd, end, due.newLength - end);
        if (!rest)
            return setAside(v, QStringLiteral("成績ファイルを読めません"));
        tail = *rest;
    }
    // This digest equals the digest of the file's bytes from `at` to newLength once the rewrite is
    // done, which is what the Done branch compares against.
    AuditDigester left;
    left.add(due.content);
    left.add(tail);
    const QByteArray digest = left.result();
    const std::vector<AuditEntry> entries = parseAuditLog(log());
    // Newest entries are tried first, and an entry counts only when its start, new length and
    // digest all match.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->digestFrom != due.at || e->newLength != due.newLength || e->newDigest != digest)
            continue;
        // An unfinished change is followed when the file is still at its old length or already at
        // its new one, the two states a stopped rewrite can leave.
        if (e->state == AuditEntry::State::Unfinished && (fileLength == e->oldLength || fileLength == e->newLength)) {
            v.kind = Verdict::Kind::Follow;
            v.entry = e->number;
            v.due = std::move(due);
            return v;
        }
        // A finished change makes the journal spent only if the file's current bytes already hash
        // to the same digest.
        if (e->state == AuditEntry::State::Done && fileLength >= e->newLength) {
            const std::optional<QByteArray> now = readSpan(fileFd, due.at, due.newLength - due.at);
            if (now && auditDigest(*now) == digest) {
                v.kind = Verdict::Kind::Spent;
                v.entry = e->number;
                v.due = std::move(due);
                return v;
            }
        }
    }
    return setAside(v, QStringLiteral("変更記録「%1」に、この書き換えを始めた記録（未完了の変更）がありません")
                           .arg(auditLogName(resultsName)));
}

// Every early return leaves the remaining fields at their defaults, so a folder or journal that
// cannot be opened or read shows as present and non-empty with no distrust and no verdict.
Inspection inspect(const QString& folder)
{
    Inspection in;
    const QDir dir(folder);
    const QString path = dir.filePath(rewriteFileName());
    const sharedfile::Look look = sharedfile::look(path);
    if (look.kind != sharedfile::Kind::Regular)
        return in;
    in.present = true;
    in.empty = look.size == 0;
    if (in.empty)
        return in;
    struct stat folderStat {};
    if (::stat(QFile::encodeName(folder).constData(), &folderStat) != 0)
        return in;
    const sharedfile::File journal = sharedfile::openExisting(path, sharedfile::Access::Read, nullptr);
    struct stat js {};
    if (!journal.isOpen() || ::fstat(journal.fd(), &js) != 0)
        return in;
    in.distrust = distrust(js, folderStat);
    if (in.distrust)
        return in;
    const std::optional<QByteArray> first = readSpan(journal.fd(), 0, std::min<qint64>(js.st_size, kHeadBytes));
    if (!first)
        return in;
    in.head = readHead(*first, js.st_size);
    // The head's target is opened only when it has a results file's name, so the journal cannot
    // point this at another path.
    if (!AppPaths::isResultsFileName(in.head.target))
        return in;
    const QString target = dir.filePath(in.head.target);
    const sharedfile::File file = sharedfile::openExisting(target, sharedfile::Access::Read, nullptr);
    in.targetExists = file.isOpen();
    if (!file.isOpen())
        return in;
    const QString logPath = dir.filePath(auditLogName(in.head.target));
    // The audit log is read only if judge reaches the digest step, and a log that cannot be read
    // counts as empty.
    in.verdict = judge(journal.fd(), folderStat, in.head.target, file.fd(),
                       [&] { return sharedfile::readFile(logPath, nullptr).value_or(QByteArray()); });
    return in;
}

// Nullopt means there is nothing to report: no journal, an empty one, or one that may be followed
// or is spent; a due journal with any other verdict kind is reported as damaged.
std::optional<QString> setAsideReason(const Inspection& in)
{
    if (!in.present || in.empty)
        return std::nullopt;
    if (in.distrust)
        return in.distrust;
    switch (in.head.kind) {
    case Parsed::Kind::Due:
        if (!AppPaths::isResultsFileName(in.head.target))
            return QStringLiteral("成績ファイルでないもの（%1）を書き換えようとしています").arg(in.head.target);
        if (!in.targetExists)
            return QStringLiteral("書き換える成績ファイル「%1」がありません").arg(in.head.target);
        if (in.verdict.kind == Verdict::Kind::Follow || in.verdict.kind == Verdict::Kind::Spent)
            return std::nullopt;
        return in.verdict.kind == Verdict::Kind::SetAside ? in.verdict.reason : QStringLiteral("書き換えの内容が壊れています");
    case Parsed::Kind::Damaged:
        return QStringLiteral("書き換えの内容が壊れています");
    default:
        return std::nullopt;
    }
}

// Returns an empty notice unless this process may write and enter the results folder.
QString setAsideNotice(const QString& folder)
{
    // The accounts allowed to correct are those that may write the results folder.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return {};
    const auto why = setAsideReason(inspect(folder));
    return why ? setAsideMessage(*why) : QString();
}

// The message names the rewrite file and the reason, says its content was left untouched, and
// points to the tool's journal and journal --discard commands.
QString setAsideMessage(const QString& reason)
{
    return QStringLiteral("「%1」（途中で止まった成績の書き換えを仕上げるためのファイル）は使いません: %2。"
                          "中身はどこにも書き込まず、そのまま残しています。管理者が kanrenzu-tool journal で中身を"
                          "確かめ、kanrenzu-tool journal --discard で空にしてください")
        .arg(rewriteFileName(), reason);
}

} // namespace kz::journal
