/*
 * The session's current time comes from the clock it holds by reference.
 */
#include "app/session.h"

#include "platform/clock.h"

namespace kz {

QDateTime Session::now() const
{
    return clock.now();
}

} // namespace kz
