/*
 * Exercises the level table: loading a timing file into numbered levels, reporting bad cells as
 * problems or as a DataError, and writing the file back unchanged. It also checks that
 * deriveLevels turns catalogue worksheets into levels and that prepareLevels names and marks them.
 * The helpers write files with kz::test::writeLevelTable, which adds the header line, and read
 * them back with loadLevelTableFile. Where several steps run, they follow load, deriveLevels,
 * prepareLevels and then saveLevelTable.
 */
#include "config/configuration.h"
#include "config/leveltable.h"
#include "datafiles.h"
#include "worksheet/catalogue.h"
#include "worksheet/levels.h"

#include <gtest/gtest.h>

using kz::CatalogueContent;
using kz::DataError;
using kz::LevelTable;
using kz::test::TestTree;

namespace {

// The tree-relative path that writeLevelTable produces for table 1; the save tests compare the
// bytes of this file.
const QString kFile = QStringLiteral("関連図/タイム回数データ1.txt");

// Every row has twelve cells, and row i has target 100+i and minimum 200+i. For example, rows(2)
// ends with "102,202,50,3,1.5,10,500,7,1,x,,z".
QString rows(int count)
{
    QString s;
    for (int i = 1; i <= count; ++i)
        s += QStringLiteral("%1,%2,50,3,1.5,10,500,7,1,x,,z\n").arg(100 + i).arg(200 + i);
    return s;
}

// Each pair is a worksheet file name and its number of blanks, under a content named "理科".
CatalogueContent content(std::initializer_list<std::pair<const char*, int>> sheets)
{
    CatalogueContent c;
    c.name = QStringLiteral("理科");
    for (const auto& [file, blanks] : sheets)
        c.worksheets.append({QString::fromUtf8(file), blanks});
    return c;
}

// The level table of the header line and `rows`, as loaded.
LevelTable loadRows(TestTree& tree, const QString& rows)
{
    const QString path = kz::test::writeLevelTable(tree, 1, rows);
    return kz::loadLevelTableFile(path, path);
}

// Every file here is table 1, so the file check is fixed. `where` must contain the line (and
// column) text, and `message` must contain a fragment of the message.
void expectError(const std::function<void()>& f, const char* where, const char* message)
{
    try {
        f();
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.file().endsWith(QStringLiteral("タイム回数データ1.txt"))) << e.text().toStdString();
        EXPECT_TRUE(e.where().contains(QString::fromUtf8(where))) << e.text().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(message))) << e.text().toStdString();
    }
}

} // namespace

// The header is level 0: its numbers read as 0 and its cells keep the captions. In level 1, "abc"
// and the empty fifth cell read as 0, while the raw cells are kept as written.
TEST(LevelTableFile, readsTheHeaderAsRowZeroAndNonNumericCellsAsZero)
{
    TestTree tree;
    const LevelTable t =
        loadRows(tree, QStringLiteral("abc,600,50,3,,0,0,1,2.5,a,b,c\n") + rows(2));
    // The header plus three data lines gives 4.
    EXPECT_EQ(t.rowsRead, 4);
    const kz::LevelSetting& header = t.level(0).setting;
    EXPECT_EQ(header.targetTime, 0);
    EXPECT_EQ(header.multiplier, 0);
    EXPECT_EQ(header.cells.size(), 12);
    EXPECT_EQ(header.cells.at(0), QStringLiteral("目標Time"));
    EXPECT_EQ(header.cells.at(11), QString());

    const kz::LevelSetting& one = t.level(1).setting;
    EXPECT_EQ(one.targetTime, 0);
    EXPECT_EQ(one.minimumTime, 600);
    EXPECT_EQ(one.clearPoints, 50);
    EXPECT_EQ(one.clearCount, 3);
    EXPECT_EQ(one.multiplier, 0);
    EXPECT_EQ(one.judgeDays, 1);
    EXPECT_EQ(one.banDays, 2.5);
    EXPECT_EQ(one.cells, (QStringList{"abc", "600", "50", "3", "", "0", "0", "1", "2.5", "a", "b", "c"}));

    const kz::LevelSetting& two = t.level(2).setting;
    EXPECT_EQ(two.targetTime, 101);
    EXPECT_EQ(two.multiplier, 1.5);
    EXPECT_EQ(two.banCount, 10);
    EXPECT_EQ(two.banPoints, 500);
    EXPECT_EQ(two.judgeDays, 7);
    // A level past the last line of the file has no cells; reading it does not throw.
    EXPECT_EQ(t.level(4).setting.cells, QStringList());
}

TEST(LevelTableFile, acceptsTheHeaderAndThirtyFiveLevelsButNotAThirtySeventhLine)
{
    TestTree tree;
    EXPECT_EQ(loadRows(tree, rows(35)).rowsRead, 36);
    expectError([&] { loadRows(tree, rows(36)); }, "37行目", "行が多すぎます");
}

