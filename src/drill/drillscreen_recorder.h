#pragma once
// DrillRecorder: writes a finished attempt of a recorded level into the content's results file
// for the session's student, and keeps what the finish screen needs (session.lastFlags).

#include "drill/attempt.h"

namespace kz {

struct Session;
class RecordStore;

class DrillRecorder : public AttemptRecorder {
public:
    DrillRecorder(Session& session, RecordStore& store) : m_session(session), m_store(store) {}

    // Appends the record under the file lock (waiting while another PC writes, letting the
    // screen's events run) and updates the session's best tables. Throws DataError.
    void record(int level, int resultTime) override;

private:
    Session& m_session;
    RecordStore& m_store;
};

} // namespace kz
