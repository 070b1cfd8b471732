#pragma once
// The program's own screens for the screen cycle (namesel, seisekitime1, MainFrm, FrmSyuuryou,
// FrmTimeData, KanrenMokuji, GraphPanel and FrmData), as the cycle's table names them.

#include "app/screencycle.h"

namespace kz {

std::unique_ptr<ScreenFactory> makeProgramScreens();

} // namespace kz
