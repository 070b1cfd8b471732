// Objects planted under the names the program reads and writes in the shared folders (a link to
// a file outside, a dangling link, a pipe, a folder, a hard link): every reader and writer refuses
// them by name, hangs on none, writes nothing outside and leaves the planted object as it was.
#include "accounts.h"
#include "config/leveltable.h"
#include "platform/cataloguelock.h"
#include "platform/filelock.h"
#include "results/pending.h"
#include "results/resulttables.h"
#include "results/recordedit.h"
#include "settings/frequencies.h"
#include "settings/leveleditor.h"
#include "testtree.h"
#include "worksheet/cataloguefile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace kz {
namespace {

using namespace std::chrono_literals;

const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));
const EditAuthor kTeacher{QStringLiteral("kyoushitsu-1"), QDateTime(QDate(2026, 12, 13), QTime(8, 0))};
const QByteArray kOutside("root:x:0:0:root:/root:/bin/bash\n");

ResultRecord record(int i)
{
    return ResultRecord::make(kNow.addSecs(i), 1, 1, 100 + i, QStringLiteral("12345"));
}

QByteArray native(const QString& p)
{
    return QFile::encodeName(p);
}

// A results folder with a results file of two records (and a third cut short when asked), a
// data folder with a catalogue and its backup, a level table.
struct Shared {
    test::TestTree tree;
    QString results;  // the results folder, ending in "/"
    QString data;     // the data folder
    QString outside;  // a file outside both
    QString kept;     // the folder of records kept on this PC, ending in "/"

    Shared()
    {
        tree.makeFolder(QStringLiteral("関連図/data"));
        tree.makeFolder(QStringLiteral("outside"));
        tree.makeFolder(QStringLiteral("kept"));
        kept = tree.path(QStringLiteral("kept/"));
        results = tree.path(QStringLiteral("関連図/"));
        data = tree.path(QStringLiteral("関連図/data/"));
        outside = tree.writeBytes(QStringLiteral("outside/passwd"), kOutside);
    }
    void writeUsualFiles(const QString& except, bool cutShort)
    {
        const auto put = [&](const QString& relative, const QByteArray& bytes) {
            if (tree.path(relative) != except)
                tree.writeBytes(relative, bytes);
        };
        put(QStringLiteral("関連図/成績累積データ1.dat"),
            record(1).encode() + record(2).encode() + (cutShort ? QByteArray("partial") : QByteArray()));
        put(QStringLiteral("関連図/data/関連図目次.txt"), "\"目次\"\r\n");
        put(QStringLiteral("関連図/data/関連図目次（前回分）.txt"), "\"前の目次\"\r\n");
        put(QStringLiteral("関連図/タイム回数データ1.txt"), "120,600,50,3,1,0,0,1,2,,,\r\n");
    }
};

// What one reader or writer does with the shared files; returns the message it gave ("" when it
// went through).
using Action = QString (*)(Shared& s);

QString messageOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const DataError& e) {
        return e.text();
    }
    return {};
}

QString readResults(Shared& s)
{
    PosixRecordStore store(false);
    return messageOf([&] { ResultsFile(store, s.results + QStringLiteral("成績累積データ1.dat")).readAll(); });
}

// A part of the file at a time, as kanrenzu-tool results and the data screen's reopening read it.
QString readResultsInParts(Shared& s)
{
    PosixRecordStore store(false);
    return messageOf([&] { ResultsFile(store, s.results + QStringLiteral("成績累積データ1.dat")).readPart(1, 1); });
}

// The level settings editor's figures, kept across appends.
QString countFrequencies(Shared& s)
{
    PosixRecordStore store(false);
    FrequencyCache cache;
    return messageOf([&] { cache.of(ResultsFile(store, s.results + QStringLiteral("成績累積データ1.dat"))); });
}

// The screens' recount into tables they keep: the window read whole, then read on from it.
QString recountAttempts(Shared& s)
{
    PosixRecordStore store(false);
    const ResultsFile file(store, s.results + QStringLiteral("成績累積データ1.dat"));
    ResultTables tables;
    return messageOf([&] {
        countAttempts(tables, file, LevelTable(), kNow);
        countAttempts(tables, file, LevelTable(), kNow);
    });
}

