// The catalogue screen's rules without a display: loading (whole, missing, cut short,
// beyond what the screen holds), the owner labels and marks, the eligible-file rule, the filter,
// adding and deleting, the bytes "記録" writes, and the save that never loses a catalogue nor
// another PC's save.
#include "casenames.h"
#include "datafiles.h"

#include "fieldfile/cp932.h"
#include "worksheet/catalogueeditor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

using namespace kz;

namespace {

// The end mark closing each content's worksheets, as written in the catalogue.
const QString kEnd = QStringLiteral("＊＊＊＊＊");

// The catalogue is kept in code page 932, so every expected byte string goes through this encoder.
QByteArray cp(const QString& s)
{
    return cp932::encode(s);
}

// Every value quoted on a line of its own with CR LF, in code page 932.
QByteArray quotedLines(const QStringList& values)
{
    // This is the exact form fileBytes writes, so a test can compare a save with what it expects
    // byte for byte.
    QString s;
    for (const QString& v : values)
        s += u'"' + v + QStringLiteral("\"\r\n");
    return cp(s);
}

// A read result built from bytes in memory, with the stamp computed from those bytes, in the form
// load takes from readCatalogueFile.
CatalogueRead readOf(const QByteArray& bytes)
{
    CatalogueRead r;
    r.bytes = bytes;
    r.stamp = FileStamp::of(bytes, {});
    return r;
}

// Owners for the school 12345. The number at the end of a worksheet's prefix picks the roster
// name: 12345-0012 is 山田 太郎, 0007 is 森 and 0003 is 長谷川, and 0099, with no name, shows as ？？？.
Roster classRoster()
{
    Roster roster;
    roster.names[12] = QStringLiteral("山田 太郎").leftJustified(20, u' ');
    roster.names[7] = QStringLiteral("森").leftJustified(20, u' ');
    roster.names[3] = QStringLiteral("長谷川　由美子").leftJustified(20, u' ');
    return roster;
}

// Ten names, of which five pass fileListTakes: the four 12345 worksheets and 54321-0003川.txt. The
// provisional name, the two 目次 names, the picture and the upper-case .TXT are left out.
const QStringList kFolder = {
    QStringLiteral("12345-0003川と平野.txt"), QStringLiteral("12345-0007日本の川.txt"),
    QStringLiteral("12345-0012地図.txt"),     QStringLiteral("12345-0099山.txt"),
    QStringLiteral("54321-0003川.txt"),       QStringLiteral("ABCDE（仮）.txt"),
    QStringLiteral("関連図目次.txt"),         QStringLiteral("目次のメモ.txt"),
    QStringLiteral("地図.bmp"),               QStringLiteral("12345-0012地図.TXT"),
};

// An editor of the school 12345 over a catalogue of two contents.
struct Loaded {
    CatalogueEditor e;
    // Owners are set before load so the rows carry labels. The default catalogue is 地理 with 日本,
    // holding the school's own 地図 and another school's 川, and 世界 with no worksheets.
    explicit Loaded(const QStringList& values = {QStringLiteral("地理"), QStringLiteral("日本"),
                                                 QStringLiteral("12345-0012地図.txt"), QStringLiteral("54321-0003川.txt"), kEnd,
                                                 QStringLiteral("世界"), kEnd},
                    const QStringList& folder = kFolder)
    {
        e.setOwners(QStringLiteral("12345"), classRoster());
        e.load(readOf(quotedLines(values)), folder);
    }
};

} // namespace

// load reads the title and two contents from this loose form without counting it a change.
// fileBytes then writes each field quoted on its own CR LF line.
TEST(CatalogueEditorLoad, readsAnySeparatorsAndSavesEveryFieldQuotedOnItsOwnLine)
{
    CatalogueEditor e;
    e.setOwners(QStringLiteral("12345"), classRoster());
    // Commas, blank lines, unquoted tokens with blanks, LF line ends, no final line end.
    e.load(readOf(cp(QStringLiteral("地理ﾎﾟｲﾝﾄ,\"日本\"\n\n  12345-0012地図.txt  ,\"54321-0003川.txt\",＊＊＊＊＊\n世界,＊＊＊＊＊"))),
           {});
    EXPECT_EQ(e.loadState(), CatalogueEditor::LoadState::Whole);
    EXPECT_TRUE(e.loadNote().isEmpty());
    EXPECT_EQ(e.title(), QStringLiteral("地理ﾎﾟｲﾝﾄ"));
    EXPECT_EQ(e.programRows(), (QStringList{QStringLiteral("日本"), QStringLiteral("世界")}));
    EXPECT_FALSE(e.changed());
    QString error;
    const auto bytes = e.fileBytes(&error);
    ASSERT_TRUE(bytes) << error.toStdString();
    EXPECT_EQ(*bytes, quotedLines({QStringLiteral("地理ﾎﾟｲﾝﾄ"), QStringLiteral("日本"), QStringLiteral("12345-0012地図.txt"),
                                   QStringLiteral("54321-0003川.txt"), kEnd, QStringLiteral("世界"), kEnd}));
}

TEST(CatalogueEditorLoad, aContentWithoutWorksheetsLoadsAndSavesAsTitleNameMarker)
{
    Loaded l({QStringLiteral("社会"), QStringLiteral("江戸時代"), kEnd});
    ASSERT_EQ(l.e.contents().size(), 1);
    EXPECT_TRUE(l.e.contents()[0].worksheets.isEmpty());
    EXPECT_EQ(l.e.currentContent(), 1);
    // A content without worksheets leaves nothing selected: level row -1 and an empty file name.
    EXPECT_EQ(l.e.levelRow(), -1);
    EXPECT_TRUE(l.e.selectedFile().isEmpty());
    EXPECT_EQ(*l.e.fileBytes(nullptr), quotedLines({QStringLiteral("社会"), QStringLiteral("江戸時代"), kEnd}));
}

