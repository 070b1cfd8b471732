#include "platform/filelock.h"

#include "fieldfile/sharedfile.h"
#include "config/configuration.h"
#include "platform/account.h"
#include "platform/journaltrust.h"
#include "platform/rewritejournal.h"
#include "results/auditlog.h"
#include "results/recordedit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <future>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kz {
namespace {

bool setLock(int fd, short type, int command, qint64 start = 0, qint64 length = 0)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(length); // 0: to the end of the file, however long it grows
    fl.l_pid = 0; // must be 0 for open-file-description locks
    for (;;) {
        if (::fcntl(fd, command, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

QString systemError(int error)
{
    return sharedfile::errorText(error);
}

// Closes the descriptor (which also lets the lock go) when the operation ends.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool folderExists(const QString& path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

bool readFully(int fd, char* out, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        size -= n;
        offset += n;
    }
    return true;
}

// A read of a long file goes into fresh memory, which the system would hand over a small page at
// a time, one fault each; asked for large pages, it takes a few hundred faults instead of tens of
// thousands. A buffer too short for them (the recent records the counts fold, under a megabyte)
// has its small pages made in one call instead, about half the time of faulting them in one by
// one. Hints only: where the system has neither, nothing changes.
void preferLargePages(char* buffer, qint64 size)
{
    constexpr qint64 kLarge = qint64(2) << 20;
    if (size < 2 * kLarge) {
#ifdef MADV_POPULATE_WRITE
        constexpr quintptr kPage = 4096;
        const auto start = reinterpret_cast<quintptr>(buffer);
        const quintptr first = (start + kPage - 1) & ~(kPage - 1);
        const quintptr end = (start + quintptr(size)) & ~(kPage - 1);
        if (end > first)
            ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
        return;
    }
    const auto start = reinterpret_cast<quintptr>(buffer);
    const quintptr first = (start + kLarge - 1) & ~quintptr(kLarge - 1);
    const quintptr end = (start + quintptr(size)) & ~quintptr(kLarge - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// Every write of a shared file goes through the one checked device layer.
bool writeFully(int fd, const char* in, qint64 size, qint64 offset)
{
    return sharedfile::writeAll(fd, in, size, offset);
}

// The data lock and the gate of PosixRecordStore.
bool tryData(int fd, short type)
{
    return setLock(fd, type, F_OFD_SETLK, 0, PosixRecordStore::kGate);
}
bool tryGate(int fd, short type)
{
    return setLock(fd, type, F_OFD_SETLK, PosixRecordStore::kGate, 1);
}
void openGate(int fd)
{
    setLock(fd, F_UNLCK, F_OFD_SETLK, PosixRecordStore::kGate, 1);
}

// A short pause between two tries, a little different each time so that tries spread out.
void breathe(int& turn)
{
    ++turn;
    std::this_thread::sleep_for(std::chrono::microseconds(500 + (turn * 397) % 1500));
}

// True when `fd` is still the file that `path` names: a rewrite puts a new file in place of
// the old one, and whoever opened the old one must go to the new one.
bool isCurrent(int fd, const QString& path)
{
    struct stat open {}, named {};
    if (::fstat(fd, &open) != 0)
        return true; // nothing to compare: the work on it reports the error
    if (::lstat(QFile::encodeName(path).constData(), &named) != 0)
        return errno != ENOENT; // removed: whoever comes next makes it anew
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

constexpr int kRenameTries = 3;

bool unreachableError(int e)
{
    return e == ENOENT || e == ENOTDIR || e == EHOSTDOWN || e == EHOSTUNREACH || e == ENOTCONN
        || e == ESTALE || e == ETIMEDOUT;
}

// A file of the results folder that could not be opened or made: an odd object under its name
// is a failure named in the message, a folder out of reach is NotFound.
RecordStore::Status openFailed(const sharedfile::Failure& why, QString* error)
{
    const bool system = why.kind == sharedfile::Kind::Regular || why.kind == sharedfile::Kind::Missing;
    if (error)
        *error = system ? systemError(why.error) : why.message;
    return system && unreachableError(why.error) ? RecordStore::Status::NotFound : RecordStore::Status::Failed;
}

class PosixLocked final : public RecordStore::Locked {
public:
    PosixLocked(int fd, const QString& path, bool sync) : m_fd(fd), m_path(path), m_sync(sync) {}

    qint64 length() override
    {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            fail(QStringLiteral("成績ファイルの長さがわかりません"));
        return st.st_size;
    }
    QByteArray readAt(qint64 offset, qint64 size) override
    {
        const qint64 available = std::max<qint64>(0, std::min(size, length() - offset));
        QByteArray out(available, Qt::Uninitialized);
        preferLargePages(out.data(), available); // a correction reads the whole file
        if (!readFully(m_fd, out.data(), available, offset))
            fail(QStringLiteral("成績ファイルを読めません"));
        return out;
    }
    void writeAt(qint64 offset, const QByteArray& bytes) override
    {
        const qint64 before = length();
        if (!writeFully(m_fd, bytes.constData(), bytes.size(), offset)) {
            // An append that did not land whole (a full disk) is taken back, so that no part of
            // a record is left at the end of the file.
            const int e = errno;
            if (offset >= before && ::ftruncate(m_fd, off_t(before)) == 0)
                ::fdatasync(m_fd);
            errno = e;
            fail(QStringLiteral("成績ファイルに書き込めません"));
        }
        if (m_sync && !sharedfile::syncData(m_fd)) {
            // Not known to be on the disk: taken back, and told as not written.
            const int e = errno;
            if (offset >= before)
                ::ftruncate(m_fd, off_t(before));
            errno = e;
            fail(QStringLiteral("成績ファイルを保存しきれません"));
        }
    }
    std::optional<QByteArray> readBeside(const QString& fileName) override
    {
        sharedfile::Failure why;
        std::optional<QByteArray> bytes = sharedfile::readFile(besidePath(fileName), &why);
        if (!bytes && why.kind != sharedfile::Kind::Missing)
            throw DataError(besidePath(fileName), QString(), why.message);
        return bytes;
    }
    void writeBeside(const QString& fileName, const QByteArray& bytes) override
    {
        QString error;
        if (!sharedfile::replaceFile(besidePath(fileName), bytes, &error))
            throw DataError(besidePath(fileName), QString(),
                            QStringLiteral("成績ファイルの横にファイルを作れません: %1").arg(error));
    }

private:
    [[noreturn]] void fail(const QString& what)
    {
        throw DataError(m_path, QString(), what + QStringLiteral(": ") + systemError(errno));
    }
    QString besidePath(const QString& fileName) const
    {
        return QFileInfo(m_path).absoluteDir().filePath(fileName);
    }
    int m_fd;
    QString m_path;
    bool m_sync;
};

QString journalPathBeside(const QString& resultsPath)
{
    return QFileInfo(resultsPath).absoluteDir().filePath(rewriteFileName());
}

bool emptyJournal(int fd)
{
    return sharedfile::cutTo(fd, 0) && sharedfile::syncData(fd);
}

QString changeLogBeside(const QString& resultsPath)
{
    const QFileInfo info(resultsPath);
    return info.absoluteDir().filePath(auditLogName(info.fileName()));
}

// What the journal open as `journalFd` means for the results file `resultsPath` open as `fileFd`
// (journaltrust.h).
journal::Verdict judgeFor(int journalFd, const QString& resultsPath, int fileFd)
{
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(resultsPath).absolutePath()).constData(), &folder) != 0)
        return {};
    return journal::judge(journalFd, folder, QFileInfo(resultsPath).fileName(), fileFd, [&] {
        return sharedfile::readFile(changeLogBeside(resultsPath), nullptr).value_or(QByteArray());
    });
}

// The new content of `resultsPath` (open as `fileFd`) when the folder's journal is due for it
// and to be followed.
std::optional<QByteArray> journalDueFor(const QString& resultsPath, int fileFd)
{
    const QString journalPath = journalPathBeside(resultsPath);
    const sharedfile::Look look = sharedfile::look(journalPath);
    if (look.kind != sharedfile::Kind::Regular || look.size == 0)
        return std::nullopt;
    const sharedfile::File j = sharedfile::openExisting(journalPath, sharedfile::Access::Read, nullptr);
    if (!j.isOpen())
        return std::nullopt;
    journal::Verdict v = judgeFor(j.fd(), resultsPath, fileFd);
    if (v.kind != journal::Verdict::Kind::Follow)
        return std::nullopt;
    if (v.due.whole())
        return std::move(v.due.content);
    // The bytes the patch leaves as they are stand in the file already.
    const std::optional<QByteArray> file = sharedfile::readAll(fileFd);
    return file ? v.due.newContent(*file) : std::nullopt;
}

// The largest results file of `folder`: a leftover of a rewrite is compared with them only when
// it is no longer than one of them and a record.
qint64 largestResultsFile(const QString& folder)
{
    qint64 largest = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("成績累積データ*.dat")}, QDir::Files))
        if (AppPaths::isResultsFileName(name))
            largest = std::max(largest, sharedfile::look(dir.filePath(name)).size);
    return largest;
}

