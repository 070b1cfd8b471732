#include "platform/singleinstance.h"

#include "platform/privatefolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kz {
namespace {

QString systemMessage(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

void setOutcome(SingleInstance::Outcome* outcome, SingleInstance::Outcome value)
{
    if (outcome)
        *outcome = value;
}

} // namespace

QString SingleInstance::lockFilePath(const QString& folder, const QString& key)
{
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(key).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(folder).filePath(QStringLiteral("kanrenzu-%1.lock").arg(QString::fromLatin1(hash.left(24))));
}

std::unique_ptr<SingleInstance> SingleInstance::acquire(const QString& key, QString* error,
                                                        Outcome* outcome)
{
    QString why;
    const PrivateFolder folder = PrivateFolder::runtime(&why);
    if (!folder.isOpen()) {
        if (error)
            *error = why;
        setOutcome(outcome, Outcome::Failed);
        return nullptr;
    }
    return lockIn(folder, key, error, outcome);
}

std::unique_ptr<SingleInstance> SingleInstance::acquireIn(const QString& folderPath, const QString& key,
                                                          QString* error, Outcome* outcome)
{
    QString why;
    const PrivateFolder folder = PrivateFolder::open(folderPath, &why);
    if (!folder.isOpen()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(folderPath, why);
        setOutcome(outcome, Outcome::Failed);
        return nullptr;
    }
    return lockIn(folder, key, error, outcome);
}

std::unique_ptr<SingleInstance> SingleInstance::lockIn(const PrivateFolder& folder, const QString& key,
                                                       QString* error, Outcome* outcome)
{
    const QString path = lockFilePath(folder.path(), key);
    // Made new, or this account's own plain file: a link, a pipe, a hard link or another
    // account's file under the name is refused and left as it is. Close-on-exec: the launcher
    // started on leaving must not inherit (and keep) the lock.
    QString why;
    const int fd = folder.openFile(QFileInfo(path).fileName(), &why);
    if (fd < 0) {
        if (error)
            *error = why;
        setOutcome(outcome, Outcome::Failed);
        return nullptr;
    }
    // An open file description lock: it conflicts with every other open of the file, in this
    // process or another, and goes away with the last descriptor of this open, also when the
    // process dies.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EAGAIN || err == EACCES) {
            if (error)
                error->clear();
            setOutcome(outcome, Outcome::HeldByAnother);
        } else {
            if (error)
                *error = QStringLiteral("%1: 二重起動を確かめるロックを掛けられません（%2）")
                             .arg(path, systemMessage(err));
            setOutcome(outcome, Outcome::Failed);
        }
        return nullptr;
    }
    // The process number, for whoever looks at the file; the lock alone decides.
    // The file is this account's own (openFile), so it may be cut and written.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    if (error)
        error->clear();
    setOutcome(outcome, Outcome::Acquired);
    return std::unique_ptr<SingleInstance>(new SingleInstance(fd, path));
}

SingleInstance::~SingleInstance()
{
    // Closing the only descriptor of the open file description releases the lock. The file
    // stays: removing it here could race with a starting instance that has it open already.
    ::close(m_fd);
}

} // namespace kz
