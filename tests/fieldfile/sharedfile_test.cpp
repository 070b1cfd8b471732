// Files in shared folders: odd objects under a name, a failing device, the folder's group.

#include "fieldfile/sharedfile.h"

#include "accounts.h"
#include "testtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kz;
using namespace kz::sharedfile;
using kz::test::TestTree;

namespace {

// Each operation on a planted object must finish within five seconds, which catches a call that
// blocks, as opening a fifo that has no writer can.
constexpr auto kLimit = std::chrono::milliseconds(5000);

// Converts a path to the local 8-bit file-name encoding expected by symlink, mkfifo, link, chmod
// and chown.
QByteArray nativePath(const QString& p)
{
    return QFile::encodeName(p);
}

// What a planted object is, and how to plant it under `name` (the outside file is `outside`).
struct Plant {
    const char* label;
    // The kind the module is expected to report, which picks the exact refusal text from
    // oddMessage.
    Kind kind;
    void (*make)(const TestTree& tree, const QString& name, const QString& outside);
};

// Each entry puts a different non-regular object under the shared name; the test body then checks
// that the object and anything it reaches are left alone.
const Plant kPlants[] = {
    {"symlink_to_a_file_outside", Kind::SymbolicLink,
     [](const TestTree& t, const QString& n, const QString& o) {
         // The name now points at the outside file, so writing through it would change the passwd
         // copy that the test compares afterwards.
         ASSERT_EQ(::symlink(nativePath(o).constData(), nativePath(t.path(n)).constData()), 0);
     }},
    {"dangling_symlink", Kind::SymbolicLink,
     [](const TestTree& t, const QString& n, const QString&) {
         // The link points at outside/nothing-yet, which does not exist; creating through it would
         // make that file, and the test checks that it still does not exist.
         ASSERT_EQ(::symlink(nativePath(t.path(QStringLiteral("outside/nothing-yet"))).constData(),
                             nativePath(t.path(n)).constData()),
                   0);
     }},
    {"fifo", Kind::Fifo,
     [](const TestTree& t, const QString& n, const QString&) {
         ASSERT_EQ(::mkfifo(nativePath(t.path(n)).constData(), 0666), 0);
     }},
    {"directory", Kind::Folder, [](const TestTree& t, const QString& n, const QString&) { t.makeFolder(n); }},
    // Put where everyone may name things, as a file that not everyone may write: a second name
    // that turns a write against it. (In a folder only the file's writers may write, a second
    // name gives nobody anything and the file is used.)
    {"hard_link_to_a_file_outside", Kind::HardLinked,
     [](const TestTree& t, const QString& n, const QString& o) {
         ASSERT_EQ(::chmod(nativePath(QFileInfo(t.path(n)).absolutePath()).constData(), 0777), 0);
         // The second name shares content with the outside file, so any write under the shared
         // name would show in the outside copy.
         ASSERT_EQ(::link(nativePath(o).constData(), nativePath(t.path(n)).constData()), 0);
     }},
};

// An operation of the module on the name, returning the message it refused with ("" if none).
struct Operation {
    const char* label;
    QString (*run)(const QString& path);
};

// Wraps every opening, reading, creating and replacing entry point so that each plant is tried
// against all of them, with success mapped to an empty string.
const Operation kOperations[] = {
    {"openExisting_for_reading",
     [](const QString& p) {
         Failure why;
         return openExisting(p, Access::Read, &why).isOpen() ? QString() : why.message;
     }},
    {"openExisting_for_writing",
     [](const QString& p) {
         Failure why;
         return openExisting(p, Access::ReadWrite, &why, 3).isOpen() ? QString() : why.message;
     }},
    {"openOrCreate",
     [](const QString& p) {
         Failure why;
         return openOrCreate(p, &why).isOpen() ? QString() : why.message;
     }},
    {"createNew",
     [](const QString& p) {
         Failure why;
         return createNew(p, &why).isOpen() ? QString() : why.message;
     }},
    {"readFile",
     [](const QString& p) {
         Failure why;
         return readFile(p, &why) ? QString() : why.message;
     }},
    {"replaceFile",
     [](const QString& p) {
         QString error;
         // replaceFile reports through a QString rather than a Failure, so its text is returned
         // directly.
         return replaceFile(p, "student's bytes", &error) ? QString() : error;
     }},
    {"createFile",
     [](const QString& p) {
         Failure why;
         return createFile(p, "student's bytes", &why) ? QString() : why.message;
     }},
};

// Holds pointers into the static tables, which live longer than every test.
struct PlantCase {
    const Plant* plant;
    const Operation* operation;
};

class PlantedObject : public ::testing::TestWithParam<PlantCase> {};

// The cross product of five plants and seven operations, giving 35 cases.
std::vector<PlantCase> allPlantCases()
{
    std::vector<PlantCase> out;
    for (const Plant& p : kPlants)
        for (const Operation& o : kOperations)
            out.push_back({&p, &o});
    return out;
}

} // namespace

