/*
 * Tests reading the catalogue file from the data folder: the title, each content with its
 * worksheet file names, each worksheet's blank count, and the problems found. CatalogueTree writes
 * worksheets and the catalogue into a temporary data folder that its AppPaths points at. twoBlanks
 * gives a worksheet with two blanks that cases extend to get other counts.
 * readCatalogueForSelection counts blanks in every content. readCatalogueForContent reads the same
 * title, names and file names, but counts blanks and reports problems only for the content it is
 * given.
 */
#include "fieldfile/colour.h"
#include "worksheet/catalogue.h"
#include "worksheet_fixture.h"

#include <gtest/gtest.h>

using namespace kz;
using kz::test::labelRecord;
using kz::test::record;
using kz::test::titleRecord;

namespace {

// The catalogue and its worksheets in the data folder.
struct CatalogueTree : test::SheetTree {
    AppPaths paths;
    CatalogueTree() { paths.dataFolder = dataFolder(); }
    void catalogue(const QStringList& values) const { test::writeCatalogue(tree, values); }
};

// The line that closes a content's list of worksheets in the catalogue.
const QString kEnd = QStringLiteral("＊＊＊＊＊");

// Three labels, one a dummy, and a line: two blanks.
QString twoBlanks()
{
    // 川 and 山 are blanks; ＊海 starts with the dummy mark, so it is none.
    return titleRecord(QStringLiteral("地図")) + labelRecord(1, QStringLiteral("川")) + labelRecord(2, QStringLiteral("山"))
           + labelRecord(3, QStringLiteral("＊海")) + record({{2, QStringLiteral("Line2")}, {3, QStringLiteral("1")}});
}

} // namespace

TEST(CountBlanks, countsRecordsAfterTheFirstByTheSelectionRule)
{
    CatalogueTree t;
    t.write(QStringLiteral("a.txt"), twoBlanks());
    EXPECT_EQ(countBlanks(t.paths.dataFolder + QStringLiteral("a.txt"), QStringLiteral("a.txt")), 2);

    // Light green text and a half-width "*" anywhere in the text are no blanks either.
    t.write(QStringLiteral("b.txt"), twoBlanks() + labelRecord(4, QStringLiteral("緑"), colour::kLightGreen)
                                          + labelRecord(5, QStringLiteral("あ*い")) + labelRecord(6, QStringLiteral("青"), colour::kBlue)
                                          + record({{2, QStringLiteral("Line3")}}));
    // Two come from twoBlanks, plus 青 in blue; 緑 in light green and あ*い are passed over, so the
    // count is 3.
    EXPECT_EQ(countBlanks(t.paths.dataFolder + QStringLiteral("b.txt"), QStringLiteral("b.txt")), 3);
}

TEST(ReadCatalogue, readsTitleContentsWorksheetsAndBlankCounts)
{
    CatalogueTree t;
    t.write(QStringLiteral("ABCDE-0012地図.txt"), twoBlanks());
    // 川's file is written as ABCDE-0012川.txt but listed as abcde-0012川.TXT. Its count of 3 below
    // (two plus 湖) shows it is still found, and the name is kept as the catalogue spells it.
    t.write(QStringLiteral("ABCDE-0012川.txt"), twoBlanks() + labelRecord(9, QStringLiteral("湖")));
    t.catalogue({QStringLiteral("地理ﾎﾟｲﾝﾄ"), QStringLiteral("日本の地理"), QStringLiteral("ABCDE-0012地図.txt"),
                 QStringLiteral("abcde-0012川.TXT"), kEnd, QStringLiteral("世界"), kEnd});
    const Catalogue c = readCatalogueForSelection(t.paths);

    EXPECT_TRUE(c.problems.empty()) << c.problems.front().text().toStdString();
    EXPECT_EQ(c.title, QStringLiteral("地理ﾎﾟｲﾝﾄ"));
    ASSERT_EQ(c.contents.size(), 2);
    EXPECT_EQ(c.contents[0].name, QStringLiteral("日本の地理"));
    ASSERT_EQ(c.contents[0].worksheets.size(), 2);
    EXPECT_EQ(c.contents[0].worksheets[0].fileName, QStringLiteral("ABCDE-0012地図.txt"));
    EXPECT_EQ(c.contents[0].worksheets[0].blankCount, 2);
    EXPECT_EQ(c.contents[0].worksheets[1].fileName, QStringLiteral("abcde-0012川.TXT"));
    EXPECT_EQ(c.contents[0].worksheets[1].blankCount, 3);
    EXPECT_EQ(c.contents[1].name, QStringLiteral("世界"));
    EXPECT_TRUE(c.contents[1].worksheets.isEmpty());
}

