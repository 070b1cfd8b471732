/*
 * Tests the roster reader and its helpers: school-year and grade arithmetic, the full- and
 * half-width grade labels, grade filters, and readRoster over files written by test::writeRoster.
 * Each roster entry holds eight comma-separated values: number, cohort year, two extra numbers,
 * name, status and two extra texts. readRoster turns these into a listed vector, lookups by
 * student number, and a list of problems. The tests trace which statuses get listed and how faulty
 * or surplus entries are skipped and reported with their entry and line. They also cover how a
 * number used twice becomes a single warning, and how RosterNotices hands out each text only once.
 */
#include "casenames.h"
#include "config/configuration.h"
#include "datafiles.h"
#include "roster/roster.h"

#include <gtest/gtest.h>

using namespace kz;
using kz::test::rosterEntry;

namespace {

// listStatusTwo decides whether status-2 entries are listed; the April start month puts kMay2026
// in school year 2026.
CommonData common(int listStatusTwo = 0)
{
    CommonData c;
    c.schoolYearStartMonth = 4;
    c.listStatusTwo = listStatusTwo;
    return c;
}

const QDate kMay2026(2026, 5, 1); // school year 2026

} // namespace

TEST(SchoolYear, beginsInTheStartMonth)
{
    // March 2027 comes before an April start, so it belongs to 2026; with start month 1, January
    // already begins 2027.
    EXPECT_EQ(schoolYear(QDate(2027, 3, 10), 4), 2026);
    EXPECT_EQ(schoolYear(QDate(2027, 4, 10), 4), 2027);
    EXPECT_EQ(schoolYear(QDate(2027, 1, 1), 1), 2027);
}

struct GradeCase {
    int grade;
    const char* full;
    const char* half;
};

class GradeLabels : public testing::TestWithParam<GradeCase> {};

TEST_P(GradeLabels, followTheTwoLabelSets)
{
    const GradeCase& c = GetParam();
    EXPECT_EQ(fullWidthGradeLabel(c.grade), QString::fromUtf8(c.full));
    EXPECT_EQ(halfWidthGradeLabel(c.grade), QString::fromUtf8(c.half));
}

// Full-width labels exist only for grades 0 to 10 and are empty elsewhere. Half-width labels run
// from 幼1 at −2 to 高3 at 12, with 幼- below that range and 大+ above it. The name lambda spells out
// the minus sign, so −7 becomes "grade minus 7" before caseName.
INSTANTIATE_TEST_SUITE_P(Cases, GradeLabels,
                         testing::Values(GradeCase{-7, "", "幼-"}, GradeCase{-3, "", "幼-"},
                                         GradeCase{-2, "", "幼1"}, GradeCase{-1, "", "幼2"},
                                         GradeCase{0, "幼３", "幼3"}, GradeCase{1, "小１", "小1"},
                                         GradeCase{6, "小６", "小6"}, GradeCase{7, "中１", "中1"},
                                         GradeCase{9, "中３", "中3"}, GradeCase{10, "高１", "高1"},
                                         GradeCase{11, "", "高2"}, GradeCase{12, "", "高3"},
                                         GradeCase{13, "", "大+"}, GradeCase{40, "", "大+"}),
                         [](const auto& info) { return test::caseName(QStringLiteral("grade %1").arg(info.param.grade).replace(u'-', QStringLiteral("minus "))); });

struct FilterCase {
    const char* name;
    const char* filter;
    std::vector<int> passing; // of grades 0..10
};

class GradeFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(GradeFilter, passesExactlyItsGrades)
{
    const FilterCase& c = GetParam();
    std::vector<int> passing;
    // The loop runs from −1 to 13, past both ends of the labelled grades, so allGrades must pass
    // all fifteen values.
    for (int g = -1; g <= 13; ++g)
        if (gradePassesFilter(g, QString::fromUtf8(c.filter)))
            passing.push_back(g);
    EXPECT_EQ(passing, c.passing);
}

