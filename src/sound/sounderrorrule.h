#pragma once
// What a failed sound means for the program: the student's own sounds (cues 1-4) must work, or
// the teacher is called.

#include <QString>

namespace kz {

// What the caller of a play must do next.
struct SoundOutcome {
    bool endProgram = false; // show the message (OK button), close every screen and file, end
    QString title;           // "音声エラー"
    QString message;         // "音声がでません。先生を呼びなさい。" CR LF and the error text

    static SoundOutcome carryOn() { return {}; }
};

// Counts consecutive failures of cues 1-4. Three in a row pass in silence; the fourth ends the
// program. A success of cues 1-4 resets the count. Other cues and the fixed sounds never count.
class SoundErrorRule {
public:
    static constexpr int SilentFailures = 3;

    SoundOutcome afterPlay(int slot, bool ok, const QString& errorText);
    int failures() const { return m_failures; }

    static bool counts(int slot) { return slot >= 1 && slot <= 4; }

private:
    int m_failures = 0;
};

} // namespace kz
