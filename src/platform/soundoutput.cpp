/*
 * Implements the test output, which logs every path it is asked to play and fails on request, and
 * the factory, which picks the ALSA output when its device probes open and otherwise the silent
 * one.
 */
#include "platform/soundoutput.h"

#include "platform/soundoutput_alsa.h"

#include <cstdio>

namespace kz {

bool RecordingSoundOutput::play(const QString& wavPath, QString* error)
{
    m_played << wavPath;
    // A pending failNext count fails a play even when failAlways is off. The count drops by one on
    // each play, so failNext(2) fails the next two plays.
    const bool fail = m_failAlways || m_failNext > 0;
    if (m_failNext > 0)
        --m_failNext;
    if (fail && error)
        *error = m_errorText;
    return !fail;
}

void RecordingSoundOutput::failNext(int n, const QString& errorText)
{
    m_failNext = n;
    m_errorText = errorText;
}

void RecordingSoundOutput::failAlways(bool fail, const QString& errorText)
{
    m_failAlways = fail;
    m_errorText = errorText;
}

std::unique_ptr<SoundOutput> openSoundOutput(const QString& device, QString* note)
{
    QString error;
    if (AlsaSoundOutput::probe(device, &error))
        return std::make_unique<AlsaSoundOutput>(device);
    const QString line = QStringLiteral("音声装置「%1」を開けないため、音なしで動きます（%2）").arg(device, error);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    // The same line goes to the standard error and to `note`, so a caller can show it too.
    if (note)
        *note = line;
    return std::make_unique<SilentSoundOutput>();
}

} // namespace kz
