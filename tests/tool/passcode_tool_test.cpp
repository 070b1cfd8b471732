// kanrenzu-tool teacher-passcode, run as a child process with its standard input from a pipe.

#include "apptree.h"
#include "platform/passcode.h"
#include "toolrun.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using kz::TeacherPasscode;

namespace {

// The classroom tree, and the tool run on it.
struct ToolTree : kz::test::AppTree {
    // Runs the built program on this tree with teacher-passcode, extra words after the command,
    // and input on its standard input.
    kz::test::ToolRun run(const QByteArray& input, const QStringList& extra = {}) const
    {
        return kz::test::runToolProgram(
            QStringLiteral(KZ_TOOL_PATH),
            QStringList{QStringLiteral("--app-folder"), appFolder(), QStringLiteral("teacher-passcode")} + extra, input);
    }
    // A new TeacherPasscode on the tree's app folder for each call.
    TeacherPasscode passcode() const { return TeacherPasscode(appFolder()); }
};

} // namespace

TEST(TeacherPasscodeCommand, setsThePasscodeFromOneLineOfStandardInput)
{
    ToolTree t;
    // Only the first line counts and its CRLF ending is dropped: "sensei" becomes the passcode,
    // "ignored" does not.
    const auto r = t.run("sensei\r\nignored\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("先生パスコード.txt"))) << r.out.toStdString();
    // The output names the file the passcode went to, never the passcode.
    EXPECT_FALSE(r.out.contains(QStringLiteral("sensei")));
    EXPECT_EQ(t.passcode().verify(QStringLiteral("sensei")), TeacherPasscode::Verdict::Correct);
    EXPECT_EQ(t.passcode().verify(QStringLiteral("ignored")), TeacherPasscode::Verdict::Wrong);
    // The file does not hold the passcode as written.
    EXPECT_FALSE(t.tree.readBytes(QStringLiteral("関連図/先生パスコード.txt")).contains("sensei"));
    EXPECT_FALSE(QFileInfo::exists(t.programData() + QStringLiteral("先生パスコード.txt"))); // not where students write
    const QFile::Permissions mode = QFileInfo(t.passcode().filePath()).permissions();
    // No write permission for the group or others.
    EXPECT_FALSE(mode & (QFile::WriteOther | QFile::WriteGroup));
}

TEST(TeacherPasscodeCommand, changesASetPasscodeOnlyForWhoeverGivesTheCurrentOne)
{
    ToolTree t;
    QString error;
    ASSERT_TRUE(t.passcode().set(QStringLiteral("before"), &error));

    // With a passcode set, the first line must be the current one and the second the new one; a
    // wrong first line ends with 1 and changes nothing.
    const auto refused = t.run("guess\ntaken-over\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("現在のパスコードが違います"))) << refused.err.toStdString();
    EXPECT_EQ(t.passcode().verify(QStringLiteral("taken-over")), TeacherPasscode::Verdict::Wrong);
    EXPECT_EQ(t.passcode().verify(QStringLiteral("before")), TeacherPasscode::Verdict::Correct);

    // One line alone is not enough to change a set passcode.
    const auto onlyNew = t.run("taken-over\n");
    EXPECT_NE(onlyNew.code, 0);
    EXPECT_EQ(t.passcode().verify(QStringLiteral("before")), TeacherPasscode::Verdict::Correct);

    const auto changed = t.run("before\nafter\n");
    ASSERT_EQ(changed.code, 0) << changed.err.toStdString();
    EXPECT_EQ(t.passcode().verify(QStringLiteral("after")), TeacherPasscode::Verdict::Correct);
}

TEST(TeacherPasscodeCommand, refusesToOverwriteAFileThatHoldsNoPasscode)
{
    ToolTree t;
    // A file holding a plain line, not a passcode form the tool recognises.
    t.tree.writeBytes(QStringLiteral("関連図/先生パスコード.txt"), QByteArray("sensei\r\n"));
    const auto r = t.run("new\n");
    EXPECT_EQ(r.code, 1);
    // Refused with 1 and the file kept byte for byte.
    EXPECT_EQ(t.tree.readBytes(QStringLiteral("関連図/先生パスコード.txt")), QByteArray("sensei\r\n"));
}

TEST(TeacherPasscodeCommand, refusesWhatCannotBeAPasscodeAndKeepsTheOldOne)
{
    ToolTree t;
    QString error;
    ASSERT_TRUE(t.passcode().set(QStringLiteral("before"), &error));
    struct Case {
        QByteArray input;
        QStringList extra;
    };
    // An empty line, no input, a CRLF alone, and an extra argument after the command: each ends
    // with 2, says why, and keeps "before".
    for (const Case& c : {Case{"\n", {}}, Case{"", {}}, Case{"\r\n", {}},
                          Case{"sensei\n", {QStringLiteral("sensei")}}}) {
        const auto r = t.run(c.input, c.extra);
        EXPECT_EQ(r.code, 2) << c.input.toStdString() << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_EQ(t.passcode().verify(QStringLiteral("before")), TeacherPasscode::Verdict::Correct);
    }
}

TEST(TeacherPasscodeCommand, endsWithADataErrorWhenTheConfigurationCannotBeRead)
{
    ToolTree t;
    // The configuration file is rewritten to name a folder inside the tree; the run ends with data
    // error 1 and names that file.
    t.tree.writeText(QStringLiteral("パスデータ.txt"), QStringLiteral("\"%1\"\n").arg(t.tree.path(QStringLiteral("共有/"))));
    const auto r = t.run("sensei\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("パスデータ.txt"))) << r.err.toStdString();
}
