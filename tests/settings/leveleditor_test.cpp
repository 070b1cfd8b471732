// The level settings editor's grid: keys, marks, the changed flag, and saving a readable table.
#include "datafiles.h"
#include "settings/leveleditor.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace kz {
namespace {

using test::TestTree;
using Key = LevelEditor::Key;

// The table's lock as it is when no other PC saves: the work runs at once. `answer` other than
// Ok stands for another PC holding it (Busy) or a lock file that cannot be opened (Failed).
struct FreeLock : CatalogueLock {
    // Stands for the lock's result; Ok lets the work run.
    Status answer = Status::Ok;
    // Notes every lock file asked for, then either fails with the message "held" without running
    // the work, or runs the work at once in the caller and reports Ok.
    Status hold(const QString& lockFile, const std::function<void()>& work, QString* error) override
    {
        lockFiles << lockFile;
        if (answer != Status::Ok) {
            if (error)
                *error = QStringLiteral("held");
            return answer;
        }
        work();
        return Status::Ok;
    }
    // Lets a test check that each save asked for the same lock file.
    QStringList lockFiles;
};

// Saves as "更新記録" does without another PC in the way; the message when nothing was saved.
bool save(LevelEditor& editor, QString* error, bool overwrite = false)
{
    FreeLock lock;
    const LevelSave r = editor.save(lock, overwrite);
    *error = r.message;
    return r.status == LevelSave::Status::Saved;
}
// Lets a temporary copy such as LevelEditor(editor) be saved without naming it.
bool save(LevelEditor&& editor, QString* error, bool overwrite = false)
{
    return save(editor, error, overwrite);
}

// Three level lines of twelve comma fields with '\n' endings. The third line has "x" in its tenth
// field. The saved file uses "\r\n" endings and adds a header line, so it never matches these
// bytes.
const QString kThreeLevels = QStringLiteral("120,600,50,3,1.5,10,500,7,1,,,\n"
                                            "130,650,50,3,1,0,0,7,1,,,\n"
                                            "140,700,60,4,2,0,0,7,1,x,,\n");

class LevelEditorTest : public ::testing::Test {
protected:
    // Writes table 1 into the test tree and loads it. Saves go back to path, and bytes() reads the
    // same file by its relative name.
    void SetUp() override
    {
        path = test::writeLevelTable(tree, 1, kThreeLevels);
        editor.load(path);
    }
    QByteArray bytes() const { return tree.readBytes(QStringLiteral("関連図/タイム回数データ1.txt")); }

