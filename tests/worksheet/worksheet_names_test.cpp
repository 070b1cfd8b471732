/*
 * Checks the name rules the loader builds on, without reading any worksheet files. These rules are
 * the item allowance, the pick of one numbered variant of a worksheet file by a random draw, and
 * the next page's file name. They also cover the five-character owner label and the author, both
 * taken from a file name's school code and student number against a roster. Random draws come from
 * FixedRandom, so each pick is fixed.
 */
#include "casenames.h"
#include "roster/roster.h"
#include "worksheet/catalogue.h"
#include "worksheet_fixture.h"

#include <gtest/gtest.h>

using namespace kz;

// Traced: 15 items give 4.5, which rounds to 5, and 25 give 7.5, which rounds to 8. 35 give 10.5,
// which rounds to 11. From 38 on, thirty percent passes eleven and the cap holds it at 11. Ten
// items give exactly 3 under either rule.
TEST(AllowanceFor, isThreeBelowTenThenThirtyPercentRoundedAndAtMostEleven)
{
    const std::vector<std::pair<int, int>> cases = {{0, 3},   {9, 3},   {10, 3},  {15, 5},  {16, 5},
                                                    {20, 6},  {25, 8},  {35, 11}, {36, 11}, {38, 11},
                                                    {40, 11}, {200, 11}};
    for (const auto& [items, allowance] : cases)
        EXPECT_EQ(allowanceFor(items), allowance) << items << " items";
}

struct VariantCase {
    const char* name;
    const char* file;
    int count;
    double draw;
    const char* drawn;
};

class Variants : public testing::TestWithParam<VariantCase> {};

// Every case agrees with a pick of floor(draw × count) + 1: 0.1 of two gives 1, 0.7 of two gives
// 2, 0.99 of three gives 3, and 0.5 of nine gives 5. A half-width count digit still comes back
// full width in the drawn name. A name with no digit before the closing asterisk has zero variants
// and is returned unchanged.
TEST_P(Variants, drawOneOfTheNumberedFiles)
{
    const VariantCase& c = GetParam();
    const QString file = QString::fromUtf8(c.file);
    EXPECT_EQ(variantCount(worksheetTitleOfFile(file)), c.count);
    test::FixedRandom random({c.draw});
    EXPECT_EQ(drawVariant(file, random), QString::fromUtf8(c.drawn));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Variants,
    testing::Values(VariantCase{"lowDrawOfTwo", "ABCDE-0012地図＊２＊.txt", 2, 0.1, "ABCDE-0012地図＊１＊.txt"},
                    VariantCase{"highDrawOfTwo", "ABCDE-0012地図＊２＊.txt", 2, 0.7, "ABCDE-0012地図＊２＊.txt"},
                    VariantCase{"halfWidthCount", "ABCDE-0012地図Ａ3＊.txt", 3, 0.99, "ABCDE-0012地図Ａ３＊.txt"},
                    VariantCase{"middleOfNine", "ABCDE-0012地図Ａ9＊.txt", 9, 0.5, "ABCDE-0012地図Ａ５＊.txt"},
                    VariantCase{"noSuffix", "ABCDE-0012地図.txt", 0, 0.5, "ABCDE-0012地図.txt"},
                    VariantCase{"noDigitInTheSuffix", "ABCDE-0012地図ＡＢ＊.txt", 0, 0.5, "ABCDE-0012地図ＡＢ＊.txt"},
                    VariantCase{"suffixAlone", "ABCDE-0012２＊.txt", 0, 0.5, "ABCDE-0012２＊.txt"}),
    kz::test::ByName());

// Only the first ten characters (code, hyphen, four-digit number) survive, and the title part is
// replaced by the suffix.
TEST(NextPageName, joinsTheTenCharacterPrefixTheSuffixAndTxt)
{
    EXPECT_EQ(nextPageName(QStringLiteral("ABCDE-0012地図.txt"), QStringLiteral("b")), QStringLiteral("ABCDE-0012b.txt"));
}

struct OwnerCase {
    const char* name;
    const char* file;
    OwnerLabelList list;
    const char* label;
};

