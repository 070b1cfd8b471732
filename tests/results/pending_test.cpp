// Results that cannot be written wait on this PC and reach the results file later, in order and
// once; a record cut short in the file is set aside before it is overwritten.
#include "casenames.h"
#include "memorystore.h"
#include "testtree.h"

#include "fieldfile/sharedfile.h"
#include "results/pending.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

using Status = RecordStore::Status;
using test::MemoryRecordStore;

const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));
const QString kPath = QStringLiteral("/share/data/成績累積データ3.dat");

// A record told apart by its result time.
QByteArray rec(int time)
{
    return ResultRecord::make(kNow.addSecs(time), 7, 2, time, QStringLiteral("12345")).encode();
}

std::vector<int> timesIn(const QByteArray& bytes)
{
    std::vector<int> out;
    for (qint64 i = 0; i + 44 <= bytes.size(); i += 44)
        out.push_back(ResultRecord::decode(bytes.constData() + i).resultTime);
    return out;
}

struct Kept {
    test::TestTree tree;
    PendingRecords pending{tree.path("pending")};
    MemoryRecordStore store;
    ResultsFile file() 
    {
        ResultsFile f(store, kPath);
        f.setPending(&pending);
        return f;
    }
};

class ScriptedWait : public LockWait {
public:
    explicit ScriptedWait(int patience) : m_patience(patience) {}
    bool waitMore() override { return ++waits <= m_patience; }
    void done() override { ++dones; }
    int waits = 0, dones = 0;

private:
    int m_patience;
};

TEST(KeptRecords, ARecordThatCannotBeWrittenIsKeptAndTheNextAppendWritesItFirst)
{
    Kept k;
    k.store.writeScript = {Status::NotFound, Status::Failed};
    EXPECT_TRUE(k.file().append(ResultRecord::decode(rec(30).constData())).keptPending);
    EXPECT_TRUE(k.file().append(ResultRecord::decode(rec(31).constData())).keptPending);
    EXPECT_TRUE(k.store.bytes.isEmpty());
    EXPECT_EQ(timesIn(k.pending.records(kPath)), (std::vector<int>{30, 31}));

    const AppendOutcome out = k.file().append(ResultRecord::decode(rec(32).constData()));
    EXPECT_FALSE(out.keptPending);
    EXPECT_EQ(out.delivered, 2);
    EXPECT_EQ(out.recordNumber, 3);
    EXPECT_EQ(timesIn(k.store.bytes), (std::vector<int>{30, 31, 32}));
    EXPECT_FALSE(k.pending.any(kPath));
}

TEST(KeptRecords, WithoutAPlaceToKeepThemAFailedAppendIsAnError)
{
    MemoryRecordStore store;
    store.writeScript = {Status::Failed};
    EXPECT_THROW(ResultsFile(store, kPath).appendRecord(1, 1, 30, kNow, {}), DataError);
}

struct FaultCase {
    const char* name;
    sharedfile::DeviceFault fault;
};

class KeptOnlyWhenOnTheDisk : public testing::TestWithParam<FaultCase> {};

