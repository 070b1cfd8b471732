#pragma once
// Sound output: plays one wave file and returns when it has finished.

#include <QString>
#include <QStringList>

#include <memory>

namespace kz {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the wave file and returns only when the sound has finished. On failure returns
    // false and sets `error` (when given) to a text fit to show after the message.
    virtual bool play(const QString& wavPath, QString* error) = 0;
};

// Plays nothing and always succeeds: for machines without a sound device.
class SilentSoundOutput : public SoundOutput {
public:
    bool play(const QString&, QString*) override { return true; }
};

// Records what it was asked to play; can be told to fail (for tests of the callers).
class RecordingSoundOutput : public SoundOutput {
public:
    bool play(const QString& wavPath, QString* error) override;

    // The next `n` plays fail with `errorText`; afterwards plays succeed again.
    void failNext(int n, const QString& errorText = QStringLiteral("音声装置のテスト用の失敗"));
    // Every play fails (true) or succeeds (false) from now on.
    void failAlways(bool fail, const QString& errorText = QStringLiteral("音声装置のテスト用の失敗"));

    const QStringList& played() const { return m_played; }
    void clear() { m_played.clear(); }

private:
    QStringList m_played;
    int m_failNext = 0;
    bool m_failAlways = false;
    QString m_errorText;
};

// The program's output. Tries the ALSA device `device` once; when it does not open (a classroom
// PC or a demonstration machine without a sound card), falls back to the silent output and
// writes one line about it to the standard error (and to `note` when given). Without the
// fallback every right answer would fail to sound and the fourth failure would end the program.
std::unique_ptr<SoundOutput> openSoundOutput(const QString& device = QStringLiteral("default"),
                                             QString* note = nullptr);

} // namespace kz
