#pragma once
// What the drill's answering parts tell the attempt around them: cues to play, wrong answers,
// the end of the last stage and the comment box's lifetime.

#include "sound/soundcues.h"

namespace kz {

// Sound cues the drill plays, by their slot in the sound list.
enum class Cue { Judge = cue::RightAnswer, Right = cue::RightAnswerClick, Wrong = cue::WrongAnswer };

// The attempt controller implements this; a page reports to it and never ends anything itself.
class PageHost {
public:
    virtual ~PageHost() = default;
    virtual void playCue(Cue cue) = 0;
    virtual void wrongAnswer() = 0;        // counts against the allowance
    virtual void lastStageFinished() = 0;  // every question of the page's last stage is answered
    virtual void commentShown() = 0;       // (re)start the three-second comment timer
};

} // namespace kz