TEST(ReadCatalogue, givesAnEmptyCatalogueAndAnErrorWhenTheFileIsMissing)
{
    CatalogueTree t;
    const Catalogue c = readCatalogueForSelection(t.paths);
    EXPECT_TRUE(c.contents.isEmpty());
    EXPECT_TRUE(c.title.isEmpty());
    ASSERT_EQ(c.problems.size(), 1u);
    EXPECT_EQ(c.problems[0].severity, Problem::Severity::Error);
    EXPECT_EQ(c.problems[0].file, t.paths.catalogueFile());
}

TEST(ReadCatalogue, countsNoBlanksForWorksheetsItCannotRead)
{
    CatalogueTree t;
    t.write(QStringLiteral("good.txt"), twoBlanks());
    t.write(QStringLiteral("cut.txt"), twoBlanks() + QStringLiteral(",Label1,7,0\n"));
    t.tree.writeText(QStringLiteral("関連図/outside.txt"), twoBlanks());
    t.catalogue({QStringLiteral("題"), QStringLiteral("内容"), QStringLiteral("missing.txt"), QStringLiteral("../outside.txt"),
                 QStringLiteral("cut.txt"), QStringLiteral("good.txt"), QString(), kEnd});
    const Catalogue c = readCatalogueForSelection(t.paths);

    ASSERT_EQ(c.contents.size(), 1);
    const auto& sheets = c.contents[0].worksheets;
    ASSERT_EQ(sheets.size(), 5);
    EXPECT_EQ(sheets[0].blankCount, 0);
    EXPECT_EQ(sheets[1].blankCount, 0);
    EXPECT_EQ(sheets[2].blankCount, 0);
    EXPECT_EQ(sheets[3].blankCount, 2);
    EXPECT_EQ(sheets[4].blankCount, 0);
    // Four problems for five worksheets: only good.txt counts its blanks.
    ASSERT_EQ(c.problems.size(), 4u);
    EXPECT_EQ(c.problems[0].file, t.paths.dataFolder + QStringLiteral("missing.txt"));
    EXPECT_EQ(c.problems[1].file, t.paths.catalogueFile()); // refused before it was opened
    EXPECT_EQ(c.problems[1].where, QStringLiteral("4行目"));
    EXPECT_EQ(c.problems[2].where, QStringLiteral("6番目のレコード（6行目）"));
    EXPECT_EQ(c.problems[3].where, QStringLiteral("7行目"));
}

TEST(ReadCatalogue, dropsAndReportsContentsAndWorksheetsBeyondTheLimits)
{
    CatalogueTree t;
    t.write(QStringLiteral("s.txt"), twoBlanks());
    QStringList fields{QStringLiteral("題")};
    fields << QStringLiteral("大きい内容");
    // Content 1 gets 36 worksheets, and contents 内容2 to 内容32 get one each, 32 contents in all.
    for (int j = 0; j < 36; ++j)
        fields << QStringLiteral("s.txt");
    fields << kEnd;
    for (int i = 2; i <= 32; ++i)
        fields << QStringLiteral("内容%1").arg(i) << QStringLiteral("s.txt") << kEnd;
    t.catalogue(fields);
    const Catalogue c = readCatalogueForSelection(t.paths);

    ASSERT_EQ(c.contents.size(), Catalogue::kMaxContents);
    EXPECT_EQ(c.contents[0].worksheets.size(), Catalogue::kMaxWorksheets);
    EXPECT_EQ(c.contents[29].name, QStringLiteral("内容30"));
    EXPECT_EQ(c.contents[29].worksheets.size(), 1);
    ASSERT_EQ(c.problems.size(), 2u);
    EXPECT_TRUE(c.problems[0].message.contains(QStringLiteral("2個")));
    EXPECT_EQ(c.problems[0].where, QStringLiteral("2行目"));
    EXPECT_TRUE(c.problems[1].message.contains(QStringLiteral("内容31、内容32")));
}

