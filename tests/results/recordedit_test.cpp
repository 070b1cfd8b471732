// A rewrite's leftover compared with the results file: the file with at most one record
// changed, deleted or added, or something else (the rewrites on disk are tested with the
// platform's locks in tests/platform/recordedit_ondisk_test.cpp).
#include "results/recordedit.h"

#include "casenames.h"

#include <gtest/gtest.h>
#include <optional>

namespace kz {
namespace {

const QDateTime kMorning(QDate(2026, 12, 9), QTime(9, 5, 3));

ResultRecord record(int student, int level, int time, const QString& org = QStringLiteral("12345"))
{
    return ResultRecord::make(kMorning, student, level, time, org);
}

struct DerivationCase {
    const char* name;
    std::vector<int> file;     // result times of the results file's records
    std::vector<int> leftover; // and of the leftover's
    int cutBytes;              // bytes of one more record cut short at the leftover's end
    std::optional<Derivation::Kind> kind;
};

class LeftoverDerivation : public testing::TestWithParam<DerivationCase> {};

TEST_P(LeftoverDerivation, IsTheFileWithAtMostOneRecordChangedDeletedOrAdded)
{
    const DerivationCase& c = GetParam();
    QByteArray file, leftover;
    for (int t : c.file)
        file += record(1, 1, t).encode();
    for (int t : c.leftover)
        leftover += record(1, 1, t).encode();
    leftover += record(1, 1, 77).encode().left(c.cutBytes);
    const std::optional<Derivation> d = leftoverDerivation(leftover, file);
    ASSERT_EQ(d.has_value(), c.kind.has_value());
    if (d)
        EXPECT_EQ(d->kind, *c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftoverDerivation,
    testing::Values(
        DerivationCase{"aDeletionWithAppendsAfterIt", {1, 2, 3, 4, 5}, {1, 3, 4}, 0, Derivation::Kind::Removed},
        DerivationCase{"aChangeCutShort", {1, 2, 3, 4}, {1, 9, 3}, 20, Derivation::Kind::Changed},
        DerivationCase{"aRecordPutBack", {1, 3}, {1, 2, 3}, 0, Derivation::Kind::Added},
        DerivationCase{"onlyTheStartWritten", {1, 2, 3}, {1}, 30, Derivation::Kind::Same},
        DerivationCase{"twoRecordsDiffer", {1, 2, 3, 4}, {1, 8, 9, 4}, 0, std::nullopt},
        DerivationCase{"aFullCopyOfAFileCutShort", {1, 3}, {1, 2, 3, 4, 5}, 0, std::nullopt},
        DerivationCase{"anotherContentsRecords", {1, 2}, {7, 8}, 0, std::nullopt}),
    test::ByName());

} // namespace
} // namespace kz
