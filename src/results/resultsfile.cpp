#include "results/resultsfile.h"

#include "results/pending.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

namespace kz {
namespace {

// Names tried for the bytes of one record cut short before the append gives up.
constexpr int kFragmentCopies = 20;
constexpr int kBusyWaitMs = 1000;
constexpr int kNotFoundWaitMs = 5000;
constexpr int kNotFoundGiveUpAt = 4;

std::vector<NumberedRecord> decodeAll(const RecordStore::Window& w)
{
    std::vector<NumberedRecord> out;
    const qint64 n = w.bytes.size() / ResultRecord::kSize;
    out.reserve(size_t(n));
    for (qint64 i = 0; i < n; ++i)
        out.push_back({w.firstRecord + i,
                       ResultRecord::decode(w.bytes.constData() + i * ResultRecord::kSize)});
    return out;
}

} // namespace

RecordStore::Status RecordStore::rewrite(const QString&, const RewriteWork&, QString* error)
{
    if (error)
        *error = QStringLiteral("この保存先の成績ファイルは書き換えられません");
    return Status::Failed;
}

RecordStore::Window RecordStore::readInto(const QString& path, qint64 lastRecords, QByteArray)
{
    return read(path, lastRecords);
}

RecordStore::Window RecordStore::readFrom(const QString& path, qint64 first, qint64 count)
{
    Window w = read(path, 0);
    const qint64 from = std::clamp<qint64>(first - 1, 0, w.recordCount);
    const qint64 n = std::clamp<qint64>(count, 0, w.recordCount - from);
    w.firstRecord = from + 1;
    w.bytes = w.bytes.mid(from * ResultRecord::kSize, n * ResultRecord::kSize);
    return w;
}

ResultsFile::ResultsFile(RecordStore& store, QString path, WaitFn wait)
    : m_store(store), m_path(std::move(path)), m_wait(std::move(wait))
{
}

RecordStore::Window ResultsFile::readWindow(qint64 lastRecords) const
{
    return readWaiting([&] { return m_store.read(m_path, lastRecords); });
}

RecordStore::Window ResultsFile::readWindowInto(qint64 lastRecords, QByteArray buffer) const
{
    // A second try after waiting reads into a fresh buffer: the first took this one.
    return readWaiting([&] { return m_store.readInto(m_path, lastRecords, std::move(buffer)); });
}

RecordStore::Window ResultsFile::readPart(qint64 first, qint64 count) const
{
    return readWaiting([&] { return m_store.readFrom(m_path, first, count); });
}

RecordStore::Window ResultsFile::readWaiting(const std::function<RecordStore::Window()>& read) const
{
    int notFound = 0;
    for (;;) {
        RecordStore::Window w = read();
        switch (w.status) {
        case RecordStore::Status::Ok:
            return w;
        case RecordStore::Status::Busy:
            if (m_wait)
                m_wait(kBusyWaitMs);
            break;
        case RecordStore::Status::NotFound:
            if (++notFound >= kNotFoundGiveUpAt)
                throw DataError(m_path, QString(),
                                QStringLiteral("ファイルがありません。保存先のフォルダに届きません"
                                               "（%1回試しました）%2")
                                    .arg(notFound)
                                    .arg(w.error.isEmpty() ? QString() : QStringLiteral(": ") + w.error));
            if (m_wait)
                m_wait(kNotFoundWaitMs);
            break;
        case RecordStore::Status::Failed:
            throw DataError(m_path, QString(),
                            QStringLiteral("成績ファイルを読めません: %1").arg(w.error));
        }
    }
}

std::vector<NumberedRecord> ResultsFile::readAll() const
{
    return decodeAll(readWindow(0));
}

std::vector<NumberedRecord> ResultsFile::readLast(qint64 count) const
{
    if (count <= 0)
        return {};
    return decodeAll(readWindow(count));
}

qint64 ResultsFile::appendRecord(int studentNumber, int level, int resultTime,
                                 const QDateTime& now, const QString& orgCode) const
{
    return append(ResultRecord::make(now, studentNumber, level, resultTime, orgCode)).recordNumber;
}

RecordStore::Status ResultsFile::tryExclusive(const RecordStore::LockedWork& work,
                                              QString* error) const
{
    for (;;) {
        const RecordStore::Status s = m_store.exclusive(m_path, work, error);
        if (s != RecordStore::Status::Busy)
            return s;
        if (m_lockWait) {
            if (!m_lockWait->waitMore())
                return s;
        } else if (m_wait) {
            m_wait(kBusyWaitMs);
        }
    }
}

namespace {

constexpr qint64 kRecord = ResultRecord::kSize;

// How many of `records` stand one after another in `file` from byte `offset`.
qint64 landedAt(RecordStore::Locked& file, qint64 offset, const QByteArray& records)
{
    const qint64 noted = records.size() / kRecord;
    const QByteArray there = file.readAt(offset, records.size());
    qint64 landed = 0;
    while (landed < noted && there.size() >= (landed + 1) * kRecord
           && there.mid(landed * kRecord, kRecord) == records.mid(landed * kRecord, kRecord))
        ++landed;
    return landed;
}

// Where the first of `records` stands in `file`, the place nearest to `offset` first; -1 when
// it is nowhere. A teacher's correction of the file (a deletion, a record put back) may have
// moved records written by a delivery that was cut short before its note was cleared.
qint64 findMoved(RecordStore::Locked& file, qint64 offset, const QByteArray& records)
{
    const QByteArray first = records.left(kRecord);
    constexpr qint64 kChunk = 4096 * kRecord;
    const qint64 length = file.length() / kRecord * kRecord;
    qint64 best = -1;
    for (qint64 at = 0; at < length; at += kChunk) {
        const QByteArray chunk = file.readAt(at, std::min(kChunk, length - at));
        for (qint64 i = 0; i + kRecord <= chunk.size(); i += kRecord) {
            if (chunk.mid(i, kRecord) != first)
                continue;
            const qint64 found = at + i;
            if (best < 0 || std::abs(found - offset) < std::abs(best - offset))
                best = found;
        }
    }
    return best;
}

} // namespace

// Under the exclusive lock: finishes a delivery cut short, sets a fragment aside and writes the
// pending records (the new one last) in one go.
void ResultsFile::underLock(RecordStore::Locked& file, AppendOutcome& out) const
{
    constexpr qint64 kSize = ResultRecord::kSize;
    // From the note to the last record dropped, no other PC of this account keeps, drops or
    // delivers these records.
    const PendingRecords::Hold hold(*m_pending);
    if (const auto note = m_pending->note(m_path)) {
        // How many of the noted records landed at their place (or where a correction of the
        // file moved them), and how many of them are still at the front of the pending file
        // (none once the file was rewritten after them).
        const qint64 noted = note->records.size() / kSize;
        qint64 landed = landedAt(file, note->offset, note->records);
        if (landed == 0 && noted > 0) {
            if (const qint64 moved = findMoved(file, note->offset, note->records); moved >= 0)
                landed = landedAt(file, moved, note->records);
        }
        const QByteArray kept = m_pending->records(m_path);
        qint64 stillKept = 0;
        while (stillKept < noted && kept.size() >= (stillKept + 1) * kSize
               && kept.mid(stillKept * kSize, kSize) == note->records.mid(stillKept * kSize, kSize))
            ++stillKept;
        if (const qint64 drop = std::min(landed, stillKept); drop > 0)
            m_pending->dropFirst(m_path, drop);
        m_pending->removeNote(m_path);
    }
    setFragmentAside(file, QFileInfo(m_path).fileName());
    const QByteArray records = m_pending->records(m_path);
    if (records.isEmpty())
        return;
    const qint64 at = file.length() / kSize * kSize;
    m_pending->writeNote(m_path, {at, records});
    file.writeAt(at, records);
    const qint64 n = records.size() / kSize;
    m_pending->dropFirst(m_path, n);
    m_pending->removeNote(m_path);
    out.recordNumber = at / kSize + n;
    out.delivered += int(n);
}

AppendOutcome ResultsFile::append(const ResultRecord& record) const
{
    const QByteArray bytes = record.encode();
    AppendOutcome out;
    QString error;
    QString keptError;
    bool kept = false;
    if (m_pending) {
        // Kept first, so that the record survives whatever happens to this program from here.
        try {
            m_pending->add(m_path, bytes);
            kept = true;
        } catch (const DataError& e) {
            keptError = e.text();
        }
    }
    RecordStore::Status status;
    try {
        if (kept) {
            status = tryExclusive([&](RecordStore::Locked& f) { underLock(f, out); }, &error);
            if (status == RecordStore::Status::Ok && out.recordNumber == 0) {
                // The kept records could not be read back: the new one is still kept.
                status = RecordStore::Status::Failed;
                error = QStringLiteral("保管した記録を読み返せません");
            }
            out.delivered = std::max(0, out.delivered - 1); // the new one is not an earlier one
        } else {
            status = tryExclusive(
                [&](RecordStore::Locked& f) {
                    setFragmentAside(f, QFileInfo(m_path).fileName());
                    const qint64 at = f.length() / ResultRecord::kSize * ResultRecord::kSize;
                    f.writeAt(at, bytes);
                    out.recordNumber = at / ResultRecord::kSize + 1;
                },
                &error);
        }
    } catch (const DataError& e) {
        status = RecordStore::Status::Failed;
        error = e.text();
    }
    if (m_lockWait)
        m_lockWait->done();
    if (status == RecordStore::Status::Ok)
        return out;
    if (status == RecordStore::Status::Busy)
        error = QStringLiteral("ほかのパソコンが成績ファイルを使い続けています");
    if (!kept) {
        QString why = error;
        if (!keptError.isEmpty())
            why += (why.isEmpty() ? QString() : QStringLiteral("\n")) + keptError;
        throw DataError(m_path, QString(), QStringLiteral("成績ファイルに書き込めず、このパソコンにも保管できません: %1").arg(why));
    }
    AppendOutcome pending;
    pending.keptPending = true;
    pending.why = error;
    return pending;
}

int ResultsFile::deliverPending() const
{
    if (!m_pending)
        return 0;
    if (!m_pending->any(m_path)) {
        try {
            m_pending->clearUnfinishedCopies();
        } catch (const DataError&) {
            // another program holds the folder: they go with the next change of it
        }
        return 0;
    }
    AppendOutcome out;
    try {
        QString error;
        m_store.exclusive(m_path, [&](RecordStore::Locked& f) { underLock(f, out); }, &error);
    } catch (const DataError&) {
        return 0; // they stay pending for the next append
    }
    return out.delivered;
}

QString fragmentFileName(const QString& resultsFileName, qint64 recordNumber, int copy)
{
    QString name = resultsFileName + QStringLiteral(".切れ端%1").arg(recordNumber);
    if (copy > 1)
        name += QStringLiteral("-%1").arg(copy);
    return name + QStringLiteral(".bin");
}

QStringList fragmentFiles(const QString& resultsPath)
{
    const QFileInfo info(resultsPath);
    const QString prefix = info.fileName() + QStringLiteral(".切れ端");
    QStringList out;
    for (const QString& name : QDir(info.absolutePath()).entryList(QDir::Files, QDir::Name))
        if (name.startsWith(prefix) && name.endsWith(QStringLiteral(".bin")))
            out << name;
    return out;
}

QString setFragmentAside(RecordStore::Locked& file, const QString& resultsFileName)
{
    const qint64 length = file.length();
    const qint64 cut = length % ResultRecord::kSize;
    if (cut == 0)
        return {};
    const qint64 at = length - cut;
    const QByteArray fragment = file.readAt(at, cut);
    for (int copy = 1; copy <= kFragmentCopies; ++copy) {
        const QString name = fragmentFileName(resultsFileName, at / ResultRecord::kSize + 1, copy);
        std::optional<QByteArray> there;
        try {
            there = file.readBeside(name);
        } catch (const DataError&) {
            continue; // something that is no plain file holds the name: left alone, the next one
        }
        if (there && *there == fragment)
            return name; // set aside already, by an append that did not get further
        if (!there) {
            // A write that fails leaves no file behind, so the next append tries this name again.
            file.writeBeside(name, fragment);
            return name;
        }
    }
    throw DataError(resultsFileName, QStringLiteral("レコード %1").arg(at / ResultRecord::kSize + 1),
                    QStringLiteral("途中で切れたレコードのバイトを移すファイルの名前が、どれもほかのファイルに使われています"
                                   "（%1 個）。成績ファイルの横の「.切れ端」のファイルを確かめてください")
                        .arg(kFragmentCopies));
}

std::vector<Problem> ResultsFile::problems() const
{
    const QString name = QFileInfo(m_path).fileName();
    std::vector<Problem> out = recordProblems(name, readWindow(0));
    for (const QString& side : fragmentFiles(m_path))
        out.push_back(Problem::warning(
            name, side,
            QStringLiteral("途中で切れていたレコードのバイトをこのファイルに移してあります。"
                           "中身を確かめたら消してかまいません")));
    return out;
}

std::vector<Problem> recordProblems(const QString& fileName, const RecordStore::Window& w)
{
    std::vector<Problem> out;
    const qint64 n = w.bytes.size() / ResultRecord::kSize;
    for (qint64 i = 0; i < n; ++i) {
        const ResultRecord r = ResultRecord::decode(w.bytes.constData() + i * ResultRecord::kSize);
        if (auto why = recordProblem(r))
            out.push_back(Problem::warning(
                fileName, QStringLiteral("レコード %1").arg(w.firstRecord + i),
                *why + QStringLiteral("。このレコードは集計に使いません")));
    }
    if (w.trailingBytes > 0)
        out.push_back(Problem::warning(
            fileName, QStringLiteral("レコード %1").arg(w.recordCount + 1),
            QStringLiteral("最後のレコードが途中で切れています（%1 バイト）。"
                           "読むときは無視し、次の記録の前にそのバイトを別のファイルに移して上書きします")
                .arg(w.trailingBytes)));
    return out;
}

} // namespace kz