class OwnerLabels : public testing::TestWithParam<OwnerCase> {};

// The four digits after the code pick the roster entry, so 0012 reads roster.names[12]. The
// twenty-wide entry loses its trailing spaces, and a short name is filled with full-width
// asterisks to five characters. A number with no entry, or one past the roster, gives question
// marks. A different code, or a name too short to hold one, gives the other-school label.
TEST_P(OwnerLabels, areFiveCharactersNamingTheMaker)
{
    Roster roster;
    roster.names[12] = QStringLiteral("山田 太郎").leftJustified(20, u' ');
    roster.names[7] = QStringLiteral("森").leftJustified(20, u' ');
    const QString label = ownerLabel(QString::fromUtf8(GetParam().file), QStringLiteral("ABCDE"), roster, GetParam().list);
    EXPECT_EQ(label, QString::fromUtf8(GetParam().label));
    EXPECT_EQ(label.size(), 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnerLabels,
                         testing::Values(OwnerCase{"aLongName", "ABCDE-0012地図.txt", OwnerLabelList::Level, "山田 太郎"},
                                         OwnerCase{"aShortNameInTheLevelList", "ABCDE-0007地図.txt", OwnerLabelList::Level, "森＊＊＊＊"},
                                         OwnerCase{"aShortNameInTheFileList", "ABCDE-0007地図.txt", OwnerLabelList::File, "森＊＊＊＊"},
                                         OwnerCase{"aStudentNotInTheRoster", "ABCDE-0099地図.txt", OwnerLabelList::Level, "？？？　　"},
                                         OwnerCase{"aNumberBeyondTheRoster", "ABCDE-9999地図.txt", OwnerLabelList::File, "？？？　　"},
                                         OwnerCase{"anotherSchool", "ZZZZZ-0012地図.txt", OwnerLabelList::Level, "他塾　　　"},
                                         OwnerCase{"aShortFileName", "AB.txt", OwnerLabelList::Level, "他塾　　　"}),
                         kz::test::ByName());

TEST(OwnerLabel, padsALongNameDifferentlyInTheTwoLists)
{
    Roster roster;
    roster.names[3] = QStringLiteral("林").leftJustified(20, u' ');
    // "林" and four of the padding's five asterisks: the two paddings differ only after that.
    EXPECT_EQ(ownerLabel(QStringLiteral("ABCDE-0003x.txt"), QStringLiteral("ABCDE"), roster, OwnerLabelList::File),
              QStringLiteral("林＊＊＊＊"));
    // A name of only spaces yields five asterisks, unlike the table's numbers with no roster entry
    // set, which give question marks.
    roster.names[3] = QStringLiteral("").leftJustified(20, u' ');
    EXPECT_EQ(ownerLabel(QStringLiteral("ABCDE-0003x.txt"), QStringLiteral("ABCDE"), roster, OwnerLabelList::File),
              QStringLiteral("＊＊＊＊＊"));
}

// The roster name, without its padding, is returned only when the file's code matches
// common.orgCode. With no orgCode set, every file counts as another school's. A matching code
// whose number has no name, or a null roster, gives an empty string.
TEST(WorksheetAuthor, isAnotherSchoolWithoutAnOwnCode)
{
    CommonData common; // no code: nothing is the school's own
    Roster roster;
    roster.names[12] = QStringLiteral("山田").leftJustified(20, u' ');
    EXPECT_EQ(worksheetAuthor(QStringLiteral("ABCDE-0012x.txt"), &common, &roster), QStringLiteral("他塾生"));
    common.orgCode = QStringLiteral("ABCDE");
    EXPECT_EQ(worksheetAuthor(QStringLiteral("ABCDE-0012x.txt"), &common, &roster), QStringLiteral("山田"));
    EXPECT_EQ(worksheetAuthor(QStringLiteral("ABCDE-0013x.txt"), &common, &roster), QString());
    EXPECT_EQ(worksheetAuthor(QStringLiteral("ABCDE-0012x.txt"), &common, nullptr), QString());
}
