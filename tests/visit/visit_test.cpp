// One student's visit: the content opened, the student confirmed, the level chosen and how the
// last attempt ended.
#include "config/configuration.h"
#include "results/resulttables.h"
#include "testtree.h"
#include "visit/visit.h"
#include "worksheet/catalogue.h"
#include "worksheet/levels.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

using test::TestTree;

// A content of two worksheets (four levels) and one without any.
class VisitTest : public ::testing::Test {
protected:
    // Both the data folder and the program data point at the temporary tree. The two level tables
    // are the same, a header and six rows of 0,0,50,3,1.5,…, for contents 1 and 2. 理科 lists two
    // worksheets with 12 and 8 blanks; 社会 lists none.
    void SetUp() override
    {
        paths.dataFolder = paths.programData = tree.root();
        QString rows = QStringLiteral("目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\n");
        for (int i = 1; i <= 6; ++i)
            rows += QStringLiteral("0,0,50,3,1.5,10,500,7,1,,,\n");
        tree.writeText(QStringLiteral("タイム回数データ1.txt"), rows);
        tree.writeText(QStringLiteral("タイム回数データ2.txt"), rows);
        CatalogueContent science{QStringLiteral("理科"),
                                 {{QStringLiteral("12345-0001植物.txt"), 12},
                                  {QStringLiteral("12345-0002練習動物.txt"), 8}}};
        catalogue.contents = {science, CatalogueContent{QStringLiteral("社会"), {}}};
    }

    TestTree tree;
    AppPaths paths;
    Catalogue catalogue;
    Visit visit;
    const VisitStudent student{12, QStringLiteral("山田"), QStringLiteral("中２")};
};

TEST_F(VisitTest, openingAContentDerivesItsLevelsAndConfirmingANamePreparesThem)
{
    ASSERT_EQ(visit.openContent(paths, catalogue, 1), Visit::Opening::Opened);
    EXPECT_EQ(visit.content(), 1);
    EXPECT_EQ(visit.contentCaption(), QStringLiteral("理科"));
    EXPECT_EQ(visit.levels().levelCount, 4);
    // The table's 目標Time cells are 0, yet level 1's target comes out as 120, so the target is not
    // the cell as written.
    EXPECT_EQ(visit.levels().level(1).setting.targetTime, 120);
    EXPECT_FALSE(visit.levels().level(1).recordable) << "prepared only once a name is confirmed";

    // The third argument signs the teacher in, as teacherSignedIn shows. Confirming is what makes
    // levels recordable: level 4 is the highest, and level 5, past this content, still has its
    // default name.
    visit.confirmStudent(student, 3600, true);
    EXPECT_EQ(visit.student().number, 12);
    EXPECT_EQ(visit.nameChosenAt(), 3600);
    EXPECT_TRUE(visit.teacherSignedIn());
    EXPECT_TRUE(visit.levels().level(4).recordable);
    EXPECT_EQ(visit.levels().highestLevel, 4);
    EXPECT_EQ(visit.levels().level(5).name, QStringLiteral("ﾚﾍﾞﾙ5"));

    visit.leaveStudent();
    EXPECT_FALSE(visit.teacherSignedIn()) << "the teachers' rights end with the student";
}

TEST_F(VisitTest, theToolSeesTheLevelTableAsAConfirmedStudentDoes)
{
    visit.openContent(paths, catalogue, 1);
    visit.confirmStudent(student, 0, false);
    // preparedLevels needs no Visit. The loop checks that it gives, for each level up to
    // kMaxLevel, the same name, target time and recordable flag as the confirmed visit.
    const LevelTable tool = Visit::preparedLevels(paths, catalogue, 1);
    for (int l = 1; l <= kMaxLevel; ++l) {
        EXPECT_EQ(tool.level(l).name, visit.levels().level(l).name) << l;
        EXPECT_EQ(tool.level(l).setting.targetTime, visit.levels().level(l).setting.targetTime) << l;
        EXPECT_EQ(tool.level(l).recordable, visit.levels().level(l).recordable) << l;
    }
}

