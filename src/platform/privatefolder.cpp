/*
 * Opens folders only this account may use, and files in them, judging each by what was actually
 * opened rather than by its name. take() makes the folder if asked, opens it without following a
 * link, then checks its type, owner and forbidden mode bits on the open descriptor; open(),
 * prepare() and runtime() call it with different rules. A PrivateFolder owns that descriptor, and
 * openFile() opens names relative to it with openat, so a later swap of the folder's path does not
 * redirect its files.
 */
#include "platform/privatefolder.h"

#include "fieldfile/sharedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kz {
namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Why the folder whose status (seen without following a link) is `st` may not be used; empty
// when it may. `forbidden`: the permission bits that no other account may have.
QString folderRefusal(const struct stat& st, mode_t forbidden)
{
    // Checked in this order so that a link is called a link before its type or owner is looked at.
    // Example: this account's folder with mode 0775 and `forbidden` = S_IWGRP | S_IWOTH is
    // refused, and the message shows "775".
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("フォルダではなくシンボリックリンクです。リンクの先に書き込んでしまわないよう、"
                              "使いません。だれが置いたものか確かめて、取り除いてください");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("フォルダではなく、ほかのものが置かれています。使いません。"
                              "だれが置いたものか確かめて、取り除いてください");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("ほかのアカウント（uid %1）のフォルダです。そのアカウントが置いたものを読み書きして"
                              "しまわないよう、使いません。だれが作ったものか確かめて、取り除いてください")
            .arg(st.st_uid);
    if (st.st_mode & forbidden)
        return QStringLiteral("ほかのアカウントにも開かれたフォルダです（アクセス権 %1）。ほかのアカウントが"
                              "置いたものを読み書きしてしまわないよう、使いません。アクセス権を 700 にしてください")
            .arg(uint(st.st_mode & 0777), 3, 8, QLatin1Char('0'));
    return {};
}

// Why the file `path` whose status is `st` may not be used; empty when it may.
QString fileRefusal(const QString& path, const struct stat& st)
{
    // Odd kinds, as sharedfile judges them, are refused before ownership is looked at.
    const sharedfile::Kind kind = sharedfile::kindOf(st);
    if (sharedfile::isOdd(kind))
        return sharedfile::oddMessage(path, kind);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("%1: ほかのアカウント（uid %2）のファイルです。そのアカウントのファイルを書き換えて"
                              "しまわないよう、使いません。だれが置いたものか確かめて、取り除いてください")
            .arg(path)
            .arg(st.st_uid);
    return {};
}

} // namespace

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept
{
    // The descriptor held so far is closed before taking the other's, and `other` is left not open
    // so that its destructor closes nothing twice.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

PrivateFolder::~PrivateFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

PrivateFolder PrivateFolder::take(const QString& path, bool make, mode_t forbidden, QString* why)
{
    // No trailing "/": it would make the open follow a link in the last place.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QByteArray name = native(clean);
    QString refusal;
    // mkpath makes the parents with the usual mode; only the last folder is made 0700, and EEXIST
    // is let through so an existing one is judged below like any other.
    if (make) {
        QDir().mkpath(QFileInfo(clean).absolutePath());
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
            refusal = QStringLiteral("フォルダを作れません（%1）").arg(sharedfile::errorText(errno));
            if (why)
                *why = refusal;
            return {};
        }
    }
    // The folder opened as it stands under the name, and judged by what was opened: a name
    // swapped for a link after a look would not be followed.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        const int e = errno;
        // A failed open is explained by what lstat sees under the name, so a link or a non-folder
        // gets folderRefusal's message rather than the bare errno.
        if (::lstat(name.constData(), &st) == 0)
            refusal = folderRefusal(st, forbidden);
        if (refusal.isEmpty())
            refusal = e == ENOENT ? QStringLiteral("フォルダがありません")
                                  : QStringLiteral("フォルダを開けません（%1）").arg(sharedfile::errorText(e));
    } else if (::fstat(fd, &st) != 0) {
        refusal = QStringLiteral("フォルダを調べられません（%1）").arg(sharedfile::errorText(errno));
    } else {
        refusal = folderRefusal(st, forbidden);
    }
    if (!refusal.isEmpty()) {
        if (fd >= 0)
            ::close(fd);
        if (why)
            *why = refusal;
        return {};
    }
    // `why` is cleared on success so a caller can test it for emptiness.
    if (why)
        why->clear();
    return PrivateFolder(fd, clean);
}

PrivateFolder PrivateFolder::open(const QString& path, QString* why)
{
    // Only writing by group or others is forbidden here, so this account's 0755 folder is taken.
    return take(path, true, S_IWGRP | S_IWOTH, why);
}

QString PrivateFolder::temporaryPath()
{
    // The effective uid keeps each account's folder apart inside a shared temporary folder.
    return QDir::tempPath() + QStringLiteral("/kanrenzu-%1").arg(::geteuid());
}

PrivateFolder PrivateFolder::runtime(QString* error)
{
    QString told;
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty()) {
        QString why = QStringLiteral("絶対パスではありません");
        if (QDir::isAbsolutePath(session)) {
            // XDG_RUNTIME_DIR is never made, and any group or other permission bit refuses it; its
            // reason is kept in `told` so that a failing fallback reports both.
            PrivateFolder folder = take(session, false, S_IRWXG | S_IRWXO, &why);
            if (folder.isOpen())
                return folder;
        }
        told = QStringLiteral("%1（XDG_RUNTIME_DIR）: %2").arg(session, why);
    }
    const QString temporary = temporaryPath();
    QString why;
    PrivateFolder folder = open(temporary, &why);
    if (!folder.isOpen() && error)
        *error = (told.isEmpty() ? QString() : told + u'\n') + temporary + QStringLiteral(": ") + why;
    return folder;
}

QString PrivateFolder::prepare(const QString& path)
{
    QString why;
    // The folder opened here is closed again when the temporary goes out of scope; only the reason
    // is kept.
    open(path, &why);
    return why;
}

int PrivateFolder::openFile(const QString& name, QString* error) const
{
    const QString path = m_path + u'/' + name;
    const QByteArray local = native(name);
    // Never a link followed, never a wait on a pipe, never a terminal taken.
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    // An exclusive create first; if the name exists, a plain open; if that finds it gone (removed
    // between the two opens), another round, three at most.
    for (int tries = 0; fd < 0 && tries < 3; ++tries) {
        fd = ::openat(m_fd, local.constData(), kFlags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST)
            break;
        fd = ::openat(m_fd, local.constData(), kFlags);
        if (fd >= 0 || errno != ENOENT)
            break; // else it went between the two opens: made again
    }
    struct stat st {};
    QString refusal;
    if (fd < 0) {
        const int e = errno;
        // As in take(), a failed open is explained from the entry itself, not followed, so a link
        // or a pipe gets fileRefusal's message.
        if (::fstatat(m_fd, local.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            refusal = fileRefusal(path, st);
        if (refusal.isEmpty())
            refusal = QStringLiteral("%1: 開けません（%2）").arg(path, sharedfile::errorText(e));
    } else if (::fstat(fd, &st) != 0) {
        refusal = QStringLiteral("%1: 調べられません（%2）").arg(path, sharedfile::errorText(errno));
    } else {
        // A file just opened or created is judged by its descriptor, so what is checked is exactly
        // what is returned.
        refusal = fileRefusal(path, st);
    }
    if (!refusal.isEmpty()) {
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = refusal;
        return -1;
    }
    return fd;
}

} // namespace kz
