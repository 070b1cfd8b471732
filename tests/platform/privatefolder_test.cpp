// What another account plants where the program makes its own files outside the school's folders
// (the single-instance lock in the runtime folder, the records kept in the home): a link, a pipe,
// a hard link, a file or a folder of its own. The planting happens in a world-writable folder
// without the sticky bit, where no link protection of the kernel applies. Nothing planted is
// followed, written or removed, nothing hangs, and the program either refuses with a message or
// uses a folder of this account's own.
#include "accounts.h"
#include "casenames.h"
#include "platform/filelock.h"
#include "platform/privatefolder.h"
#include "platform/singleinstance.h"
#include "results/pending.h"
#include "testtree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kz {
namespace {

using namespace std::chrono_literals;
using Outcome = SingleInstance::Outcome;

const test::Account kStudent{47311, 47311, {}};
const QString kKey = QStringLiteral("/srv/教材/関連図");
const QByteArray kLevels("120,600,50,3,1,0,0,1,2,,,\r\n");
const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));

QByteArray native(const QString& p)
{
    return QFile::encodeName(p);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An environment variable set (a null value: unset) while this lives, as it was afterwards.
class Environment {
public:
    explicit Environment(const char* name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_was(qgetenv(name)) {}
    ~Environment()
    {
        if (m_had)
            qputenv(m_name, m_was);
        else
            qunsetenv(m_name);
    }
    void set(const QString& value) const
    {
        if (value.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, native(value));
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_was;
};

// A tree the student can reach: `open/` is world-writable without the sticky bit, and TMPDIR
// lies in it; `school/タイム回数データ1.txt` is a level table that every account may write (so
// that the student may hard-link it) and that nothing planted may lead the program to change.
struct Scene {
    test::TestTree tree;
    Environment temporary{"TMPDIR"};
    Environment session{"XDG_RUNTIME_DIR"};
    QString open, school, levels;
    QString planted; // what the student planted, which must stay as it was

    Scene()
    {
        ::chmod(native(tree.root()).constData(), 0755);
        tree.makeFolder(QStringLiteral("open/tmp"));
        open = tree.path(QStringLiteral("open"));
        ::chmod(native(open).constData(), 0777);
        ::chmod(native(open + QStringLiteral("/tmp")).constData(), 0777);
        levels = tree.writeBytes(QStringLiteral("school/タイム回数データ1.txt"), kLevels);
        ::chmod(native(levels).constData(), 0666);
        school = QFileInfo(levels).absolutePath();
        temporary.set(open + QStringLiteral("/tmp"));
        session.set(QString());
    }
    // The private folder the program makes in the temporary folder.
    QString temporaryFolder() const { return open + QStringLiteral("/tmp/kanrenzu-%1").arg(::geteuid()); }
    // The session's runtime folder: a folder of this account in the open folder, open to all
    // while the student plants something under the lock's name in it (`plant`, when given) and
    // closed (0700) afterwards.
    void sessionFolderWith(const std::function<int(const QString& path)>& plant)
    {
        const QString folder = open + QStringLiteral("/run");
        ASSERT_EQ(::mkdir(native(folder).constData(), 0700), 0);
        if (plant) {
            ::chmod(native(folder).constData(), 0777);
            planted = SingleInstance::lockFilePath(folder, kKey);
            asStudent([&] { return plant(planted); });
            ::chmod(native(folder).constData(), 0700);
        }
        session.set(folder);
    }
    void asStudent(const std::function<int()>& work) const { ASSERT_EQ(test::runAs(kStudent, work), 0); }
};

int linkToLevels(const QString& levels, const QString& at)
{
    return ::symlink(native(levels).constData(), native(at).constData());
}

// Where the lock is to be taken, if anywhere.
enum class Taken { Refused, InSessionFolder, InTemporaryFolder };

struct LockCase {
    const char* name;
    void (*plant)(Scene& s);
    Taken taken;
    const char* said = ""; // words of the refusal
};

const LockCase kLockCases[] = {
    {"no session folder: a folder of its own in the temporary folder", [](Scene&) {}, Taken::InTemporaryFolder},
    {"the session folder of this account",
     [](Scene& s) { s.sessionFolderWith(nullptr); }, Taken::InSessionFolder},
    {"a link to a level table under the lock's name",
     [](Scene& s) { s.sessionFolderWith([&](const QString& at) { return linkToLevels(s.levels, at); }); },
     Taken::Refused, "シンボリックリンク"},
    {"a pipe under the lock's name",
     [](Scene& s) { s.sessionFolderWith([](const QString& at) { return ::mkfifo(native(at).constData(), 0666); }); },
     Taken::Refused, "名前付きパイプ"},
    {"a hard link to a level table under the lock's name",
     [](Scene& s) {
         s.sessionFolderWith([&](const QString& at) { return ::link(native(s.levels).constData(), native(at).constData()); });
     },
     Taken::Refused, "ハードリンク"},
    {"another account's file under the lock's name",
     [](Scene& s) {
         s.sessionFolderWith([](const QString& at) {
             const int fd = ::open(native(at).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
             return fd >= 0 && ::write(fd, "47311\n", 6) == 6 && ::close(fd) == 0 ? 0 : 1;
         });
     },
     Taken::Refused, "ほかのアカウント（uid 47311）のファイル"},
    {"another account's folder under the private folder's name, a link in it",
     [](Scene& s) {
         s.planted = s.temporaryFolder();
         s.asStudent([&] {
             return ::mkdir(native(s.planted).constData(), 0700) == 0
                            && linkToLevels(s.levels, SingleInstance::lockFilePath(s.planted, kKey)) == 0
                        ? 0
                        : 1;
         });
     },
     Taken::Refused, "ほかのアカウント（uid 47311）のフォルダ"},
    {"a link to a folder of this account under the private folder's name",
     [](Scene& s) {
         s.planted = s.temporaryFolder();
         s.asStudent([&] { return linkToLevels(s.school, s.planted); });
     },
     Taken::Refused, "シンボリックリンク"},
    {"the session folder open to all, a link in it",
     [](Scene& s) {
         s.planted = SingleInstance::lockFilePath(s.open, kKey);
         s.asStudent([&] { return linkToLevels(s.levels, s.planted); });
         s.session.set(s.open);
     },
     Taken::InTemporaryFolder},
    {"the session folder another account's, a link in it",
     [](Scene& s) {
         const QString folder = s.open + QStringLiteral("/run-47311");
         s.planted = SingleInstance::lockFilePath(folder, kKey);
         s.asStudent([&] { return ::mkdir(native(folder).constData(), 0700) == 0 ? linkToLevels(s.levels, s.planted) : 1; });
         s.session.set(folder);
     },
     Taken::InTemporaryFolder},
    {"the session folder a link to a folder of this account",
     [](Scene& s) {
         s.planted = s.open + QStringLiteral("/run");
         s.asStudent([&] { return linkToLevels(s.school, s.planted); });
         s.session.set(s.planted);
     },
     Taken::InTemporaryFolder},
};

// The status of `path` as it stands (a link not followed); st_ino 0 when there is nothing.
struct stat standing(const QString& path)
{
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        st.st_ino = 0;
    return st;
}

// A folder or a file of this account that no other account may use.
void expectPrivate(const QString& path, mode_t kind)
{
    const struct stat st = standing(path);
    EXPECT_EQ(st.st_mode & S_IFMT, kind) << path.toStdString();
    EXPECT_EQ(st.st_uid, ::geteuid()) << path.toStdString();
    EXPECT_EQ(st.st_mode & 077, 0u) << path.toStdString();
}

class PlantedBesideTheLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(PlantedBesideTheLock, isNeverFollowedAndTheLockIsTakenOnlyInAFolderOfItsOwn)
{
    if (!test::canSwitchAccounts())
        GTEST_SKIP() << "needs root to plant as another account";
    const LockCase& c = GetParam();
    Scene s;
    c.plant(s);
    const struct stat before = standing(s.planted);
    const QByteArray plantedBytes = S_ISREG(before.st_mode) ? bytesOf(s.planted) : QByteArray();

    std::unique_ptr<SingleInstance> lock;
    QString error;
    Outcome outcome = Outcome::Acquired;
    test::finishesWithin(10s, [&] { lock = SingleInstance::acquire(kKey, &error, &outcome); }, c.name);

    EXPECT_EQ(bytesOf(s.levels), kLevels);
    EXPECT_EQ(QDir(s.school).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
              QStringList{QFileInfo(s.levels).fileName()});
    if (!s.planted.isEmpty()) {
        const struct stat after = standing(s.planted);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the planted object was removed or replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (!plantedBytes.isEmpty()) {
            EXPECT_EQ(bytesOf(s.planted), plantedBytes);
        }
    }
    if (c.taken == Taken::Refused) {
        EXPECT_EQ(lock, nullptr);
        EXPECT_EQ(outcome, Outcome::Failed);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.said))) << error.toStdString();
        return;
    }
    ASSERT_NE(lock, nullptr) << error.toStdString();
    EXPECT_EQ(outcome, Outcome::Acquired);
    const QString folder = QFileInfo(lock->lockFile()).absolutePath();
    EXPECT_EQ(folder, c.taken == Taken::InSessionFolder ? s.open + QStringLiteral("/run") : s.temporaryFolder());
    expectPrivate(folder, S_IFDIR);
    expectPrivate(lock->lockFile(), S_IFREG);
    EXPECT_EQ(bytesOf(lock->lockFile()), QByteArray::number(::getpid()) + '\n');
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedBesideTheLock, ::testing::ValuesIn(kLockCases), test::ByName());

// The records kept in the home: a folder that is a link, another account's, or open to all is
// refused before anything is written there, and the record goes to the results file alone, or
// the append says that it could do neither.
struct KeptCase {
    const char* name;
    void (*plant)(Scene& s, const QString& kept);
    const char* said;
};

const KeptCase kKeptCases[] = {
    {"a link to a folder of this account",
     [](Scene& s, const QString& kept) { s.asStudent([&] { return linkToLevels(s.school, kept); }); },
     "シンボリックリンク"},
    {"another account's folder",
     [](Scene& s, const QString& kept) { s.asStudent([&] { return ::mkdir(native(kept).constData(), 0777); }); },
     "ほかのアカウント（uid 47311）のフォルダ"},
    {"a folder of this account open to all, a link in it",
     [](Scene& s, const QString& kept) {
         ASSERT_EQ(::mkdir(native(kept).constData(), 0777), 0);
         ::chmod(native(kept).constData(), 0777);
         s.asStudent([&] { return linkToLevels(s.levels, kept + QStringLiteral("/kanrenzu.lock")); });
     },
     "開かれたフォルダ"},
};

class PlantedAsTheKeptFolder : public ::testing::TestWithParam<KeptCase> {};

TEST_P(PlantedAsTheKeptFolder, isRefusedAndTheRecordIsWrittenOrSaidLost)
{
    if (!test::canSwitchAccounts())
        GTEST_SKIP() << "needs root to plant as another account";
    const KeptCase& c = GetParam();
    Scene s;
    // A home whose data folder was left open to all.
    s.tree.makeFolder(QStringLiteral("open/home/.local/share/kanrenzu"));
    ::chmod(native(s.tree.path(QStringLiteral("open/home/.local/share/kanrenzu"))).constData(), 0777);
    const QString kept = s.tree.path(QStringLiteral("open/home/.local/share/kanrenzu/未送信の成績"));
    c.plant(s, kept);
    const struct stat before = standing(kept);
    s.tree.makeFolder(QStringLiteral("results"));

    PosixRecordStore store(false);
    PendingRecords pending(kept, &PrivateFolder::prepare);
    const ResultRecord record = ResultRecord::make(kNow, 7, 2, 95, QStringLiteral("12345"));
    // The results folder is gone as well: neither works, and the append says so.
    ResultsFile gone(store, s.tree.path(QStringLiteral("gone/成績累積データ1.dat")));
    gone.setPending(&pending);
    QString lost;
    test::finishesWithin(10s, [&] {
        try {
            gone.append(record);
        } catch (const DataError& e) {
            lost = e.text();
        }
    }, c.name);
    EXPECT_TRUE(lost.contains(QStringLiteral("このパソコンにも保管できません"))) << lost.toStdString();
    EXPECT_TRUE(lost.contains(QString::fromUtf8(c.said))) << lost.toStdString();
    // The results file works: the record is written there and nothing is kept.
    ResultsFile results(store, s.tree.path(QStringLiteral("results/成績累積データ1.dat")));
    results.setPending(&pending);
    AppendOutcome out;
    test::finishesWithin(10s, [&] { out = results.append(record); }, c.name);
    EXPECT_EQ(out.recordNumber, 1);
    EXPECT_FALSE(out.keptPending);
    EXPECT_EQ(s.tree.readBytes(QStringLiteral("results/成績累積データ1.dat")), record.encode());

    EXPECT_EQ(bytesOf(s.levels), kLevels);
    EXPECT_EQ(QDir(s.school).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
              QStringList{QFileInfo(s.levels).fileName()});
    const struct stat after = standing(kept);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedAsTheKeptFolder, ::testing::ValuesIn(kKeptCases), test::ByName());

TEST(KeptFolder, isMade0700WhereMissingAndTheRecordsAreKeptThere)
{
    test::TestTree tree;
    const QString kept = tree.path(QStringLiteral("home/.local/share/kanrenzu/未送信の成績"));
    PendingRecords pending(kept, &PrivateFolder::prepare);
    const QString results = tree.path(QStringLiteral("成績累積データ1.dat"));
    const QByteArray record = ResultRecord::make(kNow, 7, 2, 95, QStringLiteral("12345")).encode();
    pending.add(results, record);
    expectPrivate(kept, S_IFDIR);
    EXPECT_EQ(pending.records(results), record);
}

} // namespace
} // namespace kz