    TestTree tree;
    QString path;
    LevelEditor editor;
};

// Grid row 0 holds the headers and column 0 the level numbers, so grid column c shows field c of a
// level's line. Row 3, column 10 is the third line's tenth field, "x". Only some columns have an
// explanation: columns 0 and 11 have none.
TEST_F(LevelEditorTest, opensOnTheFirstLevelsTargetTimeWithTheHeadersAboveTheLevels)
{
    EXPECT_EQ(editor.levelRows(), 3);
    EXPECT_EQ(editor.row(), 1);
    EXPECT_EQ(editor.column(), 1);
    EXPECT_EQ(editor.boxText(), QStringLiteral("120"));
    EXPECT_EQ(editor.cell(0, 0), QStringLiteral("レベル"));
    EXPECT_EQ(editor.cell(0, 9), QStringLiteral("禁期間"));
    EXPECT_EQ(editor.cell(3, 0), QStringLiteral("3"));
    EXPECT_EQ(editor.cell(3, 10), QStringLiteral("x"));
    EXPECT_TRUE(LevelEditor::explanation(2).startsWith(QStringLiteral("合格最低ラインタイム\r\n  合格基準")));
    EXPECT_TRUE(LevelEditor::explanation(0).isEmpty());
    EXPECT_TRUE(LevelEditor::explanation(11).isEmpty());
}

// Space clears the current cell, marks it and sets the changed flag. The typed characters then
// build up "95" in both the cell and the box.
TEST_F(LevelEditorTest, spaceEmptiesTheCellAndMarksItWhileTypingAppends)
{
    editor.press(Key::Space);
    EXPECT_EQ(editor.cell(1, 1), QString());
    EXPECT_TRUE(editor.marked(1, 1));
    EXPECT_TRUE(editor.changed());
    editor.press(Key::Typed, QStringLiteral("9"));
    editor.press(Key::Typed, QStringLiteral("5"));
    EXPECT_EQ(editor.cell(1, 1), QStringLiteral("95"));
    EXPECT_EQ(editor.boxText(), QStringLiteral("95"));
    editor.press(Key::Right);
    editor.press(Key::Typed, QStringLiteral("0"));
    EXPECT_EQ(editor.cell(1, 2), QStringLiteral("6000")) << "a typed character is added to the value";
}

// Up and Left stop at row 1 and column 1. Down stops at the third level. Enter and Escape leave
// the cursor where it is. Right stops at column 12. The box always shows the current cell.
TEST_F(LevelEditorTest, arrowsMoveWithinTheLevelsAndTwelveColumnsAndNeverMarkAnything)
{
    struct Move {
        Key key;
        int row, column;
    };
    const Move moves[] = {{Key::Up, 1, 1},   {Key::Left, 1, 1},   {Key::Down, 2, 1},
                          {Key::Down, 3, 1}, {Key::Down, 3, 1},   {Key::Right, 3, 2},
                          {Key::Enter, 3, 2}, {Key::Escape, 3, 2}};
    for (const Move& m : moves) {
        editor.press(m.key);
        EXPECT_EQ(editor.row(), m.row);
        EXPECT_EQ(editor.column(), m.column);
    }
    editor.moveTo(1, 12);
    editor.press(Key::Right);
    EXPECT_EQ(editor.column(), 12);
    editor.moveTo(0, 0);
    EXPECT_EQ(editor.row(), 1) << "the header row and the level column are never current";
    EXPECT_FALSE(editor.changed());
    EXPECT_EQ(editor.boxText(), editor.cell(1, 12));
}

// Each ShiftDown takes in one more row below, up to the last level. The first two presses reach
// rows 2 and 3, and the third stays at 3. Every row taken in gets the box's value, 120, and a
// mark.
TEST_F(LevelEditorTest, shiftDownCopiesTheBoxIntoTheRowsItTakesInAndMarksThem)
{
    editor.press(Key::ShiftDown);
    editor.press(Key::ShiftDown);
    editor.press(Key::ShiftDown);
    EXPECT_EQ(editor.selectionEnd(), 3);
    EXPECT_EQ(editor.cell(2, 1), QStringLiteral("120"));
    EXPECT_EQ(editor.cell(3, 1), QStringLiteral("120"));
    EXPECT_TRUE(editor.marked(3, 1));
    EXPECT_TRUE(editor.changed()) << "copied values are saved like typed ones";
}

TEST_F(LevelEditorTest, derivedTimesAreShownTakeNoEditAndLeaveTheFilesTextAsItWas)
{
    // Levels 1-2 have a worksheet (times 40/300 and 50/310); level 3 keeps the file's times.
    LevelTable levels;
    levels.levelCount = 2;
    levels.level(1).setting.targetTime = 40;
    levels.level(1).setting.minimumTime = 300;
    levels.level(2).setting.targetTime = 50;
    levels.level(2).setting.minimumTime = 310;
    // The file's own text in a derived cell is never read, so it does not stop a save.
    test::writeLevelTable(tree, 1, QStringLiteral("abc,600,50,3,1.5,10,500,7,1,,,\n130,650,50,3,1,0,0,7,1,,,\n"
                                                  "140,700,60,4,2,0,0,7,1,x,,\n"));
    editor.load(path);
    // Columns 1 and 2 of levels 1 and 2 now show the worksheet's times instead of the file's text.
    // Level 3 is not in the worksheet, so it keeps its own values.
    editor.setDerivedTimes(levels);
    EXPECT_EQ(editor.boxText(), QStringLiteral("40"));
    EXPECT_EQ(editor.cell(2, 2), QStringLiteral("310"));
    EXPECT_FALSE(editor.derived(3, 1));
    EXPECT_EQ(editor.settingOf(1).targetTime, 40);

    // On a derived cell, Space and typing change nothing and mark nothing. The box still holds 40,
    // and the ShiftDown presses copy it onward.
    editor.press(Key::Space);
    editor.press(Key::Typed, QStringLiteral("9"));
    for (int i = 0; i < 2; ++i)
        editor.press(Key::ShiftDown); // reaches level 3, which is not derived
    // Level 2's derived cell keeps 50 despite the copy. Level 3 takes 40 and is marked.
    EXPECT_EQ(editor.cell(1, 1), QStringLiteral("40"));
    EXPECT_EQ(editor.cell(2, 1), QStringLiteral("50"));
    EXPECT_EQ(editor.cell(3, 1), QStringLiteral("40"));
    EXPECT_TRUE(editor.marked(3, 1));
    EXPECT_FALSE(editor.marked(1, 1));

    QString error;
    ASSERT_TRUE(save(editor, &error)) << error.toStdString();
    // Level 1's line keeps the file's own "abc" although the editor's setting reads 40. Level 3's
    // line starts with the copied 40.
    EXPECT_TRUE(bytes().contains("\r\nabc,600,50,3,1.5,10,500,7,1,,,\r\n130,650,"));
    EXPECT_TRUE(bytes().contains("\r\n40,700,60,4,2,"));
    EXPECT_EQ(editor.table().level(1).setting.targetTime, 40);
}

// Loading again throws away the cell edits and marks, but the changed flag stays set once any edit
// was made.
TEST_F(LevelEditorTest, restoringDropsTheEditsButKeepsTheChangedFlag)
{
    editor.press(Key::Space);
    editor.load(path);
    EXPECT_EQ(editor.cell(1, 1), QStringLiteral("120"));
    EXPECT_FALSE(editor.marked(1, 1));
    EXPECT_TRUE(editor.changed());
}

// Column 5 of level 2 is its fifth field, whose 1 becomes 2.5. The header and three level lines
// each end in "\r\n", so splitting on '\n' leaves an empty fifth piece.
TEST_F(LevelEditorTest, savingWritesTheHeaderAndOneLineOfTwelveUnquotedFieldsPerLevel)
{
    editor.moveTo(2, 5);
    editor.press(Key::Space);
    editor.press(Key::Typed, QStringLiteral("2.5"));
    QString error;
    ASSERT_TRUE(save(editor, &error)) << error.toStdString();
    EXPECT_FALSE(editor.changed());
    EXPECT_FALSE(editor.marked(2, 5));
    const QList<QByteArray> lines = bytes().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[4].isEmpty());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].count(','), 11) << i;
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
        EXPECT_FALSE(lines[i].contains('"')) << i;
    }
    EXPECT_EQ(lines[2], QByteArray("130,650,50,3,2.5,0,0,7,1,,,\r"));
    EXPECT_EQ(tree.readText(QStringLiteral("関連図/タイム回数データ1.txt")).section(u'\n', 0, 0),
              QStringLiteral("目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r"));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".bak"))) << "the previous table is kept";
}

