/*
 * Keeps one screen of the program in front at a time and moves between screens as their signals
 * ask. Each screen is made once, on first need, through the factory, and is then kept in m_screens
 * under its ScreenId. A fixed table gives each ScreenId the kind of widget it must be, the
 * program's own widget for it, and the function that connects its signals to the cycle's slots.
 * The slots share m_current, m_ended and the waiting panel m_wait: a switch shows m_wait, makes
 * and connects the screen if needed, shows it, hides the rest and hides m_wait again. Once a fatal
 * error has set m_ended, every slot that checks it does nothing more.
 */
#include "app/screencycle.h"

#include "screens/kit/basefrm.h"
#include "screens/kit/messages.h"
#include "screens/kit/twipslayout.h"
#include "screens/kit/session.h"
#include "screens/start/frmver.h"
#include "screens/catalogue/KanrenMokuji.h"
#include "screens/drill/MainFrm.h"
#include "screens/results/FrmData.h"
#include "screens/results/FrmSyuuryou.h"
#include "screens/results/graphpanel.h"
#include "screens/results/seisekitime1.h"
#include "screens/roster/namesel.h"
#include "screens/settings/FrmTimeData.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace kz {

// One row of the cycle's table per screen, in the order of ScreenId: the kind of screen the
// cycle takes, the program's own widget for it, and how the cycle follows its signals.
struct ScreenCycle::Row {
    Screen screen;
    const QMetaObject* kind;
    CycleScreen* (*makeOwn)(Session& session);
    void (*connectTo)(ScreenCycle& cycle, CycleScreen* screen);
};

namespace {

// An unchecked cast. It holds because ensure() has already refused any screen that is not of the
// row's kind.
template <class Kind>
Kind* as(CycleScreen* screen)
{
    return static_cast<Kind*>(screen);
}

} // namespace

// A row whose program widget `Widget` is a screen of kind `Kind`.
template <class Kind, class Widget>
constexpr ScreenCycle::Row ScreenCycle::entry(Screen screen, void (*connectTo)(ScreenCycle&, CycleScreen*))
{
    // Checks at compile time that the program's widget really is of the kind the cycle casts it
    // to, since as() casts without checking.
    static_assert(std::is_base_of_v<Kind, Widget>, "the program's widget is of the screen's kind");
    // The lambda captures nothing, so it converts to the plain function pointer that makeOwn
    // holds.
    return {screen, &Kind::staticMetaObject, [](Session& s) -> CycleScreen* { return new Widget(s); },
            connectTo};
}

