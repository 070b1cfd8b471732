/*
 * Gives the screen cycle the program's own widgets: each screen is the widget that the cycle's
 * table names for its ScreenId.
 */
#include "app/screens.h"

namespace kz {
namespace {

class ProgramScreens : public ScreenFactory {
public:
    CycleScreen* make(ScreenId screen, Session& session) override
    {
        // None gives nullptr here, which ensure() never asks for.
        return ScreenCycle::makeProgramScreen(screen, session);
    }
};

} // namespace

std::unique_ptr<ScreenFactory> makeProgramScreens()
{
    return std::make_unique<ProgramScreens>();
}

} // namespace kz