// Group filters pass whole school stages, and a single grade passes only its own full-width label.
// 高１, 幼３, the empty string and "小3" with a half-width digit pass nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, GradeFilter,
    testing::Values(FilterCase{"allGrades", "全学年", {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
                    FilterCase{"juniorHigh", "中学生全体", {7, 8, 9}}, FilterCase{"elementary", "小学生全体", {1, 2, 3, 4, 5, 6}},
                    FilterCase{"juniorHigh3", "中３", {9}}, FilterCase{"juniorHigh1", "中１", {7}}, FilterCase{"elementary3", "小３", {3}},
                    FilterCase{"elementary1", "小１", {1}}, FilterCase{"highSchool1", "高１", {}}, FilterCase{"kindergarten3", "幼３", {}},
                    FilterCase{"empty", "", {}}, FilterCase{"halfWidthDigit", "小3", {}}),
    kz::test::ByName());

TEST(GradeFilter, offersTheTwelveItemsInOrder)
{
    const QStringList items = gradeFilterItems();
    // The list has a fixed order, checked at both ends and at index 3.
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items.first(), QStringLiteral("全学年"));
    EXPECT_EQ(items[3], QStringLiteral("中３"));
    EXPECT_EQ(items.last(), QStringLiteral("小１"));
}

TEST(ReadRoster, listsStatusZeroAndFillsLookupsForEveryEntry)
{
    test::TestTree tree;
    const QString file = test::writeRoster(
        tree, rosterEntry(12, 2019, QStringLiteral("山田太郎")) + rosterEntry(30, 2015, QStringLiteral("佐藤花子"), 1)
                  + rosterEntry(7, 2012, QStringLiteral("鈴木一郎"), 2) + rosterEntry(8, 2013, QStringLiteral("高橋")));

    // Entries 12 and 8 have status 0 and are listed in file order. Entry 30 (status 1) and entry 7
    // (status 2) are left out, because common(0) lists no status-2 entries.
    const Roster r = readRoster(file, common(0), kMay2026);
    EXPECT_EQ(r.schoolYear, 2026);
    ASSERT_EQ(r.listed.size(), 2);
    EXPECT_EQ(r.listed[0].studentNumber, 12);
    EXPECT_EQ(r.listed[1].studentNumber, 8);
    EXPECT_TRUE(r.problems.empty());

    // Cohort 2019 in school year 2026 is the first elementary year.
    EXPECT_EQ(r.gradeOf(12), 1);
    // Grade equals school year − cohort − 6, which fits every case in this file: 2026 − 2019 − 6 =
    // 1 here, 2026 − 2015 − 6 = 5 (小５) for entry 30, and 12 for cohort 2008.
    EXPECT_EQ(r.rosterGradeLabel(12), QStringLiteral("小１"));
    // Names come back padded with spaces to 20 characters.
    EXPECT_EQ(r.rosterName(12), QStringLiteral("山田太郎").leftJustified(20, u' '));

    // Status 1 is never listed, but the lookups still know the student.
    EXPECT_TRUE(r.knows(30));
    EXPECT_EQ(r.rosterCohortYear(30), 2015);
    EXPECT_EQ(r.rosterGradeLabel(30), QStringLiteral("小５"));
    EXPECT_FALSE(r.knows(31));
    // Unknown numbers, whether unused, negative or past the table, give an empty name rather than
    // a failure.
    EXPECT_EQ(r.rosterName(31), QString());
    EXPECT_EQ(r.rosterName(-1), QString());
    EXPECT_EQ(r.rosterName(9999), QString());
}

TEST(ReadRoster, listsStatusTwoOnlyWhenTheCommonDataSaysSo)
{
    test::TestTree tree;
    const QString file = test::writeRoster(tree, rosterEntry(7, 2012, QStringLiteral("鈴木"), 2) + rosterEntry(9, 2012, QStringLiteral("林"), 1));
    EXPECT_EQ(readRoster(file, common(0), kMay2026).listed.size(), 0);
    // With listStatusTwo set, entry 7 is listed and reported with status 0, while the status-1
    // entry 9 still stays out.
    const Roster r = readRoster(file, common(1), kMay2026);
    ASSERT_EQ(r.listed.size(), 1);
    EXPECT_EQ(r.listed[0].studentNumber, 7);
    EXPECT_EQ(r.listed[0].status, 0);
}