TEST(CatalogueEditorLoad, selectsTheFirstContentAndItsFirstWorksheet)
{
    Loaded l;
    EXPECT_EQ(l.e.currentContent(), 1);
    EXPECT_EQ(l.e.currentContentName(), QStringLiteral("日本"));
    EXPECT_EQ(l.e.levelRow(), 0);
    EXPECT_EQ(l.e.selectedFile(), QStringLiteral("12345-0012地図.txt"));
    EXPECT_EQ(l.e.activeList(), CatalogueEditor::ListSide::Levels);
    // A level row is the owner label, a * and the file name without .txt. A file of another
    // school, 54321 here, is labelled 他塾.
    EXPECT_EQ(l.e.levelRows(), (QStringList{QStringLiteral("山田 太郎*12345-0012地図"), QStringLiteral("他塾　　　*54321-0003川")}));
}

TEST(CatalogueEditorLoad, aMissingCatalogueIsAnEmptyOneTitledChiriPointThatSavingCreates)
{
    CatalogueEditor e;
    e.load(CatalogueRead{}, kFolder);
    EXPECT_EQ(e.loadState(), CatalogueEditor::LoadState::Missing);
    EXPECT_TRUE(e.loadNote().contains(QStringLiteral("ありません")));
    // Nothing was there to lose, so saving is not said to drop anything, and the save writes the
    // fallback title alone.
    EXPECT_FALSE(e.savingDropsUnreadPart());
    EXPECT_EQ(e.title(), QStringLiteral("地理ﾎﾟｲﾝﾄ"));
    EXPECT_TRUE(e.contents().isEmpty());
    EXPECT_EQ(e.currentContent(), 0);
    EXPECT_EQ(*e.fileBytes(nullptr), quotedLines({QStringLiteral("地理ﾎﾟｲﾝﾄ")}));
}

TEST(CatalogueEditorLoad, anEmptyTitleFallsBackToChiriPointAndIsWrittenBack)
{
    Loaded l({QString(), QStringLiteral("日本"), kEnd});
    EXPECT_EQ(l.e.title(), QStringLiteral("地理ﾎﾟｲﾝﾄ"));
    // The fallback title replaces the empty one without counting as a change, and the save writes
    // it.
    EXPECT_FALSE(l.e.changed());
    EXPECT_EQ(*l.e.fileBytes(nullptr), quotedLines({QStringLiteral("地理ﾎﾟｲﾝﾄ"), QStringLiteral("日本"), kEnd}));
}

TEST(CatalogueEditorLoad, aCatalogueCutShortKeepsWhatWasReadAndSavingClosesIt)
{
    Loaded l({QStringLiteral("地理"), QStringLiteral("日本"), QStringLiteral("12345-0012地図.txt"), kEnd,
              QStringLiteral("世界"), QStringLiteral("54321-0003川.txt")});
    // 世界 lacks its end mark: load keeps its one worksheet and names it in the note, and the save
    // adds the mark.
    EXPECT_EQ(l.e.loadState(), CatalogueEditor::LoadState::CutShort);
    EXPECT_TRUE(l.e.loadNote().contains(QStringLiteral("世界"))) << l.e.loadNote().toStdString();
    EXPECT_FALSE(l.e.savingDropsUnreadPart()); // nothing unread: the marker is added
    ASSERT_EQ(l.e.contents().size(), 2);
    EXPECT_EQ(l.e.contents()[1].worksheets.size(), 1);
    EXPECT_EQ(*l.e.fileBytes(nullptr),
              quotedLines({QStringLiteral("地理"), QStringLiteral("日本"), QStringLiteral("12345-0012地図.txt"), kEnd,
                           QStringLiteral("世界"), QStringLiteral("54321-0003川.txt"), kEnd}));

    // Only a title: no contents, nothing cut.
    Loaded title({QStringLiteral("地理")});
    EXPECT_EQ(title.e.loadState(), CatalogueEditor::LoadState::Whole);
    EXPECT_TRUE(title.e.contents().isEmpty());
    // An empty file: the fallback title.
    CatalogueEditor empty;
    empty.load(readOf(QByteArray()), {});
    EXPECT_EQ(empty.title(), QStringLiteral("地理ﾎﾟｲﾝﾄ"));
}

TEST(CatalogueEditorLoad, anUnreadableCharacterEndsTheLoadThereAndSavingWouldDropTheRest)
{
    QByteArray bytes = quotedLines({QStringLiteral("地理"), QStringLiteral("日本"), QStringLiteral("12345-0012地図.txt"), kEnd});
    bytes += "\"\x81\x20\"\r\n"; // a lead byte without its trail byte
    bytes += quotedLines({kEnd});
    CatalogueEditor e;
    e.load(readOf(bytes), {});
    // The bad field is on the fifth line. What came before it is kept, but the end mark after it
    // is never read, so a save would drop that part.
    EXPECT_EQ(e.loadState(), CatalogueEditor::LoadState::PartlyRead);
    EXPECT_TRUE(e.loadNote().contains(QStringLiteral("5行目"))) << e.loadNote().toStdString();
    EXPECT_TRUE(e.savingDropsUnreadPart());
    ASSERT_GE(e.contents().size(), 1);
    EXPECT_EQ(e.contents()[0].worksheets.size(), 1);
}