const ScreenCycle::Row& ScreenCycle::row(Screen which)
{
    using S = Screen;
    // A constexpr table indexed by ScreenId. The None row has all null members, which ensure() and
    // makeProgramScreen() test for.
    static constexpr Row rows[] = {
        {S::None, nullptr, nullptr, nullptr},
        entry<SelectionScreen, namesel>(S::Selection, [](ScreenCycle& c, CycleScreen* w) {
             auto* s = as<SelectionScreen>(w);
             // The screen's background in the month's colour; the screen may paint more itself.
             QPalette pal = s->palette();
             // The Window role is only painted on this child widget once auto-fill is switched on
             // below. Without it the month's colour would not show.
             pal.setColor(QPalette::Window, qtColour(c.m_session.launch.seasonColour));
             s->setPalette(pal);
             s->setAutoFillBackground(true);
             connect(s, &SelectionScreen::nameConfirmed, &c, &ScreenCycle::showStudent);
             connect(s, &SelectionScreen::catalogueRequested, &c, &ScreenCycle::openCatalogue);
             connect(s, &SelectionScreen::launcherRequested, &c, &ScreenCycle::leave);
             connect(s, &SelectionScreen::versionRequested, &c, &ScreenCycle::showVersion);
         }),
        entry<StudentScreen, seisekitime1>(S::Student, [](ScreenCycle& c, CycleScreen* w) {
             auto* s = as<StudentScreen>(w);
             connect(s, &StudentScreen::drillRequested, &c, &ScreenCycle::startDrill);
             connect(s, &StudentScreen::backRequested, &c, &ScreenCycle::showSelection);
             connect(s, &StudentScreen::dataManagementRequested, &c,
                     [&c] { c.openToolScreen(S::DataManagement); });
             connect(s, &StudentScreen::levelEditorRequested, &c, [&c] { c.openToolScreen(S::LevelEditor); });
             connect(s, &StudentScreen::graphRequested, &c, &ScreenCycle::openGraph);
             connect(s, &StudentScreen::printRequested, &c, &ScreenCycle::openPrint);
         }),
        entry<DrillScreen, MainFrm>(S::Drill, [](ScreenCycle& c, CycleScreen* w) {
             connect(as<DrillScreen>(w), &DrillScreen::finished, &c, &ScreenCycle::showFinish);
             connect(as<DrillScreen>(w), &DrillScreen::backToStudent, &c, &ScreenCycle::showStudent);
         }),
        entry<FinishScreen, FrmSyuuryou>(S::Finish, [](ScreenCycle& c, CycleScreen* w) {
             connect(as<FinishScreen>(w), &FinishScreen::menuRequested, &c, &ScreenCycle::showStudent);
             connect(as<FinishScreen>(w), &FinishScreen::againRequested, &c, &ScreenCycle::startAgain);
         }),
        entry<ToolScreen, FrmTimeData>(S::LevelEditor, [](ScreenCycle& c, CycleScreen* w) {
             connect(as<ToolScreen>(w), &ToolScreen::backRequested, &c, &ScreenCycle::showStudent);
         }),
        entry<CatalogueScreen, KanrenMokuji>(S::Catalogue, [](ScreenCycle& c, CycleScreen* w) {
             // The catalogue is hidden as soon as it is made, so it does not show before
             // openCatalogue has checked the teachers' passcode.
             w->hide();
             connect(as<CatalogueScreen>(w), &CatalogueScreen::backRequested, &c, &ScreenCycle::leaveCatalogue);
         }),
        entry<GraphScreen, GraphPanel>(S::Graph, [](ScreenCycle& c, CycleScreen* w) {
             // The graph goes back with returnToStudent rather than showStudent, so the
             // per-student screen is shown again without being activated anew.
             connect(as<GraphScreen>(w), &ToolScreen::backRequested, &c, &ScreenCycle::returnToStudent);
         }),
        entry<ToolScreen, FrmData>(S::DataManagement, [](ScreenCycle& c, CycleScreen* w) {
             connect(as<ToolScreen>(w), &ToolScreen::backRequested, &c, &ScreenCycle::showStudent);
         }),
    };
    // These two checks make rows[std::size_t(which)] below the row for `which`. Adding a ScreenId
    // without adding its row, or adding rows out of order, fails to compile.
    static_assert(std::size(rows) == kScreenIds, "one row for every screen");
    static_assert([] {
        for (std::size_t i = 0; i < std::size(rows); ++i)
            if (std::size_t(rows[i].screen) != i)
                return false;
        return true;
    }(), "the rows in the order of ScreenId");
    return rows[std::size_t(which)];
}

CycleScreen* ScreenCycle::makeProgramScreen(Screen which, Session& session)
{
    const Row& r = row(which);
    // None has no makeOwn, so asking for it gives nullptr instead of a call through a null
    // pointer.
    return r.makeOwn ? r.makeOwn(session) : nullptr;
}

ScreenCycle::ScreenCycle(Session& session, std::unique_ptr<ScreenFactory> factory, QObject* parent)
    : QObject(parent), m_session(session), m_factory(std::move(factory)),
      m_wait(std::make_unique<BASEFRM>())
{
}

ScreenCycle::~ScreenCycle()
{
    // QPointer::data() is null for a screen never made or one already destroyed, so each remaining
    // screen is deleted exactly once. The order is from the last ScreenId down to the first.
    for (auto it = m_screens.rbegin(); it != m_screens.rend(); ++it)
        delete it->data();
}

CycleScreen* ScreenCycle::ensure(Screen which)
{
    // A reference to the slot, so the assignment further down stores the new screen in m_screens
    // itself.
    QPointer<CycleScreen>& slot = m_screens[std::size_t(which)];
    // A QPointer is true only while its screen is still alive, so a screen destroyed elsewhere
    // would be made anew here.
    if (slot)
        return slot;
    const Row& r = row(which);
    if (!r.kind)
        throw std::logic_error("the screen cycle makes no screen for None");
    CycleScreen* made = m_factory->make(which, m_session);
    // QMetaObject::cast gives null for an object that does not inherit the row's kind. The wrong
    // object is deleted before the throw, so it does not leak.
    if (!made || !r.kind->cast(made)) {
        delete made;
        throw std::logic_error(std::string("the screen factory made no ") + r.kind->className()
                               + " for screen " + std::to_string(int(which)));
    }
    slot = made;
    // Every made screen is watched so that eventFilter sees its window being closed.
    made->installEventFilter(this);
    connect(made, &CycleScreen::fatalError, this, &ScreenCycle::endAfterError);
    // The row's connections are made last, only for a screen that passed the kind check. as()
    // relies on that check.
    r.connectTo(*this, made);
    return made;
}

