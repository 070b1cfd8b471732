// The results data screen's rules without a screen: the rows and the count, the time box's
// number, the row after a deletion, the CSV file; the change log's text read back; how a
// rewrite's leftover compares with a results file.
#include "casenames.h"
#include "results/auditlog.h"
#include "results/datalist.h"
#include "results/recordedit.h"
#include "roster/roster.h"

#include <QBuffer>
#include <algorithm>
#include <gtest/gtest.h>

namespace kz {
namespace {

const QDateTime kMorning(QDate(2026, 12, 9), QTime(9, 5, 3));

Roster smallRoster()
{
    Roster r;
    r.names[1] = QStringLiteral("山田　太郎          ");
    r.gradeLabels[1] = QStringLiteral("小３");
    r.names[2] = QStringLiteral("佐藤                ");
    r.gradeLabels[2] = QStringLiteral("中２");
    RosterEntry a, b;
    a.studentNumber = 1;
    a.studentName = r.names[1];
    b.studentNumber = 2;
    b.studentName = r.names[2];
    r.listed = {a, b};
    return r;
}

ResultRecord record(int student, int level, int time, const QString& org = QStringLiteral("12345"))
{
    return ResultRecord::make(kMorning, student, level, time, org);
}

RecordStore::Window windowOf(const std::vector<ResultRecord>& records)
{
    RecordStore::Window w;
    for (const ResultRecord& r : records)
        w.bytes += r.encode();
    w.recordCount = qint64(records.size());
    return w;
}

struct Listed {
    Roster roster = smallRoster();
    DataList list;
    DataRowContext ctx{roster, QStringLiteral("12345"), QStringLiteral("12345みどり塾")};
    explicit Listed(const std::vector<ResultRecord>& records) { list.load(windowOf(records)); }
};

TEST(DataList, ListsEveryRecordButLevelZeroAndCountsThemAll)
{
    Listed l({record(1, 1, 50), record(2, 0, 60), record(2, 3, 70)});
    EXPECT_EQ(recordCountText(l.list.recordCount()), QStringLiteral("総レコード数:3"));
    ASSERT_EQ(l.list.rowCount(), 2);
    EXPECT_EQ(l.list.recordNumber(0), 1);
    EXPECT_EQ(l.list.recordNumber(1), 3);
    EXPECT_EQ(l.list.rowOf(2), -1);
    EXPECT_EQ(l.list.rowFrom(2), 1);
}

TEST(DataList, RowsCarryNumberDateTimeLevelTimeStudentNameGradeAndSchool)
{
    Listed l({record(1, 12, 95), record(7, 2, 6000, QStringLiteral("99999"))});
    EXPECT_EQ(l.list.rowText(0, l.ctx),
              QStringLiteral("   1 2026/12/09　  9:05:03ﾚﾍﾞﾙ12　   95秒 　   1 山田　太郎　 小３++12345みどり塾"));
    // A student outside the roster reads "？" and no grade; another school's record "他塾".
    EXPECT_EQ(l.list.rowText(1, l.ctx),
              QStringLiteral("   2 2026/12/09　  9:05:03ﾚﾍﾞﾙ2　 6000秒 　   7 ？　　　　　 ++他塾"));
}

TEST(DataList, ARecordNumberWiderThanItsColumnIsShownWhole)
{
    RecordStore::Window w = windowOf({record(2, 1, 40)});
    w.firstRecord = 123456;
    w.recordCount = 123456;
    DataList list;
    list.load(w);
    const Roster roster = smallRoster();
    EXPECT_TRUE(list.rowText(0, {roster, {}, {}}).startsWith(QStringLiteral("123456 2026/12/09")));
}

struct TimeCase {
    const char* name;
    const char* text;
    std::optional<int> saved;
};

class SavedTime : public testing::TestWithParam<TimeCase> {};

TEST_P(SavedTime, ReadsTheTimeBoxAsTheRecordKeepsIt)
{
    EXPECT_EQ(savedTime(QString::fromUtf8(GetParam().text)), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedTime,
    testing::Values(TimeCase{"scrollBarValue", "95", 95}, TimeCase{"zero", "0", 0},
                    TimeCase{"blanksAround", " 95　", 95}, TimeCase{"fullWidthDigits", "９５", 95},
                    TimeCase{"notANumberIsRefused", "abc", std::nullopt},
                    TimeCase{"emptyIsRefused", "", std::nullopt},
                    TimeCase{"blanksOnlyAreRefused", "  ", std::nullopt},
                    TimeCase{"textAfterTheNumberIsRefused", "88秒", std::nullopt},
                    TimeCase{"fractionIsRefused", "12.5", std::nullopt},
                    TimeCase{"negativeIsRefused", "-1", std::nullopt},
                    TimeCase{"beyondTheCodesIsRefused", "100000", std::nullopt},
                    TimeCase{"timeRanOutCode", "99999", 99999}),
    test::ByName());

TEST(DataList, StudentSelectorRowsGiveTheirNumberBack)
{
    const QStringList rows = studentSelectorRows(smallRoster());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 /  山田　太郎"), QStringLiteral("2 /  佐藤")}));
    EXPECT_EQ(selectorStudent(rows[1]), 2);
    EXPECT_EQ(selectorStudent(QStringLiteral("2.5 / x")), 2);
}

struct DeletionCase {
    const char* name;
    int records;
    qint64 deleted;
    qint64 selectedRecord; // in the rebuilt file; 0: nothing to select
};

class RowAfterDeletion : public testing::TestWithParam<DeletionCase> {};

TEST_P(RowAfterDeletion, SelectsTheRecordThatFollowedOrTheLastRow)
{
    const DeletionCase& c = GetParam();
    std::vector<ResultRecord> rebuilt;
    for (int i = 1; i < c.records; ++i)
        rebuilt.push_back(record(1, 1, i));
    DataList list;
    list.load(windowOf(rebuilt));
    const int row = rowAfterDeletion(list, c.deleted);
    EXPECT_EQ(row < 0 ? 0 : list.recordNumber(row), c.selectedRecord);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowAfterDeletion,
                         testing::Values(DeletionCase{"secondOfFiveSelectsTheFormerThird", 5, 2, 2},
                                         DeletionCase{"theLastSelectsTheNewLast", 5, 5, 4},
                                         DeletionCase{"theOnlyOneLeavesNothing", 1, 1, 0}),
                         test::ByName());

TEST(DataList, CsvKeepsTheJapaneseForASpreadsheet)
{
    Listed l({record(1, 1, 50), record(2, 0, 60), record(9, 2, 70, QString())});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeDataCsv(out, l.list, l.ctx));
    const QByteArray bytes = out.data();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("レコード番号,日付,時刻,レベル,タイム,生徒番号,名前,学年,所属"));
    EXPECT_EQ(lines[1], QStringLiteral("1,2026/12/09,9:05:03,1,50,1,山田　太郎,小３,12345みどり塾"));
    EXPECT_EQ(lines[2], QStringLiteral("3,2026/12/09,9:05:03,2,70,9,？,,他塾"));
}

TEST(AuditLog, EntriesAndNotesReadBackAsWritten)
{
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
    QByteArray log = withEntry({}, name, change);
    log = withEntry(log, name, removal);
    log += QByteArray("手で書いたメモ\r\n");
    log = withEntry(log, name, putBack);
    log = withNote(log, name, 2, QStringLiteral("確かめました"));
    EXPECT_TRUE(log.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(QString::fromUtf8(log).contains(
        QStringLiteral("[2] 2026-12-13 14:05:22  PC: kyoushitsu-2  消去  レコード 12\r\n"
                       "    元: 2026/12/09  9:05:03  ﾚﾍﾞﾙ 3  生徒 1  30秒  塾 12345\r\n    新: （なし）\r\n")));

    removal.notes << QStringLiteral("確かめました");
    const std::vector<AuditEntry> read = parseAuditLog(log);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], change);
    EXPECT_EQ(read[1], removal);
    EXPECT_EQ(read[2], putBack);
    EXPECT_EQ(nextEntryNumber(read), 4);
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
    EXPECT_TRUE(QString::fromUtf8(log).contains(
        QStringLiteral("[4] 2026-12-13 14:05:22  PC: kyoushitsu-2（kanrenzu-tool）  ユーザー: sensei1  消去  レコード 5  （未完了）\r\n")));
    ASSERT_EQ(parseAuditLog(log).size(), 1u);
    EXPECT_EQ(parseAuditLog(log)[0], removal);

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
        EXPECT_EQ(settled.count('\n'), log.count('\n')) << c.name;
        AuditEntry expected = removal;
        expected.state = c.state;
        EXPECT_EQ(parseAuditLog(settled), std::vector<AuditEntry>{expected}) << c.name;
        EXPECT_EQ(withState(withState(settled, 4, AuditEntry::State::Unfinished), 4, AuditEntry::State::Done),
                  withState(log, 4, AuditEntry::State::Done))
            << c.name;
    }
    EXPECT_EQ(withState(log, 9, AuditEntry::State::Done), log);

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
        std::sort(undone.begin(), undone.end());
        EXPECT_EQ(undone, c.undone) << c.name;
    }
}

