#pragma once
// Sound output through ALSA, with libsndfile decoding the wave files.

#include "platform/soundoutput.h"

namespace kz {

class AlsaSoundOutput : public SoundOutput {
public:
    explicit AlsaSoundOutput(QString device = QStringLiteral("default")) : m_device(std::move(device)) {}

    // Opens the device for each play (as a media command would), writes every frame, drains,
    // and waits out whatever is left of the sound's length: devices such as "null" or a "file"
    // PCM take the frames at once, and the screens rely on the wait.
    bool play(const QString& wavPath, QString* error) override;

    // Whether the device opens for playback now (it is closed again at once). `error` gets
    // ALSA's text when it does not.
    static bool probe(const QString& device, QString* error);

private:
    QString m_device;
};

} // namespace kz
