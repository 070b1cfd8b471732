// Every write to the shared folders on a device that fails (a full disk, a quota, an I/O error):
// the files there stay byte for byte as they were, and the failure is told, never "saved".
#include "config/leveltable.h"
#include "fieldfile/sharedfile.h"
#include "platform/cataloguelock.h"
#include "platform/filelock.h"
#include "platform/passcode.h"
#include "results/recordedit.h"
#include "settings/leveleditor.h"
#include "testtree.h"
#include "worksheet/cataloguefile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <map>

namespace kz {
namespace {

using sharedfile::DeviceFault;
using sharedfile::FailingDevice;

const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));
const EditAuthor kTeacher{QStringLiteral("kyoushitsu-1"), QDateTime(QDate(2026, 12, 13), QTime(8, 0))};

ResultRecord record(int i)
{
    return ResultRecord::make(kNow.addSecs(i), 1, 1, 100 + i, QStringLiteral("12345"));
}

// Every file under the tree with its bytes.
std::map<QString, QByteArray> snapshot(const test::TestTree& tree)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(tree.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        out[path.mid(tree.root().size())] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
    }
    return out;
}

struct Tree {
    test::TestTree tree;
    QString results = tree.path(QStringLiteral("関連図/成績累積データ1.dat"));
    QString data = tree.path(QStringLiteral("関連図/data/"));

    Tree()
    {
        tree.makeFolder(QStringLiteral("関連図/data"));
        tree.makeFolder(QStringLiteral("プログラム"));
        tree.writeBytes(QStringLiteral("関連図/成績累積データ1.dat"), record(1).encode() + record(2).encode());
        tree.writeBytes(QStringLiteral("関連図/成績累積データ1.dat.変更記録.txt"), "\xEF\xBB\xBF" "log\r\n");
        tree.writeBytes(QStringLiteral("関連図/タイム回数データ1.txt"), "120,600,50,3,1,0,0,1,2,,,\r\n");
        tree.writeBytes(QStringLiteral("関連図/data/関連図目次.txt"), "\"目次\"\r\n");
        tree.writeBytes(QStringLiteral("関連図/data/関連図目次（前回分）.txt"), "\"前の目次\"\r\n");
        tree.writeBytes(QStringLiteral("関連図/data/関連図目次.lock"), "");
        tree.writeBytes(QStringLiteral("関連図/タイム回数データ1.txt.lock"), "");
        tree.writeBytes(QStringLiteral("プログラム/先生パスコード.txt"), "$argon2id$v=19$old\r\n");
    }
};

QString messageOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const DataError& e) {
        return e.text();
    }
    return {};
}

// One write path; returns what it told (empty when it said it succeeded).
struct Path {
    const char* label;
    QString (*write)(Tree& t);
    qint64 firstBytes = 0; // bytes that land before the device fails (the earlier files of it)
};

const Path kPaths[] = {
    {"results_append",
     [](Tree& t) {
         PosixRecordStore store;
         return messageOf([&] { ResultsFile(store, t.results).append(record(3)); });
     }},
    {"results_correction",
     [](Tree& t) {
         PosixRecordStore store;
         RecordEditor editor(store, t.results);
         return messageOf([&] { editor.change(2, record(2), record(9), kTeacher); });
     }},
    // The new results file lands whole in the rewrite file; the change log is what fails.
    {"results_correction_change_log",
     [](Tree& t) {
         PosixRecordStore store;
         RecordEditor editor(store, t.results);
         return messageOf([&] { editor.change(2, record(2), record(9), kTeacher); });
     },
     2 * ResultRecord::kSize},
    {"catalogue_save",
     [](Tree& t) {
         const CatalogueFiles files = CatalogueFiles::inFolder(t.data);
         PosixCatalogueLock lock(500);
         const CatalogueSave r =
             saveCatalogueFile("\"新しい目次\"\r\n", files, readCatalogueFile(files.catalogue).stamp, false, lock);
         return r.status == CatalogueSave::Status::Saved ? QString() : r.error;
     }},
    // The backup is kept; the catalogue itself is what fails.
    {"catalogue_save_after_the_backup",
     [](Tree& t) {
         const CatalogueFiles files = CatalogueFiles::inFolder(t.data);
         PosixCatalogueLock lock(500);
         const CatalogueSave r =
             saveCatalogueFile("\"新しい目次\"\r\n", files, readCatalogueFile(files.catalogue).stamp, false, lock);
         return r.status == CatalogueSave::Status::Saved ? QString() : r.error;
     },
     10}, // the old catalogue's bytes
    {"level_table_save",
     [](Tree& t) {
         LevelTable table = loadLevelTableFile(t.tree.path(QStringLiteral("関連図/タイム回数データ1.txt")), {});
         table.rows[0].setting.cells[0] = QStringLiteral("130");
         QString error;
         return saveLevelTable(table, t.tree.path(QStringLiteral("関連図/タイム回数データ1.txt")), &error) ? QString()
                                                                                                           : error;
     }},
    // "更新記録" of the level settings editor: the replaced table's backup first, then the table.
    {"level_table_editor_save",
     [](Tree& t) {
         return messageOf([&] {
             LevelEditor editor;
             editor.load(t.tree.path(QStringLiteral("関連図/タイム回数データ1.txt")));
             editor.setBoxText(QStringLiteral("130"));
             PosixCatalogueLock lock(500);
             const LevelSave r = editor.save(lock);
             if (r.status != LevelSave::Status::Saved)
                 throw DataError(QString(), QString(), r.message);
         });
     }},
    {"passcode_set",
     [](Tree& t) {
         QString error;
         return TeacherPasscode(t.tree.path(QStringLiteral("プログラム"))).set(QStringLiteral("new-code-4711"), &error)
             ? QString()
             : error;
     }},
};

