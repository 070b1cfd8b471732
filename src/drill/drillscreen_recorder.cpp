/*
 * Builds the results file for the session from the store. It then passes that file to
 * recordAttempt with the session's tables, levels, student number, current time and organisation
 * code, and keeps the returned flags in the session.
 */
#include "drill/drillscreen_recorder.h"

#include "app/page.h"
#include "app/session.h"
#include "results/resulttables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace kz {

void DrillRecorder::record(int level, int resultTime)
{
    const ResultsFile file(m_store, m_session.resultsFile(), waitWithEvents);
    m_session.lastFlags = recordAttempt(m_session.tables, file, m_session.levels, level,
                                        m_session.student.number, resultTime, m_session.now(),
                                        m_session.config.common.orgCode);
}

} // namespace kz
