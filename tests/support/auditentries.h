#pragma once
// Change-log entries as the tests of rewrites cut short write them by hand.

#include "results/auditlog.h"
#include "results/recordedit.h"

namespace kz::test {

// Entry 1 of a new log: `who` deleted `before`, record `recordNumber`. The caller adds the mark
// and the files' lengths and digests its case needs.
inline AuditEntry deletionEntry(const EditAuthor& who, qint64 recordNumber, const ResultRecord& before)
{
    AuditEntry entry;
    entry.number = 1;
    entry.time = who.now;
    entry.pc = who.pc;
    entry.action = AuditEntry::Action::Delete;
    entry.recordNumber = recordNumber;
    entry.before = before;
    return entry;
}

// The change log a correction leaves when it stops after making its journal due: entry 1 still
// marked unfinished, for the results file `old` made into `next`, which first differ at byte
// `from` (0 for a journal of the whole content). `who` made it.
inline QByteArray unfinishedLog(const QString& resultsName, const EditAuthor& who, const QByteArray& old,
                                const QByteArray& next, qint64 from)
{
    AuditEntry entry;
    entry.number = 1;
    entry.time = who.now;
    entry.pc = who.pc;
    entry.account = who.account;
    entry.state = AuditEntry::State::Unfinished;
    entry.action = AuditEntry::Action::Delete;
    entry.recordNumber = from / ResultRecord::kSize + 1;
    entry.before = ResultRecord::decode(old.constData() + (entry.recordNumber - 1) * ResultRecord::kSize);
    entry.digestFrom = from;
    entry.oldLength = old.size();
    entry.oldDigest = auditDigest(QByteArrayView(old).sliced(from));
    entry.newLength = next.size();
    entry.newDigest = auditDigest(QByteArrayView(next).sliced(from));
    return withEntry({}, resultsName, entry);
}

} // namespace kz::test
