#pragma once
// The school's roster "新名簿.txt": students, their numbers and grades.

#include "config/limits.h"
#include "fieldfile/dataerror.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <vector>

namespace kz {

struct CommonData;

struct RosterEntry {
    int studentNumber = 0;   // 1-5000; keys every per-student table
    int cohortYear = 0;
    int extra1 = 0;
    int extra2 = 0;
    QString studentName;     // always 20 characters (cut or padded)
    int status = 0;          // 0 listed; 2 listed when listStatusTwo = 1; others not listed
    QString extraText1;      // 20 characters
    QString extraText2;      // 20 characters
};

// The school year: the calendar year, minus 1 before the month the school year begins.
int schoolYear(const QDate& today, int schoolYearStartMonth);

// Grade number g = schoolYear - cohortYear - 6 (1-6 elementary, 7-9 junior high).
int gradeNumber(int schoolYear, int cohortYear);
// "小１"… for g = 0..10, empty where the rules give no full-width label.
QString fullWidthGradeLabel(int grade);
// "小1"… for every g ("幼-" below -2, "大+" from 13).
QString halfWidthGradeLabel(int grade);
// The grade filter's item that lets everybody through ("全学年"), every filter's default.
QString allGradesItem();
// The grade filter: "全学年", "小学生全体", "中学生全体" or a full-width label such as "小３".
bool gradePassesFilter(int grade, const QString& filter);
// The twelve items of the grade filter in their order.
QStringList gradeFilterItems();

// A student number that two or more entries of the file carry, listed or not. Every listed one
// stays in the list; the lookups of the number hold the values of the last one, so that each of
// them opens as the last and their results are recorded under one number.
struct SharedStudentNumber {
    struct Entry {
        int entry = 0;        // its place among the file's entries, from 1
        QString lines;        // "5行目"
        QString name;         // trimmed
        bool listed = false;
    };
    int studentNumber = 0;
    std::vector<Entry> entries; // in file order: the last one fills the lookups
};

class Roster {
public:
    // Listed entries in file order: slot 1 is listed[0].
    QVector<RosterEntry> listed;
    int schoolYear = 0;
    // Every problem of the file, for a report: errors for the entries that could not be placed (a
    // number outside 1-5000, more than 5000 listed), which are skipped; then a warning for each
    // number of `sharedNumbers`.
    std::vector<Problem> problems;
    // The numbers that two or more placed entries carry, in the order of their first entries.
    std::vector<SharedStudentNumber> sharedNumbers;

    // The errors of `problems`: the entries skipped, whom the name list lacks.
    std::vector<Problem> skippedEntries() const;
    // The warnings of `problems`: the shared numbers, one each.
    std::vector<Problem> sharedNumberWarnings() const;

    QString rosterName(int studentNumber) const;       // 20 characters; empty when unknown
    int rosterCohortYear(int studentNumber) const;
    QString rosterGradeLabel(int studentNumber) const; // full-width
    int gradeOf(int studentNumber) const;
    bool knows(int studentNumber) const;

    // Per-student lookups, index 0-5000 (filled from every entry read, listed or not).
    std::array<QString, kMaxStudent + 1> names{};
    std::array<int, kMaxStudent + 1> cohortYears{};
    std::array<QString, kMaxStudent + 1> gradeLabels{};
};

// What the selection screen tells of a roster's problems, each set of them once: the entries
// skipped to whoever chooses a name (a student may look for his name in vain), the shared numbers
// to a teacher signed in alone (they name other students, and only a teacher can fix the file).
class RosterNotices {
public:
    // The text of a notice, empty when there is nothing new to tell.
    QString takeSkippedEntries(const Roster& roster);
    QString takeSharedNumbers(const Roster& roster);

private:
    ProblemNotices m_skipped;
    ProblemNotices m_shared;
};

// Reads the roster. `previous`, when given, supplies the full-width labels that the rules leave
// unchanged for grades without one. Entries that share a student number are read as the rules
// say (each listed one listed, the last one's values in the lookups) and reported. Throws
// DataError for a missing or unreadable file.
Roster readRoster(const QString& rosterFile, const CommonData& common, const QDate& today,
                  const Roster* previous = nullptr);

} // namespace kz
