// The results data screen's rules without a screen: the rows and the count, a change made to
// the rows held, the time box's number, the row after a deletion, the CSV file.
#include "casenames.h"
#include "results/datalist.h"
#include "roster/roster.h"

#include <QBuffer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace kz {
namespace {

const QDateTime kMorning(QDate(2026, 12, 9), QTime(9, 5, 3));

// The names are padded with trailing spaces. The rows and selector lines below show them trimmed.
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

// The window holds the concatenated encodings and the count of records. firstRecord is left as it
// is, and a list loaded from such a window numbers its first record 1.
RecordStore::Window windowOf(const std::vector<ResultRecord>& records)
{
    RecordStore::Window w;
    for (const ResultRecord& r : records)
        w.bytes += r.encode();
    w.recordCount = qint64(records.size());
    return w;
}

// Records whose organisation matches the context's "12345" show the school name. Any other
// organisation shows 他塾.
struct Listed {
    Roster roster = smallRoster();
    DataList list;
    DataRowContext ctx{roster, QStringLiteral("12345"), QStringLiteral("12345みどり塾")};
    explicit Listed(const std::vector<ResultRecord>& records) { list.load(windowOf(records)); }
};

TEST(DataList, ListsEveryRecordButLevelZeroAndCountsThemAll)
{
    // Record 2 has level 0, so it is counted but not listed. rowOf(2) is therefore -1, and
    // rowFrom(2) gives row 1, which holds record 3.
    Listed l({record(1, 1, 50), record(2, 0, 60), record(2, 3, 70)});
    EXPECT_EQ(recordCountText(l.list.recordCount()), QStringLiteral("総レコード数:3"));
    ASSERT_EQ(l.list.rowCount(), 2);
    EXPECT_EQ(l.list.recordNumber(0), 1);
    EXPECT_EQ(l.list.recordNumber(1), 3);
    EXPECT_EQ(l.list.rowOf(2), -1);
    EXPECT_EQ(l.list.rowFrom(2), 1);
}

// What another PC appended comes after the list as a fresh read would list it; a window that
// does not begin with the last record listed, at its place, is refused and changes nothing.
TEST(DataList, AddsTheRecordsAppendedAfterTheLastOneListed)
{
    const std::vector<ResultRecord> all{record(1, 1, 50), record(2, 0, 60), record(2, 3, 70), record(1, 0, 5),
                                        record(1, 2, 9)};
    const Listed whole(all);
    Listed l({all[0], all[1]});
    // The tail starts again at record 2, the last one already loaded, and firstRecord says so.
    // extend compares that record with what it holds before it appends records 3 to 5 of the five.
    RecordStore::Window tail = windowOf({all[1], all[2], all[3], all[4]});
    tail.firstRecord = 2;
    tail.recordCount = 5;

    RecordStore::Window elsewhere = tail;
    elsewhere.firstRecord = 3;
    RecordStore::Window changed = tail;
    changed.bytes.replace(0, ResultRecord::kSize, record(2, 0, 61).encode());
    // Each refused window leaves the list as it was: one at the wrong place, one whose repeated
    // record has changed bytes, and an empty one.
    for (const RecordStore::Window& refused : {elsewhere, changed, RecordStore::Window{}}) {
        EXPECT_FALSE(l.list.rowsAddedBy(refused));
        EXPECT_FALSE(l.list.extend(refused));
        EXPECT_EQ(l.list.recordCount(), 2);
        EXPECT_EQ(l.list.rowCount(), 1);
    }

    // rowsAddedBy counts without adding. The whole file lists 3 rows (levels 1, 3 and 2), and 1
    // row is held, so 2 rows would be added.
    EXPECT_EQ(l.list.rowsAddedBy(tail), whole.list.rowCount() - 1);
    ASSERT_TRUE(l.list.extend(tail));
    EXPECT_EQ(l.list.recordCount(), 5);
    ASSERT_EQ(l.list.rowCount(), whole.list.rowCount());
    for (int row = 0; row < whole.list.rowCount(); ++row)
        EXPECT_EQ(l.list.rowText(row, l.ctx), whole.list.rowText(row, whole.ctx));

    // An empty list has no last record to match, so it takes a window from the start.
    Listed empty(std::vector<ResultRecord>{});
    ASSERT_TRUE(empty.list.extend(windowOf(all)));
    EXPECT_EQ(empty.list.rowCount(), 3);
}

// A change this program made to the file, made to the list, lists what a fresh read of the
// changed file lists.
TEST(DataList, TakesAChangeOrADeletionAsAFreshReadOfTheChangedFileWouldList)
{
    const std::vector<ResultRecord> all{record(1, 1, 50), record(2, 0, 60), record(2, 3, 70), record(1, 2, 9)};
    struct Case {
        const char* name;
        std::function<void(DataList&)> change;
        std::vector<ResultRecord> file; // as changed
    };
    // removeRecord takes a record number counted from 1. replaceRecord can move a record into or
    // out of level 0, and the rows then follow as in a fresh read.
    const Case cases[] = {
        {"a listed record deleted", [](DataList& l) { l.removeRecord(1); }, {all[1], all[2], all[3]}},
        {"a record of level 0 deleted", [](DataList& l) { l.removeRecord(2); }, {all[0], all[2], all[3]}},
        {"the last record deleted", [](DataList& l) { l.removeRecord(4); }, {all[0], all[1], all[2]}},
        {"a time changed", [&](DataList& l) { l.replaceRecord(3, record(2, 3, 71)); },
         {all[0], all[1], record(2, 3, 71), all[3]}},
        {"a record put at level 0", [&](DataList& l) { l.replaceRecord(3, record(2, 0, 70)); },
         {all[0], all[1], record(2, 0, 70), all[3]}},
        {"a record of level 0 given a level", [&](DataList& l) { l.replaceRecord(2, record(2, 1, 60)); },
         {all[0], record(2, 1, 60), all[2], all[3]}},
    };
    for (const Case& c : cases) {
        Listed l(all);
        c.change(l.list);
        const Listed fresh(c.file);
        EXPECT_EQ(l.list.recordCount(), fresh.list.recordCount()) << c.name;
        ASSERT_EQ(l.list.rowCount(), fresh.list.rowCount()) << c.name;
        for (int row = 0; row < fresh.list.rowCount(); ++row)
            EXPECT_EQ(l.list.rowText(row, l.ctx), fresh.list.rowText(row, fresh.ctx)) << c.name;
        // What another PC appends afterwards still follows.
        RecordStore::Window tail = windowOf({c.file.back(), record(1, 4, 33)});
        // The tail repeats the changed file's last record at its new number. It is accepted only
        // if the list's count and last record match the changed file.
        tail.firstRecord = qint64(c.file.size());
        tail.recordCount = qint64(c.file.size()) + 1;
        EXPECT_TRUE(l.list.extend(tail)) << c.name;
    }
}

TEST(DataList, RowsCarryNumberDateTimeLevelTimeStudentNameGradeAndSchool)
{
    Listed l({record(1, 12, 95), record(7, 2, 6000, QStringLiteral("99999"))});
    // The row runs: record number right-aligned in four places, date, time, level, the time
    // right-aligned with 秒, the student number in four places, the name padded with full-width
    // spaces, the grade, "++", then the school.
    EXPECT_EQ(l.list.rowText(0, l.ctx),
              QStringLiteral("   1 2026/12/09　  9:05:03ﾚﾍﾞﾙ12　   95秒 　   1 山田　太郎　 小３++12345みどり塾"));
    // A student outside the roster reads "？" and no grade; another school's record "他塾".
    EXPECT_EQ(l.list.rowText(1, l.ctx),
              QStringLiteral("   2 2026/12/09　  9:05:03ﾚﾍﾞﾙ2　 6000秒 　   7 ？　　　　　 ++他塾"));
}

TEST(DataList, ARecordNumberWiderThanItsColumnIsShownWhole)
{
    // A single record is numbered 123456. That is wider than the four-place column, and it prints
    // in full, followed by one space.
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

// Blanks on either side, the ideographic space among them, and full-width digits are accepted.
// 99999 is the largest value kept, and 100000 is refused.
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
    // Each selector line is the number, " /  " and the trimmed name. selectorStudent reads the
    // leading whole number, so "2.5 / x" gives 2.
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
    // The rebuilt file already lacks the deleted record, so it holds one record fewer than before.
    std::vector<ResultRecord> rebuilt;
    for (int i = 1; i < c.records; ++i)
        rebuilt.push_back(record(1, 1, i));
    DataList list;
    list.load(windowOf(rebuilt));
    // Deleting record 2 of five selects the new record 2, which was record 3. Deleting record 5
    // selects the new last, record 4. Deleting the only record gives a negative row, which the
    // check reads as 0.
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
    // The level-0 record is left out of the CSV, so there are a header and two lines. The record
    // number column still shows 3 for the third record.
    Listed l({record(1, 1, 50), record(2, 0, 60), record(9, 2, 70, QString())});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeDataCsv(out, l.list, l.ctx));
    const QByteArray bytes = out.data();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The three bytes of the byte-order mark are stripped before the text is split on CRLF.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("レコード番号,日付,時刻,レベル,タイム,生徒番号,名前,学年,所属"));
    EXPECT_EQ(lines[1], QStringLiteral("1,2026/12/09,9:05:03,1,50,1,山田　太郎,小３,12345みどり塾"));
    // A student outside the roster gets "？" and an empty grade field. An empty organisation is
    // shown as 他塾.
    EXPECT_EQ(lines[2], QStringLiteral("3,2026/12/09,9:05:03,2,70,9,？,,他塾"));
}

} // namespace
} // namespace kz