// A home folder that is full, over its quota or failing: the record is not told kept, the records
// kept before stay whole, and once the disk takes writes again everything goes out once.
TEST_P(KeptOnlyWhenOnTheDisk, OrTheResultIsToldLostAndTheRecordsKeptBeforeStayWhole)
{
    Kept k;
    k.store.writeScript = {Status::NotFound, Status::NotFound, Status::NotFound};
    k.file().append(ResultRecord::decode(rec(30).constData()));
    k.file().append(ResultRecord::decode(rec(31).constData()));
    {
        const sharedfile::FailingDevice full(GetParam().fault);
        EXPECT_THROW(k.file().append(ResultRecord::decode(rec(32).constData())), DataError);
    }
    EXPECT_EQ(timesIn(k.pending.records(kPath)), (std::vector<int>{30, 31}));

    EXPECT_EQ(k.file().append(ResultRecord::decode(rec(33).constData())).delivered, 2);
    EXPECT_EQ(timesIn(k.store.bytes), (std::vector<int>{30, 31, 33}));
    EXPECT_FALSE(k.pending.any(kPath));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KeptOnlyWhenOnTheDisk,
    testing::Values(FaultCase{"full_at_once", {0, ENOSPC, false}},
                    FaultCase{"quota_within_the_new_record", {2 * 44 + 20, EDQUOT, false}},
                    FaultCase{"flush_fails", {1 << 20, EIO, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeptRecords, AStudentWhoStopsWaitingForAnotherPcHasTheRecordKept)
{
    Kept k;
    k.store.writeScript.assign(5, Status::Busy);
    ScriptedWait wait(2);
    ResultsFile f = k.file();
    f.setLockWait(&wait);
    const AppendOutcome out = f.append(ResultRecord::decode(rec(40).constData()));
    EXPECT_TRUE(out.keptPending);
    EXPECT_EQ(wait.waits, 3); // twice "keep waiting", then "keep it on this PC"
    EXPECT_EQ(wait.dones, 1);
    EXPECT_EQ(k.pending.count(kPath), 1);
}

TEST(KeptRecords, AreWrittenOnceAtTheStartOfTheProgram)
{
    Kept k;
    k.store.bytes = rec(1);
    for (int t : {10, 11, 12})
        k.pending.add(kPath, rec(t));
    EXPECT_EQ(k.file().deliverPending(), 3);
    EXPECT_EQ(k.file().deliverPending(), 0);
    EXPECT_EQ(timesIn(k.store.bytes), (std::vector<int>{1, 10, 11, 12}));
    // Another PC holding the file at start: they wait for the next append.
    k.pending.add(kPath, rec(13));
    k.store.writeScript = {Status::Busy};
    EXPECT_EQ(k.file().deliverPending(), 0);
    EXPECT_EQ(k.pending.count(kPath), 1);
}

// A PC switched off while it made its first kept file leaves only the copy it was writing: nothing
// is kept, and the next start clears the copy.
TEST(KeptRecords, ACopyLeftByAProgramStoppedWhileWritingGoesAtTheNextStartThoughNothingIsKept)
{
    Kept k;
    k.tree.writeBytes("pending/kept.書き込み中-ab12", rec(1));
    EXPECT_EQ(k.file().deliverPending(), 0);
    EXPECT_TRUE(QDir(k.tree.path("pending")).entryList(QDir::Files | QDir::Hidden).filter(
                    QStringLiteral("書き込み中")).isEmpty());
}

TEST(KeptRecords, TwoSchoolTreesOnOnePcKeepApartAndAreFoundByTheirFolder)
{
    test::TestTree tree;
    PendingRecords pending(tree.path("p"));
    const QString a = QStringLiteral("/schoolA/data/成績累積データ1.dat");
    const QString b = QStringLiteral("/schoolB/data/成績累積データ1.dat");
    EXPECT_NE(pending.fileFor(a), pending.fileFor(b));
    pending.add(a, rec(1));
    pending.add(b, rec(2));
    pending.add(b, rec(3));
    EXPECT_EQ(pending.resultsFilesIn(QStringLiteral("/schoolB/data")), QStringList{b});
    const auto problems = pendingProblems(pending, QStringLiteral("/schoolB/data"));
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[1].where, QStringLiteral("未送信 2"));
    EXPECT_TRUE(problems[1].message.contains(QStringLiteral("成績 3"))) << problems[1].message.toStdString();
}

// A full disk lands the kept record and half of the new one, then fails: both stay kept, and
// the next append writes the half one again over its fragment, and the whole one never twice.
TEST(KeptRecords, AWriteThatFailsHalfWayIsFinishedWithoutDoublingARecord)
{
    Kept k;
    k.pending.add(kPath, rec(20));
    k.store.writeBudget = 44 + 20;
    const AppendOutcome failed = k.file().append(ResultRecord::decode(rec(21).constData()));
    EXPECT_TRUE(failed.keptPending);
    EXPECT_EQ(k.store.bytes.size(), 44 + 20);

    k.store.writeBudget = -1;
    const AppendOutcome out = k.file().append(ResultRecord::decode(rec(22).constData()));
    EXPECT_EQ(timesIn(k.store.bytes), (std::vector<int>{20, 21, 22}));
    EXPECT_EQ(k.store.bytes.size(), 3 * 44);
    EXPECT_EQ(out.recordNumber, 3);
    EXPECT_FALSE(k.pending.any(kPath));
    EXPECT_EQ(k.store.beside.size(), 1u); // the 20 bytes, set aside
}

// A program killed during a delivery leaves a delivery note; the next delivery finds out how
// far it got. Records 10, 11, 12 were being written at record 2 after record 1.
struct CutShort {
    const char* name;
    std::vector<int> file;        // whole records in the results file (-1: half a record)
    std::vector<int> stillKept;   // the pending file
    std::vector<int> expected;
};

class DeliveryCutShort : public testing::TestWithParam<CutShort> {};

TEST_P(DeliveryCutShort, IsFinishedWithEveryRecordOnceAndInOrder)
{
    const CutShort& c = GetParam();
    Kept k;
    for (int t : c.file)
        k.store.bytes += t < 0 ? rec(11).left(20) : rec(t);
    for (int t : c.stillKept)
        k.pending.add(kPath, rec(t));
    k.pending.writeNote(kPath, {44, rec(10) + rec(11) + rec(12)});

    k.file().deliverPending();
    EXPECT_EQ(timesIn(k.store.bytes), c.expected);
    EXPECT_EQ(k.store.bytes.size() % 44, 0);
    EXPECT_FALSE(k.pending.any(kPath));
}

INSTANTIATE_TEST_SUITE_P(
    KeptRecords, DeliveryCutShort,
    testing::Values(
        CutShort{"before anything was written", {1}, {10, 11, 12}, {1, 10, 11, 12}},
        CutShort{"after one record and half of the next", {1, 10, -1}, {10, 11, 12}, {1, 10, 11, 12}},
        CutShort{"after the records, before they left the pending file", {1, 10, 11, 12},
                 {10, 11, 12}, {1, 10, 11, 12}},
        CutShort{"after they left the pending file", {1, 10, 11, 12}, {}, {1, 10, 11, 12}},
        CutShort{"with another record kept since", {1, 10, 11, 12}, {13}, {1, 10, 11, 12, 13}},
        CutShort{"and another PC appended over the half record", {1, 10, 5}, {10, 11, 12},
                 {1, 10, 5, 11, 12}},
        CutShort{"and a teacher deleted the record before them since", {10, 11, 12, 5},
                 {10, 11, 12}, {10, 11, 12, 5}},
        CutShort{"and a teacher put a deleted record back before them since", {1, 2, 10, 11},
                 {10, 11, 12}, {1, 2, 10, 11, 12}}),
    test::ByName());

TEST(RecordCutShort, IsSetAsideOnceBeforeTheNextAppendOverwritesIt)
{
    MemoryRecordStore store;
    store.bytes = rec(1) + rec(2).left(20);
    const ResultsFile file(store, kPath);
    EXPECT_EQ(file.appendRecord(7, 2, 3, kNow, {}), 2);
    EXPECT_EQ(timesIn(store.bytes), (std::vector<int>{1, 3}));
    const QString first = QStringLiteral("成績累積データ3.dat.切れ端2.bin");
    ASSERT_EQ(store.beside.count(first), 1u);
    EXPECT_EQ(store.beside[first], rec(2).left(20));

    // Other bytes cut short at the same place later get a file of their own; the same bytes
    // again (an append that died after setting them aside) do not.
    store.bytes = rec(1) + rec(4).left(9);
    file.appendRecord(7, 2, 5, kNow, {});
    store.bytes = rec(1) + rec(4).left(9);
    file.appendRecord(7, 2, 6, kNow, {});
    EXPECT_EQ(store.beside.size(), 2u);
    EXPECT_EQ(store.beside[QStringLiteral("成績累積データ3.dat.切れ端2-2.bin")], rec(4).left(9));
}

} // namespace
} // namespace kz
