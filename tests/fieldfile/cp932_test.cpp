#include "fieldfile/cp932.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp932, roundTripsTheCharactersShiftJisLacks)
{
    const QString text = QStringLiteral("① Ⅰ ﾚﾍﾞﾙ ＊ 髙 ～ － 関連図");
    bool lossless = false;
    const QByteArray bytes = kz::cp932::encode(text, &lossless);
    EXPECT_TRUE(lossless);
    const kz::cp932::DecodeResult back = kz::cp932::decode(bytes);
    EXPECT_FALSE(back.badOffset.has_value());
    EXPECT_EQ(back.text, text);
}

TEST(Cp932, encodesKnownBytes)
{
    EXPECT_EQ(kz::cp932::encode(QStringLiteral("＊")), QByteArray("\x81\x96"));
    EXPECT_EQ(kz::cp932::encode(QStringLiteral("ﾚ")), QByteArray("\xDA"));
    EXPECT_EQ(kz::cp932::encode(QStringLiteral("①")), QByteArray("\x87\x40"));
}

TEST(Cp932, reportsTheOffsetOfTheFirstInvalidByte)
{
    const kz::cp932::DecodeResult r = kz::cp932::decode(QByteArray("ab\xA0" "c"));
    ASSERT_TRUE(r.badOffset.has_value());
    EXPECT_EQ(*r.badOffset, 2);
}

TEST(Cp932, marksCharactersItCannotHold)
{
    bool lossless = true;
    EXPECT_EQ(kz::cp932::encode(QStringLiteral("a😀b"), &lossless), QByteArray("a?b"));
    EXPECT_FALSE(lossless);
}

} // namespace