void ScreenCycle::hideOthers(QWidget* keep)
{
    for (CycleScreen* w : m_screens)
        if (w && w != keep)
            w->hide();
}

void ScreenCycle::switchTo(Screen which)
{
    // m_current is set before anything is shown, so eventFilter and currentWidget already see the
    // new screen.
    m_current = which;
    QWidget* widget = screen(which);
    showAsPage(widget);
    hideOthers(widget);
    m_wait->hide();
}

bool ScreenCycle::eventFilter(QObject* watched, QEvent* event)
{
    // Only a close that comes from the window system, and only for the screen now current, counts
    // as the user's. Hiding other screens sends no such event.
    if (event->type() == QEvent::Close && event->spontaneous() && watched == currentWidget())
        emit closedByUser();
    // The event is never eaten, so the screen's own close handling still runs.
    return QObject::eventFilter(watched, event);
}

bool ScreenCycle::openSelection()
{
    m_wait->showWaiting();
    try {
        ensure(Screen::Selection);
        switchTo(Screen::Selection);
        return true;
    } catch (const DataError& e) {
        m_wait->hide();
        // No screen exists yet to show the message over, so the parent is null.
        showDataError(nullptr, e);
        return false;
    }
}

void ScreenCycle::showStudent()
{
    if (m_ended)
        return;
    m_wait->showWaiting();
    try {
        StudentScreen* student = as<StudentScreen>(ensure(Screen::Student));
        // On the screen first, so that its own waiting panel shows while it counts.
        switchTo(Screen::Student);
        student->activate();
    } catch (const DataError& e) {
        // The data of this content cannot be shown: back to the selection screen, which works.
        m_wait->hide();
        // The message is shown over the selection screen, which may be null if it was never made.
        // The selection screen is switched to only if it exists; otherwise nothing is left shown.
        showDataError(screen(Screen::Selection), e);
        if (QWidget* student = screen(Screen::Student))
            student->hide();
        if (screen(Screen::Selection))
            switchTo(Screen::Selection);
    }
}

void ScreenCycle::showSelection()
{
    // The teachers' rights end with the student who had them.
    backToSelection([this](SelectionScreen& selection) {
        m_session.visit.leaveStudent();
        selection.activate();
    });
}

void ScreenCycle::backToSelection(const std::function<void(SelectionScreen&)>& enter)
{
    if (m_ended)
        return;
    auto* selection = made<SelectionScreen>(Screen::Selection);
    // When the selection screen has not been made yet, openSelection() makes and shows it. In that
    // case `enter` is not called.
    if (!selection) {
        openSelection();
        return;
    }
    m_wait->showWaiting();
    try {
        switchTo(Screen::Selection);
        enter(*selection);
    } catch (const DataError& e) {
        m_wait->hide();
        showDataError(selection, e);
        // Shown again after the message, so the selection screen stays in front with the waiting
        // panel hidden.
        switchTo(Screen::Selection);
    }
}

void ScreenCycle::startDrill()
{
    if (m_ended)
        return;
    m_wait->showWaiting();
    // ensure() runs outside the try, so a DataError from making the drill screen passes out of
    // this slot.
    auto* drill = as<DrillScreen>(ensure(Screen::Drill));
    // Full screen first, so that the page is laid out at its size when the attempt begins; the
    // waiting screen stays over it while the worksheet loads.
    m_current = Screen::Drill;
    showAsPage(drill);
    hideOthers(drill);
    // Raised over the drill page that was just shown, so the waiting panel covers it until begin()
    // returns.
    m_wait->raise();
    try {
        drill->begin();
        m_wait->hide();
    } catch (const DataError& e) {
        m_wait->hide();
        // The drill reports the errors of its own pages; one that escapes is told here.
        showDataError(drill, e);
        // begin() may itself have moved the cycle on, for example through a fatal error that set
        // m_current to None. Only when the drill is still current is the per-student screen shown.
        if (m_current == Screen::Drill)
            showStudent();
    }
}

void ScreenCycle::startAgain()
{
    // The visit is told to repeat the level before the drill begins, because startDrill uses the
    // visit's chosen level.
    m_session.visit.chooseSameLevelAgain();
    startDrill();
}

