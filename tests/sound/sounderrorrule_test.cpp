/*
 * Tests SoundErrorRule, which counts failed plays of cues 1 to 4 together and asks to end the
 * program on the fourth failure in a row. A success of one of those cues starts the count again.
 * Plays of other cues neither add to the count nor reset it.
 */
#include "casenames.h"
#include "sound/sounderrorrule.h"

#include <gtest/gtest.h>

namespace {

using kz::SoundErrorRule;

// Plays a sequence of (slot, ok) and returns after which play (1-based) the program must end;
// 0 when it never must.
int endsAfter(const std::vector<std::pair<int, bool>>& plays)
{
    // Feeds the plays to one rule in order and stops at the first outcome that asks to end the
    // program.
    SoundErrorRule rule;
    for (size_t i = 0; i < plays.size(); ++i)
        if (rule.afterPlay(plays[i].first, plays[i].second, QStringLiteral("err")).endProgram)
            return int(i) + 1;
    return 0;
}

// F (a failed play) and S (a successful play) keep the case tables short.
constexpr bool F = false, S = true;

TEST(SoundErrorRule, threeFailuresOfTheRightAnswerSoundStaySilentAndTheFourthEnds)
{
    SoundErrorRule rule;
    for (int i = 0; i < 3; ++i) {
        const kz::SoundOutcome o = rule.afterPlay(1, false, QStringLiteral("装置がありません"));
        EXPECT_FALSE(o.endProgram);
        EXPECT_TRUE(o.message.isEmpty());
    }
    const kz::SoundOutcome o = rule.afterPlay(1, false, QStringLiteral("装置がありません"));
    EXPECT_TRUE(o.endProgram);
    EXPECT_EQ(o.title, QStringLiteral("音声エラー"));
    // The message is a fixed line, then CR LF, then the error text that was passed in.
    EXPECT_EQ(o.message, QStringLiteral("音声がでません。先生を呼びなさい。\r\n装置がありません"));
}

struct Sequence {
    const char* name;
    std::vector<std::pair<int, bool>> plays;
    int endsAfter;
};

class ErrorSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(ErrorSequences, endAtTheFourthConsecutiveFailureOfCuesOneToFour)
{
    EXPECT_EQ(endsAfter(GetParam().plays), GetParam().endsAfter) << GetParam().name;
}

// First case: the success at play 4 resets the count after three failures, so plays 5 to 8 make
// the fourth failure in a row. Fifth case: the success of cue 8 does not reset the count, so the
// failure at play 5 is the fourth. Sixth case: cue 10 adds nothing, and the success of cue 3
// resets the count before it reaches four.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorSequences,
    ::testing::Values(
        Sequence{"a success in between resets the count", {{1, F}, {1, F}, {1, F}, {1, S}, {1, F}, {1, F}, {1, F}, {1, F}}, 8},
        Sequence{"failures of cues 1-4 count together", {{1, F}, {3, F}, {2, F}, {4, F}}, 4},
        Sequence{"cues 8 and 10 ignore failures", {{8, F}, {10, F}, {8, F}, {10, F}, {8, F}, {10, F}}, 0},
        Sequence{"cues never played by the screens count nothing", {{5, F}, {6, F}, {7, F}, {9, F}, {5, F}}, 0},
        Sequence{"a success of cue 8 does not reset cues 1-4", {{1, F}, {1, F}, {1, F}, {8, S}, {1, F}}, 5},
        Sequence{"a failure of cue 10 does not add to cues 1-4", {{3, F}, {3, F}, {10, F}, {3, F}, {3, S}}, 0}),
    kz::test::ByName());

} // namespace