QString appendResult(Shared& s)
{
    PosixRecordStore store(false);
    return messageOf([&] { ResultsFile(store, s.results + QStringLiteral("成績累積データ1.dat")).append(record(3)); });
}

QString correctRecord(Shared& s)
{
    PosixRecordStore store(false);
    RecordEditor editor(store, s.results + QStringLiteral("成績累積データ1.dat"));
    return messageOf([&] { editor.change(2, record(2), record(9), kTeacher); });
}

QString readChangeLog(Shared& s)
{
    PosixRecordStore store(false);
    RecordEditor editor(store, s.results + QStringLiteral("成績累積データ1.dat"));
    return messageOf([&] { editor.auditLog(); });
}

QString settleAtStart(Shared& s)
{
    PosixRecordStore store(false);
    return messageOf([&] { settleRewriteLeftover(store, s.results, kTeacher); });
}

QString readCatalogue(Shared& s)
{
    const CatalogueRead r = readCatalogueFile(s.data + QStringLiteral("関連図目次.txt"));
    return r.unreadable ? s.data + QStringLiteral("関連図目次.txt: ") + r.error : QString();
}

QString saveCatalogue(Shared& s)
{
    const CatalogueFiles files = CatalogueFiles::inFolder(s.data);
    PosixCatalogueLock lock(500);
    const CatalogueSave r = saveCatalogueFile("\"新しい目次\"\r\n", files, readCatalogueFile(files.catalogue).stamp, true, lock);
    return r.status == CatalogueSave::Status::Saved ? QString() : r.error;
}

QString readLevelTable(Shared& s)
{
    return messageOf([&] { loadLevelTableFile(s.results + QStringLiteral("タイム回数データ1.txt"), s.results + QStringLiteral("タイム回数データ1.txt")); });
}

QString saveLevels(Shared& s)
{
    LevelTable table;
    table.rowsRead = 2;
    QString error;
    return saveLevelTable(table, s.results + QStringLiteral("タイム回数データ1.txt"), &error) ? QString() : error;
}

QString saveInEditor(Shared& s)
{
    return messageOf([&] {
        LevelEditor editor;
        editor.load(s.results + QStringLiteral("タイム回数データ1.txt"));
        editor.setBoxText(QStringLiteral("130"));
        PosixCatalogueLock lock(500);
        const LevelSave r = editor.save(lock);
        if (r.status != LevelSave::Status::Saved)
            throw DataError(QString(), QString(), r.message);
    });
}

QString keepRecord(Shared& s)
{
    return messageOf([&] { PendingRecords(s.kept).add(s.results + QStringLiteral("成績累積データ1.dat"), record(3).encode()); });
}

struct Use {
    const char* label;
    const char* folder; // "results", "data" or "kept"
    const char* name;   // the file planted; "" for the kept records of the results file
    Action action;
    bool cutShort = false; // the results file ends in a record cut short
};

const Use kUses[] = {
    {"results_file_read", "results", "成績累積データ1.dat", readResults},
    {"results_file_read_in_parts", "results", "成績累積データ1.dat", readResultsInParts},
    {"results_file_frequencies", "results", "成績累積データ1.dat", countFrequencies},
    {"results_file_recount", "results", "成績累積データ1.dat", recountAttempts},
    {"results_file_append", "results", "成績累積データ1.dat", appendResult},
    {"results_file_correction", "results", "成績累積データ1.dat", correctRecord},
    {"rewrite_file_correction", "results", "成績累積データtemp.dat", correctRecord},
    {"rewrite_file_settled_at_start", "results", "成績累積データtemp.dat", settleAtStart},
    {"change_log_correction", "results", "成績累積データ1.dat.変更記録.txt", correctRecord},
    {"change_log_read", "results", "成績累積データ1.dat.変更記録.txt", readChangeLog},
    {"fragment_side_file_append", "results", "成績累積データ1.dat.切れ端3.bin", appendResult, true},
    {"level_table_read", "results", "タイム回数データ1.txt", readLevelTable},
    {"level_table_save", "results", "タイム回数データ1.txt", saveLevels},
    {"catalogue_read", "data", "関連図目次.txt", readCatalogue},
    {"catalogue_save", "data", "関連図目次.txt", saveCatalogue},
    {"catalogue_backup_save", "data", "関連図目次（前回分）.txt", saveCatalogue},
    {"catalogue_lock_save", "data", "関連図目次.lock", saveCatalogue},
    {"level_table_editor_save", "results", "タイム回数データ1.txt", saveInEditor},
    {"level_table_lock_editor_save", "results", "タイム回数データ1.txt.lock", saveInEditor},
    {"level_table_backup_editor_save", "results", "タイム回数データ1.txt.bak", saveInEditor},
    {"kept_records_lock_keep", "kept", "kanrenzu.lock", keepRecord},
    {"kept_records_file_keep", "kept", "", keepRecord},
};