TEST_F(VisitTest, aContentThatCannotBeOpenedLeavesTheVisitAsItWas)
{
    visit.openContent(paths, catalogue, 1);
    visit.confirmStudent(student, 0, false);
    // Each of three failures leaves content 1 and student 12 in place. Content 2 without
    // worksheets answers NoWorksheets, content 3 past the catalogue's two throws, and content 2
    // given a worksheet but a three-cell table throws.
    EXPECT_EQ(visit.openContent(paths, catalogue, 2), Visit::Opening::NoWorksheets);
    EXPECT_THROW(visit.openContent(paths, catalogue, 3), DataError);
    tree.writeText(QStringLiteral("タイム回数データ2.txt"), QStringLiteral("1,2,3\n"));
    catalogue.contents[1].worksheets = {{QStringLiteral("12345-0003岩石.txt"), 5}};
    EXPECT_THROW(visit.openContent(paths, catalogue, 2), DataError);
    EXPECT_EQ(visit.content(), 1);
    EXPECT_EQ(visit.student().number, 12);

    // closeContent, unlike a failed open, clears both the content and the student.
    visit.closeContent();
    EXPECT_EQ(visit.content(), 0);
    EXPECT_EQ(visit.student().number, 0);
}

TEST_F(VisitTest, aContentTheCatalogueNoLongerHoldsIsForgottenWhenTheCatalogueIsReadAgain)
{
    visit.openContent(paths, catalogue, 1);
    visit.keepWithin(catalogue);
    EXPECT_EQ(visit.content(), 1) << "still in the catalogue";
    Catalogue shorter;
    // An empty catalogue no longer holds content 1, so the visit drops back to content 0.
    visit.keepWithin(shorter);
    EXPECT_EQ(visit.content(), 0);
}

TEST_F(VisitTest, theTeachersRightsGoWithTheSignInOfANameWithTheTeachersTitle)
{
    visit.openContent(paths, catalogue, 1);
    // The teacher's name alone gives no rights. The last argument, the sign-in, is what brings the
    // 先生 rule, and leaveStudent takes it away again.
    visit.confirmStudent({1, QStringLiteral("先生"), {}}, 0, false);
    EXPECT_TRUE(visit.rights().ruleName.isEmpty()) << "not signed in: judged as any student";
    EXPECT_FALSE(visit.rights().dataButton);
    visit.confirmStudent({1, QStringLiteral("先生"), {}}, 0, true);
    EXPECT_EQ(visit.rights().ruleName, QStringLiteral("先生"));
    EXPECT_TRUE(visit.rights().dataButton);
    EXPECT_TRUE(visit.rights().graphPrint);
    visit.leaveStudent();
    EXPECT_FALSE(visit.rights().graphPrint);
}

TEST_F(VisitTest, aContentWithoutALevelTableIsNamedAndOpensOnceTheStartingTableIsWritten)
{
    catalogue.contents.append({QStringLiteral("国語"),
                               {{QStringLiteral("12345-0004漢字.txt"), 4}, {QStringLiteral("12345-0005熟語.txt"), 12}}});
    // 国語 is content 3 and has no タイム回数データ3.txt, so opening names the missing file and the offer
    // lists it by number, name and file.
    EXPECT_EQ(visit.openContent(paths, catalogue, 3), Visit::Opening::NoLevelTable);
    EXPECT_TRUE(missingLevelTableText(paths, QStringLiteral("国語"), 3).contains(QStringLiteral("「タイム回数データ3.txt」がありません")));
    EXPECT_EQ(contentsWithoutLevelTable(paths, 3), std::vector<int>{3});
    const QString offer = startingLevelTableOffer(paths, {3}, {QStringLiteral("理科"), QStringLiteral("社会"), QStringLiteral("国語")});
    EXPECT_TRUE(offer.contains(QStringLiteral("・3「国語」→「タイム回数データ3.txt」"))) << offer.toStdString();

    QString error;
    // The starting table is made from the worksheets' blank counts 4 and 12. Afterwards content 3
    // is no longer reported and opens with no problems.
    ASSERT_TRUE(createStartingLevelTable(paths, 3, {4, 12}, &error)) << error.toStdString();
    EXPECT_TRUE(contentsWithoutLevelTable(paths, 3).empty());
    ASSERT_EQ(visit.openContent(paths, catalogue, 3), Visit::Opening::Opened);
    const LevelTable& t = visit.levels();
    EXPECT_EQ(t.rowsRead, kMaxLevel + 1) << "every level has its row, for worksheets added later";
    EXPECT_EQ(t.level(1).setting.cells.mid(0, 9), (QStringList{"40", "300", "15", "3", "1", "0", "0", "30", "1"}));
    EXPECT_EQ(t.level(4).setting.cells.mid(0, 2), (QStringList{"120", "600"}));
    EXPECT_EQ(t.level(35).setting.cells.mid(0, 2), (QStringList{"100", "500"}));
    EXPECT_TRUE(t.problems.empty());

    // A table that exists is never replaced.
    const QByteArray before = tree.readBytes(QStringLiteral("タイム回数データ1.txt"));
    // Asked for content 1, whose table exists, creation still reports success, but the bytes stay
    // as they were.
    ASSERT_TRUE(createStartingLevelTable(paths, 1, {}, &error));
    EXPECT_EQ(tree.readBytes(QStringLiteral("タイム回数データ1.txt")), before);
}

