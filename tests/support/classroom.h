#pragma once
// A classroom for the per-student screen and the screens it opens: a session over a temporary
// data tree with a results file written record by record, a roster and a content held in memory,
// a fixed clock.

#include "viewsfixture.h"
#include "screens/kit/session.h"
#include "platform/clock.h"
#include "platform/soundoutput.h"
#include "results/resultrecord.h"
#include "platform/cueplayer.h"
#include "datafiles.h"

#include <vector>

namespace kz::test {

struct Classroom {
    TestTree tree;
    FixedClock clock{kWednesday};
    FixedRandom random{{0.5}};
    SilentSoundOutput output;
    CuePlayer cues{SoundCueList(), output, random};
    Session session{clock, random, cues};
    std::vector<ResultRecord> records;
    int m_student = 1;
    bool m_signedIn = false;

    // Pupils: 1 山田 小３, 2 佐藤 中２, 3 鈴木 小５, 4 先生, 5 山田先生.
    explicit Classroom(int levelCount = 4)
    {
        session.config.paths.programData = tree.root();
        session.config.common.orgName = QStringLiteral("みどり塾");
        session.config.common.orgCode = QStringLiteral("12345");
        session.catalogue.title = QStringLiteral("社会");
        session.roster = makeRoster({{1, 3, u"山田"}, {2, 8, u"佐藤"}, {3, 5, u"鈴木"},
                                     {4, 0, u"先生"}, {5, 0, u"山田先生"}});
        levels = makeLevels(levelCount);
        choose(1);
    }

    // The content's level table as the visit opens it: reopen() after changing it.
    LevelTable levels;

    void choose(int student, bool signedIn = false)
    {
        m_student = student;
        m_signedIn = signedIn;
        reopen();
    }

    // Opens the content with `levels` and confirms the chosen student, chosen at 15:10, twenty
    // minutes before the clock's 15:30.
    void reopen()
    {
        session.visit.open(1, session.catalogue.title, levels);
        session.visit.confirmStudent({m_student, session.roster.rosterName(m_student),
                                      session.roster.rosterGradeLabel(m_student)},
                                     15 * 3600 + 10 * 60, m_signedIn);
    }

    void add(int student, int level, int resultTime, const QDateTime& at)
    {
        records.push_back(ResultRecord::make(at, student, level, resultTime, QString()));
        writeResults(tree, QStringLiteral("成績累積データ1.dat"), records);
    }

    // Today (Wednesday 9 December): 佐藤 50 s at 09:00, 山田 60 s at 10:00, 鈴木 out of time
    // at 11:00; yesterday 山田 60 s at 10:00. 山田 has cleared level 1 (2 attempts, 22 points).
    void seedLevelOne()
    {
        const QDate today = kWednesday.date();
        add(1, 1, 60, QDateTime(today.addDays(-1), QTime(10, 0)));
        add(2, 1, 50, QDateTime(today, QTime(9, 0)));
        add(1, 1, 60, QDateTime(today, QTime(10, 0)));
        add(3, 1, 99999, QDateTime(today, QTime(11, 0)));
    }
};

} // namespace kz::test
