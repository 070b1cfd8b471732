#pragma once
// The single-instance check: a lock held by the running program for its program folder. The
// lock lives in the kernel's table of open files, so an instance that is killed or crashes
// leaves nothing behind that could refuse the next start.

#include <QString>
#include <memory>

namespace kz {

class PrivateFolder;

class SingleInstance {
public:
    enum class Outcome {
        Acquired,       // this process now holds the lock
        HeldByAnother,  // a live instance holds it
        Failed,         // the lock file could not be made or locked; `error` says why
    };

    // Takes the lock for `key` (the program folder) in the runtime folder of this account
    // (PrivateFolder::runtime). Returns null when another live instance holds it (outcome
    // HeldByAnother) or when the lock cannot be taken at all (outcome Failed, with a Japanese
    // message in `error`), also when the folder or the file under the lock's name is not this
    // account's own: nothing there is then written.
    static std::unique_ptr<SingleInstance> acquire(const QString& key, QString* error = nullptr,
                                                   Outcome* outcome = nullptr);
    // The same with the lock file in `folder`, taken as PrivateFolder::open takes it.
    static std::unique_ptr<SingleInstance> acquireIn(const QString& folder, const QString& key,
                                                     QString* error = nullptr,
                                                     Outcome* outcome = nullptr);

    // The lock file used for `key` in `folder`.
    static QString lockFilePath(const QString& folder, const QString& key);

    ~SingleInstance(); // releases the lock
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    const QString& lockFile() const { return m_path; }

private:
    static std::unique_ptr<SingleInstance> lockIn(const PrivateFolder& folder, const QString& key,
                                                  QString* error, Outcome* outcome);
    SingleInstance(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd;
    QString m_path;
};

} // namespace kz
