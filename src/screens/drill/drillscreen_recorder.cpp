#include "screens/drill/drillscreen_recorder.h"

#include "screens/kit/session.h"


namespace kz {

void DrillRecorder::record(int level, int resultTime)
{
    m_session.visit.recorded(recordAttempt(m_session.tables, m_session.resultsFile(),
                                           m_session.visit.levels(), level,
                                           m_session.visit.student().number, resultTime,
                                           m_session.now(), m_session.config.common.orgCode));
}

} // namespace kz