TEST(CatalogueEditorLoad, holdsAHundredContentsOfNinetyNineWorksheets)
{
    QStringList many{QStringLiteral("地理")};
    for (int i = 1; i <= 101; ++i)
        many << QStringLiteral("内容%1").arg(i) << kEnd;
    // 101 contents against the limit of kMaxContents: the rest is left unread, so a save would
    // lose it.
    Loaded contents(many);
    EXPECT_EQ(contents.e.contents().size(), CatalogueEditor::kMaxContents);
    EXPECT_EQ(contents.e.loadState(), CatalogueEditor::LoadState::PartlyRead);
    EXPECT_TRUE(contents.e.savingDropsUnreadPart());

    QStringList long_{QStringLiteral("地理"), QStringLiteral("長い")};
    for (int i = 1; i <= 100; ++i)
        long_ << QStringLiteral("12345-0012問題%1.txt").arg(i);
    long_ << kEnd;
    // One content with 100 worksheets: only kMaxWorksheets are kept, and the note names 長い.
    Loaded sheets(long_);
    ASSERT_EQ(sheets.e.contents().size(), 1);
    EXPECT_EQ(sheets.e.contents()[0].worksheets.size(), CatalogueEditor::kMaxWorksheets);
    EXPECT_EQ(sheets.e.loadState(), CatalogueEditor::LoadState::PartlyRead);
    EXPECT_TRUE(sheets.e.loadNote().contains(QStringLiteral("長い")));
}

TEST(CatalogueEditorLoad, anUnreadableFileIsSaidAndNotReplaced)
{
    CatalogueRead r;
    r.unreadable = true;
    r.error = QStringLiteral("Permission denied");
    // An existing file that cannot be read: the note carries the system's error, and saving would
    // replace what was never read.
    r.stamp.exists = true;
    CatalogueEditor e;
    e.load(r, {});
    EXPECT_EQ(e.loadState(), CatalogueEditor::LoadState::Unreadable);
    EXPECT_TRUE(e.loadNote().contains(QStringLiteral("Permission denied")));
    EXPECT_TRUE(e.savingDropsUnreadPart());
}

// The file list's rule.
struct EligibleCase {
    const char* name;
    const char* file;
    bool listed;
};
// Each case pairs a test name and a file name with whether the file list takes it.
class FileListRule : public testing::TestWithParam<EligibleCase> {};
// Among the cases, a name ending in txt without a dot is taken, .TXT in upper case is not, and
// names holding 関連図 or 目次 are never listed.
TEST_P(FileListRule, takesTxtFilesThatAreNotProvisionalNorTheCatalogue)
{
    EXPECT_EQ(fileListTakes(QString::fromUtf8(GetParam().file)), GetParam().listed);
}
INSTANTIATE_TEST_SUITE_P(Cases, FileListRule,
                         testing::Values(EligibleCase{"aWorksheet", "12345-0012地図.txt", true},
                                         EligibleCase{"anotherSchools", "54321-0003川.txt", true},
                                         EligibleCase{"provisional", "12345-0012地図（仮）.txt", false},
                                         EligibleCase{"theCatalogue", "関連図目次.txt", false},
                                         EligibleCase{"theBackup", "関連図目次（前回分）.txt", false},
                                         EligibleCase{"theLock", "関連図目次.lock", false},
                                         EligibleCase{"kanrenzu", "関連図の説明.txt", false},
                                         EligibleCase{"mokuji", "目次2.txt", false},
                                         EligibleCase{"aPicture", "地図.bmp", false},
                                         EligibleCase{"upperCase", "12345-0012地図.TXT", false},
                                         EligibleCase{"txtWithoutDot", "メモtxt", true}),
                         kz::test::ByName());

TEST(CatalogueEditorFiles, listsTheEligibleFilesInOrderWithMarksAndLabels)
{
    Loaded l;
    EXPECT_EQ(l.e.fileRows(), (QStringList{
                                  QStringLiteral(" 長谷川　由*12345-0003川と平野"),
                                  QStringLiteral(" 森＊＊＊＊*12345-0007日本の川"),
                                  QStringLiteral("＊山田 太郎*12345-0012地図"),
                                  QStringLiteral(" ？？？　　*12345-0099山"),
                                  QStringLiteral("＊他塾　　　*54321-0003川"),
                              }));
    EXPECT_FALSE(l.e.filtered());
    EXPECT_EQ(l.e.fileRow(), -1);
}

