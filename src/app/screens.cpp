#include "app/screens.h"

#include "screens/kit/session.h"
#include "screens/catalogue/KanrenMokuji.h"
#include "screens/drill/MainFrm.h"
#include "screens/results/FrmData.h"
#include "screens/results/FrmSyuuryou.h"
#include "screens/results/graphpanel.h"
#include "screens/results/seisekitime1.h"
#include "screens/roster/namesel.h"
#include "screens/settings/FrmTimeData.h"

namespace kz {
namespace {

class ProgramScreens : public ScreenFactory {
public:
    SelectionScreen* makeSelection(Session& session) override { return new namesel(session); }
    StudentScreen* makeStudent(Session& session) override { return new seisekitime1(session); }
    DrillScreen* makeDrill(Session& session) override { return new MainFrm(session); }
    FinishScreen* makeFinish(Session& session) override { return new FrmSyuuryou(session); }
    ToolScreen* makeLevelEditor(Session& session) override { return new FrmTimeData(session); }
    CatalogueScreen* makeCatalogue(Session& session) override { return new KanrenMokuji(session); }
    GraphScreen* makeGraph(Session& session) override { return new GraphPanel(session); }
    ToolScreen* makeDataManagement(Session& session) override { return new FrmData(session); }
};

} // namespace

std::unique_ptr<ScreenFactory> makeProgramScreens()
{
    return std::make_unique<ProgramScreens>();
}

} // namespace kz
