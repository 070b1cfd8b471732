#pragma once
// Folders of this account alone, for what the program makes outside the school's shared
// folders: the runtime folder (the single-instance lock, kanrenzu-tool-pages' runtime folder) and
// the folder of the records kept on this PC.
//
// Another account may put a link, a named pipe, a hard link, a file or a folder of its own under
// a name in any folder it may write (/tmp, $TMPDIR, a runtime folder left open), and the kernel's
// link protection is not on everywhere: a teacher's or root's start would then cut or write a
// file of the school's, or of root's. So a folder is used only when, seen without following a
// link, it is a folder of this account (the effective uid) that no other account may write; one
// that is missing is made 0700, and one that is not so is never used, and said why. A file in it
// is opened without following a link and without waiting on a pipe, created exclusively when
// new, and used only when it is a plain file of this account with one name.

#include <QString>
#include <sys/types.h>

namespace kz {

class PrivateFolder {
public:
    PrivateFolder() = default;
    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    // `path`, made 0700 when missing (the folders above it as usual), when it is a folder of this
    // account that neither its group nor the others may write. Otherwise not open, with the
    // reason in `why` (Japanese, without the path).
    static PrivateFolder open(const QString& path, QString* why);
    // The runtime folder: $XDG_RUNTIME_DIR when it is a folder of this account that nobody else
    // may use (mode 0700, as a session makes it); otherwise temporaryPath() as open() takes it.
    // Not open when neither may be used, with a message naming both in `error`.
    static PrivateFolder runtime(QString* error);
    // "kanrenzu-<uid>" in the temporary folder ($TMPDIR, else /tmp).
    static QString temporaryPath();
    // Makes `path` as open() does and says why it may not be used; empty when it may be.
    static QString prepare(const QString& path);

    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    // Opens `name` of this folder for reading and writing, closed on exec: created new (mode
    // 0600) when missing, else only when it is a plain file of this account with one name.
    // -1 with a message naming the file in `error` otherwise.
    int openFile(const QString& name, QString* error) const;

private:
    PrivateFolder(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    static PrivateFolder take(const QString& path, bool make, mode_t forbidden, QString* why);

    int m_fd = -1; // the folder itself, so that its files are opened in it whatever its name becomes
    QString m_path;
};

} // namespace kz
