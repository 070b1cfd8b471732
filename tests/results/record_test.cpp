// The 44-byte results record, byte for byte, and which records the tables can place.
#include "casenames.h"
#include "results/resultrecord.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace kz {
namespace {

// Spaces are stripped first, so the expected bytes can be written in readable groups.
QByteArray hex(const char* s) { return QByteArray::fromHex(QByteArray(s).replace(' ', "")); }

const QDateTime kNoon2000(QDate(2000, 1, 1), QTime(12, 0));

// make takes the date, the student, the level, the result and the code text, as the byte comments
// below show. The check covers both directions, encoding and decoding, and also reading the code
// back as text.
TEST(ResultRecord, IsWrittenByteForByteAsTheOtherPcsReadIt)
{
    const ResultRecord r = ResultRecord::make(kNoon2000, 1234, 7, 99999, QStringLiteral("12345"));
    const QByteArray expected = hex("00 00 00 00 c0 d5 e1 40"   // 2000-01-01 = day 36526
                                    "00 00 00 00 00 00 e0 3f"   // 12:00 = 0.5
                                    "d2 04"                     // student 1234
                                    "07 00"                     // level 7
                                    "9f 86 01 00"               // 99999
                                    "31 32 33 34 35"            // "12345"
                                    "20 20 20 20 20"            // five spaces
                                    "30 20 20 20 20"            // "0" and four spaces
                                    "00 00 00 00 00");          // five zero bytes
    // ASSERT stops here, so an expected table of the wrong length fails at once instead of as a
    // long hex mismatch.
    ASSERT_EQ(expected.size(), ResultRecord::kSize);
    // Both sides are compared as spaced hex strings, so a failure prints readable bytes.
    EXPECT_EQ(r.encode().toHex(' '), expected.toHex(' '));
    EXPECT_EQ(ResultRecord::decode(expected.constData()), r);
    EXPECT_EQ(r.orgCodeText(), QStringLiteral("12345"));
}

TEST(ResultRecord, KeepsUnknownBytesWhenReadAndWrittenBack)
{
    QByteArray bytes(ResultRecord::kSize, '\0');
    // Each byte gets a distinct value, 0xA0 through 0xCB over 44 bytes. A byte that is dropped,
    // reordered or normalised on decode or encode would therefore change the output.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(0xA0 + i);
    const ResultRecord r = ResultRecord::decode(bytes.constData());
    EXPECT_EQ(r.encode(), bytes);
}

struct OrgCase {
    const char* name;
    QString code;
    const char* bytes;
};
class OrgCodeField : public testing::TestWithParam<OrgCase> {};

TEST_P(OrgCodeField, IsFiveBytesOfCodePage932PaddedWithSpaces)
{
    const ResultRecord r = ResultRecord::make(kNoon2000, 1, 1, 10, GetParam().code);
    // The code field starts at byte 24: two 8-byte doubles, two 2-byte integers and one 4-byte
    // integer come before it (8+8+2+2+4).
    EXPECT_EQ(r.encode().mid(24, 5).toHex(' '), hex(GetParam().bytes).toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrgCodeField,
    testing::Values(OrgCase{"EmptyGivesFiveSpaces", QString(), "20 20 20 20 20"},
                    OrgCase{"ShortIsPadded", QStringLiteral("123"), "31 32 33 20 20"},
                    OrgCase{"LongIsCut", QStringLiteral("1234567"), "31 32 33 34 35"},
                    // "12東町": 東 fits in bytes 3-4, 町 would straddle the fifth byte.
                    OrgCase{"DoubleByteNeverCutInHalf", QStringLiteral("12東町"),
                            "31 32 93 8c 20"}),
    kz::test::ByName());

// problem means recordProblem reports something, and countable means isCountable accepts the
// record for the tables.
struct PlaceCase {
    const char* name;
    double date;
    double time;
    int student;
    int level;
    int result;
    bool problem;
    bool countable;
};
class RecordPlacement : public testing::TestWithParam<PlaceCase> {};

// The record is filled field by field, not through make, so NaN, negative and out-of-range values
// can be set directly.
TEST_P(RecordPlacement, DecidesWhetherTheTablesCanHoldIt)
{
    const PlaceCase& c = GetParam();
    ResultRecord r;
    r.recordDate = c.date;
    r.recordTime = c.time;
    r.studentNumber = std::int16_t(c.student);
    r.level = std::int16_t(c.level);
    r.resultTime = c.result;
    EXPECT_EQ(recordProblem(r).has_value(), c.problem);
    EXPECT_EQ(isCountable(r), c.countable);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Student 0 and level 0 are neither reported nor counted. Levels run 1 to 35 and students 1 to
// 5000. Out-of-range values, negative dates and results, a NaN date or time, a date of 3.0e6, and
// a time of day reaching 1.0 are all reported and left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordPlacement,
    testing::Values(PlaceCase{"Ordinary", 46000, 0.5, 12, 3, 80, false, true},
                    PlaceCase{"HighestLevelAndStudent", 46000, 0, 5000, 35, 99999, false, true},
                    PlaceCase{"StudentZeroIsSilentlyLeftOut", 46000, 0.5, 0, 3, 80, false, false},
                    PlaceCase{"LevelZeroIsSilentlyLeftOut", 46000, 0.5, 12, 0, 80, false, false},
                    PlaceCase{"LevelAbove35", 46000, 0.5, 12, 36, 80, true, false},
                    PlaceCase{"NegativeLevel", 46000, 0.5, 12, -1, 80, true, false},
                    PlaceCase{"StudentAbove5000", 46000, 0.5, 5001, 3, 80, true, false},
                    PlaceCase{"NegativeStudent", 46000, 0.5, -7, 3, 80, true, false},
                    PlaceCase{"NegativeDate", -1, 0.5, 12, 3, 80, true, false},
                    PlaceCase{"DateBeyondYear9999", 3.0e6, 0.5, 12, 3, 80, true, false},
                    PlaceCase{"DateNaN", kNaN, 0.5, 12, 3, 80, true, false},
                    PlaceCase{"TimeOfDayOne", 46000, 1.0, 12, 3, 80, true, false},
                    PlaceCase{"TimeNaN", 46000, kNaN, 12, 3, 80, true, false},
                    PlaceCase{"NegativeResult", 46000, 0.5, 12, 3, -5, true, false}),
    kz::test::ByName());

} // namespace
} // namespace kz
