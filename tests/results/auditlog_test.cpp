// The change log of a results file: entries and notes written and read back, the account and
// the state of an entry, which entries count as undone, the digests it names.
#include "results/auditlog.h"

#include "casenames.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kz {
namespace {

// A fixed time keeps the expected texts stable; it prints as "2026/12/09  9:05:03", with the hour
// padded to two places.
const QDateTime kMorning(QDate(2026, 12, 9), QTime(9, 5, 3));

ResultRecord record(int student, int level, int time, const QString& org = QStringLiteral("12345"))
{
    return ResultRecord::make(kMorning, student, level, time, org);
}

TEST(AuditLog, EntriesAndNotesReadBackAsWritten)
{
    // Three entries are built: a change, a deletion copied from it, and a restore of the deletion.
    // The restore's after-record is the record the deletion removed.
    AuditEntry change;
    change.number = 1;
    change.time = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22));
    change.pc = QStringLiteral("kyoushitsu-2");
    change.recordNumber = 12;
    change.before = record(1, 3, 30);
    change.after = record(2, 3, 30);
    AuditEntry removal = change;
    removal.number = 2;
    removal.action = AuditEntry::Action::Delete;
    removal.after.reset();
    AuditEntry putBack = change;
    putBack.number = 3;
    putBack.action = AuditEntry::Action::Restore;
    putBack.restores = 2;
    putBack.before.reset();
    putBack.after = removal.before;

    const QString name = QStringLiteral("成績累積データ3.dat");
    // Each call to withEntry takes the whole log as bytes and returns the grown log. The first
    // call starts from an empty array.
    QByteArray log = withEntry({}, name, change);
    log = withEntry(log, name, removal);
    // A line written by hand between the entries is not read as an entry, so three entries still
    // come back.
    log += QByteArray("手で書いたメモ\r\n");
    log = withEntry(log, name, putBack);
    // The note is attached to entry 2. That is why the expected deletion is given the same note
    // before the log is read back.
    log = withNote(log, name, 2, QStringLiteral("確かめました"));
    EXPECT_TRUE(log.startsWith("\xEF\xBB\xBF"));
    // The entry's first line carries its number in brackets, the time, the PC, the action word and
    // the record number. The 元 and 新 lines follow, and 新 reads （なし） when there is no after-record.
    EXPECT_TRUE(QString::fromUtf8(log).contains(
        QStringLiteral("[2] 2026-12-13 14:05:22  PC: kyoushitsu-2  消去  レコード 12\r\n"
                       "    元: 2026/12/09  9:05:03  ﾚﾍﾞﾙ 3  生徒 1  30秒  塾 12345\r\n    新: （なし）\r\n")));

    removal.notes << QStringLiteral("確かめました");
    const std::vector<AuditEntry> read = parseAuditLog(log);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], change);
    EXPECT_EQ(read[1], removal);
    EXPECT_EQ(read[2], putBack);
    // Entries 1 to 3 are in the log, so the next number is 4.
    EXPECT_EQ(nextEntryNumber(read), 4);
    // The restore's action text names the entry it restores: 復元 [2].
    EXPECT_EQ(auditActionText(read[2]), QStringLiteral("復元 [2]"));
}

