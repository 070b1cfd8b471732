#pragma once
// Visit: one student's way through the program — the content opened, the student whose name was
// confirmed, the level chosen and how the last attempt at it ended. Screens and kanrenzu-tool
// change these only through it, so that the level table is loaded, derived and prepared in one
// place and every figure comes from the same table.

#include "config/leveltable.h"
#include "config/teacherrights.h"
#include "drill/attempt.h"
#include "results/resultrecord.h"
#include "results/resulttables.h"

#include <QString>

namespace kz {

struct AppPaths;
struct Catalogue;
struct CommonData;

struct VisitStudent {
    int number = 0;
    QString name;        // as in the roster (20 characters)
    QString gradeLabel;  // full-width
    QString trimmedName() const { return name.trimmed(); }
};

// How the last attempt ended, from the drill to the finish screen.
struct LastResult {
    int resultTime = 0;                    // seconds, or 5000 / 6000 / 99999
    EndReason endReason = EndReason::Normal;
    AttemptFlags flags;                    // from recordAttempt; the new-best flags until told
};

// What the selection screen says of a content whose level table file is missing: the file's
// name and folder, and how a teacher makes it.
QString missingLevelTableText(const AppPaths& paths, const QString& caption, int content);

class Visit {
public:
    enum class Opening { Opened, NoWorksheets, NoLevelTable };

    // Opens content `number` (1-based) of `catalogue`: loads its level table and derives the
    // levels from its worksheets. A content without worksheets gives NoWorksheets, one with
    // worksheets but no level table file NoLevelTable (missingLevelTableText); then, as on a
    // DataError, the visit stays as it was.
    Opening openContent(const AppPaths& paths, const Catalogue& catalogue, int number);
    // The same with the derived table at hand.
    void open(int content, const QString& caption, LevelTable levels);
    // Forgets the content (and with it student and level).
    void closeContent();
    // The catalogue was read again: a content chosen before it changed may no longer be there,
    // and is then forgotten.
    void keepWithin(const Catalogue& catalogue);

    int content() const { return m_content; }
    const QString& contentCaption() const { return m_caption; }
    const LevelTable& levels() const { return m_levels; }

    // The student whose name was confirmed at `nameChosenAt` (seconds since midnight), with
    // or without the teachers' rights: the levels are prepared as the per-student screen, the
    // drill and the finish screen use them (names, recording, practice times).
    void confirmStudent(const VisitStudent& student, int nameChosenAt, bool teacherSignedIn);
    // Back on the selection screen: the teachers' rights end with the student who had them.
    void leaveStudent() { m_teacherSignedIn = false; }

    const VisitStudent& student() const { return m_student; }
    int nameChosenAt() const { return m_nameChosenAt; }
    bool teacherSignedIn() const { return m_teacherSignedIn; }
    // What the confirmed student's name and sign-in open on the teachers' side.
    TeacherRights rights() const { return teacherRights(m_student.name, m_teacherSignedIn); }

    // The level settings editor saved the content's table: its values take effect at once, the
    // levels keep what the catalogue gave them (names, files) and practice levels their times.
    void takeLevelSettings(const LevelTable& saved);

    // A start button (or "練習" with `practice`) of the per-student screen.
    void chooseLevel(int level, bool practice);
    // "もう一度" on the finish screen: the same level once more, as an attempt.
    void chooseSameLevelAgain() { chooseLevel(m_level, false); }
    int level() const { return m_level; }
    bool practice() const { return m_practice; }

    // The drill controller's setup for the chosen level: name, file, recording and times from
    // the level table, the student's earlier attempts (this level, and levels 1-15) from
    // `tables`. A level that is not recorded gets a time limit of five times its minimum line
    // (none when that is 0). Throws DataError when the level is outside 1-35 or names no file.
    DrillSetup drillSetup(const ResultTables& tables, const CommonData& common, double barWidth) const;

    // An attempt at the chosen level begins: nothing is known of its result yet.
    void beginAttempt() { m_last = LastResult(); }
    // The attempt's record was written (recordAttempt's flags).
    void recorded(const AttemptFlags& flags) { m_last.flags = flags; }
    // The attempt ended with `resultTime` for `reason`.
    void ended(int resultTime, EndReason reason);
    // The finish screen has told the new records; the next attempt starts without them.
    void recordsTold();
    const LastResult& lastResult() const { return m_last; }

    // The level table of `content` as a confirmed student's visit uses it (kanrenzu-tool).
    static LevelTable preparedLevels(const AppPaths& paths, const Catalogue& catalogue, int content);

private:
    int m_content = 0;       // 1-based; 0 = none opened
    QString m_caption;
    LevelTable m_levels;
    VisitStudent m_student;
    int m_nameChosenAt = 0;
    bool m_teacherSignedIn = false;
    int m_level = 0;
    bool m_practice = false;
    LastResult m_last;
};

} // namespace kz