struct FaultCase {
    const char* label;
    int error;
    bool failSync;
    const char* told;
};

const FaultCase kFaults[] = {
    {"disk_full", ENOSPC, false, "ディスクがいっぱい"},
    {"quota", EDQUOT, false, "クォータ"},
    {"flush_fails", EIO, true, "読み書きのエラー"},
};

struct Case {
    const Path* path;
    const FaultCase* fault;
};

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (const Path& p : kPaths)
        for (const FaultCase& f : kFaults)
            if (!(f.failSync && p.firstBytes > 0)) // a flush fails at the first file anyway
                out.push_back({&p, &f});
    return out;
}

class OnAFailingDevice : public ::testing::TestWithParam<Case> {};

TEST_P(OnAFailingDevice, a_write_leaves_every_file_as_it_was_and_tells_the_failure)
{
    const Case c = GetParam();
    Tree t;
    // The bytes before the failure: the earlier files of the same save land (a backup, the new
    // results in the rewrite file), and the failure comes at the next one.
    const qint64 budget = c.fault->failSync ? (qint64(1) << 40) : c.path->firstBytes;
    std::map<QString, QByteArray> before = snapshot(t.tree);
    QString told;
    {
        FailingDevice device(DeviceFault{budget, c.fault->error, c.fault->failSync});
        told = c.path->write(t);
    }
    EXPECT_FALSE(told.isEmpty()) << "told as a success";
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.fault->told))) << told.toStdString();
    std::map<QString, QByteArray> after = snapshot(t.tree);
    // A correction leaves the folder's rewrite journal in place, empty: the program's own file,
    // not a change to the data.
    const QString journal = QStringLiteral("関連図/") + rewriteFileName();
    if (const auto j = after.find(journal); j != after.end() && j->second.isEmpty() && !before.count(journal))
        after.erase(j);
    if (QByteArray(c.path->label).startsWith("catalogue_save_after")) {
        // The backup of the old catalogue was written whole before the catalogue failed.
        EXPECT_EQ(after[QStringLiteral("関連図/data/関連図目次（前回分）.txt")], QByteArray("\"目次\"\r\n"));
        after[QStringLiteral("関連図/data/関連図目次（前回分）.txt")] = before[QStringLiteral("関連図/data/関連図目次（前回分）.txt")];
    }
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Writes, OnAFailingDevice, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.path->label) + "__" + info.param.fault->label;
                         });

// A share that is full makes no side files of the bytes of a record cut short, however many
// attempts end meanwhile; once it has room, one side file takes them.
TEST(OnAFullShare, appends_make_no_storm_of_side_files)
{
    Tree t;
    t.tree.writeBytes(QStringLiteral("関連図/成績累積データ1.dat"), record(1).encode() + QByteArray("cut short"));
    PosixRecordStore store(false);
    const ResultsFile file(store, t.results);
    {
        FailingDevice device(DeviceFault{0, ENOSPC, false});
        for (int i = 0; i < 50; ++i)
            EXPECT_FALSE(messageOf([&] { file.append(record(10 + i)); }).isEmpty());
    }
    EXPECT_TRUE(fragmentFiles(t.results).isEmpty()) << fragmentFiles(t.results).join(u' ').toStdString();
    EXPECT_EQ(t.tree.readBytes(QStringLiteral("関連図/成績累積データ1.dat")), record(1).encode() + QByteArray("cut short"));

    EXPECT_TRUE(messageOf([&] { file.append(record(99)); }).isEmpty());
    EXPECT_EQ(fragmentFiles(t.results).size(), 1);
}

} // namespace
} // namespace kz
