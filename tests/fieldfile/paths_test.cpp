/*
 * Tests path helpers for names taken from data files. Backslashes count as separators, and
 * isContainedName refuses empty, ".", absolute, drive-lettered and parent-climbing names.
 * resolveInFolder explains each refusal through its out-parameter and finds an existing file whose
 * name differs only in ASCII case.
 */
#include "fieldfile/paths.h"
#include "testtree.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, backslashesAreSeparators)
{
    EXPECT_EQ(kz::paths::lastComponent(QStringLiteral("D:\\教材\\関連図")), QStringLiteral("関連図"));
    EXPECT_EQ(kz::paths::asFolder(QStringLiteral("/srv/data\\")), QStringLiteral("/srv/data/"));
}

TEST(Paths, namesFromDataFilesNeverLeaveTheirFolder)
{
    for (const char* bad : {"../x.txt", "a/../../x", "/etc/passwd", "..\\x.txt", "C:\\x.txt", "", "."})
        EXPECT_FALSE(kz::paths::isContainedName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(kz::paths::isContainedName(QStringLiteral("絵\\a.bmp")));
    kz::test::TestTree tree;
    QString why;
    EXPECT_FALSE(kz::paths::resolveInFolder(tree.root(), QStringLiteral("../x"), &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(Paths, aNameDifferingOnlyInAsciiCaseFindsTheFile)
{
    kz::test::TestTree tree;
    tree.writeBytes(QStringLiteral("data/Picture.BMP"), "x");
    // The lookup spelling is "picture.bmp", but the returned path carries the spelling found on
    // disk, "Picture.BMP".
    const auto found = kz::paths::resolveInFolder(tree.path(QStringLiteral("data")), QStringLiteral("picture.bmp"));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, tree.path(QStringLiteral("data/Picture.BMP")));
}

} // namespace