// The folder's journal while this program holds its lock.
class PosixRewriting final : public RecordStore::Rewriting {
public:
    PosixRewriting(int fd, const QString& path, PosixRecordStore& store) : m_fd(fd), m_path(path), m_store(store) {}

    // The rewrite stopped before its new content was due: what it wrote is dropped.
    void abandon()
    {
        if (m_written && !m_spent)
            empty();
    }

    QByteArray leftover() override
    {
        if (m_spent)
            return {};
        struct stat js {}, folder {};
        if (::fstat(m_fd, &js) != 0)
            fail(QStringLiteral("書き換え用のファイルを読めません"));
        if (js.st_size == 0)
            return {};
        if (::stat(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), &folder) != 0)
            fail(QStringLiteral("成績ファイルのフォルダを確かめられません"));
        // Written by an account that may not correct: not read, not followed, not kept elsewhere.
        if (const auto why = journal::distrust(js, folder))
            throw DataError(m_path, QString(), journal::setAsideMessage(*why));
        QByteArray first(std::min<qint64>(js.st_size, journal::kHeadBytes), Qt::Uninitialized);
        if (!readFully(m_fd, first.data(), first.size(), 0))
            fail(QStringLiteral("書き換え用のファイルを読めません"));
        const journal::Head head = journal::readHead(first, js.st_size);
        switch (head.kind) {
        case journal::Parsed::Kind::Empty:
            return {};
        case journal::Parsed::Kind::Torn:
            if (!emptyJournal(m_fd))
                fail(QStringLiteral("書き換え用のファイルを空にできません"));
            return {};
        case journal::Parsed::Kind::Due:
            finishDue(head);
            return {};
        case journal::Parsed::Kind::Raw:
        case journal::Parsed::Kind::Prepared:
        case journal::Parsed::Kind::Damaged:
            break;
        }
        // Compared with the folder's results files (settleLeftover), so never longer than one of
        // them and a record: what is longer was made by no correction.
        const qint64 limit = largestResultsFile(QFileInfo(m_path).absolutePath()) + ResultRecord::kSize
            + journal::kPatchHeaderSize;
        if (js.st_size > limit)
            throw DataError(m_path, QString(),
                            journal::setAsideMessage(QStringLiteral("%1 バイトあり、どの成績ファイルの書き換えよりも大きすぎます")
                                                         .arg(js.st_size)));
        const std::optional<QByteArray> bytes = sharedfile::readAll(m_fd);
        if (!bytes)
            fail(QStringLiteral("書き換え用のファイルを読めません"));
        const journal::Parsed j = journal::parse(*bytes);
        if (j.kind == journal::Parsed::Kind::Raw || (j.kind == journal::Parsed::Kind::Prepared && j.whole()))
            return j.content; // a complete new file that never reached its place
        if (j.kind == journal::Parsed::Kind::Prepared && AppPaths::isResultsFileName(j.target)) {
            // A patch that never reached its file: the new content it stood for, from that file
            // (the rewrite had not begun to write over it).
            const std::optional<QByteArray> file = sharedfile::readFile(besideJournal(j.target), nullptr);
            if (file)
                if (std::optional<QByteArray> content = j.newContent(*file))
                    return std::move(*content);
        }
        return *bytes; // not to be written anywhere: kept aside whole
    }

    void clearLeftover(const QString& keepAs) override
    {
        if (!keepAs.isEmpty()) {
            const QByteArray bytes = leftover();
            const QString kept = QFileInfo(m_path).absoluteDir().filePath(keepAs);
            sharedfile::Failure why;
            if (!sharedfile::createFile(kept, bytes, &why))
                throw DataError(kept, QString(),
                                QStringLiteral("書き換えの途中で残ったファイルを移せません: ") + why.message);
        }
        if (!emptyJournal(m_fd))
            fail(QStringLiteral("書き換え用のファイルを空にできません"));
        m_written = false;
    }

    void write(const QString& resultsPath, qint64 at, const std::vector<QByteArrayView>& pieces,
               qint64 newLength) override
    {
        if (m_spent || !leftover().isEmpty())
            throw DataError(m_path, QString(),
                            QStringLiteral("書き換え用のファイルが空ではないため、上書きしません"));
        journal::Checksum sum;
        qint64 size = 0;
        for (const QByteArrayView piece : pieces) {
            sum.add(piece);
            size += piece.size();
        }
        const QString target = QFileInfo(resultsPath).fileName();
        QByteArray header = journal::preparedHeader(at, size, newLength, sum.value(), target);
        if (header.isEmpty() || journalPathBeside(resultsPath) != QFileInfo(m_path).absoluteFilePath())
            throw DataError(resultsPath, QString(), QStringLiteral("この成績ファイルはここで書き換えられません"));
        // A journal cut short anywhere reads as torn: its header's checksum or its patch's fails.
        bool ok = sharedfile::writeAll(m_fd, header, 0);
        qint64 offset = journal::kPatchHeaderSize;
        for (const QByteArrayView piece : pieces) {
            ok = ok && sharedfile::writeAll(m_fd, piece.data(), piece.size(), offset);
            offset += piece.size();
        }
        ok = ok && sharedfile::syncData(m_fd);
        if (!ok) {
            const int e = errno;
            empty();
            errno = e;
            fail(QStringLiteral("新しい成績ファイルを書ききれません"));
        }
        m_header = std::move(header);
        m_target = target;
        m_pieces = pieces;
        m_at = at;
        m_size = size;
        m_newLength = newLength;
        m_written = true;
    }

    void putInPlace(const QString& resultsPath, QByteArrayView present, const std::function<void()>& meanwhile) override
    {
        if (m_spent || !m_written)
            throw DataError(m_path, QString(), QStringLiteral("新しい成績ファイルがまだ書かれていません"));
        const int fd = m_store.heldDescriptor(resultsPath);
        if (fd < 0 || QFileInfo(resultsPath).fileName() != m_target
            || journalPathBeside(resultsPath) != QFileInfo(m_path).absoluteFilePath())
            throw DataError(resultsPath, QString(),
                            QStringLiteral("成績ファイルを押さえないまま書き換えようとしました"));
        // What the patch will write over, to put back should the writing fail.
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int e = errno;
            empty();
            errno = e;
            fail(QStringLiteral("成績ファイルを読めません"));
        }
        const qint64 oldLength = st.st_size;
        const qint64 end = oldLength == m_newLength ? m_at + m_size : oldLength;
        const qint64 presentEnd = m_at + present.size(); // the end of the whole records read
        const bool fits = presentEnd <= oldLength && (m_at + m_size == m_newLength || oldLength >= m_newLength);
        // What the patch writes over, to put back should the writing fail: the bytes read, and
        // beyond the whole records (a record cut short) what is there now.
        const QByteArrayView held = fits ? present.first(std::min(end, presentEnd) - m_at) : QByteArrayView();
        QByteArray beyond(fits ? std::max<qint64>(0, end - presentEnd) : 0, Qt::Uninitialized);
        if (!fits || !readFully(fd, beyond.data(), beyond.size(), presentEnd)) {
            const int e = fits ? errno : EIO; // not the file the new content was made from
            empty();
            errno = e;
            fail(QStringLiteral("成績ファイルを読めません"));
        }
        // From here the journal is due: whoever takes the file next finishes it.
        if (!sharedfile::writeAll(m_fd, journal::dueMark(m_header), journal::kDueOffset) || !sharedfile::syncData(m_fd)) {
            const int e = errno;
            empty();
            errno = e;
            fail(QStringLiteral("新しい成績ファイルを書ききれません"));
        }
        if (!writePatch(fd, oldLength)) {
            const int e = errno;
            // Put the old bytes back (the disk had room for them); failing that, the journal
            // stays due and the next program to take the file finishes the rewrite.
            if (restore(fd, held, beyond, oldLength))
                empty();
            else
                m_spent = true;
            throw DataError(resultsPath, QString(),
                            QStringLiteral("成績ファイルを書き換えられません: %1")
                                .arg(sharedfile::errorText(e)));
        }
        m_spent = true;
        // The file holds the new content; a journal left due (emptying it failed) is finished
        // again, to the same content, by whoever takes the file next.
        if (!meanwhile) {
            emptyJournal(m_fd);
            return;
        }
        std::future<bool> emptied = std::async(std::launch::async, [fd = m_fd] { return emptyJournal(fd); });
        meanwhile(); // the journal is emptied meanwhile, whatever it throws
        emptied.wait();
    }

