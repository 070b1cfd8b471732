/*
 * Writes one finished attempt to the results file while a screen lock wait keeps this screen
 * painting during a held lock, then passes what recordAttempt returns on to the visit.
 */
#include "screens/drill/drillscreen_recorder.h"

#include "screens/kit/lockwait.h"
#include "screens/kit/session.h"


namespace kz {

void DrillRecorder::record(int level, int resultTime)
{
    ResultsFile file = m_session.resultsFile();
    // Declared on the stack, so its destructor removes any waiting panel as soon as record returns
    // or throws.
    ScreenLockWait wait(m_screen);
    file.setLockWait(&wait);
    m_session.visit.recorded(recordAttempt(m_session.tables, file,
                                           m_session.visit.levels(), level,
                                           m_session.visit.student().number, resultTime,
                                           m_session.now(), m_session.config.common.orgCode));
}

} // namespace kz
