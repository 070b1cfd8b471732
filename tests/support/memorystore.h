#pragma once
// A results file in memory, with a script of failures to show the waiting rules.

#include "results/resultsfile.h"

#include <deque>

namespace kz::test {

class MemoryRecordStore : public RecordStore {
public:
    QByteArray bytes;                  // the file's content
    std::deque<Status> script;         // statuses to return before reading succeeds
    int reads = 0;

    Window read(const QString&, qint64 lastRecords) override
    {
        ++reads;
        Window w;
        if (!script.empty()) {
            w.status = script.front();
            script.pop_front();
            w.error = QStringLiteral("試験用の失敗");
            return w;
        }
        w.recordCount = bytes.size() / ResultRecord::kSize;
        w.trailingBytes = bytes.size() % ResultRecord::kSize;
        const qint64 first =
            (lastRecords > 0 && w.recordCount > lastRecords) ? w.recordCount - lastRecords : 0;
        w.firstRecord = first + 1;
        w.bytes = bytes.mid(first * ResultRecord::kSize,
                            (w.recordCount - first) * ResultRecord::kSize);
        return w;
    }

    qint64 append(const QString&, const QByteArray& record) override
    {
        bytes.truncate(bytes.size() / ResultRecord::kSize * ResultRecord::kSize);
        bytes += record;
        return bytes.size() / ResultRecord::kSize;
    }

    void add(const ResultRecord& r) { bytes += r.encode(); }
};

} // namespace kz::test
