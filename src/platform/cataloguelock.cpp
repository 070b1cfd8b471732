#include "platform/cataloguelock.h"

#include "platform/filelock.h"

#include "fieldfile/sharedfile.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace kz {

CatalogueLock::Status PosixCatalogueLock::hold(const QString& lockFile,
                                               const std::function<void()>& work, QString* error)
{
    const auto failed = [&](Status status, int e) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(e));
        return status;
    };
    // Made like any file of the shared folder: never through a link, never a pipe, of the
    // folder's group so that every teacher's account can lock it.
    sharedfile::Failure why;
    const int fd = sharedfile::openOrCreate(lockFile, &why).release();
    if (fd < 0) {
        if (error)
            *error = why.kind == sharedfile::Kind::Regular || why.kind == sharedfile::Kind::Missing
                ? QString::fromLocal8Bit(std::strerror(why.error))
                : why.message;
        return Status::Failed;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); } // closing the descriptor lets the lock go
    } closer{fd};

    QElapsedTimer waited;
    waited.start();
    int turn = 0;
    while (!FileLock::tryAcquire(fd, FileLock::Mode::Exclusive)) {
        const int e = errno;
        if (!FileLock::isContention(e))
            return failed(Status::Failed, e);
        if (waited.elapsed() >= m_patienceMs) {
            if (error)
                *error = QStringLiteral("別のパソコンが目次を記録しているところです。少し待ってから、もう一度「記録」を押してください。");
            return Status::Busy;
        }
        ++turn;
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + (turn * 397) % 2000));
    }
    work();
    return Status::Ok;
}

} // namespace kz
