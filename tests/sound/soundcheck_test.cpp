/*
 * Tests the sound folder check and the wave file check. Each test writes the cue list with
 * writeSoundList, plus any wave files, into a temporary tree and runs checkSoundFolder on its
 * root. The problems are flattened into "E: " and "W: " lines so that tests can match their
 * severity and part of their message. A parameterised suite feeds waveFileFault good and damaged
 * wave bytes directly.
 */
#include "casenames.h"
#include "datafiles.h"
#include "sound/soundcheck.h"
#include "wavfixture.h"

#include <gtest/gtest.h>

namespace {

using kz::Problem;
using kz::test::TestTree;
using kz::test::writeSoundList;

// A 16-bit PCM wave built from an 80-sample ramp by the wave fixture; it serves every test as the
// file that plays.
const QByteArray kGoodWave = kz::test::pcm16Wave(kz::test::rampSamples(80));

// Every problem as "E: message" or "W: message", for matching.
QStringList summary(const std::vector<Problem>& problems)
{
    QStringList out;
    for (const Problem& p : problems)
        out << (p.severity == Problem::Severity::Error ? QStringLiteral("E: ") : QStringLiteral("W: ")) + p.message;
    return out;
}

// True when any line starts with prefix and contains part. An empty prefix matches every line.
bool has(const QStringList& lines, const QString& prefix, const QString& part)
{
    for (const QString& l : lines)
        if (l.startsWith(prefix) && l.contains(part))
            return true;
    return false;
}

TEST(SoundCheck, aSoundFolderInOrderHasNoProblems)
{
    TestTree tree;
    // Each entry is a cue name, then its file names without ".wav", and is closed by "*".
    writeSoundList(tree, {}, QStringLiteral("正解音1\nok\n*\n正解音2\nok\n*\n間違い音1\nok\n*\n間違い音2\nok\n*\n"
                                            "自己最高音2\nok\n*\n不合格音1\nok\n*\n"));
    for (const char* f : {"ok.wav", "最高1.wav", "合格.wav"})
        tree.writeBytes(QString::fromUtf8(f), kGoodWave);
    EXPECT_EQ(summary(kz::checkSoundFolder(tree.root())), QStringList{});
}

TEST(SoundCheck, aMissingListFileIsAnError)
{
    TestTree tree;
    const auto problems = kz::checkSoundFolder(tree.root());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].severity, Problem::Severity::Error);
    EXPECT_TRUE(problems[0].file.endsWith(QStringLiteral("新音ファイル.txt")));
}

TEST(SoundCheck, wavesOfCuesOneToFourMustPlayAndTheOthersOnlyWarn)
{
    TestTree tree;
    // 正解音1 names one good wave, one missing and one that is not a wave. 正解音2 names a file outside
    // the folder. 間違い音1 writes ".wav" into the name. These are errors, while the problems with the
    // later cues are only warnings.
    writeSoundList(tree, {}, QStringLiteral("正解音1\nok\nnone\nbroken\n*\n"
                                            "正解音2\n..\\outside\n*\n"
                                            "間違い音1\nbuu.wav\n*\n"
                                            "間違い音2\n*\n"             // no names: plays nothing
                                            "自己最高音2\nnone\n*\n"
                                            "最高音1\nnone\n"));          // never played, but cut short
    tree.writeBytes(QStringLiteral("ok.wav"), kGoodWave);
    tree.writeBytes(QStringLiteral("broken.wav"), "this is not a wave file");
    tree.writeBytes(QStringLiteral("合格.wav"), kGoodWave);
    const QStringList s = summary(kz::checkSoundFolder(tree.root()));
    EXPECT_TRUE(has(s, QStringLiteral("E: "), QStringLiteral("「正解音1」の音ファイル「none.wav」: ファイルがありません"))) << s.join(u'\n').toStdString();
    EXPECT_TRUE(has(s, QStringLiteral("E: "), QStringLiteral("「broken.wav」: WAVE形式の音ファイルではありません")));
    EXPECT_TRUE(has(s, QStringLiteral("E: "), QStringLiteral("「正解音2」: ファイル名")));
    EXPECT_TRUE(has(s, QStringLiteral("E: "), QStringLiteral("「.wav」を付けずに")));
    EXPECT_TRUE(has(s, QStringLiteral("W: "), QStringLiteral("「間違い音2」に音ファイル名がありません")));
    EXPECT_TRUE(has(s, QStringLiteral("W: "), QStringLiteral("「自己最高音2」の音ファイル「none.wav」")));
    EXPECT_TRUE(has(s, QStringLiteral("W: "), QStringLiteral("「不合格音1」がありません")));
    EXPECT_TRUE(has(s, QStringLiteral("W: "), QStringLiteral("「最高音1」の後、ファイルの終わりまでに「*」がありません")));
    EXPECT_FALSE(has(s, {}, QStringLiteral("「最高音2」")))
        << "a cue that no screen plays need not be in the list";
    EXPECT_TRUE(has(s, QStringLiteral("W: "), QStringLiteral("ファイルがありません")));
    // The expected lines do not cover every problem one by one, so this count guards against extra
    // or lost problems.
    EXPECT_EQ(s.size(), 9) << s.join(u'\n').toStdString();
}

struct WaveCase {
    const char* name;
    QByteArray bytes;
    // True when the bytes should pass as a playable wave.
    bool sound;
};

class WaveFaults : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveFaults, onlyRiffWaveFilesWithFormatAndDataPass)
{
    TestTree tree;
    const QString path = tree.writeBytes(QStringLiteral("x.wav"), GetParam().bytes);
    EXPECT_EQ(kz::waveFileFault(path).isEmpty(), GetParam().sound) << GetParam().name;
}

// Keeps only the first 36 bytes, cutting off the data chunk after the header.
QByteArray withoutData() { return kGoodWave.left(36); }
QByteArray withChunkBeforeFormat()
{
    QByteArray b = kGoodWave;
    // Inserts a 14-byte LIST chunk at offset 12, right after the RIFF header and before the format
    // chunk. The chunk is the four-letter tag, a size of 5, five bytes and one pad byte.
    b.insert(12, QByteArray("LIST\x05\0\0\0abcde\0", 14)); // odd size: padded to even
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaveFaults,
    ::testing::Values(WaveCase{"a PCM wave", kGoodWave, true},
                      WaveCase{"an extra chunk first", withChunkBeforeFormat(), true},
                      WaveCase{"no data chunk", withoutData(), false},
                      WaveCase{"not RIFF", QByteArray("ID3\x03 mp3 data here"), false},
                      WaveCase{"empty", QByteArray(), false}),
    kz::test::ByName());

} // namespace
