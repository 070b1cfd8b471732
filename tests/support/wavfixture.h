#pragma once
// Small PCM wave files for the sound tests.

#include <QByteArray>
#include <QtEndian>
#include <vector>

namespace kz::test {

// A 16-bit PCM RIFF WAVE file holding `samples` (interleaved when channels > 1).
inline QByteArray pcm16Wave(const std::vector<qint16>& samples, int rate = 8000, int channels = 1)
{
    auto u32 = [](QByteArray& b, quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    auto u16 = [](QByteArray& b, quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray b("RIFF");
    u32(b, 36 + dataBytes);
    b.append("WAVEfmt ");
    u32(b, 16);
    u16(b, 1);
    u16(b, quint16(channels));
    u32(b, quint32(rate));
    u32(b, quint32(rate * channels * 2));
    u16(b, quint16(channels * 2));
    u16(b, 16);
    b.append("data");
    u32(b, dataBytes);
    for (qint16 s : samples)
        u16(b, quint16(s));
    return b;
}

// A short tone-like pattern of `frames` samples.
inline std::vector<qint16> rampSamples(int frames)
{
    std::vector<qint16> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[size_t(i)] = qint16((i * 37) % 20000 - 10000);
    return s;
}

} // namespace kz::test
