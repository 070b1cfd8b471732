/*
 * Tests the CP932 codec: round trips of characters that plain Shift_JIS lacks, fixed encodings,
 * where decoding stops on a bad byte, and "?" for characters that cannot be encoded. The decoder
 * is also compared against the C library's iconv converter, which serves as the reference for both
 * text and error offset. The comparison runs over every single byte and every byte pair, each
 * alone and followed by an ASCII character.
 */
#include "fieldfile/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

TEST(Cp932, roundTripsTheCharactersShiftJisLacks)
{
    // Holds a circled digit, a roman numeral, half-width katakana and other characters outside
    // plain Shift_JIS, and lossless must stay true for all of them.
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
    // Pins the exact encoded bytes of three characters; the half-width one encodes to a single
    // byte.
    EXPECT_EQ(kz::cp932::encode(QStringLiteral("＊")), QByteArray("\x81\x96"));
    EXPECT_EQ(kz::cp932::encode(QStringLiteral("ﾚ")), QByteArray("\xDA"));
    EXPECT_EQ(kz::cp932::encode(QStringLiteral("①")), QByteArray("\x87\x40"));
}

TEST(Cp932, reportsTheOffsetOfTheFirstInvalidByte)
{
    const kz::cp932::DecodeResult r = kz::cp932::decode(QByteArray("ab\xA0" "c"));
    ASSERT_TRUE(r.badOffset.has_value());
    // The refused byte comes third, after two ASCII bytes, so its offset is 2.
    EXPECT_EQ(*r.badOffset, 2);
}

// The C library's converter over the same bytes: the text up to the first byte it refuses.
kz::cp932::DecodeResult converted(const QByteArray& bytes)
{
    kz::cp932::DecodeResult r;
    const iconv_t cd = iconv_open("UTF-16LE", "CP932");
    // Each input byte yields at most one UTF-16 code unit, so two output bytes per input byte,
    // plus spare room, is enough.
    QByteArray out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // When the conversion fails, in points at the refused byte, so the number of bytes consumed is
    // the bad offset. An empty input skips the call, and the text kept is whatever was converted
    // before the refusal.
    if (inLeft > 0 && iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1))
        r.badOffset = in - bytes.constData();
    iconv_close(cd);
    r.text = QString(reinterpret_cast<const QChar*>(out.constData()), (outPtr - out.data()) / 2);
    return r;
}

TEST(Cp932, decodesEveryByteAndPairAsTheCLibraryConverterDoes)
{
    int differ = 0;
    for (int a = 0; a < 256; ++a) {
        // b = -1 stands for the byte a on its own, with no second byte.
        for (int b = -1; b < 256; ++b) {
            // The pair alone, and followed by a character, so that a pair cut short shows too.
            QByteArray bytes(1, char(a));
            if (b >= 0)
                bytes += char(b);
            for (const QByteArray& s : {bytes, bytes + "x"}) {
                const kz::cp932::DecodeResult got = kz::cp932::decode(s);
                const kz::cp932::DecodeResult want = converted(s);
                // Every difference is counted, but only the first five are reported, to keep the
                // output short.
                if ((got.text != want.text || got.badOffset != want.badOffset) && ++differ <= 5)
                    ADD_FAILURE() << "bytes " << s.toHex(' ').constData();
            }
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(Cp932, marksCharactersItCannotHold)
{
    bool lossless = true;
    // The emoji is two UTF-16 units but a single character, and it becomes a single "?".
    EXPECT_EQ(kz::cp932::encode(QStringLiteral("a😀b"), &lossless), QByteArray("a?b"));
    EXPECT_FALSE(lossless);
}

} // namespace