// An entry of this version names the account and, while its rewrite is under way, says so;
// settling it rewrites only its first line. A log of an earlier version reads as before.
TEST(AuditLog, TheAccountAndTheStateOfAnEntryReadBackAndOnlyTheStateChanges)
{
    AuditEntry removal;
    removal.number = 4;
    removal.time = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22));
    removal.pc = QStringLiteral("kyoushitsu-2（kanrenzu-tool）");
    removal.account = QStringLiteral("sensei1");
    removal.action = AuditEntry::Action::Delete;
    removal.recordNumber = 5;
    removal.before = record(1, 3, 30);
    removal.state = AuditEntry::State::Unfinished;
    removal.oldLength = 88;
    removal.oldDigest = auditDigest("old");
    removal.newLength = 44;
    removal.newDigest = auditDigest("new");
    const QString name = QStringLiteral("成績累積データ3.dat");
    const QByteArray log = withEntry({}, name, removal);
    // The account follows the PC as "ユーザー:", and an unfinished entry ends its first line with
    // （未完了）.
    EXPECT_TRUE(QString::fromUtf8(log).contains(
        QStringLiteral("[4] 2026-12-13 14:05:22  PC: kyoushitsu-2（kanrenzu-tool）  ユーザー: sensei1  消去  レコード 5  （未完了）\r\n")));
    ASSERT_EQ(parseAuditLog(log).size(), 1u);
    EXPECT_EQ(parseAuditLog(log)[0], removal);

    // Each state has its own first-line ending. Done adds nothing. Cancelled begins with （取り消し:,
    // and the text after that is not checked here.
    const struct {
        const char* name;
        AuditEntry::State state;
        const char16_t* suffix;
    } states[] = {{"done", AuditEntry::State::Done, u"レコード 5\r\n"},
                  {"cancelled", AuditEntry::State::Cancelled, u"レコード 5  （取り消し: "},
                  {"unfinished", AuditEntry::State::Unfinished, u"レコード 5  （未完了）\r\n"}};
    for (const auto& c : states) {
        const QByteArray settled = withState(log, 4, c.state);
        EXPECT_TRUE(QString::fromUtf8(settled).contains(QString::fromUtf16(c.suffix))) << c.name;
        // The line count stays the same, which shows that settling rewrites the first line in
        // place and adds no line.
        EXPECT_EQ(settled.count('\n'), log.count('\n')) << c.name;
        AuditEntry expected = removal;
        expected.state = c.state;
        EXPECT_EQ(parseAuditLog(settled), std::vector<AuditEntry>{expected}) << c.name;
        // The bytes depend only on the last state set. Going through Unfinished and then Done
        // gives exactly the bytes of setting Done directly.
        EXPECT_EQ(withState(withState(settled, 4, AuditEntry::State::Unfinished), 4, AuditEntry::State::Done),
                  withState(log, 4, AuditEntry::State::Done))
            << c.name;
    }
    // Entry 9 is not in the log, so the log comes back byte for byte.
    EXPECT_EQ(withState(log, 9, AuditEntry::State::Done), log);

    // The older form has no ユーザー field and no state ending. It reads with an empty account and the
    // Done state.
    const QByteArray old = QByteArray("\xEF\xBB\xBF")
                           + QStringLiteral("[1] 2026-12-13 14:05:22  PC: kyoushitsu-2  変更  レコード 12\r\n").toUtf8();
    const std::vector<AuditEntry> read = parseAuditLog(old);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].pc, QStringLiteral("kyoushitsu-2"));
    EXPECT_TRUE(read[0].account.isEmpty());
    EXPECT_EQ(read[0].state, AuditEntry::State::Done);
}

TEST(AuditLog, AnEntryCountsAsUndoneOnlyWhileItsFinishedRestoreIsNotUndoneItself)
{
    const auto entry = [](int number, AuditEntry::Action action, int restores = 0,
                          AuditEntry::State state = AuditEntry::State::Done) {
        AuditEntry e;
        e.number = number;
        e.action = action;
        e.restores = restores;
        e.state = state;
        return e;
    };
    using A = AuditEntry::Action;
    // A restore undoes the entry it names, and a restore of a restore cancels that. In the second
    // case, entry 3 undoes restore 2, so entry 1 counts as not undone. In the third case, entry 4
    // restores 1 again, so both 1 and 2 count as undone. A cancelled restore undoes nothing.
    const struct {
        const char* name;
        std::vector<AuditEntry> log;
        std::vector<int> undone;
    } cases[] = {
        {"a deletion put back", {entry(1, A::Delete), entry(2, A::Restore, 1)}, {1}},
        {"putting back undone", {entry(1, A::Delete), entry(2, A::Restore, 1), entry(3, A::Restore, 2)}, {2}},
        {"put back again",
         {entry(1, A::Delete), entry(2, A::Restore, 1), entry(3, A::Restore, 2), entry(4, A::Restore, 1)},
         {1, 2}},
        {"a cancelled restore undoes nothing",
         {entry(1, A::Change), entry(2, A::Restore, 1, AuditEntry::State::Cancelled)},
         {}},
    };
    for (const auto& c : cases) {
        std::vector<int> undone = undoneEntries(c.log);
        // Sorting is needed because undoneEntries gives no order that the test relies on.
        std::sort(undone.begin(), undone.end());
        EXPECT_EQ(undone, c.undone) << c.name;
    }
}

