#pragma once
// Plays the named cues and the fixed sounds: the random pick, the output, the error rule.
// It waits for the sound's end, so the screens let pending events run before and after.

#include "platform/soundoutput.h"
#include "sound/sounderrorrule.h"
#include "sound/soundcues.h"

namespace kz {

class CuePlayer {
public:
    CuePlayer(SoundCueList cues, SoundOutput& output, RandomSource& random)
        : m_cues(std::move(cues)), m_output(output), m_random(random) {}

    // Plays a file of the cue chosen at random. An undefined cue, or a slot outside 1..10,
    // plays nothing. Failures of cues 1-4 go through the error rule.
    SoundOutcome playCue(int slot);
    // Plays "最高1.wav" or "合格.wav" from the sound folder; failures are ignored.
    SoundOutcome playFixed(const QString& fileName);

    const SoundCueList& cues() const { return m_cues; }
    const SoundErrorRule& errorRule() const { return m_rule; }

private:
    SoundCueList m_cues;
    SoundOutput& m_output;
    RandomSource& m_random;
    SoundErrorRule m_rule;
};

} // namespace kz
