#pragma once
// The program's own screens for the screen cycle: namesel and seisekitime1.

#include "app/screencycle.h"

namespace kz {

std::unique_ptr<ScreenFactory> makeProgramScreens();

} // namespace kz