TEST_P(PlantedObject, is_refused_by_name_without_hanging_and_left_as_it_was)
{
    const PlantCase c = GetParam();
    TestTree tree;
    tree.makeFolder(QStringLiteral("outside"));
    const QString outside = tree.writeBytes(QStringLiteral("outside/passwd"), "root:x:0:0\n");
    tree.makeFolder(QStringLiteral("shared"));
    const QString name = QStringLiteral("shared/成績累積データ1.dat");
    c.plant->make(tree, name, outside);
    // The kind is recorded first so the test can later prove the object was neither removed nor
    // swapped for a regular file.
    const Kind before = look(tree.path(name)).kind;

    QString message;
    kz::test::finishesWithin(kLimit, [&] { message = c.operation->run(tree.path(name)); }, c.operation->label);

    EXPECT_TRUE(message.contains(tree.path(name))) << message.toStdString();
    // The message must equal oddMessage for the plant's kind exactly, not merely mention the path.
    EXPECT_EQ(message, oddMessage(tree.path(name), c.plant->kind)) << message.toStdString();
    EXPECT_EQ(tree.readBytes(QStringLiteral("outside/passwd")), QByteArray("root:x:0:0\n"));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("outside/nothing-yet"))));
    EXPECT_EQ(look(tree.path(name)).kind, before); // never removed nor replaced
    // QDir::System is included so that a fifo is counted. Exactly one entry means no temporary or
    // fresh copy was left next to the planted object.
    EXPECT_EQ(QDir(tree.path(QStringLiteral("shared"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 1)
        << "no fresh copy left beside it";
}

// Case names join the plant label and the operation label with "__".
INSTANTIATE_TEST_SUITE_P(Kinds, PlantedObject, ::testing::ValuesIn(allPlantCases()),
                         [](const ::testing::TestParamInfo<PlantCase>& info) {
                             return std::string(info.param.plant->label) + "__" + info.param.operation->label;
                         });

// The order of calls matters. readFile sees Kind::Missing, openOrCreate then makes the file, and
// readFile returns what was written while f is still open; createNew on the now existing name
// fails with EEXIST.
TEST(SharedFile, a_missing_file_is_reported_missing_and_created_only_when_asked)
{
    TestTree tree;
    const QString path = tree.path(QStringLiteral("a.txt"));
    Failure why;
    EXPECT_FALSE(readFile(path, &why));
    EXPECT_EQ(why.kind, Kind::Missing);
    EXPECT_TRUE(why.message.contains(QStringLiteral("ファイルがありません")));
    File f = openOrCreate(path, &why);
    ASSERT_TRUE(f.isOpen());
    ASSERT_TRUE(writeAll(f.fd(), "abc"));
    EXPECT_EQ(readFile(path, &why).value_or(QByteArray()), QByteArray("abc"));
    EXPECT_FALSE(createNew(path, &why).isOpen());
    EXPECT_EQ(why.error, EEXIST);
}

// The file does not exist when readFile starts; the writer thread makes it 30 ms later, so
// readFile returns "new" only if it keeps retrying within the bound its last argument sets. The
// thread is joined before the check.
TEST(SharedFile, a_reader_waits_out_the_moment_another_pc_replaces_the_file)
{
    TestTree tree;
    const QString path = tree.path(QStringLiteral("関連図目次.txt"));
    std::thread replacer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        tree.writeBytes(QStringLiteral("関連図目次.txt"), "new");
    });
    Failure why;
    const auto bytes = readFile(path, &why, 25); // up to half a second
    replacer.join();
    EXPECT_EQ(bytes.value_or(QByteArray()), QByteArray("new")) << why.message.toStdString();
}

