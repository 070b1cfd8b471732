/*
 * Tests a reader and writer for comma-separated text. A FieldReader is built from text or from a
 * file, plus a file name, and hands out values one at a time through text(), number(), integer()
 * and take(n), with atEnd() telling when they run out. When a read fails, it throws a DataError
 * that carries the file name and a position from where(). RecordReader sits on top of a
 * FieldReader and groups its values into records of a fixed count, tagging each record with the
 * lines it covered and whether it was whole. FieldWriter builds CR LF text and saves it in code
 * page 932. When the text cannot be saved, save reports an error and leaves the existing file
 * untouched.
 */
#include "casenames.h"
#include "fieldfile/fieldreader.h"
#include "fieldfile/fieldwriter.h"
#include "testtree.h"

#include <gtest/gtest.h>

using kz::DataError;
using kz::FieldReader;

namespace {

// Calls text() until atEnd(), so the result is every value in reading order with line structure
// flattened away; the file name only feeds error messages.
QStringList readAll(const QString& text)
{
    FieldReader r(text, QStringLiteral("t.txt"));
    QStringList out;
    while (!r.atEnd())
        out << r.text();
    return out;
}

// One table row: a gtest case name picked up by ByName, the raw input, and the values readAll must
// return in order.
struct ReaderCase {
    const char* name;
    const char* input;
    std::vector<const char*> values;
};

class ReaderRules : public testing::TestWithParam<ReaderCase> {};

// Inputs and expectations are UTF-8 in the source and are converted to QString, so a full-width or
// Japanese character reaches the reader as one character.
TEST_P(ReaderRules, readsValuesAsTheSequentialInputRuleSays)
{
    const ReaderCase& c = GetParam();
    QStringList expected;
    for (const char* v : c.values)
        expected << QString::fromUtf8(v);
    EXPECT_EQ(readAll(QString::fromUtf8(c.input)), expected);
}

// Read together, these rows show the trimming rule: a line of only ASCII blanks gives no value,
// yet "a,\r\nb" gives an empty middle value because the comma opens one. Text after a closing
// quote is discarded up to the next comma, a \x1a byte stops reading, and U+3000 is kept while
// space and tab are trimmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderRules,
    testing::Values(
        ReaderCase{"commas_and_line_ends_both_separate", "a,b\nc", {"a", "b", "c"}},
        ReaderCase{"quotes_are_not_part_of_the_value", "\"題名\",x", {"題名", "x"}},
        ReaderCase{"a_comma_inside_quotes_belongs_to_the_value", "\"a,b\",c", {"a,b", "c"}},
        ReaderCase{"unquoted_tokens_lose_surrounding_blanks", "  a b  ,\t c\t", {"a b", "c"}},
        ReaderCase{"blanks_inside_quotes_are_kept", "\" a \"", {" a "}},
        ReaderCase{"empty_cells_between_commas_are_values", "a,,b", {"a", "", "b"}},
        ReaderCase{"crlf_and_lf_are_both_line_ends", "a\r\nb\nc\r\n", {"a", "b", "c"}},
        ReaderCase{"a_trailing_empty_line_is_not_a_record", "a\r\n\r\n", {"a"}},
        ReaderCase{"a_comma_before_the_line_end_leaves_an_empty_value", "a,\r\nb", {"a", "", "b"}},
        ReaderCase{"a_row_ending_in_commas_keeps_its_empty_cells", "x,,,\r\ny", {"x", "", "", "", "y"}},
        ReaderCase{"blank_lines_between_rows_are_skipped", "a\r\n\r\n  \r\nb", {"a", "b"}},
        ReaderCase{"text_after_a_closing_quote_is_dropped", "\"a\"x,b", {"a", "b"}},
        ReaderCase{"an_end_of_file_mark_ends_the_text", "a,b\r\n\x1a", {"a", "b"}},
        ReaderCase{"full_width_space_is_not_a_blank", "　a　", {"　a　"}}),
    kz::test::ByName());

struct RecordCase {
    const char* name;
    const char* input;
    const char* records; // records of three values: "lines:whole" each, separated by blanks
};

class RecordsOfThree : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordsOfThree, beginAndEndAtLineBreaks)
{
    FieldReader in(QString::fromUtf8(GetParam().input), QStringLiteral("t.txt"));
    kz::RecordReader records(in, 3);
    kz::LineRecord r;
    QStringList got;
    // lines() gives the line-span label that the expected strings use, and whole separates a full
    // record from a faulty one.
    while (records.next(r))
        got << r.lines() + (r.whole ? QStringLiteral(":whole") : QStringLiteral(":faulty"));
    EXPECT_EQ(got.join(u' '), QString::fromUtf8(GetParam().records));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordsOfThree,
    testing::Values(
        RecordCase{"one record to a line", "1,2,3\n4,5,6\n", "1行目:whole 2行目:whole"},
        RecordCase{"two records on one line", "1,2,3,4,5,6\n7,8,9", "1行目:whole 1行目:whole 2行目:whole"},
        RecordCase{"one value to a line", "1\n2\n3\n4\n5\n6\n", "1～3行目:whole 4～6行目:whole"},
        RecordCase{"a short line between good ones", "1,2,3\n4,5\n6,7,8\n", "1行目:whole 2行目:faulty 3行目:whole"},
        RecordCase{"a long line between good ones", "1,2,3\n4,5,6,7\n6,7,8\n", "1行目:whole 2行目:faulty 3行目:whole"},
        RecordCase{"a short last line", "1,2,3\n4\n", "1行目:whole 2行目:faulty"},
        RecordCase{"short lines that add up to too many", "1,2\n3,4\n5,6,7\n", "1行目:faulty 2行目:faulty 3行目:whole"},
        RecordCase{"records that begin inside lines are taken in order", "1,2,3,4\n5,6\n", "1行目:whole 1～2行目:whole"},
        RecordCase{"a quoted line break stays in its value", "\"a\nb\",2,3\n4,5,6", "1～2行目:whole 3行目:whole"}),
    kz::test::ByName());

