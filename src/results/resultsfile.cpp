#include "results/resultsfile.h"

#include <QFileInfo>

namespace kz {
namespace {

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

ResultsFile::ResultsFile(RecordStore& store, QString path, WaitFn wait)
    : m_store(store), m_path(std::move(path)), m_wait(std::move(wait))
{
}

RecordStore::Window ResultsFile::readWindow(qint64 lastRecords) const
{
    int notFound = 0;
    for (;;) {
        RecordStore::Window w = m_store.read(m_path, lastRecords);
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
    const ResultRecord r = ResultRecord::make(now, studentNumber, level, resultTime, orgCode);
    return m_store.append(m_path, r.encode());
}

std::vector<Problem> ResultsFile::problems() const
{
    return recordProblems(QFileInfo(m_path).fileName(), readWindow(0));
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
                           "読むときは無視し、次の記録で上書きします")
                .arg(w.trailingBytes)));
    return out;
}

} // namespace kz