TEST(ReadCatalogue, reportsAContentWhoseClosingMarkIsMissing)
{
    CatalogueTree t;
    t.write(QStringLiteral("s.txt"), twoBlanks());
    t.catalogue({QStringLiteral("題"), QStringLiteral("一"), QStringLiteral("s.txt"), kEnd, QStringLiteral("二"), QStringLiteral("s.txt")});
    const Catalogue c = readCatalogueForSelection(t.paths);
    ASSERT_EQ(c.contents.size(), 2);
    EXPECT_EQ(c.contents[1].worksheets.size(), 1);
    ASSERT_EQ(c.problems.size(), 1u);
    EXPECT_EQ(c.problems[0].where, QStringLiteral("5行目"));
    EXPECT_TRUE(c.problems[0].message.contains(kEnd));
}

TEST(ReadCatalogue, readsAnEmptyFileAsAnEmptyCatalogue)
{
    CatalogueTree t;
    t.catalogue({});
    const Catalogue c = readCatalogueForSelection(t.paths);
    EXPECT_TRUE(c.contents.isEmpty());
    EXPECT_TRUE(c.problems.empty());
}

TEST(ReadCatalogue, forOneContentCountsOnlyThatContentsWorksheets)
{
    CatalogueTree t;
    t.write(QStringLiteral("a.txt"), twoBlanks());
    t.write(QStringLiteral("b.txt"), twoBlanks() + labelRecord(9, QStringLiteral("湖")));
    // The first content's second worksheet is missing: a problem only when that content is read.
    t.catalogue({QStringLiteral("題"), QStringLiteral("一"), QStringLiteral("a.txt"), QStringLiteral("none.txt"), kEnd,
                 QStringLiteral("二"), QStringLiteral("b.txt"), QStringLiteral("a.txt"), kEnd});
    const Catalogue all = readCatalogueForSelection(t.paths);
    const Catalogue second = readCatalogueForContent(t.paths, 2);
    const Catalogue none = readCatalogueForContent(t.paths, 0);

    // Both reads give the same title, names and file names as the full read, and neither reports
    // none.txt, which belongs to content 1.
    for (const Catalogue* c : {&second, &none}) {
        EXPECT_EQ(c->title, all.title);
        ASSERT_EQ(c->contents.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(c->contents[i].name, all.contents[i].name);
            ASSERT_EQ(c->contents[i].worksheets.size(), 2);
            for (int w = 0; w < 2; ++w)
                EXPECT_EQ(c->contents[i].worksheets[w].fileName, all.contents[i].worksheets[w].fileName);
        }
        EXPECT_TRUE(c->problems.empty());
    }
    EXPECT_EQ(all.problems.size(), 1u);
    // In content 2, b.txt counts 3 and a.txt counts 2. Content 1's a.txt, not the content asked
    // for, counts 0, and content 0 counts nothing.
    EXPECT_EQ(second.contents[1].worksheets[0].blankCount, 3);
    EXPECT_EQ(second.contents[1].worksheets[1].blankCount, 2);
    EXPECT_EQ(second.contents[0].worksheets[0].blankCount, 0);
    EXPECT_EQ(none.contents[1].worksheets[0].blankCount, 0);

    // Reading content 1 counts its a.txt and reports the missing none.txt, the same file the full
    // read reported.
    const Catalogue first = readCatalogueForContent(t.paths, 1);
    EXPECT_EQ(first.contents[0].worksheets[0].blankCount, 2);
    ASSERT_EQ(first.problems.size(), 1u);
    EXPECT_EQ(first.problems[0].file, all.problems[0].file);
}