// The rewrite line names the byte its digests start from, counted from 1, when they are not of
// the whole files; the line without it (earlier versions wrote only that one) is of the whole
// files.
TEST(AuditLog, TheRewriteLineNamesTheByteItsDigestsStartFrom)
{
    AuditEntry removal;
    removal.number = 1;
    removal.time = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22));
    removal.pc = QStringLiteral("kyoushitsu-2");
    removal.action = AuditEntry::Action::Delete;
    removal.recordNumber = 2;
    removal.before = record(1, 3, 30);
    const QString name = QStringLiteral("成績累積データ3.dat");
    // This log is written before the lengths and digests are set, so it has no rewrite line. Each
    // case below appends its own line by hand.
    const QByteArray withoutLine = withEntry({}, name, removal);
    removal.oldLength = 132;
    removal.oldDigest = auditDigest("old");
    removal.newLength = 88;
    removal.newDigest = auditDigest("new");
    const QString sums = QStringLiteral("前 132 バイト %1 後 88 バイト %2")
                             .arg(QString::fromLatin1(removal.oldDigest.toHex()), QString::fromLatin1(removal.newDigest.toHex()));
    // The byte in the line is counted from 1, so "45 バイト目から" reads as digestFrom 44, the start of
    // the second record. "1 バイト目から" reads as 0, the same as a line without it. Byte 0 is not read
    // as a rewrite line, so that entry's digests stay empty.
    const struct {
        const char* name;
        QString line;
        std::optional<qint64> from; // none: not read as a rewrite line
    } cases[] = {
        {"whole files", QStringLiteral("    書き換え: ") + sums, 0},
        {"from the second record", QStringLiteral("    書き換え: 45 バイト目から ") + sums, 44},
        {"from the first byte", QStringLiteral("    書き換え: 1 バイト目から ") + sums, 0},
        {"from byte 0, which no file has", QStringLiteral("    書き換え: 0 バイト目から ") + sums, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::vector<AuditEntry> read = parseAuditLog(withoutLine + c.line.toUtf8() + "\r\n");
        ASSERT_EQ(read.size(), 1u) << c.name;
        // The entry itself is still read; only its rewrite line is dropped.
        if (!c.from) {
            EXPECT_TRUE(read[0].newDigest.isEmpty()) << c.name;
            continue;
        }
        AuditEntry expected = removal;
        expected.digestFrom = *c.from;
        EXPECT_EQ(read[0], expected) << c.name;
    }
    // Written: the whole files' form when the digests start at the first byte.
    for (const qint64 from : {qint64(0), qint64(44)}) {
        // digestFrom 0 is written in the whole-file form, with no "バイト目から", and 44 is written as
        // "45 バイト目から". Both read back equal to the entry that was written.
        removal.digestFrom = from;
        const QString written = QString::fromUtf8(withEntry({}, name, removal));
        EXPECT_TRUE(written.contains(QStringLiteral("\r\n    書き換え: %1前 132 バイト ")
                                         .arg(from ? QStringLiteral("45 バイト目から ") : QString())))
            << written.toStdString();
        EXPECT_EQ(parseAuditLog(written.toUtf8()), std::vector<AuditEntry>{removal}) << from;
    }
}

// The digests the log names are SHA-256 of the file's bytes, however they are fed: in pieces,
// and from a copy taken part way (the old file and the new one sharing their start).
TEST(AuditLog, DigestsAreSha256OfTheBytesHoweverTheyAreFed)
{
    // This is the well-known SHA-256 digest of "abc".
    EXPECT_EQ(auditDigest("abc").toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    QByteArray start, oldTail, newTail;
    // These are 3000 encoded records. A record is 44 bytes, as the rewrite-line test shows, so 44
    // × 1000 + 3 cuts three bytes into the 1001st record. The cuts at 63 and 64 fall on either
    // side of SHA-256's 64-byte block.
    for (int i = 0; i < 3000; ++i)
        start += record(i % 50 + 1, 1, i).encode();
    oldTail = record(1, 1, 1).encode() + start.left(5000);
    newTail = start.left(5000);
    for (const qint64 cut : {qint64(0), qint64(1), qint64(63), qint64(64), qint64(44 * 1000 + 3)}) {
        AuditDigester oldSum;
        oldSum.add(QByteArrayView(start).first(cut));
        // The copy takes over the state fed so far. From here on the two digesters run apart, like
        // an old and a new file that share their start.
        AuditDigester newSum(oldSum);
        oldSum.add(QByteArrayView(start).sliced(cut));
        oldSum.add(oldTail);
        newSum.add(QByteArrayView(start).sliced(cut));
        newSum.add(newTail);
        // Both split-fed digests must equal the one-shot digest of the same bytes at every cut,
        // including a cut of 0.
        EXPECT_EQ(oldSum.result(), auditDigest(start + oldTail)) << "cut at " << cut;
        EXPECT_EQ(newSum.result(), auditDigest(start + newTail)) << "cut at " << cut;
    }
}

} // namespace
} // namespace kz