struct DerivationCase {
    const char* name;
    std::vector<int> file;     // result times of the results file's records
    std::vector<int> leftover; // and of the leftover's
    int cutBytes;              // bytes of one more record cut short at the leftover's end
    std::optional<Derivation::Kind> kind;
};

class LeftoverDerivation : public testing::TestWithParam<DerivationCase> {};

TEST_P(LeftoverDerivation, IsTheFileWithAtMostOneRecordChangedDeletedOrAdded)
{
    const DerivationCase& c = GetParam();
    QByteArray file, leftover;
    for (int t : c.file)
        file += record(1, 1, t).encode();
    for (int t : c.leftover)
        leftover += record(1, 1, t).encode();
    leftover += record(1, 1, 77).encode().left(c.cutBytes);
    const std::optional<Derivation> d = leftoverDerivation(leftover, file);
    ASSERT_EQ(d.has_value(), c.kind.has_value());
    if (d)
        EXPECT_EQ(d->kind, *c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftoverDerivation,
    testing::Values(
        DerivationCase{"aDeletionWithAppendsAfterIt", {1, 2, 3, 4, 5}, {1, 3, 4}, 0, Derivation::Kind::Removed},
        DerivationCase{"aChangeCutShort", {1, 2, 3, 4}, {1, 9, 3}, 20, Derivation::Kind::Changed},
        DerivationCase{"aRecordPutBack", {1, 3}, {1, 2, 3}, 0, Derivation::Kind::Added},
        DerivationCase{"onlyTheStartWritten", {1, 2, 3}, {1}, 30, Derivation::Kind::Same},
        DerivationCase{"twoRecordsDiffer", {1, 2, 3, 4}, {1, 8, 9, 4}, 0, std::nullopt},
        DerivationCase{"aFullCopyOfAFileCutShort", {1, 3}, {1, 2, 3, 4, 5}, 0, std::nullopt},
        DerivationCase{"anotherContentsRecords", {1, 2}, {7, 8}, 0, std::nullopt}),
    test::ByName());

} // namespace
} // namespace kz
