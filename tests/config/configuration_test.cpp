/*
 * Tests loadConfiguration and splitOrgText against folders built in a temporary TestTree.
 * ConfigTree lays out a program folder with the path file in its parent, and each test writes the
 * path file and the common data before it loads. The successful tests check every derived folder
 * and the split org text through the returned Configuration. The broken setups are parameterized
 * and must throw a DataError that names the right file and carries a fragment of the message.
 */
#include "casenames.h"
#include "config/configuration.h"
#include "testtree.h"

#include <gtest/gtest.h>

using kz::Configuration;
using kz::DataError;
using kz::loadConfiguration;
using kz::test::TestTree;

namespace {

// A program folder "教材/関連図" with the path file beside it in "教材".
struct ConfigTree {
    // Only the program folder is made here. Each test writes the path file and the common data
    // itself, so a case that skips one sees that file as missing.
    ConfigTree() { tree.makeFolder(QStringLiteral("教材/関連図")); }
    TestTree tree;
    QString appFolder() const { return tree.path(QStringLiteral("教材/関連図")); }
    // The path file goes into the parent of appFolder(), which is where loadConfiguration looks
    // for it.
    void pathFile(const QString& text) const { tree.writeText(QStringLiteral("教材/パスデータ.txt"), text); }
    // The folder is relative to the tree and must be the data root named in the path file, or
    // loadConfiguration cannot find the common data.
    void commonData(const QString& folder, const QString& text) const
    {
        tree.writeText(folder + QStringLiteral("/共通データ.txt"), text);
    }
};

// Builds a path file of exactly ten values across two lines, with `first` as the data root. For
// example, tenValues("x") gives "x,2,3,4,5\n6,7,8,9,10\n", so the values are counted across line
// breaks.
QString tenValues(const QString& first)
{
    return first + QStringLiteral(",2,3,4,5\n6,7,8,9,10\n");
}

// Month 4, the quoted org text and 1 for listStatusTwo, followed by more values. The trailing
// empty fields keep the count above the four values that the common_data_with_four_values case
// rejects.
const QString kCommon = QStringLiteral("4\n\"12345東町教室\"\n1\n0\n,,,,,\n");

} // namespace

TEST(Configuration, derivesEveryFolderFromTheProgramFolderAndTheDataRoot)
{
    ConfigTree t;
    // "\" is a separator, and the missing trailing separator is supplied. An eleventh value
    // and more are not read.
    const QString root = t.tree.path(QStringLiteral("共有/データ"));
    // The quoted root uses backslashes and has no trailing separator. The "11,12" and the unclosed
    // quote on the third line come after the tenth value, and loading still succeeds.
    t.pathFile(QStringLiteral("\"%1\"").arg(QString(root).replace(u'/', u'\\')) +
               QStringLiteral(",2,3,4,5,6,7,8,9,10,11,12\n\"13\n"));
    t.commonData(QStringLiteral("共有/データ"), kCommon);

    // Only the program folder is passed in; the data root and every other folder come from the two
    // files.
    const Configuration c = loadConfiguration(t.appFolder());
    EXPECT_EQ(c.paths.appFolder, t.appFolder() + u'/');
    EXPECT_EQ(c.paths.dataRoot, root + u'/');
    EXPECT_EQ(c.paths.programFolderName, QStringLiteral("関連図"));
    // programData is the data root plus the program folder's own name, while the sound folder sits
    // directly under the root.
    EXPECT_EQ(c.paths.programData, root + QStringLiteral("/関連図/"));
    EXPECT_EQ(c.paths.soundFolder, root + QStringLiteral("/音フォルダ/"));
    EXPECT_EQ(c.paths.dataFolder, root + QStringLiteral("/関連図/data/"));
    // levelTableFile(n) puts n into the file name inside programData.
    EXPECT_EQ(c.paths.levelTableFile(3), root + QStringLiteral("/関連図/タイム回数データ3.txt"));
    EXPECT_EQ(c.common.schoolYearStartMonth, 4);
    EXPECT_EQ(c.common.orgText, QStringLiteral("12345東町教室"));
    // The org text splits into a code and a name by the same rule that OrgTextSplit checks below.
    EXPECT_EQ(c.common.orgCode, QStringLiteral("12345"));
    EXPECT_EQ(c.common.orgName, QStringLiteral("東町教室"));
    EXPECT_EQ(c.common.listStatusTwo, 1);
}

TEST(Configuration, takesARelativeDataRootFromTheFolderHoldingThePathFile)
{
    ConfigTree t;
    // A relative root with backslashes and a doubled trailing separator. It resolves against the
    // folder that holds the path file ("教材"), so ".." leads to the tree's top.
    t.pathFile(tenValues(QStringLiteral("..\\共有\\データ\\\\")));
    t.commonData(QStringLiteral("共有/データ"), kCommon);

    // The extra "//" after the program folder is absorbed: programFolderName is still the last
    // real folder name.
    const Configuration c = loadConfiguration(t.appFolder() + QStringLiteral("//"));
    EXPECT_EQ(c.paths.dataRoot, t.tree.path(QStringLiteral("共有/データ/")));
    EXPECT_EQ(c.paths.programFolderName, QStringLiteral("関連図"));
}

