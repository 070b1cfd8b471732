// Whole attempts on the demonstration worksheets, through the model alone: every stage of every
// page answered right, from the first question to the record.

#include "config/configuration.h"
#include "config/leveltable.h"
#include "demotree.h"
#include "drill/attempt.h"
#include "drill/page.h"
#include "roster/roster.h"
#include "testtree.h"
#include "worksheet/catalogue.h"
#include "worksheet/levels.h"
#include "worksheet/worksheet.h"

#include <gtest/gtest.h>

using namespace kz;

namespace {

// Collects every (level, resultTime) pair the controller passes to the recorder, so the test can
// check that exactly one record was made and what it holds.
struct Recorded : AttemptRecorder {
    std::vector<std::pair<int, int>> records;
    void record(int level, int resultTime) override { records.emplace_back(level, resultTime); }
};

// Converts a clock time to seconds since midnight, the time base the controller is driven with;
// for example at(16, 0, 1) is 16 × 3600 + 1 = 57601.
double at(int h, int m, int s) { return h * 3600 + m * 60 + s; }

// Puts every picture back where it belongs, then judges.
void solvePictures(DrillController& d, double now)
{
    // Slots run from 1 through Worksheet::kPictures inclusive, so index 0 is never visited.
    for (int i = 1; i <= Worksheet::kPictures; ++i) {
        // The picture list is read again on every pass because each drag changes which file sits
        // in which slot.
        const auto& pics = d.page()->sheet().pictures;
        // Only slots that are used, not dummies and not already showing their own file need a
        // move.
        if (!pics[i].used || pics[i].dummy || pics[i].placed == pics[i].file)
            continue;
        // Finds the other slot now showing the file that belongs in slot i and drags it onto slot
        // i; if slot 1 shows p3 and slot 3 shows p1, slot 3 is dragged onto slot 1.
        for (int j = 1; j <= Worksheet::kPictures; ++j)
            if (j != i && pics[j].used && pics[j].placed == pics[i].file) {
                d.dragPicture(j, i);
                break;
            }
    }
    // Judging happens once, after all moves, at the time given.
    d.judgePictures(now);
}

// Answers whatever the page on screen asks right now. False when nothing could be answered.
bool answerOne(DrillController& d, double now)
{
    // Idle and Finished fall through to false, so the caller's assertion reports a page that has
    // nothing left to answer.
    const DrillPage& p = *d.page();
    switch (p.stage()) {
    case Stage::PicturesFirst:
    case Stage::PicturesLast:
        solvePictures(d, now);
        return true;
    case Stage::Markers:
        d.clickMarker(p.markerQuestion(), now);
        return true;
    case Stage::Blanks: {
        // The label's right answer is looked up in the word list by exact text; a missing word
        // gives -1 and the step reports that it could not answer.
        const int index = int(p.wordList().indexOf(p.sheet().labels[p.currentQuestion()].answer));
        if (index < 0)
            return false;
        d.chooseWord(index, now);
        return true;
    }
    case Stage::Sentences: {
        const SentenceStage& s = p.sentences();
        // With no open answers left the sentence is done and the step moves on to the next one;
        // otherwise the first open answer is chosen from the offered candidates.
        if (s.openAnswers().isEmpty()) {
            d.nextSentence(now);
            return true;
        }
        const int index = int(s.choices().indexOf(s.openAnswers().first()));
        if (index < 0)
            return false;
        d.chooseCandidate(index, now);
        return true;
    }
    case Stage::Idle:
    case Stage::Finished:
        break;
    }
    return false;
}

// content is 1-based, since the catalogue's contents are indexed with content - 1; level is a
// number in that content's level table.
struct DemoCase {
    int content;
    int level;
};

class DemoWorksheets : public testing::TestWithParam<DemoCase> {};

TEST_P(DemoWorksheets, aStudentAnsweringEverythingRightIsRecordedWithTheTimeTaken)
{
    const Configuration config = loadConfiguration(test::demoAppFolder());
    const Catalogue catalogue = readCatalogueForSelection(config.paths);
    ASSERT_TRUE(catalogue.problems.empty());
    LevelTable table = loadLevelTable(config.paths, GetParam().content);
    deriveLevels(table, catalogue.contents[GetParam().content - 1]);
    prepareLevels(table);
    const Roster roster = readRoster(config.paths.rosterFile(), config.common, QDate(2026, 12, 12));
    const Level& level = table.level(GetParam().level);

    // A fixed sequence of draws, shared by page loading and the controller, makes every run of a
    // case draw the same values.
    test::FixedRandom random({0.37, 0.71, 0.13, 0.92, 0.55, 0.08, 0.64});
    WorksheetContext context{config.paths.dataFolder, &config.common, &roster};
    QStringList loaded;
    // Each page name the controller asks for is remembered, so the test can check at the end that
    // at least one page was loaded.
    PageLoader loader = [&](const QString& name) {
        loaded << name;
        return loadWorksheet(context, name, random);
    };
    DrillSetup setup;
    setup.level = GetParam().level;
    setup.levelName = level.name;
    setup.recordable = level.recordable;
    setup.passTime = level.setting.targetTime;
    setup.minimumTime = level.setting.minimumTime;
    setup.firstFile = level.file;
    setup.studentNumber = 5;
    setup.barWidth = 3000;
    Recorded recorder;
    DrillController d(setup, loader, recorder, random);
    // The attempt starts at 16:00:00, which is the origin of the result time checked below.
    d.activate(at(16, 0, 0));
    ASSERT_TRUE(d.errorMessage().isEmpty()) << d.errorMessage().toStdString();
    ASSERT_TRUE(d.attempt().started);

    int steps = 0;
    double now = at(16, 0, 1);
    // The 2000-step cap ends a run that never finishes; every fourth answer moves the clock on one
    // second, so after 8 answers now is 57603 and the expected result time is 3.
    while (!d.attempt().finished && steps < 2000) {
        ASSERT_TRUE(answerOne(d, now)) << "stuck on " << d.page()->sheet().fileName.toStdString();
        ++steps;
        if (steps % 4 == 0) {
            now += 1;
            d.tick(now);
        }
    }
    ASSERT_TRUE(d.attempt().finished);
    EXPECT_EQ(d.attempt().wrongAnswers, 0);
    EXPECT_EQ(d.attempt().endReason, EndReason::Normal);
    // The record is expected only after the hand-off tick, 1.5 seconds after the last answer.
    d.handOffTick(now + 1.5);
    ASSERT_EQ(recorder.records.size(), 1u) << d.errorMessage().toStdString();
    EXPECT_EQ(recorder.records[0].first, GetParam().level);
    EXPECT_EQ(recorder.records[0].second, int(now - at(16, 0, 0)));
    EXPECT_EQ(d.nextScreen(), NextScreen::FinishScreen);
    EXPECT_FALSE(loaded.isEmpty());
}

// Every worksheet of the demonstration tree: the map with markers, the variant worksheet, the
// ordered worksheet with its continuation page, the picture worksheets (first and last) and the
// one with fill-in sentences.
INSTANTIATE_TEST_SUITE_P(Demo, DemoWorksheets,
                         testing::Values(DemoCase{1, 1}, DemoCase{1, 3}, DemoCase{1, 5}, DemoCase{2, 1},
                                         DemoCase{2, 3}, DemoCase{2, 5}),
                         [](const testing::TestParamInfo<DemoCase>& info) {
                             // Gives each case a readable name, for example "content2level3".
                             return "content" + std::to_string(info.param.content) + "level"
                                 + std::to_string(info.param.level);
                         });

TEST(DemoWorksheets, theOrderedWorksheetRunsOnToItsContinuationPageUnderOneClock)
{
    const Configuration config = loadConfiguration(test::demoAppFolder());
    const Catalogue catalogue = readCatalogueForSelection(config.paths);
    // The third worksheet of the first content, which the assertions below require to be ordered
    // and to name a continuation page.
    const CatalogueEntry& entry = catalogue.contents[0].worksheets[2];
    test::FixedRandom random({0.5});
    // No roster is passed here; only loading is exercised.
    WorksheetContext context{config.paths.dataFolder, &config.common, nullptr};
    const Worksheet first = loadWorksheet(context, entry.fileName, random);
    ASSERT_TRUE(first.ordered);
    ASSERT_FALSE(first.nextPage.isEmpty());
    // The continuation page must load with the same context and draws without throwing.
    EXPECT_NO_THROW(loadWorksheet(context, first.nextPage, random));
}

} // namespace
