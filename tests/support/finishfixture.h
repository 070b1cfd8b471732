#pragma once
// A content of six levels and a results file in memory, for the finish screen's tests: earlier
// attempts are put in the file, the new attempt is recorded as the drill records it, and the
// aggregation is run again as the finish screen runs it.

#include "memorystore.h"
#include "results/finish.h"

#include <vector>

namespace kz::test {

inline const QDateTime kFinishNow(QDate(2026, 12, 12), QTime(15, 30));

// One earlier attempt: `daysAgo` days before kFinishNow.
struct Earlier {
    int student;
    int level;
    int result;
    int daysAgo = 0;
};

// 目標Time 120, 最低Time 600, ｸﾘｱ回数 2, ｸﾘｱﾎﾟｲﾝﾄ 20, ﾎﾟｲﾝﾄ倍率 1.5, 判期間 7, 禁期間 1,
// no too-much-practice limits; levels "ﾚﾍﾞﾙ1" .. "ﾚﾍﾞﾙ6", the sixth the highest.
inline LevelTable finishLevelTable()
{
    LevelTable t;
    t.levelCount = 6;
    t.highestLevel = 6;
    for (int l = 1; l <= 6; ++l) {
        LevelSetting& s = t.level(l).setting;
        s.targetTime = 120;
        s.minimumTime = 600;
        s.clearCount = 2;
        s.clearPoints = 20;
        s.multiplier = 1.5;
        s.judgeDays = 7;
        s.banDays = 1;
        t.level(l).name = QStringLiteral("ﾚﾍﾞﾙ%1").arg(l);
        t.level(l).recordable = true;
    }
    return t;
}

inline ResultRecord earlierRecord(const Earlier& e)
{
    return ResultRecord::make(kFinishNow.addDays(-e.daysAgo).addSecs(-600), e.student, e.level,
                              e.result, {});
}

// The drill's end of a recorded attempt: the aggregation before it, then recordAttempt.
inline AttemptFlags recordAfter(MemoryRecordStore& store, ResultTables& tables,
                                const LevelTable& table, const std::vector<Earlier>& earlier,
                                int student, int level, int result)
{
    for (const Earlier& e : earlier)
        store.add(earlierRecord(e));
    const ResultsFile file(store, QStringLiteral("成績累積データ1.dat"));
    countAttempts(tables, file, table, kFinishNow.addSecs(-60));
    return recordAttempt(tables, file, table, level, student, result, kFinishNow, {});
}

} // namespace kz::test