private:
    [[noreturn]] void fail(const QString& what)
    {
        throw DataError(m_path, QString(), what + QStringLiteral(": ") + sharedfile::errorText(errno));
    }
    QString besideJournal(const QString& name) const
    {
        return QFileInfo(m_path).absoluteDir().filePath(name);
    }
    // Back to empty after a failure: what was written is no leftover of a rewrite cut short.
    void empty()
    {
        emptyJournal(m_fd);
        m_written = false;
    }
    // The patch written over the results file `fd` (from the bytes the journal was written from,
    // which are the journal's), the file cut to its new length and flushed. False with errno set.
    bool writePatch(int fd, qint64 oldLength)
    {
        qint64 offset = m_at;
        for (const QByteArrayView piece : m_pieces) {
            if (!sharedfile::writeAll(fd, piece.data(), piece.size(), offset))
                return false;
            offset += piece.size();
        }
        if (oldLength > m_newLength && !sharedfile::cutTo(fd, m_newLength))
            return false;
        return sharedfile::syncData(fd);
    }
    // The bytes `held` and `beyond` back at the patch's place and the file at `oldLength` again,
    // flushed.
    bool restore(int fd, QByteArrayView held, const QByteArray& beyond, qint64 oldLength)
    {
        if (!sharedfile::writeAll(fd, held.data(), held.size(), m_at)
            || !sharedfile::writeAll(fd, beyond, m_at + held.size()))
            return false;
        return sharedfile::cutTo(fd, oldLength) && sharedfile::syncData(fd);
    }
    // Finishes the due journal of head `head` over the results file it names, waiting a little
    // while another program holds that file; afterwards the journal is empty. A journal that is
    // not to be followed (journaltrust.h) is set aside: DataError, and it stays as it is.
    void finishDue(const journal::Head& head)
    {
        const auto setAside = [&](const QString& why) {
            throw DataError(m_path, QString(), journal::setAsideMessage(why));
        };
        if (!AppPaths::isResultsFileName(head.target))
            setAside(QStringLiteral("成績ファイルでないもの（%1）を書き換えようとしています").arg(head.target));
        const QString path = besideJournal(head.target);
        // A journal never makes a file: a rewrite of one that is no longer there is left alone.
        const sharedfile::Look target = sharedfile::look(path);
        if (target.kind == sharedfile::Kind::Missing)
            setAside(QStringLiteral("書き換える成績ファイル「%1」がありません").arg(head.target));
        QString error;
        for (int tries = 0; tries < 8; ++tries) {
            const RecordStore::Status s =
                m_store.lockExclusive(path, [](RecordStore::Locked&) {}, &error, m_fd);
            if (s == RecordStore::Status::Ok)
                break;
            if (s != RecordStore::Status::Busy)
                throw DataError(path, QString(),
                                QStringLiteral("書き換えの途中で止まった成績ファイルを仕上げられません: %1").arg(error));
        }
        struct stat js {};
        if (::fstat(m_fd, &js) != 0 || js.st_size != 0) {
            // Not finished: set aside, or the file stayed busy. Say which.
            const sharedfile::File file = sharedfile::openExisting(path, sharedfile::Access::Read, nullptr);
            const journal::Verdict v = file.isOpen() ? judgeFor(m_fd, path, file.fd()) : journal::Verdict{};
            if (v.kind == journal::Verdict::Kind::SetAside)
                setAside(v.reason);
            throw DataError(path, QString(),
                            QStringLiteral("書き換えの途中で止まった成績ファイルを仕上げられません: %1")
                                .arg(error.isEmpty() ? QStringLiteral("ほかのパソコンが使い続けています") : error));
        }
    }

    int m_fd;
    QString m_path;
    PosixRecordStore& m_store;
    QByteArray m_header; // of the journal written
    QString m_target;    // the file name it names
    std::vector<QByteArrayView> m_pieces; // its patch, as the caller holds it until putInPlace
    qint64 m_at = 0;
    qint64 m_size = 0;
    qint64 m_newLength = 0;
    bool m_written = false;
    bool m_spent = false;
};

} // namespace

