#pragma once
// The change log of a results file, "成績累積データ3.dat.変更記録.txt" beside it: every record
// changed, deleted or put back (by the data screen or kanrenzu-tool) with the time, the PC, the
// operating-system account, the record number and the record before and after, in words and as
// its 44 bytes, so that any change can be undone exactly. UTF-8 text with a byte order mark and
// CR LF line ends, which the text editors of Windows and Linux both open with the Japanese intact:
//
//   [3] 2026-12-13 14:05:22  PC: kyoushitsu-2  ユーザー: sensei1  消去  レコード 12
//       元: 2026/12/12  9:00:00  ﾚﾍﾞﾙ 3  生徒 5  30秒  塾 12345
//       新: （なし）
//       元のバイト: 0000…（88 桁）
//       書き換え: 485 バイト目から 前 572 バイト 3b1d…（64 桁） 後 528 バイト 9f86…（64 桁）
//   注 [3]: …
//
// An entry is written before the new results file is put in place, marked "（未完了）" at the
// end of its first line, and the mark is taken off once the file is in place. An entry whose
// rewrite was cut short keeps the mark until the next rewrite of that results file (or the
// settling of the rewrite's leftover) looks at the file: the results file begins with exactly
// the new file the entry names (its length, and the SHA-256 of its bytes from the first byte
// the rewrite changed on, "485 バイト目から", counted from 1: the bytes before it are the old
// file's and stay as they were until the entry is settled; records appended since follow it)
// when the change happened, and with the old one when it did not; the mark is then taken off,
// or becomes "（取り消し: …）" and the entry stands for no change. The line without a starting
// byte, which earlier versions write, names digests of the whole files. Logs of earlier versions
// (no account, no mark, no "書き換え" line) read as finished entries.
//
// Entries are only ever added; a note about an earlier entry is a line of its own.

#include "results/resultrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct evp_md_ctx_st;

namespace kz {

struct AuditEntry {
    enum class Action { Change, Delete, Restore };
    enum class State {
        Done,       // the change is in the results file
        Unfinished, // written before the rewrite; not yet known to have happened
        Cancelled,  // the rewrite did not happen: the entry stands for no change
    };

    int number = 0;           // 1, 2, … in the order written
    QDateTime time;           // this PC's clock
    QString pc;               // the PC's name (and the program, for kanrenzu-tool)
    QString account;          // the operating-system account; empty in logs of earlier versions
    State state = State::Done;
    Action action = Action::Change;
    int restores = 0;         // Restore: the entry it undid
    qint64 recordNumber = 0;  // where the record was (or went, for a record put back)
    std::optional<ResultRecord> before; // none: a record put back where there was none
    std::optional<ResultRecord> after;  // none: the record was deleted
    // The results file before and after the rewrite: lengths and SHA-256 of their bytes from
    // byte `digestFrom` on (counted from 0; 0: the whole files) (empty: not noted).
    qint64 digestFrom = 0;
    qint64 oldLength = 0;
    QByteArray oldDigest;
    qint64 newLength = 0;
    QByteArray newDigest;
    QStringList notes;

    bool operator==(const AuditEntry&) const = default;
};

// "成績累積データ3.dat" → "成績累積データ3.dat.変更記録.txt".
QString auditLogName(const QString& resultsFileName);

// The first lines of a new log: what the file is and how to undo a change.
QByteArray auditLogHeader(const QString& resultsFileName);
// `log` (empty for a new one) with `entry` added at its end.
QByteArray withEntry(const QByteArray& log, const QString& resultsFileName, const AuditEntry& entry);
// `log` with a note about entry `number` added at its end.
QByteArray withNote(const QByteArray& log, const QString& resultsFileName, int number, const QString& note);

// The entries of a log, with their notes; lines that are not part of an entry (a hand-written
// remark) are stepped over.
std::vector<AuditEntry> parseAuditLog(const QByteArray& log);
// The number the next entry gets.
int nextEntryNumber(const std::vector<AuditEntry>& entries);
// `log` with the first line of entry `number` rewritten to say `state`; the log as it was when
// there is no such entry.
QByteArray withState(const QByteArray& log, int number, AuditEntry::State state);
// The file name of the digests' library (libcrypto) when it cannot be opened, else null.
const char* missingDigestLibrary();

// The SHA-256 an entry names for a new results file.
QByteArray auditDigest(QByteArrayView fileBytes);

// The same digest made a piece at a time. A copy goes on from the same point: the digests of an
// old file and a new one that share their start hash that start once.
class AuditDigester {
public:
    AuditDigester();
    AuditDigester(const AuditDigester& other);
    AuditDigester& operator=(const AuditDigester&) = delete;
    ~AuditDigester();

    void add(QByteArrayView bytes);
    // The digest of everything added; the digester is spent.
    QByteArray result();

private:
    evp_md_ctx_st* m_ctx;
};
// The numbers of the entries undone by a finished restore that is not itself undone.
std::vector<int> undoneEntries(const std::vector<AuditEntry>& entries);

// One record in words: "2026/12/12  9:00:00  ﾚﾍﾞﾙ 3  生徒 5  30秒  塾 12345".
QString auditRecordText(const ResultRecord& r);
// "変更", "消去", "復元 [2]".
QString auditActionText(const AuditEntry& e);
// "", "未完了" or "取り消し".
QString auditStateText(const AuditEntry& e);

} // namespace kz
