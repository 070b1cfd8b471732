// The browser's whole page at activation: who gets the teacher's buttons, and the parts agree.
#include "results/viewspage.h"
#include "viewsfixture.h"

namespace kz {
namespace {

using test::kWednesday;

// Three roster entries: number 1 named 先生, number 2 named 先生A, whose name only contains that
// title, and student 3 花子. There are six levels, and one add for student 3 before the counts are
// made at kWednesday.
class Page : public test::School {
public:
    void SetUp() override
    {
        roster = test::makeRoster({{1, 8, u"先生"}, {2, 5, u"先生A"}, {3, 5, u"花子"}});
        levels = test::makeLevels(6);
        add(3, 1, 60, kWednesday);
        count(kWednesday);
    }
    // Activation is set 600 seconds before kWednesday, which the header below shows as 起動後10分.
    BrowserPage page(int student)
    {
        const BrowserPageInputs in{tables, roster, levels, student, roster.rosterName(student),
                                   u"東町教室"_s, u"12345"_s, u"地理"_s, kWednesday.addSecs(-600)};
        return browserPage(in, activationRequest(u"全学年"_s, 3), {}, kWednesday);
    }
};

TEST_F(Page, theTeacherHasEveryLevelAndTheDataButton)
{
    const BrowserPage p = page(1);
    EXPECT_TRUE(p.dataButton);
    EXPECT_TRUE(p.graphPrintButton);
    // Every one of the six levels may be started by the teacher.
    for (int l = 1; l <= 6; ++l)
        EXPECT_TRUE(p.strip.mayStart(l)) << l;
    EXPECT_EQ(p.header.minutesLine, u"起動後10分"_s);
    EXPECT_EQ(p.view.columnHeader, u"獲得ポイント（今まで順位）"_s);
    EXPECT_EQ(p.listCaptions.front(), u"合計累計"_s);
    ASSERT_EQ(p.lines.size(), 7u);
    EXPECT_EQ(p.lines[1].startCaption, u"ｽﾀｰﾄ(&1)"_s);
    EXPECT_EQ(p.view.lists[1].front().text, u" 1⑤花子　　　 11/   11"_s);
}

TEST_F(Page, aNameThatOnlyContainsTeacherGetsThePrintButtonOnly)
{
    const BrowserPage p = page(2);
    EXPECT_FALSE(p.dataButton);
    EXPECT_TRUE(p.graphPrintButton);
    // 先生A shares the print button but not the start of level 2 that the teacher has.
    EXPECT_FALSE(p.strip.mayStart(2));
    const BrowserPage student = page(3);
    EXPECT_FALSE(student.dataButton);
    EXPECT_FALSE(student.graphPrintButton);
}

} // namespace
} // namespace kz
