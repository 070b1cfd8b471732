// What the school's recipe gives each kind of folder and file, and how a change is told.
#include "tool/sharerecipe.h"

#include <gtest/gtest.h>

namespace {

using kz::tool::Ownership;
using kz::tool::ShareGroups;
using kz::tool::ShareRole;

// Students first, teachers second: 7900 is the group the results file gets, as kStudents is in the
// setup-share test.
constexpr ShareGroups kGroups{7900, 7901};

// Group namer handed to changeLines and createLine: 7900 prints as kz-students and any other gid
// as its number. The owner 0 prints as root without it.
QString named(gid_t g)
{
    return g == 7900 ? QStringLiteral("kz-students") : QString::number(g);
}

TEST(ShareRecipe, givesEachRoleItsOwnerGroupAndMode)
{
    struct Case {
        const char* name;
        ShareRole role;
        const char* fileName;
        mode_t current;
        Ownership wanted;
    };
    const Case cases[] = {
        {"the tree's folder", ShareRole::TreeFolder, "juku", 0700, {0, 0, 0755}},
        {"the path file", ShareRole::PathFile, "パスデータ.txt", 0666, {0, 0, 0644}},
        {"a program", ShareRole::ProgramFile, "kanrenzu", 0700, {0, 0, 0755}},
        {"a program run by its group alone", ShareRole::ProgramFile, "kanrenzu-tool", 0610, {0, 0, 0755}},
        {"the passcode", ShareRole::ProgramFile, "先生パスコード.txt", 0600, {0, 0, 0644}},
        {"a set-user-ID program loses the bit", ShareRole::ProgramFile, "kanrenzu", 04755, {0, 0, 0755}},
        {"a folder of programs keeps its set-ID bits", ShareRole::ProgramFolder, "lib", 06700, {0, 0, 06755}},
        {"a program folder loses its sticky bit", ShareRole::ProgramFolder, "関連図", 01777, {0, 0, 0755}},
        {"the data root", ShareRole::DataRoot, "共有", 0755, {0, 7901, 02775}},
        {"the results folder keeps set-user-ID", ShareRole::ResultsFolder, "関連図", 04700, {0, 7901, 06775}},
        {"a folder of the catalogue", ShareRole::CatalogueFolder, "絵", 0700, {0, 7901, 02775}},
        {"a worksheet", ShareRole::CatalogueFile, "12345-0003日本の七地方.txt", 0755, {0, 7901, 0664}},
        {"a level table", ShareRole::ResultsFile, "タイム回数データ3.txt", 0600, {0, 7901, 0664}},
        {"a change log", ShareRole::ResultsFile, "成績累積データ3.dat.変更記録.txt", 0600, {0, 7901, 0664}},
        {"a results file", ShareRole::ResultsFile, "成績累積データ3.dat", 0644, {0, 7900, 0664}},
        {"the rewrite journal is the teachers'", ShareRole::ResultsFile, "成績累積データtemp.dat", 0644, {0, 7901, 0664}},
        {"a results file's backup", ShareRole::ResultsFile, "成績累積データ3.dat.bak", 0644, {0, 7901, 0664}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kz::tool::recipeFor(c.role, QString::fromUtf8(c.fileName), c.current, kGroups), c.wanted) << c.name;
    // The journal's recipe must equal journalOwnership whatever its current mode; 0 is passed
    // here.
    EXPECT_EQ(kz::tool::recipeFor(ShareRole::ResultsFile, kz::tool::journalName(), 0, kGroups),
              kz::tool::journalOwnership(kGroups));
}

// changeFrom is empty when nothing differs. An owner or group difference gives one chown line
// naming both owner and group, and a mode difference gives a chmod line with a four-digit octal
// mode; chown always comes first. The 02664 case shows that an extra set-ID bit counts as a
// difference.
TEST(ShareRecipe, tellsOnlyWhatDiffersOwnerFirst)
{
    const Ownership wanted{0, 7900, 0664};
    EXPECT_TRUE(kz::tool::changeFrom({0, 7900, 0664}, wanted).empty());
    EXPECT_EQ(kz::tool::changeLines(QStringLiteral("/s/a"), kz::tool::changeFrom({7910, 7900, 0600}, wanted), named),
              (QStringList{QStringLiteral("chown root:kz-students /s/a"), QStringLiteral("chmod 0664 /s/a")}));
    EXPECT_EQ(kz::tool::changeLines(QStringLiteral("/s/b"), kz::tool::changeFrom({0, 7901, 0664}, wanted), named),
              QStringList{QStringLiteral("chown root:kz-students /s/b")});
    EXPECT_EQ(kz::tool::changeLines(QStringLiteral("/s/c"), kz::tool::changeFrom({0, 7900, 02664}, wanted), named),
              QStringList{QStringLiteral("chmod 0664 /s/c")});
    // The create line gives mode first, then owner:group, then the path.
    EXPECT_EQ(kz::tool::createLine(QStringLiteral("/s/j"), kz::tool::resultsFileOwnership(kGroups), named),
              QStringLiteral("create 0664 root:kz-students /s/j"));
}

} // namespace