void ScreenCycle::showFinish()
{
    if (m_ended)
        return;
    m_wait->showWaiting();
    try {
        auto* finish = as<FinishScreen>(ensure(Screen::Finish));
        // The waiting screen stays up while the results file is counted again.
        m_current = Screen::Finish;
        showAsPage(finish);
        hideOthers(finish);
        // Kept in front of the finish page during activate(), then hidden once it returns without
        // error.
        m_wait->raise();
        finish->activate();
        m_wait->hide();
    } catch (const DataError& e) {
        // The record has been written; the results cannot be shown now.
        m_wait->hide();
        showDataError(screen(Screen::Finish), e);
        // Goes back to the per-student screen, which shows its own error if it too cannot be
        // opened.
        showStudent();
    }
}

void ScreenCycle::endAfterError(const QString&)
{
    if (m_ended)
        return;
    // Set first, so a second fatalError from another screen finds m_ended already true and returns
    // at once.
    m_ended = true;
    m_wait->hide();
    // A null keep hides every screen. With m_current at None, currentWidget() is then null.
    hideOthers(nullptr);
    m_current = Screen::None;
    emit fatalErrorMet();
}

void ScreenCycle::openToolScreen(Screen which)
{
    if (m_ended)
        return;
    m_wait->showWaiting();
    // ensure() is outside the try, so a DataError from making the screen passes to the caller, a
    // signal connection.
    CycleScreen* tool = ensure(which);
    try {
        switchTo(which);
        tool->activate();
    } catch (const DataError& e) {
        // What the screen reads cannot be read: back to the per-student screen.
        m_wait->hide();
        showDataError(tool, e);
        showStudent();
    }
}

void ScreenCycle::openGraph()
{
    openGraphScreen(false);
}

void ScreenCycle::openPrint()
{
    openGraphScreen(true);
}

void ScreenCycle::openGraphScreen(bool othersShown)
{
    auto* student = made<StudentScreen>(Screen::Student);
    // The graph is opened only from a per-student screen that has been made, because the graph
    // returns to it.
    if (m_ended || !student)
        return;
    m_wait->showWaiting();
    auto* graph = as<GraphScreen>(ensure(Screen::Graph));
    switchTo(Screen::Graph);
    // The graph reads the results file itself and says so when it cannot.
    graph->open(othersShown);
}

void ScreenCycle::returnToStudent()
{
    // Does not call activate(): the per-student screen comes back exactly as it was left.
    if (m_ended || !screen(Screen::Student))
        return;
    switchTo(Screen::Student);
}

void ScreenCycle::openCatalogue()
{
    if (m_ended)
        return;
    // The catalogue is made, and so hidden, before the passcode is asked, which means a DataError
    // from making it passes out before any question.
    CycleScreen* catalogue = ensure(Screen::Catalogue);
    QWidget* selection = screen(Screen::Selection);
    // The screen changes the file every PC reads, and printing uses paper: teachers only.
    if (!askTeachersOnlyPasscode(selection, m_session.config.paths.appFolder, catalogueName(),
                                 m_passcodePrompt)) {
        // On refusal the cycle stays where it was, and the selection screen, if it is visible, is
        // brought back in front of the dialog that was closed.
        if (selection && selection->isVisible()) {
            selection->raise();
            selection->activateWindow();
        }
        return;
    }
    m_wait->showWaiting();
    try {
        switchTo(Screen::Catalogue);
        catalogue->activate();
    } catch (const DataError& e) {
        m_wait->hide();
        showDataError(catalogue, e);
        // Goes back to the selection screen without a chosen content, the same way as the
        // catalogue's own back button.
        leaveCatalogue();
    }
}

void ScreenCycle::leaveCatalogue()
{
    // "戻る" sets the selection screen's chosen content to 0.
    backToSelection([](SelectionScreen& selection) { selection.reopenWithoutContent(); });
}

void ScreenCycle::showVersion()
{
    QWidget* selection = screen(Screen::Selection);
    frmver box(selection);
    if (selection) {
        // The size is fixed first so that rect() is final. The move then puts the box's centre on
        // the selection screen's centre in global coordinates; without a selection screen the box
        // keeps its default place.
        box.adjustSize();
        box.move(selection->mapToGlobal(selection->rect().center()) - box.rect().center());
    }
    // A modal box on the stack: the slot returns only after the box is closed.
    box.exec();
}

void ScreenCycle::leave()
{
    emit launcherRequested();
}

} // namespace kz
