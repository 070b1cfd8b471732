#include "results/recordedit.h"

#include "fieldfile/sharedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace kz {
namespace {

using Status = RecordStore::Status;
constexpr qint64 kSize = ResultRecord::kSize;
constexpr int kBusyWaitMs = 1000;

qint64 countOf(const QByteArray& records)
{
    return records.size() / kSize;
}

ResultRecord recordAt(const QByteArray& records, qint64 number)
{
    return ResultRecord::decode(records.constData() + (number - 1) * kSize);
}

// The record numbers that hold exactly `record`.
std::vector<qint64> numbersOf(const QByteArray& records, const ResultRecord& record)
{
    const QByteArray bytes = record.encode();
    std::vector<qint64> out;
    for (qint64 i = 0; i < countOf(records); ++i)
        if (std::memcmp(records.constData() + i * kSize, bytes.constData(), kSize) == 0)
            out.push_back(i + 1);
    return out;
}

[[noreturn]] void refuse(const QString& path, qint64 number, const QString& why)
{
    throw EditRefused(QFileInfo(path).fileName(), QStringLiteral("レコード %1").arg(number), why);
}

// The record at `number` must still be the one the teacher opened.
void expectOpened(const QString& path, const QByteArray& records, qint64 number, const ResultRecord& opened)
{
    if (number < 1 || number > countOf(records))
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
qint64 placeOf(const QString& path, const QByteArray& records, const AuditEntry& entry)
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

// The change log of `path` says that its last change did not reach the file, when the leftover
// is that change. Done when the file can be had at once; the log is only a record.
void noteUnfinished(RecordStore& store, const QString& path, const std::vector<Derivation>& found,
                    const EditAuthor& who)
{
    const QString name = QFileInfo(path).fileName();
    const QString logName = auditLogName(name);
    QString error;
    try {
        store.exclusive(
            path,
            [&](RecordStore::Locked& f) {
                const QByteArray log = f.readBeside(logName).value_or(QByteArray());
                const std::vector<AuditEntry> entries = parseAuditLog(log);
                if (entries.empty())
                    return;
                const AuditEntry& last = entries.back();
                for (const Derivation& d : found)
                    if (sameChange(d, last)) {
                        f.writeBeside(logName,
                                      withNote(log, name, last.number,
                                               QStringLiteral("この変更は書き換えの途中で止まったため、成績ファイルには"
                                                              "入っていません（%1 %2 が確かめました）")
                                                   .arg(who.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                        who.pc)));
                        return;
                    }
            },
            &error);
    } catch (const DataError&) {
    }
}

} // namespace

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

AuditEntry RecordEditor::change(qint64 number, const ResultRecord& opened,
                                const ResultRecord& replacement, const EditAuthor& who)
{
    AuditEntry entry;
    entry.action = AuditEntry::Action::Change;
    entry.pc = who.pc;
    entry.time = who.now;
    return run(
        [&](const QByteArray& records, const std::vector<AuditEntry>&) {
            expectOpened(m_path, records, number, opened);
            return Edit{Edit::Kind::Replace, number, replacement};
        },
        entry);
}

AuditEntry RecordEditor::remove(qint64 number, const ResultRecord& opened, const EditAuthor& who)
{
    AuditEntry entry;
    entry.action = AuditEntry::Action::Delete;
    entry.pc = who.pc;
    entry.time = who.now;
    return run(
        [&](const QByteArray& records, const std::vector<AuditEntry>&) {
            expectOpened(m_path, records, number, opened);
            return Edit{Edit::Kind::Remove, number, {}};
        },
        entry);
}

AuditEntry RecordEditor::restore(int entryNumber, const EditAuthor& who)
{
    AuditEntry entry;
    entry.action = AuditEntry::Action::Restore;
    entry.restores = entryNumber;
    entry.pc = who.pc;
    entry.time = who.now;
    return run(
        [&](const QByteArray& records, const std::vector<AuditEntry>& log) {
            const auto it = std::find_if(log.begin(), log.end(),
                                         [&](const AuditEntry& e) { return e.number == entryNumber; });
            if (it == log.end())
                throw EditRefused(QFileInfo(auditLogPath()).fileName(), QString(),
                                  QStringLiteral("変更記録に [%1] はありません").arg(entryNumber));
            const AuditEntry& undone = *it;
            if (undone.after && undone.before)
                return Edit{Edit::Kind::Replace, placeOf(m_path, records, undone), *undone.before};
            if (undone.after)
                return Edit{Edit::Kind::Remove, placeOf(m_path, records, undone), {}};
            if (!undone.before)
                throw EditRefused(QFileInfo(auditLogPath()).fileName(), QString(),
                                  QStringLiteral("[%1] には元のレコードが書かれていません").arg(entryNumber));
            if (!numbersOf(records, *undone.before).empty())
                refuse(m_path, undone.recordNumber,
                       QStringLiteral("[%1] で消したレコードはもうファイルにあります。元に戻しませんでした")
                           .arg(entryNumber));
            const qint64 at = std::clamp<qint64>(undone.recordNumber, 1, countOf(records) + 1);
            return Edit{Edit::Kind::Insert, at, *undone.before};
        },
        entry);
}

AuditEntry RecordEditor::run(const Planner& plan, AuditEntry entry)
{
    const QFileInfo info(m_path);
    const QString name = info.fileName();
    const QString folder = info.absolutePath();
    const QString logName = auditLogName(name);
    const auto underLock = [&](RecordStore::Rewriting& rewriting, RecordStore::Locked& f) {
        setFragmentAside(f, name);
        const qint64 n = f.length() / kSize;
        const QByteArray records = f.readAt(0, n * kSize);
        if (records.size() != n * kSize)
            throw DataError(m_path, QString(), QStringLiteral("成績ファイルを読みきれません"));
        const QByteArray log = f.readBeside(logName).value_or(QByteArray());
        const std::vector<AuditEntry> entries = parseAuditLog(log);
        const Edit edit = plan(records, entries);
        entry.number = nextEntryNumber(entries);
        entry.recordNumber = edit.at;
        entry.before.reset();
        entry.after.reset();
        if (edit.kind != Edit::Kind::Insert)
            entry.before = recordAt(records, edit.at);
        if (edit.kind != Edit::Kind::Remove)
            entry.after = edit.record;
        // The new file complete and on the disk, then the log, then the new file in place: a
        // change in the log that is not in the file is always a rewrite cut short, and the next
        // rewrite finds it whole in the rewrite file and says so in the log.
        rewriting.write(applyEdit(records, edit));
        f.writeBeside(logName, withEntry(log, name, entry));
        try {
            rewriting.putInPlace(m_path);
        } catch (const DataError&) {
            try {
                f.writeBeside(logName, log.isEmpty() ? auditLogHeader(name) : log);
            } catch (const DataError&) {
            }
            throw;
        }
    };
    persist(
        [&](QString* error) {
            return m_store.rewrite(
                QDir(folder).filePath(rewriteFileName()),
                [&](RecordStore::Rewriting& rewriting) {
                    settleLeftover(rewriting, m_store, folder, {entry.pc, entry.time});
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
    const qint64 at = (edit.at - 1) * kSize;
    switch (edit.kind) {
    case RecordEditor::Edit::Kind::Replace:
        return records.left(at) + edit.record.encode() + records.mid(at + kSize);
    case RecordEditor::Edit::Kind::Remove:
        return records.left(at) + records.mid(at + kSize);
    case RecordEditor::Edit::Kind::Insert:
        break;
    }
    return records.left(at) + edit.record.encode() + records.mid(at);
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
        if (w.status != Status::Ok)
            continue; // cannot be compared now: the leftover is not taken for a copy of it
        const std::vector<Derivation> found = derivations(left, w.bytes);
        if (found.empty())
            continue;
        noteUnfinished(store, path, found, who);
        rewriting.clearLeftover({});
        out.resultsFile = path;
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

LeftoverOutcome settleRewriteLeftover(RecordStore& store, const QString& resultsFolder,
                                      const EditAuthor& who)
{
    LeftoverOutcome out;
    const QString temp = QDir(resultsFolder).filePath(rewriteFileName());
    if (sharedfile::look(temp).kind == sharedfile::Kind::Missing) // a link is there too, even dangling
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

std::vector<Problem> rewriteLeftoverProblems(const QString& resultsFolder)
{
    std::vector<Problem> out;
    const QDir dir(resultsFolder);
    if (QFileInfo(dir.filePath(rewriteFileName())).size() > 0)
        out.push_back(Problem::warning(
            rewriteFileName(), QString(),
            QStringLiteral("成績データの書き換えが途中で止まったときのファイルが残っています。"
                           "次にプログラムを起動するか成績データを変更するときに確かめて片付けます")));
    for (const QString& kept : dir.entryList({rewriteFileName() + QStringLiteral(".残り*.bin")}, QDir::Files, QDir::Name))
        out.push_back(Problem::warning(
            kept, QString(),
            QStringLiteral("書き換えが途中で止まったときのファイルを、どの成績ファイルのものか確かめられずに残したものです。"
                           "中身を確かめたら消してかまいません")));
    return out;
}

} // namespace kz
