/*
 * Picks one of a cue's files at random, resolves its wave path and lets the error rule judge the
 * play; fixed sounds skip the rule and always carry on.
 */
#include "platform/cueplayer.h"

namespace kz {

SoundOutcome CuePlayer::playCue(int slot)
{
    const SoundCue* c = m_cues.cue(slot);
    if (!c)
        return SoundOutcome::carryOn();
    const std::optional<int> j = pickSoundFile(*c, m_random);
    if (!j)
        return SoundOutcome::carryOn();
    QString error;
    const std::optional<QString> path = m_cues.wavePath(c->files[*j], false, &error);
    // A path that cannot be resolved counts as a failed play, so the rule still sees the lookup's
    // error.
    const bool ok = path && m_output.play(*path, &error);
    return m_rule.afterPlay(slot, ok, error);
}

SoundOutcome CuePlayer::playFixed(const QString& fileName)
{
    if (const std::optional<QString> path = m_cues.wavePath(fileName, true)) {
        QString ignored;
        m_output.play(*path, &ignored);
    }
    return SoundOutcome::carryOn();
}

} // namespace kz