bool FileLock::acquire(int fd, Mode mode)
{
    return setLock(fd, mode == Mode::Shared ? F_RDLCK : F_WRLCK, F_OFD_SETLKW);
}

bool FileLock::tryAcquire(int fd, Mode mode)
{
    return setLock(fd, mode == Mode::Shared ? F_RDLCK : F_WRLCK, F_OFD_SETLK);
}

bool FileLock::release(int fd)
{
    return setLock(fd, F_UNLCK, F_OFD_SETLK);
}

bool FileLock::isContention(int error)
{
    return error == EAGAIN || error == EACCES;
}

namespace {

// The span of the last `lastRecords` records (all of them when <= 0).
std::pair<qint64, qint64> lastOf(qint64 recordCount, qint64 lastRecords)
{
    const qint64 first = (lastRecords > 0 && recordCount > lastRecords) ? recordCount - lastRecords : 0;
    return {first, recordCount - first};
}

} // namespace

RecordStore::Window PosixRecordStore::read(const QString& path, qint64 lastRecords)
{
    return readSpan(path, [lastRecords](qint64 recordCount) { return lastOf(recordCount, lastRecords); });
}

RecordStore::Window PosixRecordStore::readInto(const QString& path, qint64 lastRecords, QByteArray buffer)
{
    return readSpan(
        path, [lastRecords](qint64 recordCount) { return lastOf(recordCount, lastRecords); },
        std::move(buffer));
}

