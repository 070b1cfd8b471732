/*
 * Tests a teacher passcode that is stored in a data folder. Each test builds a fresh folder,
 * stores passcodes through set, and checks state and verify against what ends up in 先生パスコード.txt.
 * The tests check that the file holds one salted argon2id line ending in CRLF and never the
 * passcode text. They also check that a new set replaces the old line, that an empty passcode is
 * refused and leaves the stored one alone, and that contents without a usable hash never verify as
 * Correct.
 */
#include "platform/passcode.h"
#include "testtree.h"

#include <QFile>
#include <gtest/gtest.h>

using kz::TeacherPasscode;
using kz::test::TestTree;

namespace {

// Members are initialized in declaration order before the constructor body runs, so passcode is
// built before its folder exists; TeacherPasscode must therefore not need the folder at
// construction.
struct PasscodeTree {
    PasscodeTree() { tree.makeFolder(QStringLiteral("関連図")); }
    TestTree tree;
    TeacherPasscode passcode{tree.path(QStringLiteral("関連図/"))};
};

} // namespace

TEST(TeacherPasscode, isNotSetUntilOneIsStoredAndThenOnlyTheSamePasscodeIsAccepted)
{
    PasscodeTree t;
    EXPECT_EQ(t.passcode.state(), TeacherPasscode::State::NotSet);
    EXPECT_EQ(t.passcode.verify(QStringLiteral("sensei")), TeacherPasscode::Verdict::NotSet);

    QString error;
    ASSERT_TRUE(t.passcode.set(QStringLiteral("せんせい1"), &error)) << error.toStdString();
    EXPECT_TRUE(t.passcode.isSet());
    EXPECT_EQ(t.passcode.filePath(), t.tree.path(QStringLiteral("関連図/先生パスコード.txt")));
    EXPECT_EQ(t.passcode.verify(QStringLiteral("せんせい1")), TeacherPasscode::Verdict::Correct);
    // Each near miss is Wrong: the empty string, a prefix, a trailing space, the katakana form and
    // an unrelated passcode. So the comparison is exact, not trimmed or normalized.
    for (const char* wrong : {"", "せんせい", "せんせい1 ", "センセイ1", "sensei"})
        EXPECT_EQ(t.passcode.verify(QString::fromUtf8(wrong)), TeacherPasscode::Verdict::Wrong) << wrong;
}

TEST(TeacherPasscode, keepsOnlyASaltedHashOnOneLine)
{
    PasscodeTree t;
    QString error;
    ASSERT_TRUE(t.passcode.set(QStringLiteral("kanri-2026"), &error));
    const QByteArray first = t.tree.readBytes(QStringLiteral("関連図/先生パスコード.txt"));
    EXPECT_FALSE(first.contains("kanri")) << first.toStdString();
    EXPECT_TRUE(first.startsWith("$argon2id$")) << first.toStdString();
    EXPECT_TRUE(first.endsWith("\r\n"));
    // Exactly one newline, the final CRLF, so the salted hash takes a single line.
    EXPECT_EQ(first.count('\n'), 1);

    // The same passcode stored again gives a different line (a new salt), and still verifies.
    ASSERT_TRUE(t.passcode.set(QStringLiteral("kanri-2026"), &error));
    const QByteArray second = t.tree.readBytes(QStringLiteral("関連図/先生パスコード.txt"));
    // Storing the same passcode twice gives different bytes, which shows a fresh salt is drawn on
    // each set.
    EXPECT_NE(first, second);
    EXPECT_EQ(t.passcode.verify(QStringLiteral("kanri-2026")), TeacherPasscode::Verdict::Correct);
}

TEST(TeacherPasscode, aNewPasscodeReplacesTheOldOne)
{
    PasscodeTree t;
    QString error;
    ASSERT_TRUE(t.passcode.set(QStringLiteral("old"), &error));
    ASSERT_TRUE(t.passcode.set(QStringLiteral("new"), &error));
    EXPECT_EQ(t.passcode.verify(QStringLiteral("old")), TeacherPasscode::Verdict::Wrong);
    EXPECT_EQ(t.passcode.verify(QStringLiteral("new")), TeacherPasscode::Verdict::Correct);
}

TEST(TeacherPasscode, refusesAnEmptyPasscodeAndKeepsTheStoredOne)
{
    PasscodeTree t;
    QString error;
    ASSERT_TRUE(t.passcode.set(QStringLiteral("keep"), &error));
    // A null QString fails with a non-empty error, and the earlier hash still verifies.
    EXPECT_FALSE(t.passcode.set(QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(t.passcode.verify(QStringLiteral("keep")), TeacherPasscode::Verdict::Correct);
}

TEST(TeacherPasscode, aFileThatHoldsNoHashIsReportedAndNeverAcceptsAnything)
{
    struct Case {
        const char* content;
        TeacherPasscode::State state;
    };
    // Only the plain "sensei" line reads as Unreadable. Empty or blank-line files count as NotSet,
    // and a line with the argon2id prefix counts as Set even though its hash is broken.
    for (const Case& c : {Case{"", TeacherPasscode::State::NotSet},
                          Case{"\r\n", TeacherPasscode::State::NotSet},
                          Case{"sensei\r\n", TeacherPasscode::State::Unreadable},
                          Case{"$argon2id$broken\r\n", TeacherPasscode::State::Set}}) {
        PasscodeTree t;
        t.tree.writeBytes(QStringLiteral("関連図/先生パスコード.txt"), c.content);
        QString why;
        EXPECT_EQ(t.passcode.state(&why), c.state) << c.content;
        if (c.state == TeacherPasscode::State::Unreadable) {
            // The reason given for an unreadable file names the file.
            EXPECT_TRUE(why.contains(QStringLiteral("先生パスコード.txt"))) << why.toStdString();
        }
        // Not even the text of the file itself opens the teachers' rights.
        EXPECT_NE(t.passcode.verify(QStringLiteral("sensei")), TeacherPasscode::Verdict::Correct);
    }
}

TEST(TeacherPasscode, reportsAMissingDataFolderWhenSetting)
{
    TestTree tree;
    // The folder "ない/" is never made, and set is called on a const object, so set must be a const
    // member.
    const TeacherPasscode passcode(tree.path(QStringLiteral("ない/")));
    QString error;
    EXPECT_FALSE(passcode.set(QStringLiteral("sensei"), &error));
    EXPECT_FALSE(error.isEmpty());
}
