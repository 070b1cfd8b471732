/*
 * Tests how loadSoundCues turns a sound list into numbered cues and how pickSoundFile and wavePath
 * use them. The list is read section by section: a cue name, up to twenty file names, then an end
 * mark "*". Sections with unknown names and values outside any section are skipped without a
 * problem. A section without its end mark, or with too many names, leaves its cue undefined and
 * adds one problem. A repeated section replaces the earlier one.
 */
#include "casenames.h"
#include "datafiles.h"
#include "sound/soundcues.h"

#include <gtest/gtest.h>

namespace {

using kz::SoundCueList;
using kz::test::FixedRandom;
using kz::test::TestTree;

// Every call writes its text into a new numbered subfolder of one shared tree and returns the
// list's path, so cases never overwrite each other's lists.
QString list(const QString& text)
{
    static TestTree tree; // one folder for the file cases; each writes its own name
    // Counts calls, so the first list goes in subfolder 1 and the second in subfolder 2.
    static int n = 0;
    return kz::test::writeSoundList(tree, QStringLiteral("音%1/").arg(++n), text);
}

// Turns UTF-8 literals into a QStringList, which can be compared directly with a cue's files.
QStringList names(std::initializer_list<const char*> xs)
{
    QStringList out;
    for (const char* x : xs)
        out << QString::fromUtf8(x);
    return out;
}

TEST(SoundCues, sectionsNameTheirFilesAndOtherValuesAreSkipped)
{
    const QString file = list(QStringLiteral(
        "音ファイルの一覧\n"       // not a cue name: skipped
        "拍手音\nはくしゅ\n*\n"     // an unknown section: all of it skipped
        "正解音1\nピンポン\n\"チャイム 2\"\n*\n"
        "間違い音1, ブー, *\n"      // commas separate values as well as line ends
        "*\n"                        // a stray end mark outside a section
        "不合格音1\n残念\n*\n"));
    const SoundCueList cues = kz::loadSoundCues(file);
    // The cue list's folder is the list's own folder, so adding the list's file name to it gives
    // back the path that was loaded.
    EXPECT_EQ(cues.folder + QStringLiteral("新音ファイル.txt"), file);
    EXPECT_EQ(cues.cue(kz::cue::RightAnswer)->files, names({"ピンポン", "チャイム 2"}));
    EXPECT_EQ(cues.cue(kz::cue::RightAnswer)->count(), 2);
    EXPECT_EQ(cues.cue(kz::cue::WrongAnswer)->files, names({"ブー"}));
    EXPECT_EQ(cues.cue(kz::cue::NoRecord)->count(), 1);
    EXPECT_EQ(cues.cue(kz::cue::RightAnswerClick)->count(), 0) << "not in the list";
    EXPECT_FALSE(cues.cue(kz::cue::RightAnswerClick)->defined);
    // Numbers 0 and 11 give no cue at all, while a known cue that is absent from the list still
    // exists and is only undefined.
    EXPECT_EQ(cues.cue(0), nullptr);
    EXPECT_EQ(cues.cue(11), nullptr);
    // Neither the skipped values nor the stray end mark counts as a problem.
    EXPECT_TRUE(cues.problems.empty());
}

// Builds one section: for example, section("X", 2, true) gives "X\nf1\nf2\n*\n".
QString section(const QString& cue, int files, bool endMark)
{
    QString s = cue + u'\n';
    for (int j = 1; j <= files; ++j)
        s += QStringLiteral("f%1\n").arg(j);
    if (endMark)
        s += QStringLiteral("*\n");
    return s;
}

struct SectionCase {
    const char* name;
    int files;
    bool endMark;
    int expectedCount; // 0: the cue has no valid count
    bool nextIntact;   // the section after it still reads
};

class SectionLength : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionLength, aCueNeedsItsEndMarkWithinTwentyNames)
{
    const SectionCase& c = GetParam();
    // The next section follows at once, so a section that runs on must not swallow it.
    const QString file = list(section(QStringLiteral("正解音1"), c.files, c.endMark)
                              + section(QStringLiteral("正解音2"), 1, true));
    const SoundCueList cues = kz::loadSoundCues(file);
    // Cues 1 and 2 belong to the file's first and second sections.
    const kz::SoundCue& first = *cues.cue(1);
    EXPECT_EQ(first.count(), c.expectedCount);
    EXPECT_EQ(first.defined, c.expectedCount > 0);
    // A section that fails leaves exactly one problem, and a section that reads leaves none.
    EXPECT_EQ(cues.problems.size(), c.expectedCount > 0 ? 0u : 1u);
    EXPECT_EQ(cues.cue(2)->defined, c.nextIntact) << c.name;
}