RecordStore::Window PosixRecordStore::readFrom(const QString& path, qint64 first, qint64 count)
{
    return readSpan(path, [first, count](qint64 recordCount) {
        const qint64 from = std::clamp<qint64>(first - 1, 0, recordCount);
        return std::pair<qint64, qint64>(from, std::clamp<qint64>(count, 0, recordCount - from));
    });
}

RecordStore::Window PosixRecordStore::readSpan(const QString& path, const Span& span, QByteArray buffer)
{
    Window w;
    Fd f;
    QElapsedTimer waited;
    waited.start();
    bool gate = false;
    int turn = 0;
    bool finished = false;
    std::optional<QByteArray> dueContent;
    for (;;) {
        if (f.fd < 0) {
            sharedfile::Failure why;
            // A moment without the name is another PC's rewrite renaming its new file in place.
            f.fd = sharedfile::openExisting(path, sharedfile::Access::Read, &why, kRenameTries).release();
            if (f.fd < 0) {
                const int e = why.error;
                if (why.kind == sharedfile::Kind::Missing && folderExists(path))
                    return w; // not written yet: no records
                // The folder is gone or the share behind it does not answer (a server restarting).
                w.status = why.kind == sharedfile::Kind::Regular && unreachableError(e) ? Status::NotFound
                         : why.kind == sharedfile::Kind::Missing                   ? Status::NotFound
                                                                                   : Status::Failed;
                w.error = why.kind == sharedfile::Kind::Regular ? systemError(e) : why.message;
                return w;
            }
            gate = false;
        }
        // Holding the gate, wait for the appends under way; give up after a moment.
        if (!gate)
            gate = tryGate(f.fd, F_RDLCK);
        if (gate && tryData(f.fd, F_RDLCK)) {
            if (!isCurrent(f.fd, path)) {
                // A rewrite put a new file in place while this one waited: read the new one.
                ::close(f.fd);
                f.fd = -1;
                continue;
            }
            const std::optional<QByteArray> due = journalDueFor(path, f.fd);
            if (!due)
                break;
            // A rewrite of this file was cut short: it is finished (under the exclusive lock)
            // before the file is read. A program that may not finish it reads what the file
            // is to hold.
            ::close(f.fd);
            f.fd = -1;
            QString why;
            const Status s = finished || m_readOnly ? Status::Failed : exclusive(path, [](Locked&) {}, &why);
            finished = true;
            if (s == Status::Ok)
                continue;
            if (s == Status::Busy) {
                w.status = Status::Busy;
                w.error = why;
                return w;
            }
            dueContent = due;
            break;
        }
        const int e = errno;
        if (!FileLock::isContention(e)) {
            w.status = Status::Failed;
            w.error = systemError(e);
            return w;
        }
        if (waited.elapsed() >= kPatienceMs) {
            w.status = Status::Busy;
            w.error = systemError(e);
            return w;
        }
        breathe(turn);
    }
    if (dueContent) {
        const qint64 length = dueContent->size();
        w.recordCount = length / ResultRecord::kSize;
        w.trailingBytes = length % ResultRecord::kSize;
        const auto [first, count] = span(w.recordCount);
        w.firstRecord = first + 1;
        w.bytes = dueContent->mid(first * ResultRecord::kSize, count * ResultRecord::kSize);
        return w;
    }
    openGate(f.fd);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        w.status = Status::Failed;
        w.error = systemError(errno);
        return w;
    }
    const qint64 length = st.st_size;
    w.recordCount = length / ResultRecord::kSize;
    w.trailingBytes = length % ResultRecord::kSize;
    const auto [first, count] = span(w.recordCount);
    w.firstRecord = first + 1;
    const qint64 bytes = count * ResultRecord::kSize;
    w.bytes = std::move(buffer); // its room, when it has enough and is nobody else's, is reused
    const char* const room = w.bytes.constData();
    w.bytes.resize(bytes);
    if (w.bytes.constData() != room) // fresh memory; reused room has its pages already
        preferLargePages(w.bytes.data(), bytes);
    if (!readFully(f.fd, w.bytes.data(), bytes, first * ResultRecord::kSize)) {
        w.status = Status::Failed;
        w.error = errno ? systemError(errno) : QStringLiteral("ファイルが途中で短くなりました");
        w.bytes.clear();
    }
    return w;
}

