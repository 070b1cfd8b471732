/*
 * Keeps a results file in memory behind the RecordStore interface. Reads return a window of whole
 * records, and scripted failure statuses are returned first, one per call. Appends run the given
 * work through a Locked view that edits the same byte array. A write budget can make writes land
 * partly and then throw, as a full disk would.
 */
#pragma once
// A results file in memory, with a script of failures to show the waiting rules.

#include "results/resultsfile.h"

#include <deque>
#include <map>

namespace kz::test {

class MemoryRecordStore : public RecordStore {
public:
    QByteArray bytes;                  // the file's content
    std::map<QString, QByteArray> beside; // files beside it, by name
    std::deque<Status> script;         // statuses to return before reading succeeds
    std::deque<Status> writeScript;    // statuses to return before an append gets the lock
    int reads = 0;
    // Writes beyond this many bytes in all fail (a full disk) after landing what fits; < 0: none.
    qint64 writeBudget = -1;

    Window read(const QString&, qint64 lastRecords) override
    {
        ++reads;
        Window w;
        // Each call uses up one scripted status, and the call is counted in reads even when it
        // fails.
        if (!script.empty()) {
            w.status = script.front();
            script.pop_front();
            w.error = QStringLiteral("試験用の失敗");
            return w;
        }
        // Bytes after the last whole record are counted but never returned. For example, with 5
        // records and lastRecords = 2, first = 3, firstRecord = 4, and only records 4 and 5 come
        // back. When lastRecords is 0 or less, or not below the record count, every record comes
        // back.
        w.recordCount = bytes.size() / ResultRecord::kSize;
        w.trailingBytes = bytes.size() % ResultRecord::kSize;
        const qint64 first =
            (lastRecords > 0 && w.recordCount > lastRecords) ? w.recordCount - lastRecords : 0;
        w.firstRecord = first + 1;
        w.bytes = bytes.mid(first * ResultRecord::kSize,
                            (w.recordCount - first) * ResultRecord::kSize);
        return w;
    }

    Status exclusive(const QString&, const LockedWork& work, QString* error) override
    {
        // A scripted status is returned without running the work, so the content stays as it was.
        if (!writeScript.empty()) {
            const Status s = writeScript.front();
            writeScript.pop_front();
            if (error)
                *error = QStringLiteral("試験用の失敗");
            return s;
        }
        Locked locked(*this);
        work(locked);
        return Status::Ok;
    }

    void add(const ResultRecord& r) { bytes += r.encode(); }

private:
    class Locked final : public RecordStore::Locked {
    public:
        explicit Locked(MemoryRecordStore& s) : m_s(s) {}
        qint64 length() override { return m_s.bytes.size(); }
        QByteArray readAt(qint64 offset, qint64 size) override { return m_s.bytes.mid(offset, size); }
        void writeAt(qint64 offset, const QByteArray& in) override
        {
            QByteArray b = in;
            // With a budget of 10, a 16-byte write lands 10 bytes, leaves the budget at 0 and
            // throws. After that, each non-empty write lands nothing and throws.
            const bool full = m_s.writeBudget >= 0 && b.size() > m_s.writeBudget;
            if (full)
                b.truncate(m_s.writeBudget);
            if (m_s.writeBudget >= 0)
                m_s.writeBudget -= b.size();
            // A write past the current end first makes the content longer to fit it.
            if (m_s.bytes.size() < offset + b.size())
                m_s.bytes.resize(offset + b.size());
            m_s.bytes.replace(offset, b.size(), b);
            if (full)
                throw DataError(QStringLiteral("mem"), QString(), QStringLiteral("ディスクがいっぱいです"));
        }
        // Gives nullopt when no file of that name was stored beside the results file.
        std::optional<QByteArray> readBeside(const QString& name) override
        {
            const auto it = m_s.beside.find(name);
            if (it == m_s.beside.end())
                return std::nullopt;
            return it->second;
        }
        void writeBeside(const QString& name, const QByteArray& b) override { m_s.beside[name] = b; }

    private:
        MemoryRecordStore& m_s;
    };
};

} // namespace kz::test