TEST(SharedFile, replace_puts_the_new_content_in_place_and_keeps_the_old_files_mode)
{
    TestTree tree;
    const QString path = tree.writeBytes(QStringLiteral("t.txt"), "old");
    ::chmod(nativePath(path).constData(), 0664);
    QString error;
    ASSERT_TRUE(replaceFile(path, "new content", &error)) << error.toStdString();
    EXPECT_EQ(tree.readBytes(QStringLiteral("t.txt")), QByteArray("new content"));
    EXPECT_EQ(look(path).mode, mode_t(0664));
    // Exactly one regular file means the replacement left no temporary file behind.
    EXPECT_EQ(QDir(tree.root()).entryList(QDir::Files).size(), 1);
}

struct FaultCase {
    const char* label;
    DeviceFault fault;
    // Text the error message must contain for this fault, checked for both replaceFile and
    // createFile.
    const char* said;
};

class FailingWrite : public ::testing::TestWithParam<FaultCase> {};

// The old file is 5000 bytes and the new content 9000. After the failure the old bytes must be
// intact and remain the only file, and a failed createFile must leave no file under the new name.
TEST_P(FailingWrite, leaves_the_old_file_whole_and_says_so)
{
    const FaultCase c = GetParam();
    TestTree tree;
    const QByteArray old(5000, 'o');
    const QString path = tree.writeBytes(QStringLiteral("関連図目次.txt"), old);
    QString error;
    bool ok = true;
    {
        // The fault applies only while device is in scope, so the checks after the closing brace
        // read the real disk.
        FailingDevice device(c.fault);
        ok = replaceFile(path, QByteArray(9000, 'n'), &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.said))) << error.toStdString();
    EXPECT_EQ(tree.readBytes(QStringLiteral("関連図目次.txt")), old);
    EXPECT_EQ(QDir(tree.root()).entryList(QDir::Files), QStringList{QStringLiteral("関連図目次.txt")});

    // A new file that cannot be written whole is not left under its name.
    const QString side = tree.path(QStringLiteral("side.bin"));
    Failure why;
    {
        FailingDevice device(c.fault);
        ok = createFile(side, QByteArray(9000, 's'), &why);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(why.message.contains(QString::fromUtf8(c.said))) << why.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(side));
}

INSTANTIATE_TEST_SUITE_P(Device, FailingWrite,
                         ::testing::Values(FaultCase{"disk_full_at_once", {0, ENOSPC, false}, "ディスクがいっぱい"},
                                           FaultCase{"disk_full_half_way", {4096, ENOSPC, false}, "ディスクがいっぱい"},
                                           FaultCase{"quota_reached", {100, EDQUOT, false}, "クォータ"},
                                           FaultCase{"flush_fails", {1 << 30, EIO, true}, "読み書きのエラー"}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.label); });

// The folders of a school: the students' group may write the results folder (setgid, so new
// files are of that group); one student creates a file, with the usual umask.
class FolderGroup : public ::testing::Test {
protected:
    // Two group ids for the folder: the students' group, and another one used later to show a
    // folder the students cannot write.
    static constexpr gid_t kStudents = 47001;
    static constexpr gid_t kOtherGroup = 47002;
    kz::test::Account first{46001, 46001, {kStudents}};
    kz::test::Account second{46002, 46002, {kStudents}};