TEST(ReadRoster, cutsAndPadsTextsToTwentyCharacters)
{
    test::TestTree tree;
    const QString longName = QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬ"); // 23
    const QString file = test::writeRoster(
        tree, QStringLiteral("5,2010,1,2,\"%1\",0,\"x\",\"012345678901234567890123\"\n").arg(longName));
    const Roster r = readRoster(file, common(), kMay2026);
    ASSERT_EQ(r.listed.size(), 1);
    const RosterEntry& e = r.listed[0];
    // All three texts end up exactly 20 characters long: the name is cut from 23, "x" is padded
    // with spaces, and the second text is cut from 24.
    EXPECT_EQ(e.studentName, longName.left(20));
    EXPECT_EQ(e.extraText1, QStringLiteral("x").leftJustified(20, u' '));
    EXPECT_EQ(e.extraText2, QStringLiteral("01234567890123456789"));
    EXPECT_EQ(e.extra1, 1);
    EXPECT_EQ(e.extra2, 2);
}

TEST(ReadRoster, keepsTheEarlierFullWidthLabelWhereTheGradeHasNone)
{
    test::TestTree tree;
    // Cohort 2008 in 2026 is grade 12: "高3" in the list, no full-width label of its own.
    const QString file = test::writeRoster(tree, rosterEntry(40, 2008, QStringLiteral("森")));
    const Roster fresh = readRoster(file, common(), kMay2026);
    EXPECT_EQ(fresh.gradeOf(40), 12);
    EXPECT_EQ(halfWidthGradeLabel(fresh.gradeOf(40)), QStringLiteral("高3"));
    // Grade 12 has no full-width label, so a fresh read leaves rosterGradeLabel empty.
    EXPECT_EQ(fresh.rosterGradeLabel(40), QString());

    Roster earlier;
    earlier.gradeLabels[40] = QStringLiteral("高１");
    // When an earlier roster is passed, its label for 40 is kept wherever the new grade has none.
    EXPECT_EQ(readRoster(file, common(), kMay2026, &earlier).rosterGradeLabel(40), QStringLiteral("高１"));
}

TEST(ReadRoster, skipsAndReportsNumbersOutsideTheTables)
{
    test::TestTree tree;
    const QString file = test::writeRoster(
        tree, rosterEntry(0, 2015, QStringLiteral("零")) + rosterEntry(5001, 2015, QStringLiteral("超"))
                  + rosterEntry(3, 2015, QStringLiteral("三")) + rosterEntry(-4, 2015, QStringLiteral("負"), 1));
    // 0, 5001 and −4 fall outside the tables while 3 is inside. The status-1 entry −4 is reported
    // too, even though it would never be listed.
    const Roster r = readRoster(file, common(), kMay2026);
    ASSERT_EQ(r.listed.size(), 1);
    EXPECT_EQ(r.listed[0].studentNumber, 3);
    ASSERT_EQ(r.problems.size(), 3u);
    // A place reads "N番目の生徒（N行目）"; here the entry number and the line number agree because each
    // entry fills one line.
    EXPECT_EQ(r.problems[0].where, QStringLiteral("1番目の生徒（1行目）"));
    EXPECT_EQ(r.problems[1].where, QStringLiteral("2番目の生徒（2行目）"));
    EXPECT_TRUE(r.problems[1].message.contains(QStringLiteral("5001")));
    EXPECT_EQ(r.problems[2].where, QStringLiteral("4番目の生徒（4行目）"));
    EXPECT_EQ(r.problems[0].file, file);
}

TEST(ReadRoster, takesAtMostFiveThousandListedStudents)
{
    test::TestTree tree;
    QString text;
    // Entries numbered 1 to 5000 fill the list, so entry 5001 (number 17, status 0) goes over the
    // limit.
    for (int n = 1; n <= 5000; ++n)
        text += rosterEntry(n, 2015, QStringLiteral("生徒"));
    text += rosterEntry(17, 2016, QStringLiteral("あふれ"));
    text += rosterEntry(18, 2016, QStringLiteral("未掲載"), 1); // not listed: still fits the lookups
    const Roster r = readRoster(test::writeRoster(tree, text), common(), kMay2026);
    EXPECT_EQ(r.listed.size(), 5000);
    ASSERT_EQ(r.skippedEntries().size(), 1u);
    EXPECT_EQ(r.skippedEntries()[0].where, QStringLiteral("5001番目の生徒（5001行目）"));
    EXPECT_EQ(r.rosterCohortYear(17), 2015); // the skipped entry changed nothing
    // Entry 5002 (number 18, status 1) is never listed and so still reaches the lookups, where its
    // cohort 2016 replaces the 2015 of the earlier 18.
    EXPECT_EQ(r.rosterCohortYear(18), 2016);
    // ... and shares no number; the one in the lookups shares 18.
    ASSERT_EQ(r.sharedNumbers.size(), 1u);
    // Number 17 is not shared because the skipped entry never counted; 18 appears twice in the
    // lookups and is the only shared number.
    EXPECT_EQ(r.sharedNumbers[0].studentNumber, 18);
}