// One broken setup: the texts of the two files and what the DataError must say about them.
struct BrokenConfig {
    const char* name;
    const char* pathFile;    // null: missing
    const char* commonData;  // null: missing
    const char* fileInError; // the file the error must name
    const char* message;     // a part of the message
};

class BrokenConfiguration : public testing::TestWithParam<BrokenConfig> {};

TEST_P(BrokenConfiguration, isReportedWithTheFileAndAClearMessage)
{
    const BrokenConfig& b = GetParam();
    ConfigTree t;
    // A "%1" in the path text becomes the tree's "d" folder, so cases that get past the path file
    // point at a real data root.
    if (b.pathFile) {
        QString text = QString::fromUtf8(b.pathFile);
        if (text.contains(QStringLiteral("%1")))
            text = text.arg(t.tree.path(QStringLiteral("d")));
        t.pathFile(text);
    }
    if (b.commonData)
        t.commonData(QStringLiteral("d"), QString::fromUtf8(b.commonData));
    try {
        loadConfiguration(t.appFolder());
        // This line runs only if loadConfiguration returned normally. An exception other than
        // DataError also fails the test, because gtest catches it.
        FAIL() << "no error";
    } catch (const DataError& e) {
        // endsWith is used because e.file() holds a full path.
        EXPECT_TRUE(e.file().endsWith(QString::fromUtf8(b.fileInError))) << e.text().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(b.message))) << e.text().toStdString();
    }
}

// In order, the cases are: no path file, nine values, an empty quoted root, no common data, four
// common values, and a school-year month of 13.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenConfiguration,
    testing::Values(
        BrokenConfig{"missing_path_file", nullptr, nullptr, "パスデータ.txt", "ありません"},
        BrokenConfig{"path_file_with_nine_values", "%1,2,3,4,5\n6,7,8,9\n", nullptr, "パスデータ.txt",
                     "パスデータ.txt の値が足りません"},
        BrokenConfig{"empty_data_root", "\"\",2,3,4,5,6,7,8,9,10\n", nullptr, "パスデータ.txt",
                     "データフォルダの場所"},
        BrokenConfig{"missing_common_data", "%1,2,3,4,5,6,7,8,9,10\n", nullptr, "d/共通データ.txt",
                     "ありません"},
        BrokenConfig{"common_data_with_four_values", "%1,2,3,4,5,6,7,8,9,10\n", "4\n東町\n1\n0\n",
                     "共通データ.txt", "共通データ.txt の値が足りません"},
        BrokenConfig{"school_year_month_out_of_range", "%1,2,3,4,5,6,7,8,9,10\n",
                     "13,東町,0,0,,,,,,\n", "共通データ.txt", "1から12"}),
    kz::test::ByName());

struct OrgCase {
    const char* name;
    const char* orgText;
    const char* code;
    const char* orgName;
};

class OrgTextSplit : public testing::TestWithParam<OrgCase> {};

TEST_P(OrgTextSplit, splitsTheCodeOnlyWhenTheFirstFiveCharactersReadAsANonZeroNumber)
{
    const OrgCase& c = GetParam();
    // code starts as "stale" to prove splitOrgText overwrites it, even where the code comes out
    // empty.
    QString code = QStringLiteral("stale"), name;
    kz::splitOrgText(QString::fromUtf8(c.orgText), &code, &name);
    EXPECT_EQ(code, QString::fromUtf8(c.code));
    EXPECT_EQ(name, QString::fromUtf8(c.orgName));
}

// "12345東町教室" splits after five characters. "1234東" is taken whole as the code, because that
// prefix reads as a non-zero number. "00000" reads as zero and full-width digits read as no
// number, so those texts stay whole as the name. "123" is all code, and an empty text gives two
// empty strings.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrgTextSplit,
    testing::Values(OrgCase{"five_digits_and_a_name", "12345東町教室", "12345", "東町教室"},
                    OrgCase{"a_name_alone", "東町教室", "", "東町教室"},
                    OrgCase{"zeros_read_as_no_code", "00000東町教室", "", "00000東町教室"},
                    OrgCase{"four_digits_take_the_fifth_character_along", "1234東町教室", "1234東",
                            "町教室"},
                    OrgCase{"a_short_code_alone", "123", "123", ""},
                    OrgCase{"full_width_digits_are_no_code", "１２３４５東町", "", "１２３４５東町"},
                    OrgCase{"empty", "", "", ""}),
    kz::test::ByName());
