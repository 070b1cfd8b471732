/*
 * Turns each play result into an outcome. A success of cues 1-4 resets the count, and failures
 * below SilentFailures are only counted. Any failure after that asks the caller to end the
 * program.
 */
#include "sound/sounderrorrule.h"

namespace kz {

SoundOutcome SoundErrorRule::afterPlay(int slot, bool ok, const QString& errorText)
{
    if (!counts(slot))
        return SoundOutcome::carryOn();
    if (ok) {
        m_failures = 0;
        return SoundOutcome::carryOn();
    }
    // m_failures stays at SilentFailures once it gets there, so a fifth or later failure in a row
    // also ends the program.
    if (m_failures < SilentFailures) {
        ++m_failures;
        return SoundOutcome::carryOn();
    }
    SoundOutcome out;
    out.endProgram = true;
    out.title = QStringLiteral("音声エラー");
    out.message = QStringLiteral("音声がでません。先生を呼びなさい。\r\n") + errorText;
    return out;
}

} // namespace kz
