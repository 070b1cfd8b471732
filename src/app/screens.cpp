#include "app/screens.h"

#include "app/session.h"
#include "drill/MainFrm.h"
#include "results/FrmSyuuryou.h"
#include "results/seisekitime1.h"
#include "roster/namesel.h"

namespace kz {
namespace {

class ProgramScreens : public ScreenFactory {
public:
    QWidget* makeSelection(Session& session) override { return new namesel(session); }
    QWidget* makeStudent(Session& session) override { return new seisekitime1(session); }
    QWidget* makeDrill(Session& session) override { return new MainFrm(session); }
    QWidget* makeFinish(Session& session) override { return new FrmSyuuryou(session); }
};

} // namespace

std::unique_ptr<ScreenFactory> makeProgramScreens()
{
    return std::make_unique<ProgramScreens>();
}

} // namespace kz