RecordStore::Status PosixRecordStore::exclusive(const QString& path, const LockedWork& work,
                                                QString* error)
{
    if (m_readOnly) {
        if (error)
            *error = QStringLiteral("読むだけの確認では書き込みません");
        return Status::Failed;
    }
    // Inside a rewrite this program holds the journal already.
    const bool inRewrite = m_journalFd >= 0 && journalPathBeside(path) == m_journalPath;
    return lockExclusive(path, work, error, inRewrite ? m_journalFd : -1);
}

int PosixRecordStore::heldDescriptor(const QString& path) const
{
    return m_heldFd >= 0 && QFileInfo(path).absoluteFilePath() == m_heldPath ? m_heldFd : -1;
}

PosixRecordStore::Replay PosixRecordStore::finishJournal(int fd, const QString& path, int heldJournal,
                                                         QString* error)
{
    const auto failed = [&](const QString& what, int e) {
        if (error)
            *error = what + QStringLiteral(": ") + sharedfile::errorText(e);
        return Replay::Failed;
    };
    const QString name = QFileInfo(path).fileName();
    const QString journalPath = journalPathBeside(path);
    sharedfile::File own;
    int j = heldJournal;
    if (j < 0) {
        // Nothing to look at unless a plain file with something in it is there; an odd object
        // under the name is no journal of this program's (the rewrites refuse it).
        const sharedfile::Look look = sharedfile::look(journalPath);
        if (look.kind != sharedfile::Kind::Regular || look.size == 0)
            return Replay::Nothing;
        // Whether it concerns this file at all, and is to be followed, is seen reading it.
        const sharedfile::File peek = sharedfile::openExisting(journalPath, sharedfile::Access::Read, nullptr);
        if (!peek.isOpen())
            return Replay::Nothing;
        const journal::Verdict first = judgeFor(peek.fd(), path, fd);
        if (first.kind != journal::Verdict::Kind::Follow && first.kind != journal::Verdict::Kind::Spent)
            return Replay::Nothing; // a journal set aside is no instruction: the file is used as it is
        // A journal due for this file that this program cannot empty must not be finished:
        // finished twice, it would undo the appends made in between.
        sharedfile::Failure why;
        own = sharedfile::openExisting(journalPath, sharedfile::Access::ReadWrite, &why);
        if (!own.isOpen())
            return failed(QStringLiteral("書き換えの途中で止まったこのファイルを仕上げるための「%1」に書き込めません")
                              .arg(rewriteFileName()),
                          why.error);
        if (!tryData(own.fd(), F_WRLCK)) {
            const int e = errno;
            return FileLock::isContention(e) ? Replay::Busy : failed(rewriteFileName(), e);
        }
        j = own.fd();
    }
    // Judged again under the journal's lock: another program may have finished it meanwhile.
    const journal::Verdict v = judgeFor(j, path, fd);
    if (v.kind != journal::Verdict::Kind::Follow && v.kind != journal::Verdict::Kind::Spent)
        return Replay::Nothing;
    if (v.kind == journal::Verdict::Kind::Follow) {
        if (!journal::replay(fd, v.due))
            return failed(QStringLiteral("書き換えの途中で止まった成績ファイルを仕上げられません"), errno);
        // Finishing it is a correction like any other: its entry in the change log is marked
        // finished, with who finished it. An account that may not replace the log (a student's,
        // in a folder of earlier versions' layout with the sticky bit) leaves the entry
        // unfinished; the next correction of the file sees the new content and settles it.
        const QString logPath = changeLogBeside(path);
        if (const std::optional<QByteArray> log = sharedfile::readFile(logPath, nullptr)) {
            const QByteArray settled = withNote(
                withState(*log, v.entry, AuditEntry::State::Done), name, v.entry,
                QStringLiteral("書き換えが途中で止まっていたのを %1 が仕上げました")
                    .arg(editAuthorText(editAuthorHere(QDateTime::currentDateTime()))));
            QString logError;
            sharedfile::replaceFile(logPath, settled, &logError);
        }
    }
    if (!emptyJournal(j))
        return failed(QStringLiteral("「%1」を空にできません").arg(rewriteFileName()), errno);
    return Replay::Done;
}

