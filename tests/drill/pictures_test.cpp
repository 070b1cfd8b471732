/*
 * Tests the picture stage of a drill page: how pictures are shuffled among their slots, when a
 * page runs the stage before or after its blanks, and how an arrangement is judged. Pages are
 * built with Sheet, shuffled by a PictureStage or a DrillPage fed with FixedRandom draws, and
 * watched through a FakeHost that counts wrong answers, cues and finished pages. The stage tests
 * drive a page in the drill's order: beginFirstStage, then drags and judgePictures, and under the
 * Last rule the blank answers come first. A helper swaps every picture back into its own slot so
 * that a right arrangement can be judged.
 */
#include "casenames.h"
#include "drill/page.h"
#include "drill/pictures.h"
#include "sheet.h"
#include "testtree.h"

#include <gtest/gtest.h>

using namespace kz;
using namespace kz::test;

namespace {

// Builds a page whose only blank is label 1 ("あ"), so that a blank stage follows the pictures,
// plus n pictures in slots 1 to n. Each picture starts in its own slot because Sheet::picture sets
// placed equal to file.
Sheet pictures(int n, PictureRule rule)
{
    Sheet s;
    s.blank(1, "あ").pictureRule(rule);
    for (int i = 1; i <= n; ++i)
        s.picture(i, QStringLiteral("絵%1.bmp").arg(i));
    return s;
}


} // namespace

class Shuffle : public testing::TestWithParam<std::vector<double>> {};

TEST_P(Shuffle, neverLeavesEveryPictureInItsPlace)
{
    // Every size from two to ten is checked, including two pictures, where the only possible
    // shuffle is a single swap.
    for (int n = 2; n <= 10; ++n) {
        Worksheet w = pictures(n, PictureRule::First).build();
        FixedRandom random(GetParam());
        PictureStage stage;
        // rightCount must come out below n, so at least one slot ends up holding a picture other
        // than its own.
        stage.start(w.pictures, n, random);
        EXPECT_LT(stage.rightCount(), n) << n << " pictures";
        QStringList placed, own;
        for (int i = 1; i <= n; ++i) {
            placed << w.pictures[i].placed;
            own << w.pictures[i].file;
        }
        // Sorting both lists makes the comparison ignore order, so it checks that start moved
        // pictures around without losing or duplicating any of them.
        placed.sort();
        own.sort();
        EXPECT_EQ(placed, own);                     // a permutation of the same pictures
    }
}

// A constant draw swaps a slot with itself forever; the stage must still come out shuffled.
INSTANTIATE_TEST_SUITE_P(Drill, Shuffle,
                         testing::Values(std::vector<double>{0.5}, std::vector<double>{0.0},
                                         std::vector<double>{0.1, 0.7, 0.3, 0.9, 0.5}),
                         [](const auto& info) {
                             // Each case is named from its printed draws, passed through caseName,
                             // so the three vectors give three distinct test names.
                             return test::caseName(QString::fromStdString("draws" + testing::PrintToString(info.param)));
                         });

TEST(PictureStage, runsFirstOnlyWithThreePicturesOrMore)
{
    FakeHost host;
    FixedRandom random({0.1, 0.7, 0.3, 0.9});
    // The two pages share one host and one random source. With two pictures the First rule is
    // skipped and the page opens on its blanks, while three pictures open the picture stage with
    // its panel shown.
    DrillPage two(pictures(2, PictureRule::First).build(), host, random);
    two.beginFirstStage();
    EXPECT_EQ(two.stage(), Stage::Blanks);
    DrillPage three(pictures(3, PictureRule::First).build(), host, random);
    three.beginFirstStage();
    EXPECT_EQ(three.stage(), Stage::PicturesFirst);
    EXPECT_TRUE(three.picturePanelShown());
}

