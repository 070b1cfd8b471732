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

} // namespace kz::test