// Twenty names is the largest count accepted. A section that reaches twenty names without its end
// mark fails, but its next line still starts the next section. With nineteen names and no end
// mark, the next cue name is taken as the twentieth name, and the "f1" after it stands where the
// end mark must be, so both sections are lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionLength,
    ::testing::Values(SectionCase{"one name", 1, true, 1, true},
                      SectionCase{"twenty names", 20, true, 20, true},
                      SectionCase{"twenty names, no end mark", 20, false, 0, true},
                      SectionCase{"twenty-one names", 21, true, 0, true},
                      // the next cue name is read as the twentieth file name
                      SectionCase{"nineteen names, no end mark", 19, false, 0, false}),
    kz::test::ByName());

TEST(SoundCues, aSectionCutShortByTheEndOfTheFileHasNoValidCount)
{
    // The file ends before the section's end mark, so its cue stays undefined and one warning
    // points at the line where that section starts.
    const SoundCueList cues = kz::loadSoundCues(list(QStringLiteral("間違い音2\nbuzz\n")));
    EXPECT_FALSE(cues.cue(4)->defined);
    ASSERT_EQ(cues.problems.size(), 1u);
    EXPECT_EQ(cues.problems[0].severity, kz::Problem::Severity::Warning);
    EXPECT_TRUE(cues.problems[0].where.startsWith(QStringLiteral("1行目")));
}

TEST(SoundCues, aLaterSectionOfTheSameCueReplacesTheEarlierOne)
{
    const SoundCueList cues =
        kz::loadSoundCues(list(QStringLiteral("正解音1\na\nb\n*\n正解音1\nc\n*\n")));
    EXPECT_EQ(cues.cue(1)->files, names({"c"}));
    ASSERT_EQ(cues.problems.size(), 1u);
    EXPECT_TRUE(cues.problems[0].message.contains(QStringLiteral("後のもの")));
}

TEST(SoundCues, aMissingListFileIsAnErrorNamingTheFile)
{
    TestTree tree;
    // Nothing was ever written at this path, so loading it must throw.
    const QString missing = tree.path(QStringLiteral("新音ファイル.txt"));
    try {
        kz::loadSoundCues(missing);
        FAIL() << "no error";
    } catch (const kz::DataError& e) {
        EXPECT_EQ(e.file(), missing);
    }
}

TEST(SoundCues, thePickIsIntOfCountTimesTheDrawPlusOne)
{
    kz::SoundCue three;
    three.files = names({"a", "b", "c"});
    three.defined = true;
    // Each pick is int(3 × draw): 0.333 gives int(0.999) = 0, 0.334 gives int(1.002) = 1, 0.666
    // gives 1, 0.667 gives int(2.001) = 2, and 0.9999 gives 2. The results are 0-based indices
    // into the files.
    FixedRandom draws({0.0, 0.333, 0.334, 0.666, 0.667, 0.9999});
    std::vector<int> picked;
    for (int i = 0; i < 6; ++i)
        picked.push_back(*kz::pickSoundFile(three, draws));
    EXPECT_EQ(picked, (std::vector<int>{0, 0, 1, 1, 2, 2}));
}

TEST(SoundCues, eachOfThreeFilesIsPickedAboutAThirdOfTheTime)
{
    kz::SoundCue three;
    three.files = names({"a", "b", "c"});
    three.defined = true;
    // A fixed seed makes the run repeatable, and each of the three counts from 3000 picks must
    // fall within 100 of 1000.
    kz::SeededRandom random(20261212);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i)
        ++seen[*kz::pickSoundFile(three, random)];
    for (int n : seen)
        EXPECT_NEAR(n, 1000, 100);
}

TEST(SoundCues, anUndefinedCuePicksNothingAndDrawsNothing)
{
    // One cue has names but no end mark, so it is undefined; the other is defined with no files.
    // Neither can be picked from.
    kz::SoundCue cut;
    cut.files = names({"a"}); // names read, but the section never ended
    kz::SoundCue empty;
    empty.defined = true; // "*" right after the name
    struct Counting : kz::RandomSource {
        int draws = 0;
        double next() override { ++draws; return 0.5; }
    } counting;
    EXPECT_FALSE(kz::pickSoundFile(cut, counting));
    EXPECT_FALSE(kz::pickSoundFile(empty, counting));
    // Neither call may take a draw from the random source.
    EXPECT_EQ(counting.draws, 0);
}

TEST(SoundCues, waveNamesFromTheListStayInTheSoundFolder)
{
    SoundCueList cues;
    cues.folder = QStringLiteral("/srv/音フォルダ/");
    // With false, ".wav" is appended to the name from the list. With true, the given name is kept
    // as it is.
    EXPECT_EQ(cues.wavePath(QStringLiteral("ピンポン"), false), QStringLiteral("/srv/音フォルダ/ピンポン.wav"));
    EXPECT_EQ(cues.wavePath(QStringLiteral("合格.wav"), true), QStringLiteral("/srv/音フォルダ/合格.wav"));
    QString why;
    // A relative name that climbs out of the folder with backslashes is refused, and a reason is
    // given. An absolute path is refused too.
    EXPECT_FALSE(cues.wavePath(QStringLiteral("..\\..\\etc\\x"), false, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(cues.wavePath(QStringLiteral("/tmp/x"), false));
}

} // namespace
