// Drawing runs of the graph: which students, which levels on which page, and the
// file of each student when several are printed to PDF.
#include "results/graphrun.h"

#include "casenames.h"
#include "viewsfixture.h"

namespace kz {
namespace {

using test::kWednesday;

TEST(GraphRunStudents, theSelectedRowsInListOrderOrElseTheChosenStudent)
{
    // An empty selection falls back to the chosen student. Otherwise the selected rows keep their
    // given order and are not sorted.
    EXPECT_EQ(graphRunStudents({}, 7), std::vector<int>{7});
    EXPECT_EQ(graphRunStudents({3, 12, 5}, 7), (std::vector<int>{3, 12, 5}));
}

TEST(OpeningLevelSelection, theFirstThreeLevelsOrAllOfFewer)
{
    // With fewer than three levels every level is selected; with none the selection is empty.
    EXPECT_EQ(openingLevelSelection(6), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(openingLevelSelection(2), (std::vector<int>{1, 2}));
    EXPECT_TRUE(openingLevelSelection(0).empty());
}

TEST(StudentsOfGradeGroup, everyListedStudentOfTheGroupInRosterOrder)
{
    const Roster roster =
        test::makeRoster({{9, 8, u"太郎"}, {2, 5, u"花子"}, {4, 7, u"次郎"}, {1, 8, u"三郎"}});
    // 中２ is grade 8 and 中学生全体 covers grades 7 and 8, so 花子 (grade 5) appears only under 全学年.
    // Results follow roster order, not number order.
    EXPECT_EQ(studentsOfGradeGroup(roster, u"中２"_s), (std::vector<int>{9, 1}));
    EXPECT_EQ(studentsOfGradeGroup(roster, u"中学生全体"_s), (std::vector<int>{9, 4, 1}));
    EXPECT_EQ(studentsOfGradeGroup(roster, u"全学年"_s), (std::vector<int>{9, 2, 4, 1}));
    EXPECT_TRUE(studentsOfGradeGroup(roster, u"小１"_s).empty());
}

TEST(GraphPdfFileName, addsTheStudentsNumberAndNameToTheChosenName)
{
    // Trailing blanks of the fixed-width name are dropped, and slashes and colons become
    // underscores. .pdf is added when missing, and an empty name leaves only the number.
    EXPECT_EQ(graphPdfFileName(u"/home/t/成績グラフ.pdf"_s, 12, u"山田                "_s),
              u"/home/t/成績グラフ_12_山田.pdf"_s);
    EXPECT_EQ(graphPdfFileName(u"/home/t/面談"_s, 3, u"a/b:c"_s), u"/home/t/面談_3_a_b_c.pdf"_s)
        << "no folder or drive is made of a name";
    EXPECT_EQ(graphPdfFileName(u"/home/t/g.pdf"_s, 0, QString()), u"/home/t/g_0.pdf"_s);
}

class GraphRun : public test::School {};

TEST_F(GraphRun, figuresOfEverySelectedLevelThreeToAPage)
{
    roster = test::makeRoster({{2, 5, u"花子"}});
    // Only level 4 has an attempt. Four selected levels make two pages at three to a page, and an
    // empty selection makes no pages.
    add(2, 4, 80, kWednesday.addDays(-1));
    count(kWednesday);
    const GraphInputs in{tables, roster, levels, u"地理"_s, u"全学年"_s};
    const GraphStudentRun run = graphStudentRun(records(), in, 2, {1, 2, 3, 4}, kWednesday);
    EXPECT_EQ(run.student, 2);
    ASSERT_EQ(run.figures.size(), 4u);
    EXPECT_EQ(run.pages(), 2);
    EXPECT_EQ(run.figures[3].level, 4);
    EXPECT_EQ(run.figures[3].dots.size(), 1u);
    EXPECT_EQ(graphStudentRun(records(), in, 2, {}, kWednesday).pages(), 0);
}

} // namespace
} // namespace kz