struct FaultyLineCase {
    const char* name;
    const char* line;      // written as line 5 of 43
    const char* message;   // part of the problem's message
};

class FaultyRosterLine : public testing::TestWithParam<FaultyLineCase> {};

TEST_P(FaultyRosterLine, isSkippedNamingItsOwnLineWhileTheOthersAreListed)
{
    test::TestTree tree;
    QString text;
    // Entry 5 is replaced by the faulty line, and every other entry n gets number n.
    for (int n = 1; n <= 43; ++n)
        text += n == 5 ? QString::fromUtf8(GetParam().line) + u'\n' : rosterEntry(n, 2015, QStringLiteral("生徒%1").arg(n));
    const Roster r = readRoster(test::writeRoster(tree, text), common(), kMay2026);
    // Reading goes on past the fault: 42 entries are listed, ending with 43, and number 5 never
    // reaches the lookups.
    EXPECT_EQ(r.listed.size(), 42);
    EXPECT_EQ(r.listed.last().studentNumber, 43);
    EXPECT_FALSE(r.knows(5));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].where, QStringLiteral("5番目の生徒（5行目）"));
    EXPECT_TRUE(r.problems[0].message.contains(QString::fromUtf8(GetParam().message)))
        << r.problems[0].text().toStdString();
}

// Eight values make an entry, so lines with six or nine are refused. A cohort year of −3000000000
// or a status of 40000 does not fit a signed 16-bit value, and the message names the field.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaultyRosterLine,
    testing::Values(FaultyLineCase{"six values", "5,2015,0,0,\"五\",0", "6つ"},
                    FaultyLineCase{"nine values", "5,2015,0,0,\"五\",0,\"\",\"\",9", "9つ"},
                    FaultyLineCase{"cohort year beyond 16 bits", "5,-3000000000,0,0,a,0,b,c", "入学年度"},
                    FaultyLineCase{"status beyond 16 bits", "5,2015,0,0,a,40000,b,c", "状態"}),
    test::ByName());

TEST(ReadRoster, refusesTheOverflowingCohortYearOfAOneLineRoster)
{
    test::TestTree tree;
    // The text ends without a newline, so the overflowing cohort year has to be caught on the last
    // entry at the end of the file.
    const Roster r = readRoster(test::writeRoster(tree, QStringLiteral("1,-3000000000,0,0,a,0,b,c")), common(), kMay2026);
    EXPECT_TRUE(r.listed.isEmpty());
    EXPECT_FALSE(r.knows(1));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].where, QStringLiteral("1番目の生徒（1行目）"));
}

TEST(ReadRoster, skipsAShortLastEntryNamingItsLine)
{
    test::TestTree tree;
    const Roster r = readRoster(
        test::writeRoster(tree, rosterEntry(1, 2015, QStringLiteral("一")) + QStringLiteral("2,2015,0,0,\"二\"\n")),
        common(), kMay2026);
    EXPECT_EQ(r.listed.size(), 1);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].where, QStringLiteral("2番目の生徒（2行目）"));
}

TEST(ReadRoster, readsEntriesWrittenOneValueToALine)
{
    test::TestTree tree;
    QString text = rosterEntry(1, 2015, QStringLiteral("一")) + rosterEntry(2, 2016, QStringLiteral("二"));
    // Turning every comma into a newline gives one value per line; the two entries are still read
    // without problems, so values are counted across line breaks.
    text.replace(u',', u'\n');
    const Roster r = readRoster(test::writeRoster(tree, text), common(), kMay2026);
    ASSERT_EQ(r.listed.size(), 2);
    EXPECT_EQ(r.listed[1].cohortYear, 2016);
    EXPECT_TRUE(r.problems.empty());
}

struct SharedNumberCase {
    const char* name;
    std::vector<std::pair<const char*, int>> twelves; // entries of number 12 (name, status), with 30 "佐藤" second
    std::vector<int> places;                           // their places among the entries
    std::vector<const char*> listed;                   // the names listed, in file order
    const char* used;                                  // the name the lookups of 12 hold
    std::vector<const char*> said;                     // parts of the warning
};

