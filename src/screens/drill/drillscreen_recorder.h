#pragma once
// DrillRecorder: writes a finished attempt of a recorded level into the content's results file
// for the visit's student, and keeps what the finish screen needs in the visit.

#include "drill/attempt.h"

namespace kz {

struct Session;

class DrillRecorder : public AttemptRecorder {
public:
    explicit DrillRecorder(Session& session) : m_session(session) {}

    // Appends the record under the file lock (waiting while another PC writes, letting the
    // screen's events run) and updates the session's best tables. Throws DataError.
    void record(int level, int resultTime) override;

private:
    Session& m_session;
};

} // namespace kz