TEST_F(VisitTest, theDrillSetupTakesTheChosenLevelAndTheStudentsEarlierAttempts)
{
    visit.openContent(paths, catalogue, 1);
    visit.confirmStudent(student, 3600, false);
    CommonData common;
    common.orgName = QStringLiteral("みどり塾");
    // Level 2 in practice. The drill setup copies the student, the school name from CommonData and
    // the time the name was chosen, and passes 1000 straight into barWidth, with no attempts yet
    // at this level.
    visit.chooseLevel(2, true);
    const DrillSetup s = visit.drillSetup(ResultTables(), common, 1000);
    EXPECT_EQ(s.level, 2);
    EXPECT_TRUE(s.practiceMode);
    EXPECT_TRUE(s.recordable);
    EXPECT_EQ(s.firstFile, QStringLiteral("12345-0001植物.txt"));
    EXPECT_EQ(s.passTime, 120);
    EXPECT_EQ(s.minimumTime, 600);
    EXPECT_EQ(s.timeLimit, 3000);
    EXPECT_EQ(s.studentNumber, 12);
    EXPECT_EQ(s.studentName, QStringLiteral("山田"));
    EXPECT_EQ(s.grade, QStringLiteral("中２"));
    EXPECT_EQ(s.schoolName, QStringLiteral("みどり塾"));
    EXPECT_EQ(s.nameChosenAt, 3600);
    EXPECT_EQ(s.levelAttempts, 0);
    EXPECT_DOUBLE_EQ(s.barWidth, 1000);

    visit.chooseSameLevelAgain();
    EXPECT_EQ(visit.level(), 2);
    EXPECT_FALSE(visit.practice()) << "once more is an attempt";

    // Level 0 is below the first, 5 is above this content's highest level 4, and 36 is past level
    // 35; drillSetup throws for each.
    for (int level : {0, 5, 36}) {
        visit.chooseLevel(level, false);
        EXPECT_THROW(visit.drillSetup(ResultTables(), common, 1000), DataError) << level;
    }
}

TEST_F(VisitTest, theLastResultTravelsFromTheDrillToTheFinishScreenAndTheRecordsAreToldOnce)
{
    visit.openContent(paths, catalogue, 1);
    AttemptFlags flags;
    flags.newPersonalBest = flags.newOverallBest = flags.alreadyCleared = true;
    // recorded stores the flags, and ended stores the time and reason. recordsTold clears only the
    // two new-best flags, leaving alreadyCleared, and beginAttempt resets the time to 0 and the
    // reason to Normal.
    visit.recorded(flags);
    visit.ended(6000, EndReason::GiveUp);
    EXPECT_EQ(visit.lastResult().resultTime, 6000);
    EXPECT_EQ(visit.lastResult().endReason, EndReason::GiveUp);
    visit.recordsTold();
    EXPECT_FALSE(visit.lastResult().flags.newPersonalBest);
    EXPECT_FALSE(visit.lastResult().flags.newOverallBest);
    EXPECT_TRUE(visit.lastResult().flags.alreadyCleared);
    visit.beginAttempt();
    EXPECT_EQ(visit.lastResult().resultTime, 0);
    EXPECT_EQ(visit.lastResult().endReason, EndReason::Normal);
}

} // namespace
} // namespace kz