TEST(CatalogueEditorFiles, theDataFolderListingIsByNameAndFilesOnly)
{
    test::TestTree tree;
    tree.writeText(QStringLiteral("b.txt"), QStringLiteral("x"));
    tree.writeText(QStringLiteral("a.txt"), QStringLiteral("x"));
    tree.makeFolder(QStringLiteral("c.txt"));
    // The listing is sorted by name, with b.txt after a.txt although it was written first, and the
    // folder c.txt is left out. A folder that does not exist gives an empty list.
    EXPECT_EQ(dataFolderListing(tree.root()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_TRUE(dataFolderListing(tree.path(QStringLiteral("none"))).isEmpty());
}

TEST(CatalogueEditorFiles, theMarksFollowTheCatalogueAsLoadedNotUnsavedChanges)
{
    Loaded l;
    ASSERT_TRUE(l.e.selectFileRow(1)); // 日本の川, not in the catalogue
    ASSERT_TRUE(l.e.addLevel().done);
    // Rebuilt after 日本の川 is added, its row is still unmarked: the marks come from the catalogue as
    // loaded, not from the screen's copy.
    l.e.rebuildFileList(kFolder);
    EXPECT_FALSE(l.e.files()[1].marked);
    EXPECT_TRUE(l.e.files()[1].row.startsWith(u' '));
    // Once saved, the catalogue as saved is the one the marks follow.
    l.e.saved(FileStamp::of(*l.e.fileBytes(nullptr), {}));
    EXPECT_TRUE(l.e.files()[1].marked);
    EXPECT_TRUE(l.e.files()[1].row.startsWith(QStringLiteral("＊")));
    EXPECT_FALSE(l.e.changed());
}

TEST(CatalogueEditorFiles, filteringKeepsTheRowsWithTheTextAndRestoringBringsAllBack)
{
    Loaded l;
    l.e.filter(QStringLiteral("川"));
    EXPECT_TRUE(l.e.filtered());
    EXPECT_EQ(l.e.fileRows(), (QStringList{QStringLiteral(" 長谷川　由*12345-0003川と平野"), QStringLiteral(" 森＊＊＊＊*12345-0007日本の川"),
                                           QStringLiteral("＊他塾　　　*54321-0003川")}));
    // The filter looks at the whole row: the marks and labels too.
    l.e.filter(QStringLiteral("＊他塾"));
    EXPECT_EQ(l.e.fileRows().size(), 1);
    // Rebuilding the list clears the filter and shows all five rows again.
    l.e.rebuildFileList(kFolder);
    EXPECT_FALSE(l.e.filtered());
    EXPECT_EQ(l.e.fileRows().size(), 5);
    // An empty text removes nothing, but the list counts as filtered ("戻す" shows).
    l.e.filter(QString());
    EXPECT_TRUE(l.e.filtered());
    EXPECT_EQ(l.e.fileRows().size(), 5);
    l.e.filter(QStringLiteral("海"));
    EXPECT_TRUE(l.e.fileRows().isEmpty());
}

TEST(CatalogueEditorSelect, aRowGivesItsRealFileNameAndTheListItCameFrom)
{
    Loaded l;
    // Row 4 is 54321-0003川. The selection gives the file name back with .txt and records that it
    // came from the file list.
    ASSERT_TRUE(l.e.selectFileRow(4));
    EXPECT_EQ(l.e.selectedFile(), QStringLiteral("54321-0003川.txt"));
    EXPECT_EQ(l.e.activeList(), CatalogueEditor::ListSide::Files);
    EXPECT_EQ(l.e.fileRow(), 4);
    ASSERT_TRUE(l.e.selectLevelRow(1));
    EXPECT_EQ(l.e.selectedFile(), QStringLiteral("54321-0003川.txt"));
    EXPECT_EQ(l.e.activeList(), CatalogueEditor::ListSide::Levels);
    // These are out of range: level row 2 of two rows, file row 5 of five rows, and -1; each is
    // refused.
    EXPECT_FALSE(l.e.selectLevelRow(2));
    EXPECT_FALSE(l.e.selectFileRow(5));
    EXPECT_FALSE(l.e.selectFileRow(-1));

    // A content: its worksheets, the first selected; none when it has none.
    ASSERT_TRUE(l.e.selectContent(2));
    EXPECT_TRUE(l.e.levelRows().isEmpty());
    EXPECT_EQ(l.e.levelRow(), -1);
    // Contents count from 1: 3 is past the two and 0 is before the first, and a refusal keeps
    // content 2.
    EXPECT_FALSE(l.e.selectContent(3));
    EXPECT_FALSE(l.e.selectContent(0));
    EXPECT_EQ(l.e.currentContent(), 2);
}

TEST(CatalogueEditorSelect, anEntryNotEndingInTxtIsShownAsItIsAndSavedUnchanged)
{
    Loaded l({QStringLiteral("地理"), QStringLiteral("日本"), QStringLiteral("手書きのメモ"), QStringLiteral("12345-0012地図.txt"), kEnd});
    // 手書きのメモ has no .txt, so it is neither labelled nor cut, and it is written back exactly.
    EXPECT_EQ(l.e.levelRows(), (QStringList{QStringLiteral("手書きのメモ"), QStringLiteral("山田 太郎*12345-0012地図")}));
    EXPECT_EQ(l.e.selectedFile(), QStringLiteral("手書きのメモ"));
    EXPECT_EQ(*l.e.fileBytes(nullptr), quotedLines({QStringLiteral("地理"), QStringLiteral("日本"), QStringLiteral("手書きのメモ"),
                                                    QStringLiteral("12345-0012地図.txt"), kEnd}));
}

TEST(CatalogueEditorEdit, addingAProgramAppendsItEmptyAndSelectsIt)
{
    Loaded l;
    // A new content goes last, as number 3, with no worksheets, and the save ends with its name
    // and the end mark.
    const CatalogueEditor::Outcome out = l.e.addContent(QStringLiteral("江戸時代"));
    EXPECT_TRUE(out.done);
    EXPECT_TRUE(out.message.isEmpty());
    EXPECT_EQ(l.e.programRows().last(), QStringLiteral("江戸時代"));
    EXPECT_EQ(l.e.currentContent(), 3);
    EXPECT_TRUE(l.e.levelRows().isEmpty());
    EXPECT_TRUE(l.e.changed());
    EXPECT_TRUE(l.e.fileBytes(nullptr)->endsWith(quotedLines({QStringLiteral("江戸時代"), kEnd})));
}

// A refused content name, with the name the case is reported under.
struct RefusedName {
    const char* name;
    const char16_t* programName;
};
class RefusedProgramNames : public testing::TestWithParam<RefusedName> {};
// Each name is refused with a message and leaves the two contents unchanged. The cases are: empty,
// only blanks of either width, holding a quote, the end mark itself, and a character code page 932
// cannot hold.
TEST_P(RefusedProgramNames, areRefusedWithAReason)
{
    Loaded l;
    const CatalogueEditor::Outcome out = l.e.addContent(QString::fromUtf16(GetParam().programName));
    EXPECT_FALSE(out.done);
    EXPECT_FALSE(out.message.isEmpty());
    EXPECT_EQ(l.e.contents().size(), 2);
    EXPECT_FALSE(l.e.changed());
}
INSTANTIATE_TEST_SUITE_P(Cases, RefusedProgramNames,
                         testing::Values(RefusedName{"empty", u""}, RefusedName{"blanks", u"  　"},
                                         RefusedName{"aQuote", u"江戸\"時代"}, RefusedName{"theMarker", u"＊＊＊＊＊"},
                                         RefusedName{"notShiftJis", u"𠮷野家"}),
                         kz::test::ByName());

TEST(CatalogueEditorEdit, programsBeyondThirtyAreAddedWithAWarningAndAHundredIsTheLimit)
{
    QStringList values{QStringLiteral("地理")};
    // Thirty contents are loaded. The thirty-first is added with a warning that names 30, and once
    // kMaxContents is reached the next is refused with 100 in the message.
    for (int i = 1; i <= 30; ++i)
        values << QStringLiteral("内容%1").arg(i) << kEnd;
    Loaded l(values);
    CatalogueEditor::Outcome out = l.e.addContent(QStringLiteral("三十一"));
    EXPECT_TRUE(out.done);
    EXPECT_TRUE(out.message.contains(QStringLiteral("30"))) << out.message.toStdString();
    while (l.e.contents().size() < CatalogueEditor::kMaxContents)
        ASSERT_TRUE(l.e.addContent(QStringLiteral("x")).done);
    out = l.e.addContent(QStringLiteral("百一"));
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(out.message.contains(QStringLiteral("100")));
}

TEST(CatalogueEditorEdit, addingALevelAppendsTheSelectedFileAndSelectsTheFirstRow)
{
    Loaded l;
    ASSERT_TRUE(l.e.selectFileRow(1));
    // The selected file goes to the end of the current content's worksheets. The selection then
    // moves to level row 0, so selectedFile is the first row's.
    EXPECT_TRUE(l.e.addLevel().done);
    EXPECT_EQ(l.e.levelRows().last(), QStringLiteral("森＊＊＊＊*12345-0007日本の川"));
    EXPECT_EQ(l.e.levelRow(), 0);
    EXPECT_EQ(l.e.selectedFile(), QStringLiteral("12345-0012地図.txt")); // the first row's
    // The same file may be added twice.
    ASSERT_TRUE(l.e.selectFileRow(1));
    EXPECT_TRUE(l.e.addLevel().done);
    EXPECT_EQ(l.e.levelRows().size(), 4);
    EXPECT_EQ(l.e.contents()[0].worksheets[3].fileName, QStringLiteral("12345-0007日本の川.txt"));
    // A level row can be added too (what "レベル追加" adds is the selected name).
    ASSERT_TRUE(l.e.selectLevelRow(1));
    EXPECT_TRUE(l.e.addLevel().done);
    EXPECT_EQ(l.e.contents()[0].worksheets[4].fileName, QStringLiteral("54321-0003川.txt"));
}

TEST(CatalogueEditorEdit, addingALevelNeedsAContentAndASelectedFile)
{
    CatalogueEditor e;
    e.load(CatalogueRead{}, kFolder);
    // A missing catalogue has no content, so a selected file has nowhere to go until addContent
    // makes one.
    ASSERT_TRUE(e.selectFileRow(0));
    CatalogueEditor::Outcome out = e.addLevel();
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(out.message.contains(QStringLiteral("プログラム")));
    ASSERT_TRUE(e.addContent(QStringLiteral("新しい")).done);
    EXPECT_TRUE(e.addLevel().done);

    Loaded l({QStringLiteral("地理"), QStringLiteral("日本"), kEnd});
    out = l.e.addLevel(); // nothing selected yet
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(out.message.contains(QStringLiteral("ファイル一覧")));
}

TEST(CatalogueEditorEdit, aNameLeadingOutOfTheDataFolderIsNeverAdded)
{
    Loaded l({QStringLiteral("地理"), QStringLiteral("日本"), QStringLiteral("..\\..\\新名簿.txt"), kEnd});
    // A loaded name leading out of the folder is kept and can be selected; only adding it as a
    // level is refused, with a message containing 外.
    EXPECT_EQ(l.e.selectedFile(), QStringLiteral("..\\..\\新名簿.txt"));
    const CatalogueEditor::Outcome out = l.e.addLevel();
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(out.message.contains(QStringLiteral("外"))) << out.message.toStdString();
}

TEST(CatalogueEditorEdit, anEighteenthWorksheetIsRefusedBecauseAContentHasAtMost35Levels)
{
    Loaded l({QStringLiteral("地理"), QStringLiteral("日本"), kEnd});
    // Row 0, 12345-0003川と平野, is added seventeen times without a message. The eighteenth is refused
    // with 17 in the message, and the list stays at 17.
    for (int i = 1; i <= 17; ++i) {
        ASSERT_TRUE(l.e.selectFileRow(0));
        const CatalogueEditor::Outcome out = l.e.addLevel();
        ASSERT_TRUE(out.done && out.message.isEmpty()) << i;
    }
    ASSERT_TRUE(l.e.selectFileRow(0));
    const CatalogueEditor::Outcome out = l.e.addLevel();
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(out.message.contains(QStringLiteral("17"))) << out.message.toStdString();
    EXPECT_EQ(l.e.contents()[0].worksheets.size(), 17);
}

TEST(CatalogueEditorEdit, aWorksheetTakingLevelsWithRecordsIsToldAndCanBeAddedAsANewLevel)
{
    // 日本: 地図 (levels 1-2) and the other school's 川 (levels 3-4); 川 is deleted.
    Loaded l;
    ASSERT_TRUE(l.e.selectContent(1));
    ASSERT_TRUE(l.e.deleteLast().done);
    ASSERT_TRUE(l.e.selectFileRow(1)); // 日本の川
    EXPECT_FALSE(l.e.levelReuse({1, 2})) << "levels 3-4 have no records";

    // Level 4 has records. The answer names 3 as the first level taken and 川 as the file there
    // before. It offers level 5, the first after the four levels the catalogue had, for adding the
    // worksheet as new.
    std::optional<CatalogueEditor::LevelReuse> reuse = l.e.levelReuse({1, 2, 4});
    ASSERT_TRUE(reuse);
    EXPECT_EQ(reuse->firstLevel, 3);
    EXPECT_EQ(reuse->previousFile, QStringLiteral("54321-0003川.txt"));
    EXPECT_TRUE(reuse->canAddAsNew);
    EXPECT_EQ(reuse->newFirstLevel, 5);
    const CatalogueEditor::Question question = l.e.levelReuseQuestion(*reuse);
    EXPECT_TRUE(question.text.contains(QStringLiteral("レベル3・4には成績の記録があります（前は「54321-0003川.txt」")))
        << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(QStringLiteral("レベル5・6に追加します")));
    EXPECT_EQ(question.choices, (QStringList{QStringLiteral("記録を引き継いで追加"),
                                             QStringLiteral("新しいレベルとして追加"), QStringLiteral("やめる")}));
    // Records also at level 5, beyond what the catalogue had: no free place to add it as new.
    EXPECT_FALSE(l.e.levelReuse({3, 5})->canAddAsNew);
    EXPECT_EQ(l.e.levelReuseQuestion(*l.e.levelReuse({3, 5})).choices,
              (QStringList{QStringLiteral("記録を引き継いで追加"), QStringLiteral("やめる")}));
    // Without a free place, addLevelAsNew refuses as well.
    EXPECT_FALSE(l.e.addLevelAsNew({3, 5}).done);

    // As a new level: 川 comes back at levels 3-4, 日本の川 takes 5-6.
    ASSERT_TRUE(l.e.addLevelAsNew({1, 2, 4}).done);
    QStringList files;
    for (const CatalogueEditor::Worksheet& w : l.e.contents()[0].worksheets)
        files << w.fileName;
    EXPECT_EQ(files, (QStringList{QStringLiteral("12345-0012地図.txt"), QStringLiteral("54321-0003川.txt"),
                                  QStringLiteral("12345-0007日本の川.txt")}));

    // The deleted worksheet put back in its own place takes back its own records: nothing to ask.
    Loaded again;
    ASSERT_TRUE(again.e.deleteLast().done);
    ASSERT_TRUE(again.e.selectFileRow(4)); // 54321-0003川
    EXPECT_FALSE(again.e.levelReuse({3, 4}));
}

TEST(CatalogueEditorEdit, deletingTheLastStopsAtZeroAndSelectsTheFirstRow)
{
    Loaded l;
    // deleteLast removes the last worksheet of the current content and selects row 0, or -1 once
    // none is left; a third call finds nothing and is refused.
    ASSERT_TRUE(l.e.selectLevelRow(1));
    EXPECT_TRUE(l.e.deleteLast().done);
    EXPECT_EQ(l.e.levelRows(), QStringList{QStringLiteral("山田 太郎*12345-0012地図")});
    EXPECT_EQ(l.e.levelRow(), 0);
    EXPECT_TRUE(l.e.changed());
    EXPECT_TRUE(l.e.deleteLast().done);
    EXPECT_TRUE(l.e.levelRows().isEmpty());
    EXPECT_EQ(l.e.levelRow(), -1);
    const CatalogueEditor::Outcome out = l.e.deleteLast();
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(l.e.contents()[0].worksheets.isEmpty());
    // Only the screen's copy changed; adding the two back is no change at all.
    ASSERT_TRUE(l.e.selectFileRow(2));
    ASSERT_TRUE(l.e.addLevel().done);
    ASSERT_TRUE(l.e.selectFileRow(4));
    ASSERT_TRUE(l.e.addLevel().done);
    // changed compares the contents with the catalogue as loaded, so putting 地図 (file row 2) and 川
    // (row 4) back in order clears it.
    EXPECT_FALSE(l.e.changed());

    // An editor with no content refuses deleteLast and says why.
    CatalogueEditor none;
    none.load(CatalogueRead{}, {});
    EXPECT_FALSE(none.deleteLast().done);
    EXPECT_FALSE(none.deleteLast().message.isEmpty());
}

TEST(CatalogueEditorSave, aValueThatCannotBeWrittenQuotedStopsTheSave)
{
    // An unquoted token may hold a quote.
    CatalogueEditor e;
    // Read from an unquoted token, ab"c.txt loads, but no quoted field can hold its quote.
    // fileBytes gives nothing, and the error names the value.
    e.load(readOf(cp(QStringLiteral("地理\n日本\nab\"c.txt\n＊＊＊＊＊\n"))), {});
    QString error;
    EXPECT_FALSE(e.fileBytes(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("ab\"c.txt"))) << error.toStdString();
}

// ---- "記録": the file, the backup and the comparison with what was loaded ----

namespace {

// A lock that lets every save through at once (the platform's lock is tested with the platform).
struct OpenLock : CatalogueLock {
    Status answer = Status::Ok;
    int held = 0;
    // hold answers Busy or Failed without running the work when answer says so, putting busy in
    // the error. Otherwise it runs the work at once and counts the hold in held.
    Status hold(const QString&, const std::function<void()>& work, QString* error) override
    {
        if (answer != Status::Ok) {
            if (error)
                *error = QStringLiteral("busy");
            return answer;
        }
        ++held;
        work();
        return Status::Ok;
    }
};

struct SaveTree {
    test::TestTree tree;
    CatalogueFiles files;
    OpenLock lock;
    SaveTree() { files = CatalogueFiles::inFolder(tree.root()); }
    QByteArray bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    void write(const QString& path, const QByteArray& b) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
};

// kOld is the catalogue as loaded, kMine is this PC's save and kOther is the save of another PC.
const QByteArray kOld = quotedLines({QStringLiteral("地理"), QStringLiteral("日本"), kEnd});
const QByteArray kMine = quotedLines({QStringLiteral("地理"), QStringLiteral("日本"), QStringLiteral("12345-0012地図.txt"), kEnd});
const QByteArray kOther = quotedLines({QStringLiteral("地理"), QStringLiteral("世界"), kEnd});

} // namespace

TEST(CatalogueSaveFile, theFilesLieInTheDataFolderUnderNamesTheFileListNeverShows)
{
    AppPaths paths;
    paths.dataFolder = QStringLiteral("/s/関連図/data/");
    // The three paths are the data folder followed by the names, and neither the backup name nor
    // the lock name passes fileListTakes.
    const CatalogueFiles f = CatalogueFiles::in(paths);
    EXPECT_EQ(f.catalogue, QStringLiteral("/s/関連図/data/関連図目次.txt"));
    EXPECT_EQ(f.backup, QStringLiteral("/s/関連図/data/関連図目次（前回分）.txt"));
    EXPECT_EQ(f.lock, QStringLiteral("/s/関連図/data/関連図目次.lock"));
    EXPECT_FALSE(fileListTakes(CatalogueFiles::backupName()));
    EXPECT_FALSE(fileListTakes(CatalogueFiles::lockName()));
}

TEST(CatalogueSaveFile, replacesTheCatalogueAndKeepsTheOldOneAsTheBackup)
{
    SaveTree t;
    t.write(t.files.catalogue, kOld);
    const CatalogueRead loaded = readCatalogueFile(t.files.catalogue);
    ASSERT_TRUE(loaded.bytes);
    // The save is checked against the stamp taken at the load. With no change in between, the new
    // bytes replace the file, the old bytes go to the backup, and the lock is held once.
    const CatalogueSave s = saveCatalogueFile(kMine, t.files, loaded.stamp, false, t.lock);
    ASSERT_EQ(s.status, CatalogueSave::Status::Saved) << s.error.toStdString();
    EXPECT_EQ(t.bytes(t.files.catalogue), kMine);
    EXPECT_EQ(t.bytes(t.files.backup), kOld);
    EXPECT_EQ(t.lock.held, 1);
    // The stamp of what was saved: saving again from it is no conflict.
    EXPECT_TRUE(s.stamp.sameContentAs(readCatalogueFile(t.files.catalogue).stamp));
    // Saving again from the returned stamp succeeds, and the backup then holds kMine, the
    // catalogue as it was before this save.
    const CatalogueSave again = saveCatalogueFile(kOld, t.files, s.stamp, false, t.lock);
    EXPECT_EQ(again.status, CatalogueSave::Status::Saved);
    EXPECT_EQ(t.bytes(t.files.backup), kMine);
}

TEST(CatalogueSaveFile, aMissingCatalogueIsCreatedWithoutABackup)
{
    SaveTree t;
    const CatalogueRead loaded = readCatalogueFile(t.files.catalogue);
    EXPECT_FALSE(loaded.bytes);
    EXPECT_FALSE(loaded.unreadable);
    // A file missing at the load and still missing is no conflict: the catalogue is created and no
    // backup is written.
    const CatalogueSave s = saveCatalogueFile(kMine, t.files, loaded.stamp, false, t.lock);
    ASSERT_EQ(s.status, CatalogueSave::Status::Saved);
    EXPECT_EQ(t.bytes(t.files.catalogue), kMine);
    EXPECT_FALSE(QFile::exists(t.files.backup));
}

TEST(CatalogueSaveFile, anotherPcsSaveAfterTheLoadIsNeverOverwrittenUnlessChosen)
{
    SaveTree t;
    t.write(t.files.catalogue, kOld);
    const FileStamp loaded = readCatalogueFile(t.files.catalogue).stamp;
    t.write(t.files.catalogue, kOther); // the other PC's "記録"
    // The file changed after the load, so the save is refused. The returned stamp describes the
    // file now there, with kOther's size, and neither the catalogue nor a backup is written.
    CatalogueSave s = saveCatalogueFile(kMine, t.files, loaded, false, t.lock);
    EXPECT_EQ(s.status, CatalogueSave::Status::ChangedElsewhere);
    EXPECT_TRUE(s.stamp.exists);
    EXPECT_EQ(s.stamp.size, kOther.size());
    EXPECT_EQ(t.bytes(t.files.catalogue), kOther);
    EXPECT_FALSE(QFile::exists(t.files.backup));

    // Overwriting, chosen: the other PC's catalogue is the backup.
    s = saveCatalogueFile(kMine, t.files, loaded, true, t.lock);
    ASSERT_EQ(s.status, CatalogueSave::Status::Saved);
    EXPECT_EQ(t.bytes(t.files.catalogue), kMine);
    EXPECT_EQ(t.bytes(t.files.backup), kOther);
}

TEST(CatalogueSaveFile, theSameBytesSavedAgainElsewhereAreNoConflictButADeletionIs)
{
    SaveTree t;
    t.write(t.files.catalogue, kOld);
    const FileStamp loaded = readCatalogueFile(t.files.catalogue).stamp;
    t.write(t.files.catalogue, kOld);
    // Another PC writing the same bytes again leaves the content equal to the load's stamp, so the
    // save goes through.
    EXPECT_EQ(saveCatalogueFile(kMine, t.files, loaded, false, t.lock).status, CatalogueSave::Status::Saved);

    const FileStamp now = readCatalogueFile(t.files.catalogue).stamp;
    // Deleted after the load: a conflict, with a stamp that says no file exists.
    QFile::remove(t.files.catalogue);
    const CatalogueSave s = saveCatalogueFile(kOld, t.files, now, false, t.lock);
    EXPECT_EQ(s.status, CatalogueSave::Status::ChangedElsewhere);
    EXPECT_FALSE(s.stamp.exists);

    // A catalogue that was missing at the load and made since by another PC.
    SaveTree u;
    const FileStamp none = readCatalogueFile(u.files.catalogue).stamp;
    u.write(u.files.catalogue, kOther);
    // Missing at the load but there now: a conflict, and kOther stays.
    EXPECT_EQ(saveCatalogueFile(kMine, u.files, none, false, u.lock).status, CatalogueSave::Status::ChangedElsewhere);
    EXPECT_EQ(u.bytes(u.files.catalogue), kOther);
}

TEST(CatalogueSaveFile, aBusyLockOrAnUnwritableFolderWritesNothing)
{
    SaveTree t;
    t.write(t.files.catalogue, kOld);
    const FileStamp loaded = readCatalogueFile(t.files.catalogue).stamp;
    // The lock's Busy and Failed come back as the save's status, and the catalogue keeps kOld.
    t.lock.answer = CatalogueLock::Status::Busy;
    EXPECT_EQ(saveCatalogueFile(kMine, t.files, loaded, false, t.lock).status, CatalogueSave::Status::Busy);
    t.lock.answer = CatalogueLock::Status::Failed;
    EXPECT_EQ(saveCatalogueFile(kMine, t.files, loaded, false, t.lock).status, CatalogueSave::Status::Failed);
    EXPECT_EQ(t.bytes(t.files.catalogue), kOld);

    if (::geteuid() != 0) { // root writes anywhere
        t.lock.answer = CatalogueLock::Status::Ok;
        // Write permission is taken from the folder only for the save and given back right after
        // it, before the checks, so the temporary tree can still be written and removed.
        QFile::setPermissions(t.tree.root(), QFile::ReadOwner | QFile::ExeOwner);
        const CatalogueSave s = saveCatalogueFile(kMine, t.files, loaded, false, t.lock);
        QFile::setPermissions(t.tree.root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(s.status, CatalogueSave::Status::Failed);
        EXPECT_FALSE(s.error.isEmpty());
        EXPECT_EQ(t.bytes(t.files.catalogue), kOld);
    }
}

TEST(CatalogueSaveFile, aCatalogueThatCannotBeReadIsNeverReplaced)
{
    // Something by the catalogue's name that cannot be read as a file (also for root).
    SaveTree t;
    // A folder named 関連図目次.txt cannot be read as a file even by root, so the read reports
    // unreadable with an error.
    ASSERT_TRUE(QDir(t.tree.root()).mkdir(QStringLiteral("関連図目次.txt")));
    const CatalogueRead r = readCatalogueFile(t.files.catalogue);
    EXPECT_TRUE(r.unreadable);
    EXPECT_FALSE(r.bytes);
    EXPECT_FALSE(r.error.isEmpty());
    CatalogueEditor e;
    e.load(r, {});
    EXPECT_EQ(e.loadState(), CatalogueEditor::LoadState::Unreadable);
    // Even with overwrite asked for, the save fails with 読めない in the error, the folder stays, and
    // no backup is made.
    const CatalogueSave s = saveCatalogueFile(kMine, t.files, r.stamp, true, t.lock);
    EXPECT_EQ(s.status, CatalogueSave::Status::Failed);
    EXPECT_TRUE(s.error.contains(QStringLiteral("読めない"))) << s.error.toStdString();
    EXPECT_TRUE(QFileInfo(t.files.catalogue).isDir());
    EXPECT_FALSE(QFile::exists(t.files.backup));
}
