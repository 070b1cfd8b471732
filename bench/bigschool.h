#pragma once
// The school the browser's benchmarks measure: 2000 students spread over nine grades, a content
// of 35 levels, and 20000 results records of the last two months (the most the browser reads).

#include "config/leveltable.h"
#include "results/resultrecord.h"
#include "roster/roster.h"

#include <QByteArray>
#include <QDateTime>
#include <random>

namespace kz::bench {

constexpr int kStudents = 2000;
constexpr int kLevels = 35;
constexpr int kRecords = 20000;

inline Roster bigSchoolRoster()
{
    Roster roster;
    roster.schoolYear = 2026;
    for (int s = 1; s <= kStudents; ++s) {
        RosterEntry e;
        e.studentNumber = s;
        e.cohortYear = 2026 - (s % 9 + 1) - 6;
        e.studentName = QStringLiteral("生徒%1").arg(s).leftJustified(20, u' ');
        roster.listed.append(e);
        roster.names[s] = e.studentName;
        roster.cohortYears[s] = e.cohortYear;
        roster.gradeLabels[s] = fullWidthGradeLabel(s % 9 + 1);
    }
    return roster;
}

inline LevelTable bigSchoolLevels()
{
    LevelTable levels;
    levels.levelCount = kLevels;
    levels.highestLevel = kLevels;
    for (int l = 1; l <= kLevels; ++l) {
        LevelSetting& st = levels.level(l).setting;
        st.targetTime = 120;
        st.minimumTime = 600;
        st.clearPoints = 20;
        st.clearCount = 2;
        st.multiplier = 1;
        st.judgeDays = 7;
        st.banDays = 1;
        levels.level(l).name = QStringLiteral("ﾚﾍﾞﾙ%1").arg(l);
        levels.level(l).odd = l % 2 == 1;
    }
    return levels;
}

// The records, oldest first is not promised: dates are drawn at random within 60 days of `now`.
inline QByteArray bigSchoolRecords(const QDateTime& now)
{
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> student(1, kStudents), level(1, kLevels), time(30, 400),
        days(0, 60);
    QByteArray bytes;
    for (int i = 0; i < kRecords; ++i)
        bytes += ResultRecord::make(now.addDays(-days(gen)).addSecs(-i), student(gen), level(gen),
                                    time(gen), {})
                     .encode();
    return bytes;
}

} // namespace kz::bench
