#include "results/recordedit.h"

#include "fieldfile/sharedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <future>
#include <unistd.h>

namespace kz {
namespace {

using Status = RecordStore::Status;
constexpr qint64 kSize = ResultRecord::kSize;
constexpr int kBusyWaitMs = 1000;

qint64 countOf(QByteArrayView records)
{
    return records.size() / kSize;
}

ResultRecord recordAt(QByteArrayView records, qint64 number)
{
    return ResultRecord::decode(records.constData() + (number - 1) * kSize);
}

// Record `number` of the file, which `part` holds.
ResultRecord recordAt(const RecordEditor::Part& part, qint64 number)
{
    return recordAt(part.bytes, number - part.first + 1);
}

// The record numbers that hold exactly `record`.
std::vector<qint64> numbersOf(QByteArrayView records, const ResultRecord& record)
{
    const QByteArray bytes = record.encode();
    std::vector<qint64> out;
    for (qint64 i = 0; i < countOf(records); ++i)
        if (std::memcmp(records.constData() + i * kSize, bytes.constData(), kSize) == 0)
            out.push_back(i + 1);
    return out;
}

// The new file as the old one changed by an edit: from byte `at` on, `insert` and then the old
// file's bytes from `keepFrom` on.
struct Splice {
    qint64 at = 0;
    QByteArray insert;
    qint64 keepFrom = 0;
};

Splice spliceOf(const RecordEditor::Edit& edit)
{
    const qint64 at = (edit.at - 1) * kSize;
    switch (edit.kind) {
    case RecordEditor::Edit::Kind::Replace:
        return {at, edit.record.encode(), at + kSize};
    case RecordEditor::Edit::Kind::Remove:
        return {at, {}, at + kSize};
    case RecordEditor::Edit::Kind::Insert:
        break;
    }
    return {at, edit.record.encode(), at};
}

[[noreturn]] void refuse(const QString& path, qint64 number, const QString& why)
{
    throw EditRefused(QFileInfo(path).fileName(), QStringLiteral("レコード %1").arg(number), why);
}

// The record at `number` must still be the one the teacher opened (`records` holds it, when the
// file still has that many).
void expectOpened(const QString& path, const RecordEditor::Part& records, qint64 number, const ResultRecord& opened)
{
    if (number < 1 || number > records.count || number < records.first)
        refuse(path, number,
               QStringLiteral("ほかのパソコンで成績データが変わったため、変更しませんでした"
                              "（このレコードはもうありません）。一覧を確かめてからもう一度してください"));
    if (!(recordAt(records, number) == opened))
        refuse(path, number,
               QStringLiteral("ほかのパソコンで成績データが変わったため、変更しませんでした"
                              "（レコード %1 が開いたときと違います）。一覧を確かめてからもう一度してください")
                   .arg(number));
}

// Runs `attempt` until it is not Busy, waiting between tries, and turns a failure into a
// DataError about `path`.
void persist(const std::function<Status(QString*)>& attempt, const WaitFn& wait, const QString& path)
{
    for (int tries = 1;; ++tries) {
        QString error;
        const Status s = attempt(&error);
        if (s == Status::Ok)
            return;
        if (s == Status::Busy && tries < RecordEditor::kBusyTries) {
            if (wait)
                wait(kBusyWaitMs);
            continue;
        }
        if (s == Status::Busy)
            throw DataError(path, QString(),
                            QStringLiteral("ほかのパソコンが成績ファイルを使い続けているため、変更できませんでした。"
                                           "しばらくしてからもう一度してください"));
        if (s == Status::NotFound)
            throw DataError(path, QString(), QStringLiteral("成績ファイルのフォルダに届きません: %1").arg(error));
        throw DataError(path, QString(), QStringLiteral("成績ファイルを書き換えられません: %1").arg(error));
    }
}

// Where the record that `entry` left in the file is now: at its own number when it is still
// there, else wherever the only copy of it has moved to.
qint64 placeOf(const QString& path, QByteArrayView records, const AuditEntry& entry)
{
    const ResultRecord& left = *entry.after;
    if (entry.recordNumber >= 1 && entry.recordNumber <= countOf(records)
        && recordAt(records, entry.recordNumber) == left)
        return entry.recordNumber;
    const std::vector<qint64> found = numbersOf(records, left);
    if (found.size() == 1)
        return found.front();
    refuse(path, entry.recordNumber,
           found.empty() ? QStringLiteral("[%1] のあとのレコードがファイルにありません"
                                          "（その後また変更されたか消されています）。元に戻しませんでした")
                               .arg(entry.number)
                         : QStringLiteral("[%1] のあとのレコードと同じものがファイルに %2 個あり、"
                                          "どれか決められません。元に戻しませんでした")
                               .arg(entry.number)
                               .arg(found.size()));
}

bool sameChange(const Derivation& d, const AuditEntry& e)
{
    return d.kind != Derivation::Kind::Same && d.before == e.before && d.after == e.after;
}

std::vector<Derivation> derivations(const QByteArray& leftover, const QByteArray& records)
{
    const qint64 l = countOf(leftover);
    const qint64 r = countOf(records);
    const auto same = [&](qint64 li, qint64 ri) {
        return ri < r && std::memcmp(leftover.constData() + li * kSize, records.constData() + ri * kSize, kSize) == 0;
    };
    // Every record of the leftover from `from` on is the file's record `shift` places later.
    const auto rest = [&](qint64 from, qint64 fileFrom) {
        for (qint64 k = from; k < l; ++k)
            if (!same(k, fileFrom + (k - from)))
                return false;
        return true;
    };
    qint64 i = 0;
    while (i < l && same(i, i))
        ++i;
    if (i == l)
        return {Derivation{}};
    const auto leftRecord = ResultRecord::decode(leftover.constData() + i * kSize);
    std::vector<Derivation> out;
    if (i < r && rest(i + 1, i + 1))
        out.push_back({Derivation::Kind::Changed, i + 1, recordAt(records, i + 1), leftRecord});
    if (i < r && rest(i, i + 1))
        out.push_back({Derivation::Kind::Removed, i + 1, recordAt(records, i + 1), std::nullopt});
    if (rest(i + 1, i))
        out.push_back({Derivation::Kind::Added, i + 1, std::nullopt, leftRecord});
    return out;
}


// Whether the rewrite of an unfinished entry put its new file in place, by the file as it is
// now (under its lock, no rewrite of it under way): it begins with the new file (records
// appended since follow) or with the old one. The bytes before the entry's first changed byte
// are the same in both and stay as they were until the entry is settled: only those from it on
// are compared. nullopt when it shows neither, or the entry names no files.
std::optional<bool> rewriteHappened(RecordStore::Locked& f, const AuditEntry& e)
{
    if (e.newDigest.isEmpty())
        return std::nullopt;
    const qint64 length = f.length();
    const auto begins = [&](qint64 size, const QByteArray& digest) {
        return length >= size && size >= e.digestFrom
            && auditDigest(f.readAt(e.digestFrom, size - e.digestFrom)) == digest;
    };
    const bool isOld = !e.oldDigest.isEmpty() && begins(e.oldLength, e.oldDigest);
    const bool isNew = begins(e.newLength, e.newDigest);
    if (isOld && isNew) // one is the start of the other: the longer match tells
        return e.newLength > e.oldLength;
    if (isOld || isNew)
        return isNew;
    return std::nullopt;
}

// `log` with its unfinished entries settled by the file under the lock. An entry of an earlier
// version (written before the rename, no mark) that a leftover of `found` shows as not made is
// cancelled too.
QByteArray settledLog(RecordStore::Locked& f, const QByteArray& log, const EditAuthor& who,
                      const std::vector<Derivation>& found = {})
{
    QByteArray out = log;
    const std::vector<AuditEntry> entries = parseAuditLog(log);
    for (const AuditEntry& e : entries) {
        if (e.state != AuditEntry::State::Unfinished)
            continue;
        const std::optional<bool> happened = rewriteHappened(f, e);
        if (!happened)
            continue;
        out = withState(out, e.number, *happened ? AuditEntry::State::Done : AuditEntry::State::Cancelled);
        out = withNote(out, QString(), e.number,
                       (*happened ? QStringLiteral("書き換えは終わっていました") : QStringLiteral("書き換えは途中で止まっていました"))
                           + QStringLiteral("（%1 が確かめました）").arg(editAuthorText(who)));
    }
    if (!entries.empty()) {
        const AuditEntry& last = entries.back();
        if (last.state == AuditEntry::State::Done && last.newDigest.isEmpty())
            for (const Derivation& d : found)
                if (sameChange(d, last)) {
                    out = withState(out, last.number, AuditEntry::State::Cancelled);
                    out = withNote(out, QString(), last.number,
                                   QStringLiteral("この変更は書き換えの途中で止まったため、成績ファイルには"
                                                  "入っていません（%1 が確かめました）")
                                       .arg(editAuthorText(who)));
                    break;
                }
    }
    return out;
}

// Settles the change log of `path` under the file's lock, waiting a moment at most. False when
// the file could not be had.
bool settleLogOf(RecordStore& store, const QString& path, const EditAuthor& who,
                 const std::vector<Derivation>& found = {})
{
    const QString logName = auditLogName(QFileInfo(path).fileName());
    for (int tries = 0; tries < 8; ++tries) {
        QString error;
        Status s = Status::Failed;
        try {
            s = store.exclusive(
                path,
                [&](RecordStore::Locked& f) {
                    const std::optional<QByteArray> log = f.readBeside(logName);
                    if (!log)
                        return;
                    const QByteArray settled = settledLog(f, *log, who, found);
                    if (settled != *log)
                        f.writeBeside(logName, settled);
                },
                &error);
        } catch (const DataError&) {
            return false;
        }
        if (s == Status::Ok)
            return true;
        if (s != Status::Busy)
            return false;
    }
    return false;
}

} // namespace

QString editAuthorText(const EditAuthor& who)
{
    QString text = who.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u' ' + who.pc;
    if (!who.account.isEmpty())
        text += QStringLiteral("・") + who.account;
    return text;
}

QString rewriteFileName()
{
    return QStringLiteral("成績累積データtemp.dat");
}

RecordEditor::RecordEditor(RecordStore& store, QString resultsPath, WaitFn wait)
    : m_store(store), m_path(std::move(resultsPath)), m_wait(std::move(wait))
{
}

QString RecordEditor::auditLogPath() const
{
    const QFileInfo info(m_path);
    return info.absoluteDir().filePath(auditLogName(info.fileName()));
}

std::vector<AuditEntry> RecordEditor::auditLog() const
{
    sharedfile::Failure why;
    const std::optional<QByteArray> bytes = sharedfile::readFile(auditLogPath(), &why);
    if (!bytes && why.kind != sharedfile::Kind::Missing)
        throw DataError(auditLogPath(), QString(), why.reason);
    return bytes ? parseAuditLog(*bytes) : std::vector<AuditEntry>{};
}

namespace {

// A new entry of the change log for `action`, naming who makes it and when.
AuditEntry entryBy(AuditEntry::Action action, const EditAuthor& who)
{
    AuditEntry entry;
    entry.action = action;
    entry.pc = who.pc;
    entry.account = who.account;
    entry.time = who.now;
    return entry;
}

} // namespace

AuditEntry RecordEditor::change(qint64 number, const ResultRecord& opened,
                                const ResultRecord& replacement, const EditAuthor& who)
{
    return run(
        number,
        [&](const Part& records, const std::vector<AuditEntry>&) {
            expectOpened(m_path, records, number, opened);
            return Edit{Edit::Kind::Replace, number, replacement};
        },
        entryBy(AuditEntry::Action::Change, who));
}

AuditEntry RecordEditor::remove(qint64 number, const ResultRecord& opened, const EditAuthor& who)
{
    return run(
        number,
        [&](const Part& records, const std::vector<AuditEntry>&) {
            expectOpened(m_path, records, number, opened);
            return Edit{Edit::Kind::Remove, number, {}};
        },
        entryBy(AuditEntry::Action::Delete, who));
}

AuditEntry RecordEditor::restore(int entryNumber, const EditAuthor& who)
{
    AuditEntry entry = entryBy(AuditEntry::Action::Restore, who);
    entry.restores = entryNumber;
    // The record to undo is looked for in the whole file.
    return run(
        1,
        [&](const Part& part, const std::vector<AuditEntry>& log) {
            const QByteArrayView records = part.bytes; // from record 1 on
            const auto it = std::find_if(log.begin(), log.end(),
                                         [&](const AuditEntry& e) { return e.number == entryNumber; });
            if (it == log.end())
                throw EditRefused(QFileInfo(auditLogPath()).fileName(), QString(),
                                  QStringLiteral("変更記録に [%1] はありません").arg(entryNumber));
            const AuditEntry& undone = *it;
            const QString logFile = QFileInfo(auditLogPath()).fileName();
            if (undone.state != AuditEntry::State::Done)
                throw EditRefused(logFile, QString(),
                                  undone.state == AuditEntry::State::Cancelled
                                      ? QStringLiteral("[%1] の変更は書き換えが途中で止まったため成績ファイルに入っておらず、"
                                                       "元に戻すものはありません")
                                            .arg(entryNumber)
                                      : QStringLiteral("[%1] の変更が成績ファイルに入ったかどうか確かめられません"
                                                       "（成績ファイルが書き換えの前とも後とも違います）。元に戻しませんでした")
                                            .arg(entryNumber));
            const std::vector<int> undoneOnes = undoneEntries(log);
            if (std::find(undoneOnes.begin(), undoneOnes.end(), entryNumber) != undoneOnes.end())
                throw EditRefused(logFile, QString(),
                                  QStringLiteral("[%1] はもう元に戻してあります").arg(entryNumber));
            if (undone.after && undone.before)
                return Edit{Edit::Kind::Replace, placeOf(m_path, records, undone), *undone.before};
            if (undone.after)
                return Edit{Edit::Kind::Remove, placeOf(m_path, records, undone), {}};
            if (!undone.before)
                throw EditRefused(logFile, QString(),
                                  QStringLiteral("[%1] には元のレコードが書かれていません").arg(entryNumber));
            // The record deleted goes back to its place, even when records like it stand
            // elsewhere (old files can hold exact duplicates): the log says it was removed there.
            const qint64 at = std::clamp<qint64>(undone.recordNumber, 1, countOf(records) + 1);
            return Edit{Edit::Kind::Insert, at, *undone.before};
        },
        entry);
}

AuditEntry RecordEditor::run(qint64 readFrom, const Planner& plan, AuditEntry entry)
{
    const QFileInfo info(m_path);
    const QString name = info.fileName();
    const QString folder = info.absolutePath();
    const QString logName = auditLogName(name);
    const EditAuthor who{entry.pc, entry.time, entry.account};
    m_looks.reset();
    const auto underLock = [&](RecordStore::Rewriting& rewriting, RecordStore::Locked& f) {
        const FileLook found = FileLook::of(m_path);
        setFragmentAside(f, name);
        // The records from the one the edit needs on: all that can change, and what moves.
        const qint64 n = f.length() / kSize;
        const qint64 first = std::clamp<qint64>(readFrom, 1, std::max<qint64>(n, 1));
        const qint64 offset = (first - 1) * kSize;
        const QByteArray records = f.readAt(offset, n * kSize - offset);
        if (records.size() != n * kSize - offset)
            throw DataError(m_path, QString(), QStringLiteral("成績ファイルを読みきれません"));
        // Entries left unfinished by a rewrite cut short are settled before the file changes
        // again (afterwards the file could no longer tell).
        const QByteArray read = f.readBeside(logName).value_or(QByteArray());
        const QByteArray log = settledLog(f, read, who);
        if (log != read)
            f.writeBeside(logName, log);
        const std::vector<AuditEntry> entries = parseAuditLog(log);
        const Part part{records, first, n};
        const Edit edit = plan(part, entries);
        // The bytes the edit changes lie in the part read (a record put back at the end: at its end).
        if (edit.at < first || edit.at > n + 1)
            throw DataError(m_path, QString(), QStringLiteral("成績ファイルを読みきれません"));
        entry.number = nextEntryNumber(entries);
        entry.recordNumber = edit.at;
        entry.before.reset();
        entry.after.reset();
        if (edit.kind != Edit::Kind::Insert)
            entry.before = recordAt(part, edit.at);
        if (edit.kind != Edit::Kind::Remove)
            entry.after = edit.record;
        // The new file is the old one with the bytes from `at` on replaced: by the record put
        // there and the old bytes that follow (all of them moved when a record went or came).
        const Splice splice = spliceOf(edit);
        const QByteArrayView present = QByteArrayView(records).sliced(splice.at - offset);
        const QByteArrayView kept = present.sliced(splice.keepFrom - splice.at);
        const qint64 newLength = splice.at + splice.insert.size() + kept.size();
        std::vector<QByteArrayView> patch{splice.insert};
        if (splice.keepFrom != splice.at + splice.insert.size())
            patch.push_back(kept);
        // The digests of the old file and the new one from the first byte that changes on (the
        // bytes before it are the same in both) are made on two other threads while the journal
        // is written (a failure waits for them as it leaves).
        entry.digestFrom = splice.at;
        std::future<QByteArray> oldDigest = std::async(std::launch::async, [&] { return auditDigest(present); });
        std::future<QByteArray> newDigest = std::async(std::launch::async, [&] {
            AuditDigester sum;
            sum.add(splice.insert);
            sum.add(kept);
            return sum.result();
        });
        // The new file complete and on the disk, then the log entry marked unfinished, then the
        // new file in place and the mark taken off: an entry without the mark is always a change
        // in the file, and one that keeps it is settled by the file itself.
        rewriting.write(m_path, splice.at, patch, newLength);
        entry.oldDigest = oldDigest.get();
        entry.newDigest = newDigest.get();
        entry.oldLength = n * kSize;
        entry.newLength = newLength;
        entry.state = AuditEntry::State::Unfinished;
        const QByteArray withIt = withEntry(log, name, entry);
        f.writeBeside(logName, withIt);
        // The mark comes off while the rewrite file is emptied.
        const auto done = [&] {
            try {
                f.writeBeside(logName, withState(withIt, entry.number, AuditEntry::State::Done));
            } catch (const DataError&) {
                // The change is made; the next rewrite sees the new file and takes the mark off.
            }
        };
        try {
            rewriting.putInPlace(m_path, present, done);
        } catch (const DataError&) {
            try {
                f.writeBeside(logName, withState(withIt, entry.number, AuditEntry::State::Cancelled));
            } catch (const DataError&) {
                // Still marked unfinished: the next rewrite sees the old file and cancels it.
            }
            throw;
        }
        entry.state = AuditEntry::State::Done;
        m_looks = Looks{found, FileLook::of(m_path)};
    };
    persist(
        [&](QString* error) {
            return m_store.rewrite(
                QDir(folder).filePath(rewriteFileName()),
                [&](RecordStore::Rewriting& rewriting) {
                    if (settleLeftover(rewriting, m_store, folder, who).deferred)
                        throw DataError(QDir(folder).filePath(rewriteFileName()), QString(),
                                        QStringLiteral("前に途中で止まった書き換えのファイルを、ほかのパソコンが成績ファイルを"
                                                       "使い続けているため片付けられません。しばらくしてからもう一度してください"));
                    persist([&](QString* e) {
                        return m_store.exclusive(
                            m_path, [&](RecordStore::Locked& f) { underLock(rewriting, f); }, e);
                    },
                            m_wait, m_path);
                },
                error);
        },
        m_wait, m_path);
    return entry;
}

QByteArray applyEdit(const QByteArray& records, const RecordEditor::Edit& edit)
{
    const Splice splice = spliceOf(edit);
    return records.left(splice.at) + splice.insert + records.mid(splice.keepFrom);
}

std::optional<Derivation> leftoverDerivation(const QByteArray& leftover, const QByteArray& records)
{
    const std::vector<Derivation> found = derivations(leftover, records);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

LeftoverOutcome settleLeftover(RecordStore::Rewriting& rewriting, RecordStore& store,
                               const QString& resultsFolder, const EditAuthor& who)
{
    LeftoverOutcome out;
    const QByteArray left = rewriting.leftover();
    if (left.isEmpty())
        return out;
    out.found = true;
    bool busy = false;
    const QDir dir(resultsFolder);
    for (const QString& name : dir.entryList({QStringLiteral("成績累積データ*.dat")}, QDir::Files, QDir::Name)) {
        if (name == rewriteFileName())
            continue;
        const QString path = dir.filePath(name);
        RecordStore::Window w;
        for (int tries = 0; tries < 8; ++tries) {
            w = store.read(path, 0);
            if (w.status != Status::Busy)
                break;
        }
        if (w.status == Status::Busy) {
            busy = true;
            continue;
        }
        if (w.status != Status::Ok)
            continue; // cannot be compared now: the leftover is not taken for a copy of it
        const std::vector<Derivation> found = derivations(left, w.bytes);
        if (found.empty())
            continue;
        // The log of that file says whether the change happened; when the file cannot be had
        // now, its entry stays unfinished and is settled before its next rewrite.
        settleLogOf(store, path, who, found);
        rewriting.clearLeftover({});
        out.resultsFile = path;
        return out;
    }
    if (busy) {
        // It may be a rewrite of the file another PC holds: settled when that file is free.
        out.deferred = true;
        return out;
    }
    // Not a rewrite of any file here (the program of another kind of PC, or a file that has
    // changed since): kept whole under a name of its own.
    QString keep;
    for (int k = 1;; ++k) {
        keep = rewriteFileName() + QStringLiteral(".残り%1.bin").arg(k);
        if (!dir.exists(keep))
            break;
    }
    rewriting.clearLeftover(keep);
    out.keptAs = keep;
    return out;
}

bool settleChangeLog(RecordStore& store, const QString& resultsPath, const EditAuthor& who)
{
    return settleLogOf(store, resultsPath, who);
}

LeftoverOutcome settleRewriteLeftover(RecordStore& store, const QString& resultsFolder,
                                      const EditAuthor& who)
{
    LeftoverOutcome out;
    const QString temp = QDir(resultsFolder).filePath(rewriteFileName());
    const sharedfile::Look look = sharedfile::look(temp);
    // Nothing to settle; a link is there too, even dangling, and is refused by the rewrite.
    if (look.kind == sharedfile::Kind::Missing || (look.kind == sharedfile::Kind::Regular && look.size == 0))
        return out;
    // The journal is the correctors' file: an account that may not write it (a student's) leaves
    // it for them and has nothing to say about it.
    if (look.kind == sharedfile::Kind::Regular && ::access(QFile::encodeName(temp).constData(), W_OK) != 0)
        return out;
    QString error;
    const Status s = store.rewrite(
        temp, [&](RecordStore::Rewriting& rewriting) { out = settleLeftover(rewriting, store, resultsFolder, who); },
        &error);
    if (s == Status::Failed || s == Status::NotFound)
        throw DataError(temp, QString(), QStringLiteral("書き換えの途中で残ったファイルを確かめられません: %1").arg(error));
    return out; // Busy: another PC is rewriting now and settles it itself
}

QString leftoverMessage(const LeftoverOutcome& outcome)
{
    if (outcome.keptAs.isEmpty())
        return {};
    return QStringLiteral("成績データの書き換えが途中で止まったときのファイル（%1）が残っていて、"
                          "どの成績ファイルのものか確かめられませんでした。消さずに「%2」という名前で"
                          "残しました。中身を確かめてください。")
        .arg(rewriteFileName(), outcome.keptAs);
}

} // namespace kz