TEST(PictureStage, swapsJudgesAndContinuesWithTheBlanks)
{
    FakeHost host;
    FixedRandom random({0.1, 0.7, 0.3, 0.9});
    DrillPage page(pictures(3, PictureRule::First).build(), host, random);
    page.beginFirstStage();
    const auto& pics = page.sheet().pictures;
    const QString before = pics[1].placed;
    // Dragging a slot onto itself is refused and leaves its picture where it was.
    EXPECT_FALSE(page.dragPicture(1, 1));
    EXPECT_EQ(pics[1].placed, before);
    EXPECT_FALSE(page.dragPicture(1, 4));           // no fourth slot
    // The arrangement from start is still shuffled, so this judgement reports one wrong answer and
    // the picture stage stays open for another try.
    page.judgePictures();
    EXPECT_EQ(host.wrong, 1);
    EXPECT_EQ(page.stage(), Stage::PicturesFirst);
    // Put them back by swapping each slot's own picture into it.
    for (int i = 1; i <= 3; ++i)
        for (int j = i + 1; j <= 3; ++j)
            if (pics[j].placed == pics[i].file)
                page.dragPicture(i, j);
    // The loop above fixes the slots in order, each swap bringing slot i its own picture. For
    // placed p2, p3, p1 it first swaps slots 1 and 3, giving p1, p3, p2, then slots 2 and 3,
    // giving p1, p2, p3.
    page.judgePictures();
    // A right arrangement plays the Judge cue last and hands the page on to its blanks.
    EXPECT_EQ(host.cues.back(), Cue::Judge);
    EXPECT_EQ(page.stage(), Stage::Blanks);
    EXPECT_FALSE(page.dragPicture(1, 2));           // the stage is over
}

TEST(PictureStage, displacedDummyPicturesCountAsRight)
{
    // Slots 1 and 2 are rewritten as dummy pictures after pictures() filled them, which leaves
    // slot 3 as the only real one.
    Worksheet w = pictures(3, PictureRule::Last).picture(1, "a.bmp", true).picture(2, "b.bmp", true).build();
    FixedRandom random({0.0});
    PictureStage stage;
    stage.start(w.pictures, 3, random);
    // The arrangement is set by hand after start: the two dummies are exchanged and slot 3 holds
    // its own file. judge still accepts this, because a dummy may sit in the other dummy's slot.
    w.pictures[1].placed = QStringLiteral("b.bmp");
    w.pictures[2].placed = QStringLiteral("a.bmp");
    w.pictures[3].placed = w.pictures[3].file;
    EXPECT_TRUE(stage.judge());
}

TEST(PictureStage, runsLastAfterTheBlanksAndThenFinishesThePage)
{
    FakeHost host;
    FixedRandom random({0.1, 0.7, 0.3, 0.9});
    DrillPage page(pictures(3, PictureRule::Last).build(), host, random);
    page.beginFirstStage();
    // Choosing the page's only word answers its only blank, which ends the blank stage and, under
    // the Last rule, starts the pictures with the word list hidden.
    page.chooseWord(wordIndex(page.wordList(), "あ"));
    ASSERT_EQ(page.stage(), Stage::PicturesLast);
    EXPECT_FALSE(page.wordListShown());
    const auto& pics = page.sheet().pictures;
    for (int i = 1; i <= 3; ++i)
        for (int j = i + 1; j <= 3; ++j)
            if (pics[j].placed == pics[i].file)
                page.dragPicture(i, j);
    page.judgePictures();
    // The pictures are the page's last stage, so the host is told exactly once that the page
    // finished.
    EXPECT_EQ(page.stage(), Stage::Finished);
    EXPECT_EQ(host.finished, 1);
}

// Puts every picture of an active stage back into its own slot and judges.
static void sortPictures(DrillPage& page)
{
    // Uses the same in-order swapping as the tests above, but bounded by the page's pictureCount
    // rather than a fixed three.
    const auto& pics = page.sheet().pictures;
    for (int i = 1; i <= page.sheet().pictureCount; ++i)
        for (int j = i + 1; j <= page.sheet().pictureCount; ++j)
            if (pics[j].placed == pics[i].file)
                page.dragPicture(i, j);
    page.judgePictures();
}

// One case for each kind of stage that can run before the blanks: name labels the case, and stage
// is the stage the page must open on.
struct EarlyStageCase {
    const char* name;
    Stage stage;
};
class BeforeTheBlankStage : public testing::TestWithParam<EarlyStageCase> {};

