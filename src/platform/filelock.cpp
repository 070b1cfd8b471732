#include "platform/filelock.h"

#include "fieldfile/sharedfile.h"
#include "platform/rewritejournal.h"
#include "results/recordedit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

// A results file this program has just created takes the group and group-write bit of the
// folder's journal, when there is one: the journal is made for the accounts that record in the
// folder (the students' group), while the folder itself may belong to the teachers alone. So a
// teacher's attempt at a new content does not leave a results file the students cannot append to.
void shareLikeJournal(int fd, const QString& resultsPath)
{
    const sharedfile::Look journal = sharedfile::look(journalPathBeside(resultsPath));
    if (journal.kind != sharedfile::Kind::Regular)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return;
    if (st.st_gid != journal.group && ::fchown(fd, uid_t(-1), journal.group) != 0)
        return; // not a member of that group: the folder's group stays
    ::fchmod(fd, (st.st_mode & 07777) | (journal.mode & (S_IRGRP | S_IWGRP)));
}

// The names of results files: the only files a journal may be written over.
bool isResultsFileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^成績累積データ[0-9]+\\.dat$"));
    return pattern.match(name).hasMatch();
}

bool emptyJournal(int fd)
{
    return sharedfile::cutTo(fd, 0) && sharedfile::syncData(fd);
}

// What the journal `fd` holds now.
journal::Parsed readJournal(int fd)
{
    const std::optional<QByteArray> bytes = sharedfile::readAll(fd);
    if (!bytes)
        return {journal::Parsed::Kind::Damaged, {}, {}};
    return journal::parse(*bytes);
}

// The new content of `resultsPath` when the folder's journal is due for it.
std::optional<QByteArray> journalDueFor(const QString& resultsPath)
{
    const QString journalPath = journalPathBeside(resultsPath);
    const sharedfile::Look look = sharedfile::look(journalPath);
    if (look.kind != sharedfile::Kind::Regular || look.size == 0)
        return std::nullopt;
    const std::optional<QByteArray> bytes = sharedfile::readFile(journalPath, nullptr);
    if (!bytes)
        return std::nullopt;
    journal::Parsed p = journal::parse(*bytes);
    if (p.kind != journal::Parsed::Kind::Due || p.target != QFileInfo(resultsPath).fileName())
        return std::nullopt;
    if (p.whole())
        return std::move(p.content);
    // The bytes the patch leaves as they are stand in the file already.
    const std::optional<QByteArray> file = sharedfile::readFile(resultsPath, nullptr);
    return file ? p.newContent(*file) : std::nullopt;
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
        const std::optional<QByteArray> bytes = sharedfile::readAll(m_fd);
        if (!bytes)
            fail(QStringLiteral("書き換え用のファイルを読めません"));
        const journal::Parsed j = journal::parse(*bytes);
        switch (j.kind) {
        case journal::Parsed::Kind::Empty:
            return {};
        case journal::Parsed::Kind::Raw:
            return j.content; // a complete new file that never reached its place
        case journal::Parsed::Kind::Prepared:
            if (j.whole())
                return j.content;
            // A patch that never reached its file: the new content it stood for, from that file
            // (the rewrite had not begun to write over it).
            if (isResultsFileName(j.target)) {
                const std::optional<QByteArray> file = sharedfile::readFile(besideJournal(j.target), nullptr);
                if (file)
                    if (std::optional<QByteArray> content = j.newContent(*file))
                        return std::move(*content);
            }
            break;
        case journal::Parsed::Kind::Torn:
            if (!emptyJournal(m_fd))
                fail(QStringLiteral("書き換え用のファイルを空にできません"));
            return {};
        case journal::Parsed::Kind::Due:
            if (isResultsFileName(j.target) && finish(j.target))
                return {};
            break;
        case journal::Parsed::Kind::Damaged:
            break;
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
    // Finishes the due journal over the results file `target` beside it, waiting a little while
    // another program holds that file. Throws DataError when it cannot.
    bool finish(const QString& target)
    {
        const QString path = besideJournal(target);
        QString error;
        for (int tries = 0; tries < 8; ++tries) {
            const RecordStore::Status s =
                m_store.lockExclusive(path, [](RecordStore::Locked&) {}, &error, m_fd);
            if (s == RecordStore::Status::Ok)
                return true;
            if (s != RecordStore::Status::Busy)
                break;
        }
        throw DataError(path, QString(),
                        QStringLiteral("書き換えの途中で止まった成績ファイルを仕上げられません: %1").arg(error));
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
            const std::optional<QByteArray> due = journalDueFor(path);
            if (!due)
                break;
            // A rewrite of this file was cut short: it is finished (under the exclusive lock)
            // before the file is read. A program that may not finish it reads what the file
            // is to hold.
            ::close(f.fd);
            f.fd = -1;
            QString why;
            const Status s = finished ? Status::Failed : exclusive(path, [](Locked&) {}, &why);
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
        sharedfile::Failure why;
        own = sharedfile::openExisting(journalPath, sharedfile::Access::ReadWrite, &why);
        if (!own.isOpen()) {
            if (why.kind == sharedfile::Kind::Missing)
                return Replay::Nothing;
            // May it be read? A journal due for this file that cannot be emptied must not be
            // finished: finished twice, it would undo the appends made in between.
            const sharedfile::File peek = sharedfile::openExisting(journalPath, sharedfile::Access::Read, nullptr);
            if (!peek.isOpen())
                return Replay::Nothing;
            const journal::Parsed p = readJournal(peek.fd());
            if (p.kind == journal::Parsed::Kind::Due && p.target == name)
                return failed(QStringLiteral("書き換えの途中で止まったこのファイルを仕上げるための「%1」に書き込めません")
                                  .arg(rewriteFileName()),
                              why.error);
            return Replay::Nothing;
        }
        const journal::Parsed first = readJournal(own.fd());
        if (first.kind != journal::Parsed::Kind::Due || first.target != name)
            return Replay::Nothing;
        if (!tryData(own.fd(), F_WRLCK)) {
            const int e = errno;
            return FileLock::isContention(e) ? Replay::Busy : failed(rewriteFileName(), e);
        }
        j = own.fd();
    }
    const journal::Parsed p = readJournal(j);
    if (p.kind != journal::Parsed::Kind::Due || p.target != name)
        return Replay::Nothing;
    if (!journal::replay(fd, p))
        return failed(QStringLiteral("書き換えの途中で止まった成績ファイルを仕上げられません"), errno);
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
            if (isNew && isResultsFileName(QFileInfo(path).fileName()))
                shareLikeJournal(f.fd, path);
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
    Fd f;
    QElapsedTimer waited;
    waited.start();
    int turn = 0;
    for (;;) {
        if (f.fd < 0) {
            sharedfile::Failure why;
            f.fd = sharedfile::openOrCreate(tempPath, &why).release();
            if (f.fd < 0)
                return openFailed(why, error);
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