TEST(LevelTableFile, reportsAShortLastLineAndAMissingFile)
{
    TestTree tree;
    expectError([&] { loadRows(tree, rows(1) + QStringLiteral("1,2,3,4,5\n")); }, "3行目",
                "12個必要ですが5個");
    expectError([&] { loadRows(tree, QStringLiteral("1,2,3,4,5\n") + rows(2)); }, "2行目",
                "12個必要ですが5個");
    // Only programData is set; loadLevelTable builds the file name from it and the table number 7.
    kz::AppPaths paths;
    paths.programData = tree.path(QStringLiteral("無い/"));
    try {
        kz::loadLevelTable(paths, 7);
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.file().endsWith(QStringLiteral("無い/タイム回数データ7.txt")));
    }
}

TEST(LevelTableFile, reportsCellsThatHoldNoNumberOrTooLargeOne)
{
    TestTree tree;
    // Bad numbers are collected as problems instead of being thrown. Row 3 has full-width digits
    // in column 1 and text in column 3. Row 4 has values too large for columns 4 and 6. Empty
    // cells and text in columns 10 to 12 raise nothing.
    const LevelTable t = loadRows(tree, rows(1) + QStringLiteral("１２０,600,abc,3,,,0,1,2,x,y,z\n")
                                            + QStringLiteral("100,600,5,99999,1,99999999999,0,1,2,,,\n"));
    std::vector<QString> where;
    for (const kz::Problem& p : t.problems)
        where.push_back(p.where);
    EXPECT_EQ(where, (std::vector<QString>{QStringLiteral("3行目 1列目（目標Time）"), QStringLiteral("3行目 3列目（ｸﾘｱﾎﾟｲﾝﾄ）"),
                                           QStringLiteral("4行目 4列目（ｸﾘｱ回数）"), QStringLiteral("4行目 6列目（禁回）")}));
    EXPECT_EQ(t.level(2).setting.clearPoints, 0); // the file's rule still reads it as 0
    EXPECT_TRUE(loadRows(tree, rows(3)).problems.empty()); // the header's captions are no fault
}

TEST(LevelTableNotices, tellEachContentOfProblemsOnce)
{
    TestTree tree;
    kz::LevelTableNotices notices;
    // take returns nothing for a table without problems. The same problems taken again also return
    // nothing, and a table with a different problem gets text again.
    EXPECT_TRUE(notices.take(loadRows(tree, rows(2))).isEmpty());
    const LevelTable bad = loadRows(tree, QStringLiteral("abc,600,50,3,1,0,0,1,2,,,\n"));
    const QString first = notices.take(bad);
    EXPECT_TRUE(first.contains(QStringLiteral("2行目 1列目"))) << first.toStdString();
    EXPECT_TRUE(notices.take(bad).isEmpty());
    EXPECT_FALSE(notices.take(loadRows(tree, QStringLiteral("100,abc,50,3,1,0,0,1,2,,,\n"))).isEmpty());
}

TEST(LevelTableFile, loadThenSaveReproducesTheFileByteForByte)
{
    TestTree tree;
    // The table mixes a decimal, empty cells and a text line. After derive and prepare, saving
    // writes the raw cells, so the copy matches the loaded file byte for byte.
    LevelTable t = loadRows(tree, QStringLiteral("120,600,50,3,1.5,0,,7,7,,,\n") + rows(4) + QStringLiteral("ﾚﾍﾞﾙ,①,,,,,,,,,,\n"));
    // The derived times live beside the raw cells: the file's own text is written back.
    kz::deriveLevels(t, content({{"0123456789地図.txt", 12}}));
    kz::prepareLevels(t);
    QString error;
    // saveLevelTable reports failure by returning false and filling `error`.
    ASSERT_TRUE(kz::saveLevelTable(t, tree.path(QStringLiteral("copy.txt")), &error))
        << error.toStdString();
    EXPECT_EQ(tree.readBytes(QStringLiteral("copy.txt")), tree.readBytes(kFile));
}

TEST(LevelTableFile, refusesToSaveACellThatWouldShiftTheColumns)
{
    TestTree tree;
    LevelTable t = loadRows(tree, rows(2));
    const QString path = tree.path(kFile);
    const QByteArray before = tree.readBytes(kFile);
    for (const QString& bad : {QStringLiteral("1,5"), QStringLiteral("\"9\""), QStringLiteral("1\n2")}) {
        t.level(2).setting.cells[4] = bad;
        QString error;
        EXPECT_FALSE(kz::saveLevelTable(t, path, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("3行目の5列目"))) << error.toStdString();
        EXPECT_EQ(tree.readBytes(kFile), before);
    }
}

