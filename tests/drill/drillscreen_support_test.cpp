// What the drill screen hands the controller: the time of day and the pictures.

#include "drill/drillscreen_support.h"
#include "worksheet/worksheet.h"

#include <gtest/gtest.h>

using namespace kz;

TEST(SecondsOfDay, countsFromMidnightWithMilliseconds)
{
    // 23:59:50.500 is 23 × 3600 + 59 × 60 + 50.5 = 86390.5 seconds.
    EXPECT_DOUBLE_EQ(secondsOfDay(QDateTime(QDate(2026, 12, 8), QTime(0, 0, 0))), 0.0);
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
    // Slots 1 and 3 exchange their placed files, so their paths follow the placed file rather than
    // the slot's own file; slot 4 is unused and slot 11 also gives an empty path.
    w.pictures[1].placed = QStringLiteral("p3.png");
    w.pictures[3].placed = QStringLiteral("p1.png");
    EXPECT_EQ(placedPicturePath(w, 1), QStringLiteral("/data/p3.png"));
    EXPECT_EQ(placedPicturePath(w, 2), QStringLiteral("/data/p2.png"));
    EXPECT_EQ(placedPicturePath(w, 3), QStringLiteral("/data/p1.png"));
    EXPECT_EQ(placedPicturePath(w, 4), QString());
    EXPECT_EQ(placedPicturePath(w, 11), QString());
}
