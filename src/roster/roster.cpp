/*
 * Reads the roster file into per-number lookup arrays plus the list of listed entries, and turns
 * cohort years into grade numbers, labels and filter tests. readRoster reads records of eight
 * values; each record is either skipped with a Problem error or written into the lookups at its
 * number, where a later entry overwrites an earlier one. After the loop, sharedNumbersOf groups
 * the entries that carry the same number, and each group adds one warning after all the errors.
 * skippedEntries and sharedNumberWarnings split problems by severity, and RosterNotices turns each
 * set into notice text through its own ProblemNotices.
 */
#include "roster/roster.h"

#include "config/configuration.h"
#include "fieldfile/fieldreader.h"
#include "fieldfile/text.h"

#include <optional>

namespace kz {

namespace {

// A record with any other number of values is not whole and is skipped with an error.
constexpr int kValuesPerEntry = 8;
constexpr int kNameWidth = 20;

// Signed 16-bit bounds: a parsed number outside them refuses the whole entry.
constexpr int kInt16Min = -32768;
constexpr int kInt16Max = 32767;

QString entryPlace(int entry, const QString& lines)
{
    return QStringLiteral("%1番目の生徒（%2）").arg(entry).arg(lines);
}

// 「山田太郎」（3番目の生徒、3行目）, with 、一覧に出さない for an entry not listed. Each text is
// put in by one call, so that a "%1" in a name stays as it is.
QString sharingEntryText(const SharedStudentNumber::Entry& e)
{
    return QStringLiteral("「%1」（%2番目の生徒、%3%4）")
        .arg(e.name, QString::number(e.entry), e.lines,
             e.listed ? QString() : QStringLiteral("、一覧に出さない"));
}

// sharedNumbersOf only yields groups of two or more, so takeLast always has an entry to take. For
// three entries the message joins the first two with 、, puts the third after と, gives the count 3,
// picks 最後, and names the last entry, whose values fill the lookups.
Problem sharedNumberWarning(const QString& file, const SharedStudentNumber& shared)
{
    QStringList carriers;
    for (const SharedStudentNumber::Entry& e : shared.entries)
        carriers << sharingEntryText(e);
    const QString last = carriers.takeLast();
    const size_t count = shared.entries.size();
    return Problem::warning(
        file, QStringLiteral("生徒番号 %1").arg(shared.studentNumber),
        QStringLiteral("%1と%2の%3人に同じ番号が付いています。この番号の名前と学年には%4の「%5」を使うため、"
                       "一覧でこの番号の名前を選ぶと「%5」として開き、成績もこの番号の1人分として記録されます。"
                       "どの生徒にも自分だけの番号が付くよう、新名簿.txt を直してください")
            .arg(carriers.join(u'、'), last, QString::number(count),
                 count == 2 ? QStringLiteral("後") : QStringLiteral("最後"), shared.entries.back().name));
}

// The numbers that two or more of `placed` (every entry in the lookups, in file order) carry.
std::vector<SharedStudentNumber> sharedNumbersOf(
    const std::vector<std::pair<int, SharedStudentNumber::Entry>>& placed)
{
    // Every number in placed is 1..kMaxStudent, because readRoster skips any other number before
    // placing, so these indexes stay in range.
    std::vector<int> carried(kMaxStudent + 1, 0);
    for (const auto& [number, entry] : placed)
        ++carried[number];
    // A group is created at the first entry of its number, so groups come in order of first
    // entries; placed numbers 5, 7, 5, 7, 9 give [5: 1st and 3rd, 7: 2nd and 4th], and 9 is left
    // out.
    std::vector<int> at(kMaxStudent + 1, -1); // a number's place in the result
    std::vector<SharedStudentNumber> shared;
    for (const auto& [number, entry] : placed) {
        if (carried[number] < 2)
            continue;
        if (at[number] < 0) {
            at[number] = int(shared.size());
            shared.push_back({number, {}});
        }
        shared[at[number]].entries.push_back(entry);
    }
    return shared;
}

// Keeps the matching problems in their original order.
std::vector<Problem> problemsOf(const std::vector<Problem>& problems, Problem::Severity severity)
{
    std::vector<Problem> some;
    for (const Problem& p : problems)
        if (p.severity == severity)
            some.push_back(p);
    return some;
}

} // namespace

// With the year starting in month 4, any date in months 1-3 still belongs to the previous calendar
// year's school year.
int schoolYear(const QDate& today, int schoolYearStartMonth)
{
    return today.month() < schoolYearStartMonth ? today.year() - 1 : today.year();
}

// A school year 13 after the cohort year gives 13 - 6 = 7, the first junior-high grade; results
// outside 0..10 have no full-width label.
int gradeNumber(int schoolYear, int cohortYear)
{
    return schoolYear - cohortYear - 6;
}

// Grades 7-9 use kDigits[grade - 7], so 8 gives 中２. The empty result for other grades makes
// readRoster keep whatever label gradeLabels already held.
QString fullWidthGradeLabel(int grade)
{
    static const char16_t* const kDigits[] = {u"１", u"２", u"３", u"４", u"５", u"６"};
    if (grade == 0)
        return QStringLiteral("幼３");
    if (grade >= 1 && grade <= 6)
        return QStringLiteral("小") + QString::fromUtf16(kDigits[grade - 1]);
    if (grade >= 7 && grade <= 9)
        return QStringLiteral("中") + QString::fromUtf16(kDigits[grade - 7]);
    if (grade == 10)
        return QStringLiteral("高１");
    return {};
}

// Worked values: -2..0 give 幼1..幼3, 7 gives 中1, 12 gives 高3, and anything from 13 up gives 大+.
QString halfWidthGradeLabel(int grade)
{
    if (grade <= -3)
        return QStringLiteral("幼-");
    if (grade <= 0)
        return QStringLiteral("幼%1").arg(grade + 3);
    if (grade <= 6)
        return QStringLiteral("小%1").arg(grade);
    if (grade <= 9)
        return QStringLiteral("中%1").arg(grade - 6);
    if (grade <= 12)
        return QStringLiteral("高%1").arg(grade - 9);
    return QStringLiteral("大+");
}

QString allGradesItem()
{
    return QStringLiteral("全学年");
}

QStringList gradeFilterItems()
{
    return {allGradesItem(), QStringLiteral("中学生全体"), QStringLiteral("小学生全体"),
            QStringLiteral("中３"),   QStringLiteral("中２"),       QStringLiteral("中１"),
            QStringLiteral("小６"),   QStringLiteral("小５"),       QStringLiteral("小４"),
            QStringLiteral("小３"),   QStringLiteral("小２"),       QStringLiteral("小１")};
}

bool gradePassesFilter(int grade, const QString& filter)
{
    if (filter == allGradesItem())
        return true;
    if (filter == QStringLiteral("中学生全体"))
        return grade >= 7 && grade <= 9;
    if (filter == QStringLiteral("小学生全体"))
        return grade >= 1 && grade <= 6;
    // A single grade: only the items of the filter (小１-中３) name one; any other text passes
    // nobody.
    return grade >= 1 && grade <= 9 && filter == fullWidthGradeLabel(grade);
}

// Names are filled from every placed entry, listed or not, so an unlisted student is also known.
bool Roster::knows(int studentNumber) const
{
    return studentNumber >= 0 && studentNumber <= kMaxStudent && !names[studentNumber].isEmpty();
}

QString Roster::rosterName(int studentNumber) const
{
    return studentNumber >= 0 && studentNumber <= kMaxStudent ? names[studentNumber] : QString();
}

int Roster::rosterCohortYear(int studentNumber) const
{
    return studentNumber >= 0 && studentNumber <= kMaxStudent ? cohortYears[studentNumber] : 0;
}

QString Roster::rosterGradeLabel(int studentNumber) const
{
    return studentNumber >= 0 && studentNumber <= kMaxStudent ? gradeLabels[studentNumber] : QString();
}

// An unknown or out-of-range number has cohort year 0, so its grade comes out as schoolYear - 6.
int Roster::gradeOf(int studentNumber) const
{
    return gradeNumber(schoolYear, rosterCohortYear(studentNumber));
}

std::vector<Problem> Roster::skippedEntries() const
{
    return problemsOf(problems, Problem::Severity::Error);
}

std::vector<Problem> Roster::sharedNumberWarnings() const
{
    return problemsOf(problems, Problem::Severity::Warning);
}

// The text is empty whenever m_skipped.take returns no lines; otherwise a fixed heading is put
// before those lines.
QString RosterNotices::takeSkippedEntries(const Roster& roster)
{
    const QString lines = m_skipped.take(roster.skippedEntries());
    if (lines.isEmpty())
        return {};
    return QStringLiteral("名簿の一部の生徒を読めなかったため、名前の一覧に出していません。"
                          "先生に知らせてください。\n\n")
           + lines;
}

QString RosterNotices::takeSharedNumbers(const Roster& roster)
{
    const QString lines = m_shared.take(roster.sharedNumberWarnings());
    if (lines.isEmpty())
        return {};
    return QStringLiteral("名簿に、ほかの生徒と同じ生徒番号の付いた生徒がいます。\n\n") + lines;
}

Roster readRoster(const QString& rosterFile, const CommonData& common, const QDate& today,
                  const Roster* previous)
{
    Roster roster;
    // Computed before the loop because every entry's grade label depends on it.
    roster.schoolYear = kz::schoolYear(today, common.schoolYearStartMonth);
    // Only the labels carry over from previous; names, cohort years and the listed list start
    // empty.
    if (previous)
        roster.gradeLabels = previous->gradeLabels; // labels the rules leave unchanged

    FieldReader in = FieldReader::open(rosterFile);
    RecordReader records(in, kValuesPerEntry);
    LineRecord record;
    // Counts every record, skipped ones included, so the positions in messages match the file.
    int entryNumber = 0;
    std::vector<std::pair<int, SharedStudentNumber::Entry>> placed;
    while (records.next(record)) {
        ++entryNumber;
        const QString place = entryPlace(entryNumber, record.lines());
        if (!record.whole) {
            roster.problems.push_back(Problem::error(
                in.fileName(), place,
                QStringLiteral("生徒1人に値が8つ必要ですが%1つあります。この行を読み飛ばしました")
                    .arg(record.values.size())));
            continue;
        }
        const QStringList& v = record.values;

        // The number fields hold 16-bit integers: a value beyond them is refused, not wrapped.
        static const char16_t* const kFieldNames[] = {u"生徒番号", u"入学年度", u"3番目の値",
                                                      u"4番目の値", nullptr, u"状態"};
        // Indexed by field; field 4 is the name and is not parsed, so its slot stays empty and
        // kFieldNames[4] is null. Every numeric field is parsed, but only the first overflow
        // message is kept.
        std::optional<int> numbers[6];
        QString overflow;
        for (int f : {0, 1, 2, 3, 5}) {
            numbers[f] = text::leadingIntWithin(v[f], kInt16Min, kInt16Max);
            if (!numbers[f] && overflow.isEmpty())
                overflow = QStringLiteral("%1「%2」は %3～%4 の範囲にない数です。この生徒を読み飛ばしました")
                               .arg(QString::fromUtf16(kFieldNames[f]), v[f])
                               .arg(kInt16Min)
                               .arg(kInt16Max);
        }
        if (!overflow.isEmpty()) {
            roster.problems.push_back(Problem::error(in.fileName(), place, overflow));
            continue;
        }

        RosterEntry e;
        e.studentNumber = *numbers[0];
        e.cohortYear = *numbers[1];
        e.extra1 = *numbers[2];
        e.extra2 = *numbers[3];
        e.studentName = text::fixedWidth(v[4], kNameWidth);
        e.status = *numbers[5];
        e.extraText1 = text::fixedWidth(v[6], kNameWidth);
        e.extraText2 = text::fixedWidth(v[7], kNameWidth);
        // With listStatusTwo = 1, status 2 is treated as status 0 from here on, both for the limit
        // and for listing.
        if (e.status == 2 && common.listStatusTwo == 1)
            e.status = 0;

        // This check follows the 16-bit check, so a value such as 6000 gets this message rather
        // than the overflow one; the message quotes the raw text v[0].
        if (e.studentNumber < 1 || e.studentNumber > kMaxStudent) {
            roster.problems.push_back(Problem::error(
                in.fileName(), place,
                QStringLiteral("生徒番号 %1 は 1～%2 の範囲にないため、この生徒を読み飛ばしました")
                    .arg(v[0])
                    .arg(kMaxStudent)));
            continue;
        }
        // Only listed entries count toward the limit; an unlisted entry is still placed after the
        // list is full.
        if (e.status == 0 && roster.listed.size() >= kMaxStudent) {
            roster.problems.push_back(Problem::error(
                in.fileName(), place,
                QStringLiteral("名簿に載せられる生徒は %1 人までです。この生徒（番号 %2）を読み飛ばしました")
                    .arg(kMaxStudent)
                    .arg(e.studentNumber)));
            continue;
        }

        // A later entry with the same number overwrites these slots, which is why the lookups hold
        // the last entry's values.
        const int n = e.studentNumber;
        roster.names[n] = e.studentName;
        roster.cohortYears[n] = e.cohortYear;
        // Outside grades 0-10 the label is empty and the slot keeps the previous roster's label,
        // or stays empty.
        const QString label = fullWidthGradeLabel(gradeNumber(roster.schoolYear, e.cohortYear));
        if (!label.isEmpty())
            roster.gradeLabels[n] = label;
        // Every placed entry is recorded, listed or not, with its trimmed name for the
        // shared-number messages.
        placed.push_back({n, {entryNumber, record.lines(), e.studentName.trimmed(), e.status == 0}});
        if (e.status == 0)
            roster.listed.append(e);
    }
    // Warnings are added after the loop, so problems holds all errors first and then one warning
    // per shared number.
    roster.sharedNumbers = sharedNumbersOf(placed);
    for (const SharedStudentNumber& shared : roster.sharedNumbers)
        roster.problems.push_back(sharedNumberWarning(in.fileName(), shared));
    return roster;
}

} // namespace kz