// Each worksheet gives two levels. The name is the file name after its first ten characters,
// without ".txt". A "＊２＊" marker sets mark 2 and is dropped from the name. The target is ten times
// the blanks (12 gives 120, 4 gives 40, 3 gives 30), and the minimum comes out as 600 for 12
// blanks and 300 for 4 or 3.
TEST(DeriveLevels, givesTwoLevelsPerWorksheetWithNamesMarksAndTimes)
{
    TestTree tree;
    LevelTable t = loadRows(tree, rows(8));
    kz::deriveLevels(t, content({{"0123456789光合成.txt", 12},
                                 {"kanren0002植物.txt", 4},
                                 {"0123456789地図＊２＊.txt", 3}}));
    EXPECT_EQ(t.levelCount, 6);
    struct Expected {
        const char* name;
        const char* file;
        int mark;
        int target, minimum;
    };
    const Expected expected[] = {
        {"光合成", "0123456789光合成.txt", 0, 120, 600}, {"光合成", "0123456789光合成.txt", 0, 120, 600},
        {"植物", "kanren0002植物.txt", 0, 40, 300},      {"植物", "kanren0002植物.txt", 0, 40, 300},
        {"地図", "0123456789地図＊２＊.txt", 2, 30, 300}, {"地図", "0123456789地図＊２＊.txt", 2, 30, 300},
    };
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const kz::Level& l = t.level(i);
        const Expected& e = expected[i - 1];
        EXPECT_EQ(l.name, QString::fromUtf8(e.name));
        EXPECT_EQ(l.file, QString::fromUtf8(e.file));
        EXPECT_EQ(l.mark, e.mark);
        // odd is true for the first level of each pair.
        EXPECT_EQ(l.odd, i % 2 == 1);
        EXPECT_EQ(l.setting.targetTime, e.target);
        EXPECT_EQ(l.setting.minimumTime, e.minimum);
        EXPECT_EQ(l.setting.clearPoints, 50); // columns 3 to 12 keep the file's values
        EXPECT_EQ(l.setting.cells.at(0), QString::number(100 + i));
    }
    // Above the level count the file's own times stay.
    EXPECT_EQ(t.level(7).setting.targetTime, 107);
    EXPECT_EQ(t.level(7).setting.minimumTime, 207);
    EXPECT_TRUE(t.level(7).name.isEmpty());
}

// Starts from an empty table with names too short for the rule. "a.txt" and "0123456789＊.txt" give
// empty names, and "0123456789７＊.txt" gives mark 7. prepareLevels then names the nameless levels
// "ﾚﾍﾞﾙn".
TEST(DeriveLevels, survivesFileNamesTooShortForTheTitleRule)
{
    LevelTable t;
    kz::deriveLevels(t, content({{"a.txt", 1}, {"0123456789＊.txt", 1}, {"0123456789７＊.txt", 1}}));
    EXPECT_EQ(t.levelCount, 6);
    EXPECT_EQ(t.level(1).name, QString());
    EXPECT_EQ(t.level(3).name, QString());
    EXPECT_EQ(t.level(3).mark, 0);
    EXPECT_EQ(t.level(5).name, QString());
    EXPECT_EQ(t.level(5).mark, 7);
    kz::prepareLevels(t);
    EXPECT_EQ(t.level(1).name, QStringLiteral("ﾚﾍﾞﾙ1"));
}

// Seventeen worksheets give 34 levels. An eighteenth is a DataError that names the content and the
// limit of 17.
TEST(DeriveLevels, takesSeventeenWorksheetsButReportsAnEighteenth)
{
    CatalogueContent c;
    c.name = QStringLiteral("社会");
    for (int i = 0; i < 17; ++i)
        c.worksheets.append({QStringLiteral("0123456789第%1.txt").arg(i + 1), 2});
    LevelTable t;
    kz::deriveLevels(t, c);
    EXPECT_EQ(t.levelCount, 34);
    EXPECT_EQ(t.level(34).name, QStringLiteral("第17"));

    c.worksheets.append({QStringLiteral("0123456789第18.txt"), 2});
    LevelTable u;
    try {
        kz::deriveLevels(u, c);
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.where().contains(QStringLiteral("社会"))) << e.text().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("17"))) << e.text().toStdString();
    }
}

// Level 9's leftover flags and name do not survive derive and prepare. Only levels 1 to
// highestLevel (4 here) are recordable. Nameless levels 1 to 30 get "ﾚﾍﾞﾙn", while level 0 and
// levels above 30 stay nameless.
TEST(PrepareLevels, namesNamelessLevelsUpToThirtyAndRecordsOnlyTheContentsLevels)
{
    TestTree tree;
    LevelTable t = loadRows(tree, rows(35));
    t.level(9).recordable = true; // left over from another content
    t.level(9).name = QStringLiteral("前の内容");
    t.level(9).odd = true;
    kz::deriveLevels(t, content({{"0123456789一.txt", 2}, {"0123456789二.txt", 2}}));
    kz::prepareLevels(t);
    EXPECT_EQ(t.highestLevel, 4);
    for (int i = 1; i <= 35; ++i)
        EXPECT_EQ(t.level(i).recordable, i <= 4) << i;
    EXPECT_EQ(t.level(3).name, QStringLiteral("二"));
    EXPECT_EQ(t.level(5).name, QStringLiteral("ﾚﾍﾞﾙ5"));
    EXPECT_EQ(t.level(9).name, QStringLiteral("ﾚﾍﾞﾙ9"));
    EXPECT_FALSE(t.level(9).odd);
    EXPECT_EQ(t.level(30).name, QStringLiteral("ﾚﾍﾞﾙ30"));
    EXPECT_TRUE(t.level(31).name.isEmpty());
    EXPECT_TRUE(t.level(0).name.isEmpty());
}