class SharedNumber : public testing::TestWithParam<SharedNumberCase> {};

TEST_P(SharedNumber, isReadAsTheRulesSayAndWarnedOfOnceNamingEveryCarrier)
{
    const SharedNumberCase& c = GetParam();
    QString text;
    // The file holds the first 12, then 30 with status 0, then the other 12s, which puts the 12s
    // at places 1 and 3, plus 4 when there are three.
    for (size_t i = 0; i < c.twelves.size(); ++i) {
        text += rosterEntry(12, 2019, QString::fromUtf8(c.twelves[i].first), c.twelves[i].second);
        if (i == 0)
            text += rosterEntry(30, 2017, QStringLiteral("佐藤"));
    }
    test::TestTree tree;
    const QString file = test::writeRoster(tree, text);
    const Roster r = readRoster(file, common(), kMay2026);

    QStringList listed;
    for (const RosterEntry& e : r.listed)
        listed << e.studentName.trimmed();
    QStringList expectedListed;
    for (const char* n : c.listed)
        expectedListed << QString::fromUtf8(n);
    EXPECT_EQ(listed, expectedListed);
    // The lookups for 12 hold the last entry's name, whatever its status.
    EXPECT_EQ(r.rosterName(12).trimmed(), QString::fromUtf8(c.used));

    ASSERT_EQ(r.sharedNumbers.size(), 1u);
    EXPECT_EQ(r.sharedNumbers[0].studentNumber, 12);
    std::vector<int> places;
    for (const SharedStudentNumber::Entry& e : r.sharedNumbers[0].entries)
        places.push_back(e.entry);
    EXPECT_EQ(places, c.places);

    ASSERT_EQ(r.problems.size(), 1u);
    const Problem& p = r.problems[0];
    EXPECT_EQ(p.severity, Problem::Severity::Warning);
    EXPECT_EQ(p.file, file);
    EXPECT_EQ(p.where, QStringLiteral("生徒番号 12"));
    for (const char* part : c.said)
        EXPECT_TRUE(p.message.contains(QString::fromUtf8(part))) << part << "\n" << p.text().toStdString();
    // Every warning ends by asking for 新名簿.txt to be corrected.
    EXPECT_TRUE(p.message.endsWith(QStringLiteral("新名簿.txt を直してください"))) << p.text().toStdString();
}

// A status-1 carrier is named with 一覧に出さない and left out of the listed names, yet it still counts
// as a carrier and can be the one used. With three carriers, the wording changes from 後の to 最後の.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedNumber,
    testing::Values(
        SharedNumberCase{"listed and listed",
                         {{"山田太郎", 0}, {"田中花子", 0}},
                         {1, 3},
                         {"山田太郎", "佐藤", "田中花子"},
                         "田中花子",
                         {"「山田太郎」（1番目の生徒、1行目）と「田中花子」（3番目の生徒、3行目）の2人",
                          "後の「田中花子」を使う", "「田中花子」として開き"}},
        SharedNumberCase{"listed and then not listed",
                         {{"山田太郎", 0}, {"田中花子", 1}},
                         {1, 3},
                         {"山田太郎", "佐藤"},
                         "田中花子",
                         {"「田中花子」（3番目の生徒、3行目、一覧に出さない）", "後の「田中花子」"}},
        SharedNumberCase{"not listed and then listed",
                         {{"山田太郎", 1}, {"田中花子", 0}},
                         {1, 3},
                         {"佐藤", "田中花子"},
                         "田中花子",
                         {"「山田太郎」（1番目の生徒、1行目、一覧に出さない）と「田中花子」（3番目の生徒、3行目）"}},
        // A "%1" in a name is a name, not a place for another value.
        SharedNumberCase{"three entries",
                         {{"山田太郎", 0}, {"林%1", 1}, {"田中花子", 0}},
                         {1, 3, 4},
                         {"山田太郎", "佐藤", "田中花子"},
                         "田中花子",
                         {"「山田太郎」（1番目の生徒、1行目）、「林%1」（3番目の生徒、3行目、一覧に出さない）と"
                          "「田中花子」（4番目の生徒、4行目）の3人",
                          "最後の「田中花子」"}}),
    test::ByName());