RecordStore::Status PosixRecordStore::lockExclusive(const QString& path, const LockedWork& work,
                                                    QString* error, int heldJournal)
{
    const auto failed = [&](Status status, int e) {
        if (error)
            *error = systemError(e);
        return status;
    };
    Fd f;
    QElapsedTimer waited;
    waited.start();
    int turn = 0;
    for (;;) {
        if (f.fd < 0) {
            sharedfile::Failure why;
            const bool isNew = sharedfile::look(path).kind == sharedfile::Kind::Missing;
            f.fd = sharedfile::openOrCreate(path, &why).release();
            if (f.fd < 0)
                return openFailed(why, error);
            // A new results file (a teacher's attempt at a new content) takes the group of
            // the others, which the students record with.
            if (isNew && AppPaths::isResultsFileName(QFileInfo(path).fileName()))
                sharedfile::shareLikeSiblings(f.fd, QFileInfo(path).absolutePath(), &AppPaths::isResultsFileName);
        }
        // Pass the gate (not while a reader waits at it), then try the data lock.
        if (tryGate(f.fd, F_WRLCK)) {
            const bool got = tryData(f.fd, F_WRLCK);
            const int e = errno;
            openGate(f.fd);
            if (got) {
                if (isCurrent(f.fd, path)) {
                    // A rewrite cut short is finished before anything else is done to the file.
                    QString why;
                    const Replay r = finishJournal(f.fd, path, heldJournal, &why);
                    if (r == Replay::Failed) {
                        if (error)
                            *error = why;
                        return Status::Failed;
                    }
                    if (r != Replay::Busy)
                        break;
                    // The journal's holder is about to finish it: let the file go meanwhile.
                    ::close(f.fd);
                    f.fd = -1;
                    errno = EAGAIN;
                    if (waited.elapsed() >= kPatienceMs)
                        return failed(Status::Busy, EAGAIN);
                    breathe(turn);
                    continue;
                }
                // A rewrite put a new file in place while this one waited for the old one:
                // write to the file that is there now.
                ::close(f.fd);
                f.fd = -1;
                continue;
            }
            errno = e;
        }
        const int e = errno;
        if (!FileLock::isContention(e))
            return failed(Status::Failed, e);
        if (waited.elapsed() >= kPatienceMs)
            return failed(Status::Busy, e);
        breathe(turn);
    }
    PosixLocked locked(f.fd, path, m_sync);
    struct Held {
        PosixRecordStore& store;
        int fd;
        QString path;
        int outerFd;
        QString outerPath;
        Held(PosixRecordStore& s, int f, const QString& p)
            : store(s), fd(f), path(p), outerFd(s.m_heldFd), outerPath(s.m_heldPath)
        {
            store.m_heldFd = fd;
            store.m_heldPath = QFileInfo(path).absoluteFilePath();
        }
        ~Held()
        {
            store.m_heldFd = outerFd;
            store.m_heldPath = outerPath;
        }
    } held(*this, f.fd, path);
    work(locked); // a DataError closes the file, and so lets the lock go, on its way out
    return Status::Ok;
}

