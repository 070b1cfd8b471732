/*
 * Tests how worksheet sentences are parsed and how the stage asks them. In a sentence, 【 followed
 * by a group digit and a word, closed by 】, marks a blank, and ＊word＊ marks a dummy candidate.
 * parseSentence splits the text, and the other functions derive candidate lists, displays and the
 * blanks actually asked. The SentenceStage tests drive a DrillPage past its one blank into the
 * sentences and answer by picking the index of the right candidate.
 */
#include "casenames.h"
#include "drill/page.h"
#include "drill/sentences.h"
#include "sheet.h"
#include "testtree.h"

#include <gtest/gtest.h>

using namespace kz;
using namespace kz::test;

TEST(Sentences, theExampleSentenceGivesItsCandidatesAndDisplay)
{
    // One group-1 blank "日本" and the dummy "大阪". The candidates come out sorted, the full sentence
    // drops the dummy and puts the answer inline, and the practice display puts the open blank in
    // the answer's place. The widest display holds both the answer and the open blank.
    const QString s = QStringLiteral("東京は【1日本】の首都＊大阪＊");
    const ParsedSentence p = parseSentence(s);
    EXPECT_EQ(sentenceCandidates({s}), QStringList({"大阪", "日本"}));
    EXPECT_EQ(fullSentence(p), QStringLiteral("東京は日本の首都"));
    EXPECT_EQ(practiceSentence(p), QStringLiteral("東京は(     )の首都"));
    EXPECT_EQ(widestSentence(p), QStringLiteral("東京は日本(     )の首都"));
    FixedRandom random({0.0});
    const AskedSentence asked = thinSentence(p, random);
    EXPECT_EQ(asked.shown(), QStringLiteral("東京は(     )の首都"));
    EXPECT_EQ(asked.answers, QStringList({"日本"}));
}

TEST(Sentences, aFinalDummyMayRunToTheEndAndEmptyOrRepeatedCandidatesGo)
{
    // The "え" has no closing mark and still counts, running to the end of the text. "あ" in the
    // second sentence repeats and is listed only once.
    const QStringList all = {QStringLiteral("【1あ】と【1い】＊う＊＊え"), QStringLiteral("【9あ】です")};
    EXPECT_EQ(sentenceCandidates(all), QStringList({"あ", "い", "う", "え"}));
}

class GroupThinning : public testing::TestWithParam<double> {};

TEST_P(GroupThinning, groupTwoKeepsOneBlankAndGroupThreeFillsOne)
{
    // Each case uses one draw for all three sentences, and only the counts are checked, so the
    // test holds whichever blanks the draw picks.
    FixedRandom random({GetParam()});
    const AskedSentence two = thinSentence(parseSentence(QStringLiteral("【2あ】【2い】【2う】")), random);
    EXPECT_EQ(two.answers.size(), 1);
    const AskedSentence three = thinSentence(parseSentence(QStringLiteral("【3あ】【3い】【3う】")), random);
    EXPECT_EQ(three.answers.size(), 2);
    const AskedSentence other = thinSentence(parseSentence(QStringLiteral("【1あ】【8い】【1う】")), random);
    EXPECT_EQ(other.answers.size(), 3);
    // The filled-in blanks show their answers, the open ones "(     )".
    EXPECT_EQ(two.shown().count(kOpenBlank), 1);
    // Two blanks of the group-2 sentence are filled with one character each, so the display is
    // those two characters plus one open blank.
    EXPECT_EQ(two.shown().size(), 2 + kOpenBlank.size());
}

INSTANTIATE_TEST_SUITE_P(Drill, GroupThinning, testing::Values(0.0, 0.4, 0.99), [](const auto& info) {
    return test::caseName(QStringLiteral("draw %1").arg(info.param));
});

namespace {

// Label 1 is the page's one blank, so the page has a blank stage. Sentence i has one group-1 blank
// 答i and one dummy 違i, which lets a test find the wrong choice by its number.
Worksheet sentencePage(int sentences)
{
    Sheet sheet;
    sheet.blank(1, "あ");
    for (int i = 1; i <= sentences; ++i)
        sheet.sentence(QStringLiteral("文%1は【1答%1】です＊違%1＊").arg(i));
    return sheet.build();
}

void answerSentence(DrillPage& page)
{
    const SentenceStage& s = page.sentences();
    const int blanks = int(s.openAnswers().size());
    for (int i = 0; i < blanks; ++i) {
        // openAnswers is read through the reference on every pass. The loop relies on a right pick
        // removing its answer, so that first() moves on to the next open blank.
        const int at = int(s.choices().indexOf(s.openAnswers().first()));
        // An ASSERT here returns only from this helper, not from the test that calls it.
        ASSERT_GE(at, 0);
        page.chooseCandidate(at);
    }
}

} // namespace

TEST(SentenceStage, eightSentencesAskFiveAndTheCaptionCountsDown)
{
    FakeHost host;
    FixedRandom random({0.7, 0.2, 0.5});
    DrillPage page(sentencePage(8), host, random);
    page.beginFirstStage();
    // Answering the only blank moves the page on to the sentences.
    page.chooseWord(wordIndex(page.wordList(), "あ"));
    ASSERT_EQ(page.stage(), Stage::Sentences);
    // Eight sentences ask five, so the caption starts at 5 and counts down with each right answer.
    EXPECT_EQ(page.sentences().caption(), QStringLiteral("あと5問"));
    EXPECT_LE(page.sentences().choices().size(), 1 + 5);
    EXPECT_TRUE(page.sentences().display().contains(kOpenBlank));
    for (int i = 0; i < 4; ++i)
        answerSentence(page);
    EXPECT_EQ(page.sentences().caption(), QStringLiteral("あと1問"));
    EXPECT_EQ(host.finished, 0);
    answerSentence(page);
    EXPECT_EQ(page.stage(), Stage::Finished);
    EXPECT_EQ(host.finished, 1);
    EXPECT_EQ(page.sentences().answered(), 5);
}

TEST(SentenceStage, aMissShowsTheSentenceAndTheStageEndsWhenEverySentenceWasAsked)
{
    FakeHost host;
    FixedRandom random({0.0});
    DrillPage page(sentencePage(2), host, random);
    page.beginFirstStage();
    // The word list holds only "あ", so index 0 is its word.
    page.chooseWord(0);
    ASSERT_EQ(page.stage(), Stage::Sentences);
    EXPECT_EQ(page.sentences().caption(), QStringLiteral("あと2問"));
    const int n = page.sentences().current();
    const int wrongAt = int(page.sentences().choices().indexOf(QStringLiteral("違%1").arg(n)));
    ASSERT_GE(wrongAt, 0);
    page.chooseCandidate(wrongAt);
    EXPECT_EQ(host.wrong, 1);
    EXPECT_EQ(page.sentences().display(), QStringLiteral("文%1は答%1です").arg(n));
    EXPECT_FALSE(page.sentences().choicesEnabled());
    EXPECT_TRUE(page.sentences().nextShown());
    page.chooseCandidate(0);                       // the list is disabled after a miss
    EXPECT_EQ(host.wrong, 1);
    // After the miss, the next button moves on to the other sentence, the last one left.
    page.nextSentence();
    answerSentence(page);
    // Only one of two was answered right, but nothing is left to ask: the stage ends.
    EXPECT_EQ(page.sentences().answered(), 1);
    EXPECT_EQ(page.stage(), Stage::Finished);
    EXPECT_EQ(host.finished, 1);
}
