// The program's command line: the program folder it uses, --version, --help and the manual page.
#include "config/programoptions.h"
#include "testtree.h"

#include <gtest/gtest.h>

namespace {

using kz::ProgramOptions;
using Action = ProgramOptions::Action;

TEST(ProgramOptions, readsTheActionAndTheProgramFolder)
{
    kz::test::TestTree tree;
    // The path file sits beside "関連図", so a program in that folder uses it as the app folder.
    // "usr/bin" has no path file beside it, so it falls back to the school folder.
    tree.writeText(QStringLiteral("juku/パスデータ.txt"), QStringLiteral("\"共有\"\n"));
    tree.makeFolder(QStringLiteral("juku/関連図"));
    tree.makeFolder(QStringLiteral("usr/bin"));
    const QString copied = tree.path(QStringLiteral("juku/関連図"));
    const QString installed = tree.path(QStringLiteral("usr/bin"));
    // The school folder is only a string passed to readProgramOptions; nothing is created there.
    const QString school = QStringLiteral("/srv/juku/関連図");
    struct Case {
        const char* name;
        QStringList args;
        QString programFolder;
        Action action;
        QString appFolder;
    };
    // Each case gives the arguments, the folder the program runs from, and the action and app
    // folder expected. "--version" wins even after an unknown word. "--app-folder" with no value
    // is Wrong.
    const Case cases[] = {
        {"a program copied beside the path file uses its own folder", {}, copied, Action::Run, copied},
        {"an installed program uses the school's folder", {}, installed, Action::Run, school},
        {"a folder named wins", {QStringLiteral("--app-folder"), QStringLiteral("/mnt/x/関連図")}, copied, Action::Run,
         QStringLiteral("/mnt/x/関連図")},
        {"words it does not know are ignored", {QStringLiteral("-psn"), QStringLiteral("x")}, installed, Action::Run,
         school},
        {"the version", {QStringLiteral("x"), QStringLiteral("--version")}, installed, Action::Version, {}},
        {"the usage", {QStringLiteral("--help")}, installed, Action::Help, {}},
        {"the manual page", {QStringLiteral("--man")}, installed, Action::Manual, {}},
        {"a folder option without its folder", {QStringLiteral("--app-folder")}, installed, Action::Wrong, {}},
    };
    for (const Case& c : cases) {
        const ProgramOptions o = kz::readProgramOptions(c.args, c.programFolder, school);
        EXPECT_EQ(o.action, c.action) << c.name;
        // appFolder is compared only when the action is Run; for other actions it is not checked.
        if (c.action == Action::Run) {
            EXPECT_EQ(o.appFolder, c.appFolder) << c.name;
        }
        if (c.action == Action::Wrong) {
            // A Wrong action carries its reason in `problem`.
            EXPECT_EQ(o.problem, QStringLiteral("--app-folder の値がありません"));
        }
    }
}

TEST(ProgramOptions, theManualPageListsEveryOptionOfTheUsage)
{
    const QString page = kz::programManPage();
    // The page escapes hyphens as "\-", so they are unescaped before searching for usage lines.
    const QString plain = QString(page).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    EXPECT_TRUE(page.startsWith(QStringLiteral(".TH KANRENZU 1 ")));
    EXPECT_TRUE(plain.contains(QStringLiteral("kanrenzu ") + kz::versionNumber()));
    // The first two non-empty usage lines are skipped, and each later line must appear, trimmed,
    // in the page.
    for (const QString& line : kz::programUsage().split(u'\n', Qt::SkipEmptyParts).mid(2))
        EXPECT_TRUE(plain.contains(line.trimmed())) << line.toStdString();
}

} // namespace