struct Plant {
    const char* label;
    void (*make)(const QString& name, const QString& outside);
};

const Plant kPlants[] = {
    {"symlink_to_a_file_outside",
     [](const QString& n, const QString& o) { ASSERT_EQ(::symlink(native(o).constData(), native(n).constData()), 0); }},
    {"dangling_symlink",
     [](const QString& n, const QString& o) {
         ASSERT_EQ(::symlink(native(o + QStringLiteral(".new")).constData(), native(n).constData()), 0);
     }},
    {"fifo", [](const QString& n, const QString&) { ASSERT_EQ(::mkfifo(native(n).constData(), 0666), 0); }},
    {"directory", [](const QString& n, const QString&) { ASSERT_TRUE(QDir().mkpath(n)); }},
    // Put where everyone may name things, as a file that not everyone may write.
    {"hard_link_to_a_file_outside",
     [](const QString& n, const QString& o) {
         ASSERT_EQ(::chmod(native(QFileInfo(n).absolutePath()).constData(), 0777), 0);
         ASSERT_EQ(::link(native(o).constData(), native(n).constData()), 0);
     }},
};

struct Case {
    const Use* use;
    const Plant* plant;
};

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (const Use& u : kUses)
        for (const Plant& p : kPlants)
            out.push_back({&u, &p});
    return out;
}

class PlantedUnderAProgramName : public ::testing::TestWithParam<Case> {};

TEST_P(PlantedUnderAProgramName, is_refused_by_name_never_followed_and_left_in_place)
{
    const Case c = GetParam();
    Shared s;
    const QByteArray folder(c.use->folder);
    const QString planted = folder == "kept"
        ? (*c.use->name ? s.kept + QString::fromUtf8(c.use->name)
                        : PendingRecords(s.kept).fileFor(s.results + QStringLiteral("成績累積データ1.dat")))
        : (folder == "data" ? s.data : s.results) + QString::fromUtf8(c.use->name);
    s.writeUsualFiles(planted, c.use->cutShort);
    c.plant->make(planted, s.outside);
    struct stat before {};
    ASSERT_EQ(::lstat(native(planted).constData(), &before), 0);

    QString message;
    test::finishesWithin(10s, [&] { message = c.use->action(s); }, c.use->label);

    const QString name = QFileInfo(planted).fileName();
    if (c.use->cutShort) {
        // The bytes cut short go beside under the next free name; the planted one is passed by.
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_EQ(s.tree.readBytes(QStringLiteral("関連図/成績累積データ1.dat.切れ端3-2.bin")), QByteArray("partial"));
    } else {
        EXPECT_TRUE(message.contains(name)) << "no message naming " << c.use->name << ": " << message.toStdString();
    }
    EXPECT_EQ(s.tree.readBytes(QStringLiteral("outside/passwd")), kOutside);
    EXPECT_FALSE(QFile::exists(s.outside + QStringLiteral(".new")));
    struct stat after {};
    ASSERT_EQ(::lstat(native(planted).constData(), &after), 0) << "the planted object was removed";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

INSTANTIATE_TEST_SUITE_P(Names, PlantedUnderAProgramName, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.use->label) + "__" + info.param.plant->label;
                         });

} // namespace
} // namespace kz