    void SetUp() override
    {
        if (!kz::test::canSwitchAccounts())
            GTEST_SKIP() << "needs root to act as other accounts";
        ::chmod(nativePath(tree.root()).constData(), 0755);
        tree.makeFolder(QStringLiteral("results"));
        folder = tree.path(QStringLiteral("results"));
        ASSERT_EQ(::chown(nativePath(folder).constData(), 0, kStudents), 0);
        // Mode 02775 makes results group-writable and setgid, so files created in it take the
        // kStudents group.
        ASSERT_EQ(::chmod(nativePath(folder).constData(), 02775), 0);
    }

    TestTree tree;
    QString folder;
};

// Although runAs is given 077 here, the file comes out 0664, in the folder's group and owned by
// first. The second account can then open it and add its bytes after first's six, giving "first
// second".
TEST_F(FolderGroup, a_file_one_student_creates_is_the_folders_group_and_another_can_append)
{
    const QString path = folder + QStringLiteral("/成績累積データ1.dat");
    ASSERT_EQ(kz::test::runAs(first, [&] {
                  Failure why;
                  File f = openOrCreate(path, &why);
                  return f.isOpen() && writeAll(f.fd(), "first ") && f.close() ? 0 : 1;
              }, 077),
              0);
    const Look made = look(path);
    EXPECT_EQ(made.mode, mode_t(0664));
    EXPECT_EQ(made.group, kStudents);
    EXPECT_EQ(made.owner, first.uid);
    ASSERT_EQ(kz::test::runAs(second, [&] {
                  Failure why;
                  File f = openExisting(path, Access::ReadWrite, &why);
                  return f.isOpen() && writeAll(f.fd(), QByteArray("second"), 6) && f.close() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(tree.readBytes(QStringLiteral("results/成績累積データ1.dat")), QByteArray("first second"));
}

// The second account replaces a file owned by first, and both the replaced file and the freshly
// created copy end up 0664 in kStudents. Once the folder is 02755 and in another group, a new file
// is 0644, so group write follows the folder.
TEST_F(FolderGroup, a_replaced_file_keeps_its_group_and_a_new_copy_takes_the_folders)
{
    const QString kept = folder + QStringLiteral("/関連図目次.txt");
    tree.writeBytes(QStringLiteral("results/関連図目次.txt"), "old");
    ASSERT_EQ(::chown(nativePath(kept).constData(), first.uid, kStudents), 0);
    ASSERT_EQ(::chmod(nativePath(kept).constData(), 0664), 0);
    const QString fresh = folder + QStringLiteral("/関連図目次（前回分）.txt");
    ASSERT_EQ(kz::test::runAs(second, [&] {
                  QString error;
                  return replaceFile(kept, "new", &error) && replaceFile(fresh, "backup", &error) ? 0 : 1;
              }, 077),
              0);
    EXPECT_EQ(look(kept).mode, mode_t(0664));
    EXPECT_EQ(look(kept).group, kStudents);
    EXPECT_EQ(look(fresh).mode, mode_t(0664));
    EXPECT_EQ(look(fresh).group, kStudents);

    // A folder that only its owner writes gives files only its owner writes.
    ASSERT_EQ(::chmod(nativePath(folder).constData(), 02755), 0);
    ASSERT_EQ(::chown(nativePath(folder).constData(), first.uid, kOtherGroup), 0);
    ASSERT_EQ(kz::test::runAs(first, [&] {
                  Failure why;
                  return createNew(folder + QStringLiteral("/own.txt"), &why).isOpen() ? 0 : 1;
              }, 0),
              0);
    EXPECT_EQ(look(folder + QStringLiteral("/own.txt")).mode, mode_t(0644));
}