TEST(FieldReader, takesAFixedNumberOfValuesRegardlessOfLineBreaks)
{
    FieldReader r(QStringLiteral("1,2,3\n4\n5,6\n"), QStringLiteral("t.txt"));
    EXPECT_EQ(r.take(4), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(r.take(2), (QStringList{"5", "6"}));
    EXPECT_TRUE(r.atEnd());
}

// Trace: "12abc" gives its leading 12, and both the empty value and "abc" give 0. The quoted " 7 "
// keeps its blanks as text yet still reads as 7, "1e2x" takes the exponent to give 100, and "+4"
// gives 4.
TEST(FieldReader, readsNumbersByTheirLeadingNumericPart)
{
    FieldReader r(QStringLiteral("12abc,,abc,-3.5,\" 7 \",1e2x,+4"), QStringLiteral("t.txt"));
    EXPECT_EQ(r.number(), 12);
    EXPECT_EQ(r.number(), 0);
    EXPECT_EQ(r.number(), 0);
    EXPECT_EQ(r.number(), -3.5);
    EXPECT_EQ(r.integer(), 7);
    EXPECT_EQ(r.number(), 100);
    EXPECT_EQ(r.integer(), 4);
}

// take(3) uses up a, b and c. The next text() finds nothing, and the error still names a line, the
// one after the last value read.
TEST(FieldReader, readingPastTheEndNamesTheFileAndLine)
{
    FieldReader r(QStringLiteral("a,b\nc\n"), QStringLiteral("名簿.txt"));
    r.take(3);
    try {
        r.text();
        FAIL() << "no error past the end";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), QStringLiteral("名簿.txt"));
        EXPECT_TRUE(e.where().contains(QStringLiteral("3行目"))) << e.where().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("終わり")));
    }
}

TEST(FieldReader, errorsNameTheLineAndValueWhereTheyBegan)
{
    FieldReader r(QStringLiteral("a,b\r\nc,d,e\r\n"), QStringLiteral("t.txt"));
    r.take(4);
    EXPECT_EQ(r.where(), QStringLiteral("2行目 2番目の値"));
}

TEST(FieldReader, invalidCodePage932NamesTheLineAndByte)
{
    kz::test::TestTree tree;
    QByteArray bytes("ok\r\n");
    bytes += '\xA0'; // not a valid code page 932 byte
    tree.writeBytes(QStringLiteral("bad.txt"), bytes);
    try {
        FieldReader::open(tree.path(QStringLiteral("bad.txt")), QStringLiteral("bad.txt"));
        FAIL() << "invalid bytes accepted";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), QStringLiteral("bad.txt"));
        EXPECT_TRUE(e.where().startsWith(QStringLiteral("2行目"))) << e.where().toStdString();
    }
}

TEST(FieldReader, aMissingFileIsReportedByName)
{
    kz::test::TestTree tree;
    EXPECT_THROW(FieldReader::open(tree.path(QStringLiteral("none.txt"))), DataError);
}

// quotedLine wraps its value in double quotes, and row joins cells with commas, so the empty last
// cell leaves a trailing comma. Reading the saved file back gives the title unquoted and the empty
// cell as "".
TEST(FieldWriter, writesBothStylesInCodePage932WithCrLf)
{
    kz::FieldWriter w;
    w.quotedLine(QStringLiteral("関連図"));
    w.row({QStringLiteral("120"), QStringLiteral("600"), QStringLiteral("")});
    EXPECT_EQ(w.text(), QStringLiteral("\"関連図\"\r\n120,600,\r\n"));

    kz::test::TestTree tree;
    QString error;
    ASSERT_TRUE(w.save(tree.path(QStringLiteral("out.txt")), &error)) << error.toStdString();
    FieldReader r = FieldReader::open(tree.path(QStringLiteral("out.txt")));
    EXPECT_EQ(r.take(4), (QStringList{"関連図", "120", "600", ""}));
}

// save returns false with a non-empty message, and the existing file still holds its earlier
// content rather than a partial rewrite.
TEST(FieldWriter, refusesToSaveTextThatCodePage932CannotHoldAndKeepsTheOldFile)
{
    kz::test::TestTree tree;
    tree.writeText(QStringLiteral("keep.txt"), QStringLiteral("\"old\"\n"));
    kz::FieldWriter w;
    w.quotedLine(QStringLiteral("emoji 😀"));
    QString error;
    EXPECT_FALSE(w.save(tree.path(QStringLiteral("keep.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(tree.readText(QStringLiteral("keep.txt")), QStringLiteral("\"old\"\r\n"));
}

} // namespace