RecordStore::Status PosixRecordStore::rewrite(const QString& tempPath, const RewriteWork& work,
                                              QString* error)
{
    if (m_readOnly) {
        if (error)
            *error = QStringLiteral("読むだけの確認では書き込みません");
        return Status::Failed;
    }
    // A journal that accounts which may not correct could write is not used: one of them could
    // change what a correction writes, or leave a rewrite cut short that nobody may finish.
    const auto distrusted = [&](const struct stat& js) {
        struct stat folder {};
        if (::stat(QFile::encodeName(QFileInfo(tempPath).absolutePath()).constData(), &folder) != 0)
            return std::optional<QString>(systemError(errno));
        const auto why = journal::distrust(js, folder);
        if (why && js.st_size > 0)
            return std::optional<QString>(journal::setAsideMessage(*why));
        if (why)
            return std::optional<QString>(
                QStringLiteral("「%1」は成績の書き換えに使えません: %2。管理者が kanrenzu-tool setup-share を"
                               "実行して、先生のグループのファイルにしてください")
                    .arg(rewriteFileName(), *why));
        return std::optional<QString>();
    };
    if (struct stat js {}; ::lstat(QFile::encodeName(tempPath).constData(), &js) == 0 && S_ISREG(js.st_mode))
        if (const auto why = distrusted(js)) {
            if (error)
                *error = *why;
            return Status::Failed;
        }
    Fd f;
    QElapsedTimer waited;
    waited.start();
    int turn = 0;
    for (;;) {
        if (f.fd < 0) {
            sharedfile::Failure why;
            f.fd = sharedfile::openOrCreate(tempPath, &why).release();
            if (f.fd < 0) {
                const Status s = openFailed(why, error);
                if (error && why.kind == sharedfile::Kind::Regular)
                    *error = QStringLiteral("%1: %2").arg(rewriteFileName(), *error);
                return s;
            }
        }
        if (tryData(f.fd, F_WRLCK)) {
            if (isCurrent(f.fd, tempPath))
                break;
            // An earlier version renamed its journal into place meanwhile: take the one there now.
            ::close(f.fd);
            f.fd = -1;
            continue;
        }
        const int e = errno;
        if (!FileLock::isContention(e) || waited.elapsed() >= kPatienceMs) {
            if (error)
                *error = systemError(e);
            return FileLock::isContention(e) ? Status::Busy : Status::Failed;
        }
        breathe(turn);
    }
    // Looked at again as opened: it may have been made just now, or replaced meanwhile.
    struct stat js {};
    if (::fstat(f.fd, &js) != 0) {
        if (error)
            *error = systemError(errno);
        return Status::Failed;
    }
    if (const auto why = distrusted(js)) {
        if (error)
            *error = *why;
        return Status::Failed;
    }
    // The journal stays in the folder, empty, after the rewrite: in a folder with the sticky bit
    // only its owner may remove it, and a name that stays taken cannot be planted by another.
    PosixRewriting rewriting(f.fd, tempPath, *this);
    struct Holding {
        PosixRecordStore& store;
        ~Holding() { store.m_journalFd = -1; }
    } holding{*this};
    m_journalFd = f.fd;
    m_journalPath = QFileInfo(tempPath).absoluteFilePath();
    try {
        work(rewriting);
    } catch (...) {
        rewriting.abandon();
        throw;
    }
    rewriting.abandon();
    return Status::Ok;
}

QString userPendingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/kanrenzu/未送信の成績");
}

void sleepingWait(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace kz