TEST(ReadRoster, warnsOfSharedNumbersInFileOrderAfterTheSkippedEntries)
{
    test::TestTree tree;
    const Roster r = readRoster(
        test::writeRoster(tree, rosterEntry(40, 2013, QStringLiteral("鈴木")) + rosterEntry(12, 2019, QStringLiteral("山田"))
                                    + QStringLiteral("30,-3000000000,0,0,\"読めない\",0,\"\",\"\"\n")
                                    + rosterEntry(30, 2017, QStringLiteral("佐藤")) + rosterEntry(12, 2019, QStringLiteral("田中"))
                                    + rosterEntry(40, 2013, QStringLiteral("鈴木"))),
        common(), kMay2026);
    // 40 comes first in the file, then 12; the unreadable 30 shares nothing with the other 30.
    ASSERT_EQ(r.sharedNumbers.size(), 2u);
    EXPECT_EQ(r.sharedNumbers[0].studentNumber, 40);
    EXPECT_EQ(r.sharedNumbers[1].studentNumber, 12);
    // The skipped entry is reported first, then one warning per shared number in order of first
    // appearance.
    ASSERT_EQ(r.problems.size(), 3u);
    EXPECT_EQ(r.problems[0].where, QStringLiteral("3番目の生徒（3行目）"));
    EXPECT_EQ(r.problems[1].where, QStringLiteral("生徒番号 40"));
    EXPECT_EQ(r.problems[2].where, QStringLiteral("生徒番号 12"));
    ASSERT_EQ(r.skippedEntries().size(), 1u);
    EXPECT_EQ(r.skippedEntries()[0].where, r.problems[0].where);
    // skippedEntries and sharedNumberWarnings split the same problems by kind.
    ASSERT_EQ(r.sharedNumberWarnings().size(), 2u);
    EXPECT_EQ(r.sharedNumberWarnings()[1].where, r.problems[2].where);
}

TEST(RosterNotices, tellSkippedEntriesAndSharedNumbersApartAndEachSetOnce)
{
    test::TestTree tree;
    const QString twelves = rosterEntry(12, 2019, QStringLiteral("山田")) + rosterEntry(12, 2019, QStringLiteral("田中"));
    const Roster shared = readRoster(test::writeRoster(tree, twelves), common(), kMay2026);
    // `both` adds the short entry "30,2017" after the two 12s, so it has the same shared 12 plus
    // one skipped entry 3.
    const Roster both = readRoster(test::writeRoster(tree, twelves + QStringLiteral("30,2017\n")), common(), kMay2026);

    RosterNotices notices;
    EXPECT_TRUE(notices.takeSkippedEntries(shared).isEmpty()) << "a shared number is not a skipped entry";
    const QString sharedText = notices.takeSharedNumbers(shared);
    EXPECT_TRUE(sharedText.contains(QStringLiteral("生徒番号 12"))) << sharedText.toStdString();
    EXPECT_TRUE(sharedText.contains(QStringLiteral("「田中」として開き"))) << sharedText.toStdString();
    // RosterNotices remembers number 12 from its first take, so the same number in another roster
    // is not told again.
    EXPECT_TRUE(notices.takeSharedNumbers(both).isEmpty()) << "the same number told again";

    const QString skippedText = notices.takeSkippedEntries(both);
    EXPECT_TRUE(skippedText.startsWith(QStringLiteral("名簿の一部の生徒を読めなかったため"))) << skippedText.toStdString();
    EXPECT_TRUE(skippedText.contains(QStringLiteral("3番目の生徒"))) << skippedText.toStdString();
    EXPECT_FALSE(skippedText.contains(QStringLiteral("生徒番号 12"))) << skippedText.toStdString();
    // A second take of the same skipped set returns empty.
    EXPECT_TRUE(notices.takeSkippedEntries(both).isEmpty());
}

TEST(ReadRoster, failsOnAMissingFile)
{
    test::TestTree tree;
    // A file that does not exist throws DataError, while an empty file below reads as no students.
    EXPECT_THROW(readRoster(tree.path(QStringLiteral("新名簿.txt")), common(), kMay2026), DataError);
}

TEST(ReadRoster, readsAnEmptyFileAsNoStudents)
{
    test::TestTree tree;
    const Roster r = readRoster(test::writeRoster(tree, QString()), common(), kMay2026);
    EXPECT_TRUE(r.listed.isEmpty());
    EXPECT_TRUE(r.problems.empty());
}
