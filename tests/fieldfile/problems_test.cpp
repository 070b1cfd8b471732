// Problems as the screens tell them: ten lines at most, and each set of problems told once.
#include "fieldfile/dataerror.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

std::vector<Problem> problems(int count)
{
    std::vector<Problem> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(Problem::error(QStringLiteral("名簿.txt"), QStringLiteral("%1行目").arg(i),
                                     QStringLiteral("読めません")));
    return out;
}

// Ten problems join into ten lines with nine newlines. Twelve give the first ten plus one line
// counting the other two, so ten newlines, and no problems give empty text.
TEST(ProblemLines, listTheFirstTenAndCountTheRest)
{
    EXPECT_EQ(problemLines(problems(10)).count(u'\n'), 9);
    const QString twelve = problemLines(problems(12));
    EXPECT_EQ(twelve.count(u'\n'), 10);
    EXPECT_TRUE(twelve.contains(QStringLiteral("10行目")));
    EXPECT_FALSE(twelve.contains(QStringLiteral("11行目")));
    EXPECT_TRUE(twelve.endsWith(QStringLiteral("ほか2件"))) << twelve.toStdString();
    EXPECT_TRUE(problemLines({}).isEmpty());
}

// take returns text only for a set it has not just told: the same two problems give nothing the
// second time, while three count as a new set.
TEST(ProblemNotices, tellEachSetOfProblemsOnceAndANewSetAgain)
{
    ProblemNotices notices;
    EXPECT_TRUE(notices.take({}).isEmpty());
    EXPECT_EQ(notices.take(problems(2)), problemLines(problems(2)));
    EXPECT_TRUE(notices.take(problems(2)).isEmpty());
    EXPECT_FALSE(notices.take(problems(3)).isEmpty()) << "another problem appeared";
}

} // namespace
} // namespace kz
