#pragma once
// A small school for the browser's tests: a roster in memory, a content of a few levels and a
// results file in memory, aggregated at a fixed moment.

#include "memorystore.h"
#include "results/resulttables.h"
#include "roster/roster.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace kz::test {

// Wednesday 9 December 2026, 15:30 (school year 2026).
inline const QDateTime kWednesday(QDate(2026, 12, 9), QTime(15, 30));
// Sunday 13 December 2026, 10:00.
inline const QDateTime kSunday(QDate(2026, 12, 13), QTime(10, 0));

struct Pupil {
    int number;
    int grade;
    const char16_t* name;
};

// Listed entries in the given order; names padded to 20 characters as the roster stores them.
inline Roster makeRoster(const std::vector<Pupil>& pupils, int schoolYear = 2026)
{
    Roster r;
    r.schoolYear = schoolYear;
    for (const Pupil& p : pupils) {
        RosterEntry e;
        e.studentNumber = p.number;
        e.cohortYear = schoolYear - p.grade - 6;
        e.studentName = QString::fromUtf16(p.name).leftJustified(20, u' ', true);
        r.listed.append(e);
        r.names[p.number] = e.studentName;
        r.cohortYears[p.number] = e.cohortYear;
        r.gradeLabels[p.number] = fullWidthGradeLabel(p.grade);
    }
    return r;
}

inline LevelSetting plainSetting()
{
    LevelSetting s;
    s.targetTime = 120;
    s.minimumTime = 600;
    s.clearPoints = 20;
    s.clearCount = 2;
    s.multiplier = 1;
    s.judgeDays = 7;
    s.banDays = 1;
    return s;
}

inline LevelTable makeLevels(int count, const LevelSetting& s = plainSetting())
{
    LevelTable t;
    t.levelCount = count;
    t.highestLevel = count;
    for (int l = 1; l <= count; ++l) {
        t.level(l).setting = s;
        t.level(l).name = QStringLiteral("地図%1").arg(l);
        t.level(l).odd = l % 2 == 1;
        t.level(l).recordable = true;
    }
    return t;
}

class School : public testing::Test {
public:
    MemoryRecordStore store;
    ResultsFile file{store, QStringLiteral("成績累積データ1.dat")};
    ResultTables tables;
    Roster roster;
    LevelTable levels = makeLevels(4);

    void add(int student, int level, int resultTime, const QDateTime& at)
    {
        store.add(ResultRecord::make(at, student, level, resultTime, QString()));
    }
    void count(const QDateTime& now) { countAttempts(tables, file, levels, now); }
    std::vector<NumberedRecord> records() const { return file.readAll(); }
};

} // namespace kz::test
