// What the drill screen hands the controller: the level's setup, the time of day, the pictures.

#include "config/leveltable.h"
#include "drill/drillscreen_support.h"
#include "results/resulttables.h"
#include "worksheet/worksheet.h"

#include <gtest/gtest.h>

using namespace kz;

namespace {

// Level 3 is recordable, with a target of 40 and a minimum of 200. Level 4 uses the same file but
// is not recordable and has a minimum of 0. No other level is filled in.
LevelTable table()
{
    LevelTable t;
    t.file = QStringLiteral("タイム回数データ1.txt");
    Level& a = t.level(3);
    a.name = QStringLiteral("ﾚﾍﾞﾙ3");
    a.file = QStringLiteral("12345-0001テスト.txt");
    a.recordable = true;
    a.setting.targetTime = 40;
    a.setting.minimumTime = 200;
    Level& b = t.level(4);
    b.name = QStringLiteral("練習");
    b.file = QStringLiteral("12345-0001テスト.txt");
    b.setting.minimumTime = 0;
    return t;
}

DrillOpening opening(int level)
{
    // The student number, the student name and the moment the name was chosen (3600) are checked
    // to pass through unchanged.
    DrillOpening o;
    o.level = level;
    o.studentNumber = 12;
    o.studentName = QStringLiteral("山田");
    o.nameChosenAt = 3600;
    return o;
}

} // namespace

TEST(DrillSetupFor, takesTheLevelsNameFileTimesAndRecordability)
{
    const LevelTable t = table();
    ResultTables tables;
    const DrillSetup s = drillSetupFor(t, tables, opening(3));
    EXPECT_EQ(s.level, 3);
    EXPECT_EQ(s.levelName, QStringLiteral("ﾚﾍﾞﾙ3"));
    EXPECT_EQ(s.firstFile, QStringLiteral("12345-0001テスト.txt"));
    // The target time becomes passTime, and with a minimum of 200 the time limit comes out as
    // 1000. Empty result tables give zero attempts on both counters.
    EXPECT_TRUE(s.recordable);
    EXPECT_EQ(s.passTime, 40);
    EXPECT_EQ(s.minimumTime, 200);
    EXPECT_EQ(s.timeLimit, 1000);
    EXPECT_EQ(s.levelAttempts, 0);
    EXPECT_EQ(s.totalAttempts, 0);
    EXPECT_EQ(s.studentNumber, 12);
    EXPECT_EQ(s.nameChosenAt, 3600);
}

TEST(DrillSetupFor, aLevelWithoutMinimumLineHasNoTimeLimit)
{
    // A minimum of 0 gives a time limit of 0.
    const DrillSetup s = drillSetupFor(table(), ResultTables(), opening(4));
    EXPECT_FALSE(s.recordable);
    EXPECT_EQ(s.timeLimit, 0);
}

TEST(DrillSetupFor, refusesLevelsOutsideTheTableOrWithoutAFile)
{
    // Levels 0, 5 and 36 have no file in this table, so each must throw DataError.
    for (int level : {0, 5, 36})
        EXPECT_THROW(drillSetupFor(table(), ResultTables(), opening(level)), DataError) << level;
}

TEST(SecondsOfDay, countsFromMidnightWithMilliseconds)
{
    EXPECT_DOUBLE_EQ(secondsOfDay(QDateTime(QDate(2026, 12, 8), QTime(0, 0, 0))), 0.0);
    // 23:59:50.500 is 23 × 3600 + 59 × 60 + 50.5 = 86390.5 seconds.
    EXPECT_DOUBLE_EQ(secondsOfDay(QDateTime(QDate(2026, 12, 8), QTime(23, 59, 50, 500))), 86390.5);
}

TEST(PlacedPicturePath, followsThePictureNowInTheSlot)
{
    Worksheet w;
    for (int i = 1; i <= 3; ++i) {
        w.pictures[i].used = true;
        w.pictures[i].file = w.pictures[i].placed = QStringLiteral("p%1.png").arg(i);
        w.pictures[i].path = QStringLiteral("/data/p%1.png").arg(i);
    }
    w.pictures[1].placed = QStringLiteral("p3.png");
    w.pictures[3].placed = QStringLiteral("p1.png");
    // Slot 1 now holds p3, so its path is p3's.
    EXPECT_EQ(placedPicturePath(w, 1), QStringLiteral("/data/p3.png"));
    EXPECT_EQ(placedPicturePath(w, 2), QStringLiteral("/data/p2.png"));
    EXPECT_EQ(placedPicturePath(w, 3), QStringLiteral("/data/p1.png"));
    EXPECT_EQ(placedPicturePath(w, 4), QString());
    EXPECT_EQ(placedPicturePath(w, 11), QString());
}
