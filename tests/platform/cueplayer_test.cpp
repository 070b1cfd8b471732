/*
 * Tests how the cue player picks a file for a numbered sound cue, plays it from the cue list's
 * folder and counts failed plays. A recording sound output stands in for the speaker, and its
 * failAlways switch makes every play fail. A fixed sequence of random draws makes the choice of
 * file predictable. Some plays count toward the failure rule and some don't: a defined cue counts,
 * while a fixed sound, the personal-best cue and an undefined cue do not.
 */
#include "platform/cueplayer.h"
#include "testtree.h"

#include <gtest/gtest.h>

namespace {

using kz::CuePlayer;
using kz::RecordingSoundOutput;
using kz::test::FixedRandom;

// Defines three cues. Their slot numbers are 1-based, so slot n is stored at index n-1.
kz::SoundCueList someCues()
{
    kz::SoundCueList cues;
    cues.folder = QStringLiteral("/音/");
    auto define = [&](int slot, QStringList files) {
        cues.cues[size_t(slot - 1)].files = std::move(files);
        cues.cues[size_t(slot - 1)].defined = true;
    };
    define(kz::cue::RightAnswer, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    define(kz::cue::WrongAnswer, {QStringLiteral("..\\..\\etc\\passwd")});
    define(kz::cue::PersonalBest, {QStringLiteral("fanfare")});
    return cues;
}

TEST(CuePlayer, playsTheDrawnFileOfTheCueFromTheSoundFolder)
{
    RecordingSoundOutput out;
    // With three files, the draws give the files c, a and b. That fits taking the draw times the
    // count and rounding down: 0.9*3=2.7 gives 2, 0.0 gives 0, and 0.5*3=1.5 gives 1.
    FixedRandom draws({0.9, 0.0, 0.5});
    CuePlayer player(someCues(), out, draws);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(player.playCue(kz::cue::RightAnswer).endProgram);
    // Each played path is the folder, then the drawn name, then ".wav".
    EXPECT_EQ(out.played(), (QStringList{QStringLiteral("/音/c.wav"), QStringLiteral("/音/a.wav"),
                                         QStringLiteral("/音/b.wav")}));
}

TEST(CuePlayer, theFourthFailureInARowAsksToShowTheErrorAndEnd)
{
    RecordingSoundOutput out;
    out.failAlways(true, QStringLiteral("No such file or directory"));
    FixedRandom draws({0.1});
    CuePlayer player(someCues(), out, draws);
    // The first three failures in a row don't end the program. Only the fourth does.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(player.playCue(kz::cue::RightAnswer).endProgram);
    const kz::SoundOutcome o = player.playCue(kz::cue::RightAnswer);
    EXPECT_TRUE(o.endProgram);
    // The message is a fixed notice, then CRLF, then the error text that the output reported.
    EXPECT_EQ(o.message, QStringLiteral("音声がでません。先生を呼びなさい。\r\nNo such file or directory"));
}

TEST(CuePlayer, fixedSoundsAndTheFanfareIgnoreFailures)
{
    RecordingSoundOutput out;
    out.failAlways(true);
    FixedRandom draws({0.1});
    CuePlayer player(someCues(), out, draws);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(player.playFixed(kz::bestOfAllSoundFile()).endProgram);
        EXPECT_FALSE(player.playCue(kz::cue::PersonalBest).endProgram);
    }
    EXPECT_EQ(out.played().first(), QStringLiteral("/音/最高1.wav"));
    // Ten failed plays, and none of them was counted.
    EXPECT_EQ(player.errorRule().failures(), 0);
}

TEST(CuePlayer, anUndefinedCueOrSlotPlaysNothingAndCountsNothing)
{
    RecordingSoundOutput out;
    FixedRandom draws({0.1});
    CuePlayer player(someCues(), out, draws);
    // RightAnswerClick and NoNameChosen are left undefined by someCues. Slots 0, 11 and -1 are out
    // of range.
    for (int slot : {kz::cue::RightAnswerClick, kz::cue::NoNameChosen, 0, 11, -1})
        EXPECT_FALSE(player.playCue(slot).endProgram);
    EXPECT_TRUE(out.played().isEmpty());
    EXPECT_EQ(player.errorRule().failures(), 0);
}

TEST(CuePlayer, aNameLeavingTheSoundFolderIsNotPlayedAndCountsAsAFailure)
{
    RecordingSoundOutput out;
    FixedRandom draws({0.1});
    CuePlayer player(someCues(), out, draws);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(player.playCue(kz::cue::WrongAnswer).endProgram);
    const kz::SoundOutcome o = player.playCue(kz::cue::WrongAnswer);
    EXPECT_TRUE(o.endProgram);
    // A name with ".." parts that climbs out of the folder is never handed to the output. It still
    // counts toward the fourth-failure rule.
    EXPECT_TRUE(o.message.contains(QStringLiteral("フォルダの外")));
    EXPECT_TRUE(out.played().isEmpty());
}

} // namespace
