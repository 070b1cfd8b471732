// ResultTables folds the records with tabulated points, a branch-free class test and cells that
// are cleared by generation. These tests compare every table with a plain fold written straight
// from the rules (decode, isCountable, pointsFor), on records of every shape, and with one
// ResultTables reused for several loads, level tables and moments.
#include "results/resulttables.h"
#include "results/scoring.h"

#include "fieldfile/dates.h"

#include "memorystore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>

namespace kz {
namespace {

// One fixed moment for every load, fold and expected table, so the dates windowOf builds from it
// and the day limits plainFold draws from it always agree.
const QDateTime kNow(QDate(2026, 12, 12), QTime(15, 30));

// The tables a fold should give, kept sparse: a missing entry stands for an empty cell, and
// expectSame reads it back as zero totals, a best of 99999 or a highest level of 0.
struct Expected {
    std::map<std::pair<int, int>, AttemptTotals> totals; // (level, student)
    // Personal best per (level, student); a pair seen once starts at 99999 and is lowered by each
    // of its countable times.
    std::map<std::pair<int, int>, int> best;
    // Overall best indexed directly by level; expectSame compares only levels 1 to 35 from it and
    // expects 99999 for every other level.
    std::array<int, 36> overall{};
    // Highest level per student; operator[] creates an entry at 0, so a student's value is the
    // larger of 0 and his countable levels.
    std::map<int, int> highest;
    // One entry per countable record in window order, numbered absolutely as firstRecord plus its
    // index in the window.
    std::vector<RecentRecord> recent;
};

// The rules, one record at a time and without any shortcut.
Expected plainFold(const RecordStore::Window& w, const LevelTable* table, const QDateTime& now)
{
    Expected e;
    e.overall.fill(99999);
    const double nowValue = dates::fromDateTime(now);
    const double today = dates::fromDate(now.date());
    // Whole records only: integer division drops any trailing bytes shorter than kSize, and an
    // empty window gives n = 0.
    const qint64 n = w.bytes.size() / ResultRecord::kSize;
    for (qint64 i = 0; i < n; ++i) {
        const ResultRecord r = ResultRecord::decode(w.bytes.constData() + i * ResultRecord::kSize);
        // A record that fails isCountable adds to nothing at all, not even to the recent list.
        if (!isCountable(r))
            continue;
        e.recent.push_back({w.firstRecord + i, r.recordDate, r.recordTime, r.studentNumber,
                            r.level, r.resultTime});
        const std::pair<int, int> key{r.level, r.studentNumber};
        // try_emplace keeps a best already there and only starts a new pair at 99999, so the min
        // below either lowers it or leaves it.
        auto b = e.best.try_emplace(key, 99999).first;
        b->second = std::min(b->second, r.resultTime);
        e.overall[size_t(r.level)] = std::min(e.overall[size_t(r.level)], r.resultTime);
        int& high = e.highest[r.studentNumber];
        high = std::max(high, int(r.level));
        // The totals cell is created even without a table, so expectSame finds an entry of zeros
        // for every pair a countable record touched.
        AttemptTotals& t = e.totals[key];
        // Without a table only the bests, highest levels and recent list are filled, as
        // readRecentRecords is expected to leave them.
        if (!table)
            continue;
        const LevelSetting& s = table->level(r.level).setting;
        // Only times under 5000 count as finished, but points go in for every countable record: a
        // time of 5000 adds 0 to each count and still adds pointsFor(5000, s) to each points sum.
        const bool finished = r.resultTime < 5000;
        const qint64 p = pointsFor(r.resultTime, s);
        t.totalCount += finished;
        t.totalPoints += p;
        // Both periods are strict: with judgeDays 7 a record dated exactly nowValue - 7 falls
        // outside, and with 0 only records dated after the moment itself count.
        if (r.recordDate > nowValue - s.judgeDays) {
            t.periodCount += finished;
            t.periodPoints += p;
        }
        if (r.recordDate > nowValue - s.banDays) {
            t.banCount += finished;
            t.banPoints += p;
        }
        // Today is the half-open day [today, today + 1): a date of today + 0.5 counts and today +
        // 1 does not; a NaN date fails every comparison and adds only to the whole totals.
        if (r.recordDate >= today && r.recordDate < today + 1) {
            t.todayCount += finished;
            t.todayPoints += p;
        }
    }
    return e;
}

// Compares every cell for levels 0 to 36 and students 0 to 5001, which takes in the edge values
// windowOf feeds (levels 0 and 36, students 0, 5000 and 5001), so cells that must stay empty are
// checked as well.
void expectSame(const ResultTables& tables, const Expected& e, const char* step)
{
    SCOPED_TRACE(step);
    for (int l = 0; l <= 36; ++l) {
        EXPECT_EQ(tables.overallBest(l), l >= 1 && l <= 35 ? e.overall[size_t(l)] : 99999) << l;
        for (int s = 0; s <= 5001; ++s) {
            const auto t = e.totals.find({l, s});
            const AttemptTotals want = t == e.totals.end() ? AttemptTotals{} : t->second;
            const AttemptTotals& got = tables.totals(l, s);
            // An assert rather than an expect stops at the first differing cell, so one bad fold
            // reports one line instead of one per cell of the 37 × 5002 grid.
            ASSERT_TRUE(got.totalCount == want.totalCount && got.totalPoints == want.totalPoints
                        && got.periodCount == want.periodCount
                        && got.periodPoints == want.periodPoints
                        && got.banCount == want.banCount && got.banPoints == want.banPoints
                        && got.todayCount == want.todayCount
                        && got.todayPoints == want.todayPoints)
                << "level " << l << " student " << s << ": total " << got.totalCount << "/"
                << want.totalCount << ", points " << got.totalPoints << "/" << want.totalPoints;
            const auto b = e.best.find({l, s});
            ASSERT_EQ(tables.personalBest(l, s), b == e.best.end() ? 99999 : b->second)
                << "level " << l << " student " << s;
        }
    }
    for (int s = 0; s <= 5001; ++s) {
        const auto h = e.highest.find(s);
        ASSERT_EQ(tables.highestLevelReached(s), h == e.highest.end() ? 0 : h->second) << s;
    }
    // The recent list is compared position by position; its date and time fields are left out of
    // the comparison.
    const std::vector<RecentRecord> recent = tables.recent();
    ASSERT_EQ(recent.size(), e.recent.size());
    for (size_t i = 0; i < recent.size(); ++i) {
        EXPECT_EQ(recent[i].recordNumber, e.recent[i].recordNumber);
        EXPECT_EQ(recent[i].studentNumber, e.recent[i].studentNumber);
        EXPECT_EQ(recent[i].level, e.recent[i].level);
        EXPECT_EQ(recent[i].resultTime, e.recent[i].resultTime);
    }
}

// Records of every shape: ordinary attempts of a few students, the result codes, times just
// around the target and its multiples, damaged fields, -0.0 and NaN dates, today, and the days
// around the judgement and ban periods.
RecordStore::Window windowOf(unsigned seed, int count, qint64 firstRecord)
{
    // A fixed seed gives the same window on every run, so a failure can be repeated.
    std::mt19937 gen(seed);
    const double today = dates::fromDate(kNow.date());
    const int students[] = {0, 1, 2, 7, 4999, 5000, 5001, -3};
    const int levels[] = {-1, 0, 1, 2, 3, 4, 5, 6, 35, 36};
    const int results[] = {0, 1, 59, 60, 61, 119, 120, 121, 599, 600, 601, 4999, 5000, 6000,
                           9999, 49999, 50000, 99997, 99998, 99999, 150000, -1,
                           std::numeric_limits<int>::max()};
    const double dates[] = {today, today, today - 1, today - 6, today - 7, today - 30,
                            today + 0.5, today - 0.25, today + 1, -0.0, -1.0,
                            std::nan(""), 2958465.0, 2958466.0, 0.0};
    const double times[] = {0.5, 0.0, 0.999, -0.0, 1.0, -0.1, std::nan("")};
    auto pick = [&](const auto& a) { return a[gen() % std::size(a)]; };
    RecordStore::Window w;
    w.firstRecord = firstRecord;
    // recordCount is the absolute number of the window's last record: firstRecord 5701 with 300
    // records gives 6000.
    w.recordCount = firstRecord - 1 + count;
    w.bytes.resize(qint64(count) * ResultRecord::kSize);
    for (int i = 0; i < count; ++i) {
        ResultRecord r = ResultRecord::make(kNow, 1, 1, 1, QStringLiteral("12345"));
        // Three draws in four give an ordinary student 1 to 40 or level 1 to 6, and the fourth
        // takes an edge value from the lists above; results and dates take an edge value one draw
        // in three, record times one in eight.
        r.studentNumber = std::int16_t(gen() % 4 ? 1 + int(gen() % 40) : pick(students));
        r.level = std::int16_t(gen() % 4 ? 1 + int(gen() % 6) : pick(levels));
        r.resultTime = gen() % 3 ? int(gen() % 700) : pick(results);
        r.recordDate = gen() % 3 ? today - double(gen() % 40) : pick(dates);
        r.recordTime = gen() % 8 ? 0.5 : pick(times);
        r.encodeInto(w.bytes.data() + qint64(i) * ResultRecord::kSize);
    }
    return w;
}

LevelTable tableOf(std::initializer_list<LevelSetting> settings)
{
    LevelTable t;
    // Levels are numbered from 1 in the order given, and levelCount and highestLevel are both the
    // count, 6 for both tables below.
    int l = 0;
    for (const LevelSetting& s : settings)
        t.level(++l).setting = s;
    t.levelCount = t.highestLevel = l;
    return t;
}

LevelSetting setting(int target, double multiplier, double judgeDays, double banDays)
{
    LevelSetting s;
    s.targetTime = target;
    s.multiplier = multiplier;
    s.judgeDays = judgeDays;
    s.banDays = banDays;
    return s;
}

// Targets with and without a table of points (0, negative, longer than any table), and
// multipliers that floor, are negative, are not a number or are huge.
const LevelTable kFirstTable = tableOf({setting(60, 1.5, 7, 1), setting(120, 1, 30, 0),
                                        setting(0, 2, 7, 1), setting(5000, 1.4, 0, 7),
                                        setting(-5, 1, 1, 1), setting(99999, 3, 365, 2)});
// Every level differs from kFirstTable's, so after a switch no points worked out for the first
// table may be reused.
const LevelTable kSecondTable =
    tableOf({setting(60, -2, 1, 7), setting(121, std::nan(""), 30, 30), setting(1, 1e300, 7, 1),
             setting(5000, 1.5, 7, 0.5), setting(3277, 1, 2, 1), setting(99999, 0, 365, 2)});

TEST(TablesFold, EveryTableMatchesThePlainFoldOnRecordsOfEveryShape)
{
    const RecordStore::Window w = windowOf(1, 6000, 1);
    ResultTables tables;
    tables.loadWindow(w, &kFirstTable, kNow);
    expectSame(tables, plainFold(w, &kFirstTable, kNow), "first load");
}

TEST(TablesFold, OneSetOfTablesReusedForOtherLoadsTablesAndMomentsKeepsNothingStale)
{
    ResultTables tables;
    const RecordStore::Window first = windowOf(2, 6000, 1);
    tables.loadWindow(first, &kFirstTable, kNow);
    // Other records, other settings (the points by time must be worked out afresh) and a day
    // later: no cell of the first load may show through.
    const RecordStore::Window second = windowOf(3, 300, 5701);
    tables.loadWindow(second, &kSecondTable, kNow.addDays(1));
    expectSame(tables, plainFold(second, &kSecondTable, kNow.addDays(1)), "second load");
    // Back to the first settings, on the same records, by a fold alone.
    tables.foldAttempts(kFirstTable, kNow);
    expectSame(tables, plainFold(second, &kFirstTable, kNow), "fold with the first table");
    // readRecentRecords alone: best tables, no aggregates.
    tables.loadWindow(first, nullptr, QDateTime());
    expectSame(tables, plainFold(first, nullptr, QDateTime()), "load without a table");
    // A default window has no bytes, so every cell and the recent list must come back empty.
    tables.loadWindow({}, &kFirstTable, kNow);
    expectSame(tables, plainFold({}, &kFirstTable, kNow), "empty window");
}

TEST(TablesFold, ABestSetAfterTheLoadStaysThroughAFoldAndACopy)
{
    ResultTables tables;
    const RecordStore::Window w = windowOf(4, 500, 1);
    tables.loadWindow(w, &kFirstTable, kNow);
    // Student 4321 is never drawn by windowOf, so this best belongs to a cell no record touches;
    // it must survive a fold and a copy, yet a fresh load clears it back to 99999 without reaching
    // the copy.
    tables.setPersonalBest(6, 4321, 17);
    tables.foldAttempts(kSecondTable, kNow);
    EXPECT_EQ(tables.personalBest(6, 4321), 17);
    EXPECT_EQ(tables.totals(6, 4321).totalCount, 0);
    const ResultTables copy = tables;
    tables.loadWindow({}, &kFirstTable, kNow);
    EXPECT_EQ(tables.personalBest(6, 4321), 99999);
    EXPECT_EQ(copy.personalBest(6, 4321), 17);
    expectSame(copy, [&] {
        Expected e = plainFold(w, &kSecondTable, kNow);
        e.best[{6, 4321}] = 17;
        e.totals[{6, 4321}] = AttemptTotals{};
        return e;
    }(), "copy");
}

// One student's 3000 attempts on a level whose multiplier gives each a million points: a cell
// whose points go beyond 32 bits, with a best set in between that must outlive every fold.
TEST(TablesFold, PointsBeyondThirtyTwoBitsAddUpWholeThroughFoldsAndLoads)
{
    RecordStore::Window w;
    w.firstRecord = 1;
    w.recordCount = 3000;
    w.bytes.resize(w.recordCount * ResultRecord::kSize);
    for (int i = 0; i < 3000; ++i)
        ResultRecord::make(kNow, 7, 3, 0, QStringLiteral("12345")).encodeInto(w.bytes.data() + i * ResultRecord::kSize);
    const auto withBest = [](Expected e) {
        e.best[{6, 4321}] = 17;
        e.totals[{6, 4321}] = AttemptTotals{};
        return e;
    };
    ResultTables tables;
    tables.loadWindow(w, &kFirstTable, kNow);
    tables.setPersonalBest(6, 4321, 17);
    tables.foldAttempts(kSecondTable, kNow);
    // At a million points each, 3000 attempts sum to 3,000,000,000, above the 32-bit limit of
    // 2,147,483,647, so the cell must add up in 64 bits.
    EXPECT_EQ(tables.totals(3, 7).totalPoints, 3000LL * 1000000);
    expectSame(tables, withBest(plainFold(w, &kSecondTable, kNow)), "fold beyond 32 bits");
    tables.foldAttempts(kFirstTable, kNow);
    expectSame(tables, withBest(plainFold(w, &kFirstTable, kNow)), "fold back within 32 bits");
    const ResultTables copy = tables;
    // A load, unlike a fold, drops the best set earlier, so here the expected tables have no
    // withBest.
    tables.loadWindow(w, &kSecondTable, kNow);
    expectSame(tables, plainFold(w, &kSecondTable, kNow), "load beyond 32 bits");
    expectSame(copy, withBest(plainFold(w, &kFirstTable, kNow)), "copy");
}

// One student's tables alone: his records folded as in a whole load, nobody else's, and the
// window still listed whole.
TEST(TablesFold, OneStudentsLoadHoldsHisTablesAsAWholeLoadDoesAndNobodyElses)
{
    const RecordStore::Window w = windowOf(6, 6000, 1);
    // his keeps w's record numbers but only student 7's bytes, so its recent numbers would be
    // wrong; that is why the expected recent list comes from the whole window.
    RecordStore::Window his = w;
    his.bytes.clear();
    for (qint64 i = 0; i < w.bytes.size() / ResultRecord::kSize; ++i)
        if (ResultRecord::decode(w.bytes.constData() + i * ResultRecord::kSize).studentNumber == 7)
            his.bytes += w.bytes.mid(i * ResultRecord::kSize, ResultRecord::kSize);
    const auto expected = [&](const LevelTable& table) {
        Expected e = plainFold(his, &table, kNow);
        e.recent = plainFold(w, &table, kNow).recent;
        return e;
    };
    ResultTables tables;
    tables.loadStudentWindow(w, kFirstTable, kNow, 7);
    expectSame(tables, expected(kFirstTable), "his load");
    tables.foldAttempts(kSecondTable, kNow);
    expectSame(tables, expected(kSecondTable), "his fold");
    // A whole load after a student's load must fill every student's cells again, not just his.
    tables.loadWindow(w, &kFirstTable, kNow);
    expectSame(tables, plainFold(w, &kFirstTable, kNow), "everybody's load after his");
}

// Tables kept from one recount to the next read only what was appended when the file can only
// have grown since; whatever happened to the file meanwhile, a recount must give the tables of
// a first read of the file as it is now.
struct FileChange {
    const char* name;
    std::function<void(test::MemoryRecordStore&, const QString& logPath)> change;
};

class RecountAfterAChange : public testing::TestWithParam<FileChange> {};

// A store that notes where the last part read began.
struct PartNotingStore : test::MemoryRecordStore {
    // First record number asked for by the last readFrom; 0 until a read happens.
    qint64 partFrom = 0;
    Window readFrom(const QString& path, qint64 first, qint64 count) override
    {
        partFrom = first;
        return MemoryRecordStore::readFrom(path, first, count);
    }
};

void appendRecords(test::MemoryRecordStore& s, unsigned seed, int count)
{
    // Only the bytes are appended; the firstRecord given to windowOf plays no part.
    s.bytes += windowOf(seed, count, 1).bytes;
}

void writeLog(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("changed");
}

TEST_P(RecountAfterAChange, givesTheTablesOfAFirstReadOfTheFileAsItIsNow)
{
    QTemporaryDir dir;
    test::MemoryRecordStore store;
    // A hundred records more than the window holds, so the window starts after record 1.
    store.bytes = windowOf(7, int(ResultsFile::kRecentWindow) + 100, 1).bytes;
    const ResultsFile file(store, dir.filePath(QStringLiteral("成績累積データ1.dat")));
    ResultTables kept;
    // The first count fills kept; after the change, the second count must match a fresh fold of
    // the window read now.
    countAttempts(kept, file, kFirstTable, kNow);
    GetParam().change(store, dir.filePath(QStringLiteral("成績累積データ1.dat.変更記録.txt")));

    countAttempts(kept, file, kFirstTable, kNow);
    const RecordStore::Window now = file.readWindow(ResultsFile::kRecentWindow);
    expectSame(kept, plainFold(now, &kFirstTable, kNow), "recount");
    readRecentRecords(kept, file);
    expectSame(kept, plainFold(now, nullptr, QDateTime()), "the same window without a table");
    // The student recount is checked only by the points of student 7 on levels 1 to 6, against a
    // fresh student load of the same window.
    countStudentAttempts(kept, file, kSecondTable, kNow, 7);
    ResultTables first;
    first.loadStudentWindow(now, kSecondTable, kNow, 7);
    for (int l = 1; l <= 6; ++l)
        EXPECT_EQ(kept.totals(l, 7).totalPoints, first.totals(l, 7).totalPoints) << l;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RecountAfterAChange,
    testing::Values(
        FileChange{"nothing", [](test::MemoryRecordStore&, const QString&) {}},
        FileChange{"recordsAppendedMoveTheWindowOn",
                   [](test::MemoryRecordStore& s, const QString&) { appendRecords(s, 8, 150); }},
        FileChange{"moreAppendedThanTheWindowHolds",
                   [](test::MemoryRecordStore& s, const QString&) {
                       // One record more than a whole window, so none of the records read at first
                       // is left in the new window.
                       appendRecords(s, 9, int(ResultsFile::kRecentWindow) + 1);
                   }},
        FileChange{"aRecordBeforeTheWindowDeletedAndMoreAppended",
                   [](test::MemoryRecordStore& s, const QString&) {
                       // Taking one record away and appending two leaves the file one record
                       // longer, as if it had only grown, while every old record's number has
                       // moved down by one.
                       s.bytes.remove(0, ResultRecord::kSize);
                       appendRecords(s, 10, 2);
                   }},
        FileChange{"aRecordChangedInPlaceWithTheChangeLogWritten",
                   [](test::MemoryRecordStore& s, const QString& log) {
                       const QByteArray other = windowOf(11, 1, 1).bytes;
                       // Replaces the 50th record from the end, which lies inside the recent
                       // window.
                       s.bytes.replace(s.bytes.size() - 50 * ResultRecord::kSize, ResultRecord::kSize, other);
                       writeLog(log);
                   }},
        FileChange{"theLastRecordChangedByHandWithoutAChangeLog",
                   [](test::MemoryRecordStore& s, const QString&) {
                       // Overwrites byte 20 of the last record; the file size stays the same.
                       s.bytes[s.bytes.size() - ResultRecord::kSize + 20] = char(0x7f);
                   }},
        FileChange{"theFileEmptied", [](test::MemoryRecordStore& s, const QString&) { s.bytes.clear(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecountAfterAChange, ofAFileThatOnlyGrewReadsFromTheLastRecordHeld)
{
    QTemporaryDir dir;
    PartNotingStore store;
    // 500 records, then 3 more: the recount must ask for a part starting at record 500, the last
    // one already held, and the recent list must end at record 503.
    store.bytes = windowOf(12, 500, 1).bytes;
    const ResultsFile file(store, dir.filePath(QStringLiteral("成績累積データ1.dat")));
    ResultTables tables;
    countAttempts(tables, file, kFirstTable, kNow);
    appendRecords(store, 13, 3);
    countAttempts(tables, file, kFirstTable, kNow);
    EXPECT_EQ(store.partFrom, 500);
    EXPECT_EQ(tables.recent().back().recordNumber, 503);
}

} // namespace
} // namespace kz
