#pragma once
// DrillRecorder: writes a finished attempt of a recorded level into the content's results file
// for the visit's student, and keeps what the finish screen needs in the visit.

#include "drill/attempt.h"

class QWidget;

namespace kz {

struct Session;

class DrillRecorder : public AttemptRecorder {
public:
    DrillRecorder(Session& session, QWidget* screen) : m_session(session), m_screen(screen) {}

    // Appends the record under the file lock (waiting while another PC writes, with the
    // screen painting and a waiting panel over `screen`; the student may stop waiting, and the
    // record is then kept on this PC) and updates the session's best tables. Throws DataError
    // only when the record can be neither written nor kept.
    void record(int level, int resultTime) override;

private:
    Session& m_session;
    QWidget* m_screen;
};

} // namespace kz
