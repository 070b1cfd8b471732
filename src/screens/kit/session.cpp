#include "screens/kit/session.h"

#include "platform/clock.h"
#include "platform/filelock.h"
#include "screens/kit/page.h"

namespace kz {

Session::Session(Clock& clock, RandomSource& random, CuePlayer& cues, RecordStore* store)
    : clock(clock), random(random), cues(cues),
      m_ownStore(store ? nullptr : std::make_unique<PosixRecordStore>()),
      m_store(store ? store : m_ownStore.get())
{
}

Session::~Session() = default;

QDateTime Session::now() const
{
    return clock.now();
}

ResultsFile Session::resultsFile() const
{
    return ResultsFile(*m_store, config.paths.resultsFile(visit.content()), waitWithEvents);
}

} // namespace kz