TEST_P(BeforeTheBlankStage, labelsKeepTheirWordsAndRefuseTheCharacterPanelUntilTheBlanksBegin)
{
    // Only the picture case starts from the three-picture sheet. Label 1 is set again below in
    // both cases, so both pages get the same two blanks and the same given label 3.
    Sheet s = GetParam().stage == Stage::PicturesFirst ? pictures(3, PictureRule::First) : Sheet();
    s.blank(1, "あ").blank(2, "いぬ").given(3, "青");
    // Two markers make the page open on the marker stage instead of the blanks.
    if (GetParam().stage == Stage::Markers)
        s.marker(1).marker(2);
    FakeHost host;
    FixedRandom random({0.1, 0.7, 0.3, 0.9});
    DrillPage page(s.build(), host, random);
    page.beginFirstStage();
    ASSERT_EQ(page.stage(), GetParam().stage);
    EXPECT_EQ(page.label(1).text, QStringLiteral("あ"));
    EXPECT_EQ(page.label(2).text, QStringLiteral("いぬ"));
    EXPECT_EQ(page.openCount(), 0);
    EXPECT_EQ(page.questionsLeft(), 2);             // both blanks are still to come
    EXPECT_FALSE(page.clickLabel(2));
    // Not even a label emptied meanwhile opens the panel while the stage runs.
    page.clearBlanks();
    EXPECT_FALSE(page.clickLabel(2));
    EXPECT_FALSE(page.characterPanel().shown());
    page.showAllTexts();

    // The early stage is ended the way a student would end it: by sorting the pictures, or by
    // clicking whichever marker the page asks for, once for each of its two markers.
    if (page.stage() == Stage::PicturesFirst) {
        sortPictures(page);
    } else {
        page.clickMarker(page.markerQuestion());
        page.clickMarker(page.markerQuestion());
    }
    ASSERT_EQ(page.stage(), Stage::Blanks);
    // Only once the blanks begin are the two blank labels emptied. The given label 3 keeps its
    // text, and both blanks now count as open.
    EXPECT_EQ(page.label(1).text, QString());
    EXPECT_EQ(page.label(2).text, QString());
    EXPECT_EQ(page.label(3).text, QStringLiteral("青"));
    EXPECT_EQ(page.openCount(), 2);
    EXPECT_EQ(page.questionsLeft(), 2);
    EXPECT_FALSE(page.clickLabel(2));               // the word list is beside the diagram
    EXPECT_EQ(host.wrong, 0);
    // Both blanks are asked from the word list: one now, one still in the order.
    EXPECT_NE(page.currentQuestion(), 0);
    EXPECT_EQ(page.questionOrder().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drill, BeforeTheBlankStage,
                         testing::Values(EarlyStageCase{"pictures first", Stage::PicturesFirst},
                                         EarlyStageCase{"markers", Stage::Markers}),
                         ByName());

TEST(PlacedPicturePath, followsThePictureNowInTheSlot)
{
    // Each of the three slots starts with its own file, and path holds the location belonging to
    // that file. Slots 1 and 3 then exchange their placed names.
    Worksheet w;
    for (int i = 1; i <= 3; ++i) {
        w.pictures[i].used = true;
        w.pictures[i].file = w.pictures[i].placed = QStringLiteral("p%1.png").arg(i);
        w.pictures[i].path = QStringLiteral("/data/p%1.png").arg(i);
    }
    w.pictures[1].placed = QStringLiteral("p3.png");
    w.pictures[3].placed = QStringLiteral("p1.png");
    // The path is looked up by the file now placed in the slot, not by the slot's own file, so
    // slot 1 yields p3's path.
    EXPECT_EQ(placedPicturePath(w, 1), QStringLiteral("/data/p3.png"));
    EXPECT_EQ(placedPicturePath(w, 2), QStringLiteral("/data/p2.png"));
    EXPECT_EQ(placedPicturePath(w, 3), QStringLiteral("/data/p1.png"));
    // Slots 4 and 11 hold no used picture, so they give an empty string.
    EXPECT_EQ(placedPicturePath(w, 4), QString());
    EXPECT_EQ(placedPicturePath(w, 11), QString());
}
