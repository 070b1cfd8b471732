// The ALSA output against a "file" PCM: what is played comes out in a wave file, and the play
// returns only after the sound's length.
#include "platform/soundoutput_alsa.h"
#include "testtree.h"
#include "wavfixture.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using kz::test::TestTree;

// All tests share one ALSA configuration and one captured file, set up once for the suite.
class AlsaOutput : public ::testing::Test {
protected:
    // One configuration for the whole run: ALSA reads it once per process.
    static void SetUpTestSuite()
    {
        // The tree is static so the configuration and the captured path stay valid across every
        // test in the suite.
        tree = new TestTree;
        captured = tree->path(QStringLiteral("captured.wav"));
        // The default PCM writes what it is given to `captured` as a wave file and passes it on to
        // a null PCM, so no real sound device is needed.
        const QString conf = QStringLiteral(
            "pcm.!default { type file slave { pcm { type null } } file \"%1\" format \"wav\" }\n")
                                 .arg(captured);
        tree->writeBytes(QStringLiteral("asound.conf"), conf.toUtf8());
        // This must be set before the first ALSA use in the process, because ALSA reads its
        // configuration once.
        setenv("ALSA_CONFIG_PATH", QFile::encodeName(tree->path(QStringLiteral("asound.conf"))).constData(), 1);
    }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
    }
    static TestTree* tree;
    static QString captured;
};
TestTree* AlsaOutput::tree = nullptr;
QString AlsaOutput::captured;

TEST_F(AlsaOutput, theSoundComesOutWholeAndThePlayWaitsForItsEnd)
{
    // 4000 samples at 8000 Hz last 0.5 s. The 400 ms lower bound leaves 100 ms of slack.
    const std::vector<qint16> samples = kz::test::rampSamples(4000); // half a second at 8000 Hz
    const QByteArray wave = kz::test::pcm16Wave(samples);
    const QString path = tree->writeBytes(QStringLiteral("ピンポン.wav"), wave);
    kz::AlsaSoundOutput out;
    QString error;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(out.play(path, &error)) << error.toStdString();
    EXPECT_GE(clock.elapsed(), 400) << "returned before the sound could have finished";

    QFile f(captured);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    // The captured file is a wave file of the same format: the sample bytes follow its header.
    EXPECT_TRUE(got.startsWith("RIFF"));
    // mid(44) skips the 44-byte header of a plain PCM wave. The captured file must end in exactly
    // the played sample bytes.
    EXPECT_TRUE(got.endsWith(wave.mid(44))) << "captured " << got.size() << " bytes";
}

TEST_F(AlsaOutput, aFileThatIsNotAWaveFailsWithAText)
{
    const QString bad = tree->writeBytes(QStringLiteral("bad.wav"), "not a wave");
    kz::AlsaSoundOutput out;
    QString error;
    EXPECT_FALSE(out.play(bad, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("bad.wav")));
    // A missing file fails too; its error text is not checked.
    EXPECT_FALSE(out.play(tree->path(QStringLiteral("missing.wav")), &error));
}

TEST_F(AlsaOutput, aDeviceThatDoesNotOpenFailsThePlayWithAlsasText)
{
    const QString path = tree->writeBytes(QStringLiteral("s.wav"), kz::test::pcm16Wave(kz::test::rampSamples(80)));
    // The constructor takes the PCM name to open, here one the configuration does not define.
    kz::AlsaSoundOutput out(QStringLiteral("kz_no_such_device"));
    QString error;
    EXPECT_FALSE(out.play(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kz_no_such_device"))) << error.toStdString();
}

TEST_F(AlsaOutput, theProgramFallsBackToSilenceWhenNoDeviceOpensAtStart)
{
    QString note;
    // When the device does not open, a SilentSoundOutput comes back with a note containing 音なし.
    // Its play reports success even for a path that does not exist.
    auto silent = kz::openSoundOutput(QStringLiteral("kz_no_such_device"), &note);
    EXPECT_NE(dynamic_cast<kz::SilentSoundOutput*>(silent.get()), nullptr);
    EXPECT_TRUE(note.contains(QStringLiteral("音なし")));
    QString error;
    EXPECT_TRUE(silent->play(QStringLiteral("/nowhere.wav"), &error));

    note.clear();
    // "default" opens through the test configuration, so no note is written.
    auto alsa = kz::openSoundOutput(QStringLiteral("default"), &note);
    EXPECT_NE(dynamic_cast<kz::AlsaSoundOutput*>(alsa.get()), nullptr);
    EXPECT_TRUE(note.isEmpty());
}

} // namespace
