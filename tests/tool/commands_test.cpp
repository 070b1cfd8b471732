// The commands of kanrenzu-tool as its table lists them, each run as the built program; and the
// one reader of their arguments.
#include "casenames.h"
#include "toolrun.h"
#include "tool/arguments.h"
#include "tool/tool.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kz::test::ToolRun;
using kz::tool::Arguments;
using kz::tool::Command;
using kz::tool::UsageProblem;

// Runs the built program at KZ_TOOL_PATH as a child process, so the exit code and both output
// streams are the ones a user of the command line gets.
ToolRun runProgram(const QStringList& args)
{
    return kz::test::runToolProgram(QStringLiteral(KZ_TOOL_PATH), args);
}

// Gives each instantiated case the command's own name, passed through caseName, in place of a row
// index.
struct CommandName {
    std::string operator()(const testing::TestParamInfo<Command>& info) const
    {
        return kz::test::caseName(QString::fromUtf8(info.param.name));
    }
};

// One case per row of the command table, through the instantiation below, so a row added to the
// table is tested without adding a test.
class EveryCommand : public testing::TestWithParam<Command> {};

TEST_P(EveryCommand, hasAUsageThatTheGeneralUsageListsAndIsFoundByItsName)
{
    const Command& c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    // The synopsis begins with the command's name, as in "delete-record CONTENT N ...".
    EXPECT_TRUE(QString::fromUtf8(c.synopsis).startsWith(name));
    EXPECT_FALSE(QString::fromUtf8(c.summary).isEmpty());
    // The general usage lists each row as the synopsis on a line indented by two spaces and the
    // summary on the next, indented by six.
    EXPECT_TRUE(kz::tool::usage().contains(QStringLiteral("\n  %1\n      %2\n").arg(QString::fromUtf8(c.synopsis),
                                                                                  QString::fromUtf8(c.summary))));
    const Command* found = kz::tool::findCommand(name);
    ASSERT_NE(found, nullptr);
    // The run handlers are compared because findCommand returns one row per name: a second row
    // with the same name but a different handler fails here.
    EXPECT_EQ(found->run, c.run) << "two rows share the name " << c.name;
}

TEST_P(EveryCommand, printsItsOwnUsageForHelpAndExitsWithZero)
{
    const Command& c = GetParam();
    // No --app-folder is given, so help for every command has to come out without reading a
    // program folder.
    const ToolRun r = runProgram({QString::fromUtf8(c.name), QStringLiteral("--help")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The program's output must match commandUsage exactly, so the printed help and the library
    // function cannot drift apart.
    EXPECT_EQ(r.out, kz::tool::commandUsage(c));
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("使い方: kanrenzu-tool ")));
    // In a command's own usage the summary follows the synopsis with a four-space indent, unlike
    // the six of the general usage.
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.synopsis) + QStringLiteral("\n    ") + QString::fromUtf8(c.summary)))
        << r.out.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// Refused before anything of the program folder is read: an empty folder will do.
TEST_P(EveryCommand, refusesAnUnknownOptionWithTwoAndTheGeneralUsage)
{
    const Command& c = GetParam();
    QTemporaryDir empty;
    // QTemporaryDir removes the empty folder when the test ends.
    const ToolRun r = runProgram({QStringLiteral("--app-folder"), empty.path(), QString::fromUtf8(c.name),
                                  QStringLiteral("--no-such-option")});
    // Exit code 2 marks a usage problem; the message is followed by the whole general usage, not
    // by the command's own.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, QStringLiteral("知らないオプションです: --no-such-option\n") + kz::tool::usage());
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, EveryCommand,
                         testing::ValuesIn(kz::tool::commandTable().begin(), kz::tool::commandTable().end()),
                         CommandName());

// Options "--grade" and "--pdf" take a value and "--csv", given false, is a flag. Traced: "1"
// positional; "--grade" takes "中１"; "-3" positional; "--csv" flag; "--grade" takes the next word
// "--csv"; "--csv" flag again; "x" positional.
TEST(CommandArguments, splitsPositionalWordsValuesAndFlagsAndKeepsEveryRepeat)
{
    const Arguments a({QStringLiteral("1"), QStringLiteral("--grade"), QStringLiteral("中１"), QStringLiteral("-3"),
                       QStringLiteral("--csv"), QStringLiteral("--grade"), QStringLiteral("--csv"), QStringLiteral("x")},
                      {{QStringLiteral("--grade")}, {QStringLiteral("--csv"), false}, {QStringLiteral("--pdf")}});
    // A value that looks like an option is still the value; a single dash is a positional word.
    EXPECT_EQ(a.positional(), (QStringList{QStringLiteral("1"), QStringLiteral("-3"), QStringLiteral("x")}));
    // values keeps every repeat in command-line order; value gives the last one.
    EXPECT_EQ(a.values(QStringLiteral("--grade")), (QStringList{QStringLiteral("中１"), QStringLiteral("--csv")}));
    EXPECT_EQ(a.value(QStringLiteral("--grade")), QStringLiteral("--csv"));
    EXPECT_TRUE(a.has(QStringLiteral("--csv")));
    EXPECT_FALSE(a.has(QStringLiteral("--pdf")));
    // An option never given yields the default passed to value.
    EXPECT_EQ(a.value(QStringLiteral("--pdf"), QStringLiteral("none")), QStringLiteral("none"));
}

// Each case puts two problems in a different order; only the first in the word order is reported.
TEST(CommandArguments, refusesTheFirstWrongWordInCommandLineOrder)
{
    struct Case {
        const char* name;
        QStringList args;
        QString message;
    };
    const Case cases[] = {
        {"an unknown option", {QStringLiteral("1"), QStringLiteral("--pfd"), QStringLiteral("a.pdf")},
         QStringLiteral("知らないオプションです: --pfd")},
        {"a value missing at the end", {QStringLiteral("1"), QStringLiteral("--student")},
         QStringLiteral("--student の値がありません")},
        {"a wrong value before an unknown option",
         {QStringLiteral("--student"), QStringLiteral("x"), QStringLiteral("--pfd")},
         QStringLiteral("--student は 0 から 9 の整数で指定してください: x")},
        {"an unknown option before a wrong value",
         {QStringLiteral("--pfd"), QStringLiteral("--student"), QStringLiteral("x")},
         QStringLiteral("知らないオプションです: --pfd")},
    };
    for (const Case& c : cases) {
        // numberOption binds the range 0 to 9 to this optional, which stays empty if the option is
        // absent.
        std::optional<int> student;
        try {
            // Building Arguments is enough to check the words; the temporary is discarded at once.
            Arguments(c.args, {kz::tool::numberOption(QStringLiteral("--student"), 0, 9, student)});
            // Reached only when the constructor threw no UsageProblem.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const UsageProblem& p) {
            EXPECT_EQ(p.message, c.message) << c.name;
        }
    }
}

} // namespace