// Row and column of the cell to fill, and the text put into it.
struct BadCase {
    const char* name;
    int row, column;
    const char16_t* text;
};

class BadCells : public LevelEditorTest, public ::testing::WithParamInterface<BadCase> {};

// The text is put into the box and then the cursor moves away. The refused save must name the bad
// level, move the cursor back to the bad cell, keep the changed flag and leave the file's bytes as
// they were.
TEST_P(BadCells, areRefusedByNameAndMadeCurrentAndNothingIsWritten)
{
    const BadCase& c = GetParam();
    const QByteArray before = bytes();
    editor.moveTo(c.row, c.column);
    editor.setBoxText(QString::fromUtf16(c.text));
    editor.moveTo(1, 1);
    QString error;
    EXPECT_FALSE(save(editor, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("レベル%1").arg(c.row))) << error.toStdString();
    EXPECT_EQ(editor.row(), c.row);
    EXPECT_EQ(editor.column(), c.column);
    EXPECT_TRUE(editor.changed());
    EXPECT_EQ(bytes(), before);
}

// Times and counts must be whole numbers of limited length. Columns 11 and 12 may hold free text,
// but a comma or a quote would break the unquoted twelve-field line.
INSTANTIATE_TEST_SUITE_P(Cells, BadCells,
                         ::testing::Values(BadCase{"letters_in_a_time", 2, 1, u"12o"},
                                           BadCase{"a_negative_count", 3, 4, u"-1"},
                                           BadCase{"a_decimal_count", 1, 6, u"1.5"},
                                           BadCase{"a_time_too_long", 1, 2, u"100000"},
                                           BadCase{"a_comma", 2, 11, u"a,b"},
                                           BadCase{"a_quote", 3, 12, u"\"x"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Column 3 is left empty and is read as 0 for clearPoints. Column 8 takes the decimal 3.5 as
// judgeDays.
TEST_F(LevelEditorTest, emptyCellsAndDecimalsWhereTheyAreReadAreAccepted)
{
    editor.moveTo(1, 3);
    editor.press(Key::Space);
    editor.moveTo(1, 8);
    editor.setBoxText(QStringLiteral("3.5"));
    QString error;
    EXPECT_TRUE(save(editor, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(editor.settingOf(1).judgeDays, 3.5);
    EXPECT_EQ(editor.settingOf(1).clearPoints, 0);
}

// A save killed at any moment leaves the old table or the new one, whole.
TEST_F(LevelEditorTest, aSaveKilledAtAnyMomentLeavesTheOldOrTheNewTableWhole)
{
    // unchanged is a copy taken before any edit, so saving it writes the table as first read.
    const QByteArray old = bytes();
    LevelEditor unchanged = editor;
    editor.press(Key::Space);
    editor.press(Key::Typed, QStringLiteral("99"));
    QString error;
    // overwrite is true because each copy follows a save by the other. Without it, as the next
    // test shows, that save would be refused as a change made elsewhere. A copy is saved each time
    // so every save starts from the same edits.
    ASSERT_TRUE(save(LevelEditor(editor), &error, true)) << error.toStdString();
    const QByteArray written = bytes();
    ASSERT_NE(written, old);
    ASSERT_TRUE(save(LevelEditor(unchanged), &error, true));
    // This check makes old and written the only two whole tables a save can leave behind.
    ASSERT_EQ(bytes(), old) << "saving the table as read writes the same bytes";

    // The fixed seed makes the kill times, between 0.5 and 8 ms after each fork, the same on every
    // run.
    std::mt19937 random(7);
    for (int kill = 0; kill < 100; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child alternates the two saves forever. Only SIGKILL ends it, and waitpid reaps it
        // before the file is read.
        if (child == 0) {
            for (;;) {
                save(LevelEditor(editor), &error, true);
                save(LevelEditor(unchanged), &error, true);
            }
        }
        ::usleep(useconds_t(std::uniform_int_distribution<int>(500, 8000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QByteArray now = bytes();
        ASSERT_TRUE(now == old || now == written) << "kill " << kill << ": " << now.toStdString();
    }
}

// Two teachers open the table on two PCs; the second to save is asked, not obeyed blindly.
TEST_F(LevelEditorTest, aTableSavedElsewhereAfterTheLoadIsNotOverwrittenUnlessChosen)
{
    const QByteArray original = bytes();
    LevelEditor other;
    other.load(path);
    other.moveTo(1, 1);
    other.setBoxText(QStringLiteral("111"));
    editor.moveTo(2, 1);
    editor.setBoxText(QStringLiteral("222"));

    // One lock serves all three saves, so lockFiles can show that each save used the table's own
    // lock file.
    FreeLock lock;
    const LevelSave first = other.save(lock);
    ASSERT_EQ(first.status, LevelSave::Status::Saved) << first.message.toStdString();
    // The backup is named relative to the table's folder and holds the table as it was before this
    // save.
    EXPECT_EQ(first.backup, QStringLiteral("タイム回数データ1.txt.bak"));
    EXPECT_EQ(tree.readBytes(QStringLiteral("関連図/タイム回数データ1.txt.bak")), original);
    const QByteArray othersTable = bytes();

    // The editor loaded the table before the other save, so its save is refused. The stamp
    // returned describes the table as the other editor saved it, and the file is left untouched.
    const LevelSave refused = editor.save(lock);
    EXPECT_EQ(refused.status, LevelSave::Status::ChangedElsewhere);
    EXPECT_TRUE(refused.stamp.sameContentAs(other.loadedStamp()));
    EXPECT_EQ(bytes(), othersTable);
    EXPECT_TRUE(editor.changed()) << "the edits wait for the teacher's choice";
    EXPECT_TRUE(settingstext::changedElsewhere(refused.stamp, first.backup).contains(first.backup));

    // With overwrite, the editor writes its whole grid. Level 1 goes back to 120 and the other
    // editor's 111 is lost, while the backup keeps the table that was overwritten.
    const LevelSave overwritten = editor.save(lock, true);
    ASSERT_EQ(overwritten.status, LevelSave::Status::Saved);
    EXPECT_TRUE(bytes().contains("\r\n222,650,"));
    EXPECT_FALSE(bytes().contains("\r\n111,600,"));
    EXPECT_EQ(tree.readBytes(QStringLiteral("関連図/タイム回数データ1.txt.bak")), othersTable)
        << "the table overwritten is the one kept";
    EXPECT_FALSE(editor.changed());
    EXPECT_EQ(lock.lockFiles, QStringList(3, LevelEditor::lockFileFor(path)));

    // Saved here, the editor compares with its own save from now on.
    editor.setBoxText(QStringLiteral("223"));
    // This plain save succeeds, since the last save from this editor is now what the file holds.
    EXPECT_EQ(editor.save(lock).status, LevelSave::Status::Saved);
}

TEST_F(LevelEditorTest, aLockHeldElsewhereOrUnusableWritesNothing)
{
    const QByteArray before = bytes();
    editor.setBoxText(QStringLiteral("99"));
    // Busy and Failed map to the save statuses of the same names. Each carries a message, writes
    // nothing and keeps the edits pending.
    for (const auto answer : {CatalogueLock::Status::Busy, CatalogueLock::Status::Failed}) {
        FreeLock lock;
        lock.answer = answer;
        const LevelSave r = editor.save(lock);
        EXPECT_EQ(r.status, answer == CatalogueLock::Status::Busy ? LevelSave::Status::Busy
                                                                  : LevelSave::Status::Failed);
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(bytes(), before);
        EXPECT_TRUE(editor.changed());
    }
}

} // namespace
} // namespace kz
