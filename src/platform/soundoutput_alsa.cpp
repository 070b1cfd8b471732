#include "platform/soundoutput_alsa.h"

#include "fieldfile/sharedfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <vector>

namespace kz {
namespace {

// ALSA prints its own diagnostics to the standard error; the return codes carry what we need.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaOnce()
{
    static const bool done = [] {
        snd_lib_error_set_handler(&quietAlsa);
        return true;
    }();
    (void)done;
}

QString alsaText(int rc) { return QString::fromLocal8Bit(snd_strerror(rc)); }

// Opens the device for playback without waiting for a busy device, then makes writes block.
int openPcm(const QString& device, snd_pcm_t** pcm)
{
    silenceAlsaOnce();
    int rc = snd_pcm_open(pcm, device.toLocal8Bit().constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0)
        return rc;
    rc = snd_pcm_nonblock(*pcm, 0);
    if (rc < 0) {
        snd_pcm_close(*pcm);
        *pcm = nullptr;
    }
    return rc;
}

struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
struct PcmCloser {
    void operator()(snd_pcm_t* p) const { snd_pcm_close(p); }
};

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool AlsaSoundOutput::probe(const QString& device, QString* error)
{
    snd_pcm_t* pcm = nullptr;
    const int rc = openPcm(device, &pcm);
    if (rc < 0)
        return fail(error, alsaText(rc));
    snd_pcm_close(pcm);
    return true;
}

bool AlsaSoundOutput::play(const QString& wavPath, QString* error)
{
    SF_INFO info{};
    // Opened as every file of the shared tree is: no link followed, no pipe waited on.
    sharedfile::Failure why;
    sharedfile::File opened = sharedfile::openExisting(wavPath, sharedfile::Access::Read, &why);
    if (!opened.isOpen())
        return fail(error, QStringLiteral("音ファイル「%1」を読めません（%2）").arg(wavPath, why.reason));
    // The descriptor stays ours and is closed after the sound file (declared after it).
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open_fd(opened.fd(), SFM_READ, &info, SF_FALSE));
    if (!file)
        return fail(error, QStringLiteral("音ファイル「%1」を読めません（%2）")
                               .arg(wavPath, QString::fromLocal8Bit(sf_strerror(nullptr))));
    if (info.channels <= 0 || info.samplerate <= 0)
        return fail(error, QStringLiteral("音ファイル「%1」の形式が正しくありません").arg(wavPath));

    snd_pcm_t* raw = nullptr;
    int rc = openPcm(m_device, &raw);
    if (rc < 0)
        return fail(error, QStringLiteral("音声装置「%1」を開けません（%2）").arg(m_device, alsaText(rc)));
    std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw);
    rc = snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                            unsigned(info.channels), unsigned(info.samplerate), 1, 200000);
    if (rc < 0)
        return fail(error, QStringLiteral("音声装置「%1」を設定できません（%2）").arg(m_device, alsaText(rc)));

    constexpr sf_count_t chunkFrames = 4096;
    std::vector<short> buffer(size_t(chunkFrames) * size_t(info.channels));
    sf_count_t total = 0;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        const sf_count_t got = sf_readf_short(file.get(), buffer.data(), chunkFrames);
        if (got <= 0)
            break;
        total += got;
        const short* p = buffer.data();
        snd_pcm_uframes_t left = snd_pcm_uframes_t(got);
        while (left > 0) {
            const snd_pcm_sframes_t written = snd_pcm_writei(pcm.get(), p, left);
            if (written < 0) {
                rc = snd_pcm_recover(pcm.get(), int(written), 1);
                if (rc < 0)
                    return fail(error, QStringLiteral("音声装置「%1」に書き込めません（%2）")
                                           .arg(m_device, alsaText(rc)));
                continue;
            }
            left -= snd_pcm_uframes_t(written);
            p += written * info.channels;
        }
    }
    rc = snd_pcm_drain(pcm.get());
    if (rc < 0)
        return fail(error, QStringLiteral("音声装置「%1」で最後まで鳴らせません（%2）").arg(m_device, alsaText(rc)));
    pcm.reset();

    // A device that does not pace returns at once; the sound is over only after its length.
    const qint64 lengthMs = total * 1000 / info.samplerate;
    const qint64 rest = lengthMs - clock.elapsed();
    if (rest > 0)
        QThread::msleep(quint64(rest));
    return true;
}

} // namespace kz
