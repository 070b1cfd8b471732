#include "app/screencycle.h"

#include "screens/kit/basefrm.h"
#include "screens/kit/messages.h"
#include "screens/kit/page.h"
#include "screens/kit/session.h"

#include <QEvent>
#include <QWidget>

namespace kz {

DrillScreen* ScreenFactory::makeDrill(Session&)
{
    return nullptr;
}

FinishScreen* ScreenFactory::makeFinish(Session&)
{
    return nullptr;
}

ToolScreen* ScreenFactory::makeLevelEditor(Session&)
{
    return nullptr;
}

CatalogueScreen* ScreenFactory::makeCatalogue(Session&)
{
    return nullptr;
}

GraphScreen* ScreenFactory::makeGraph(Session&)
{
    return nullptr;
}

ToolScreen* ScreenFactory::makeDataManagement(Session&)
{
    return nullptr;
}

// Shows a notice over `screen` and gives the screen the keyboard back: without a window manager
// the focus does not return by itself when the box closes.
void ScreenCycle::tell(QWidget* screen, const QString& text)
{
    showMessage(screen, MessageIcon::Information, text);
    if (screen && screen->isVisible()) {
        screen->raise();
        screen->activateWindow();
    }
}

QString ScreenCycle::notReadyText(const QString& what)
{
    return QStringLiteral("%1はまだ用意されていません。").arg(what);
}

ScreenCycle::ScreenCycle(Session& session, std::unique_ptr<ScreenFactory> factory, QObject* parent)
    : QObject(parent), m_session(session), m_factory(std::move(factory)),
      m_wait(std::make_unique<BASEFRM>())
{
}

ScreenCycle::~ScreenCycle()
{
    delete m_catalogue.data();
    delete m_graph.data();
    delete m_dataManagement.data();
    delete m_levelEditor.data();
    delete m_finish.data();
    delete m_drill.data();
    delete m_student.data();
    delete m_selection.data();
}

QWidget* ScreenCycle::currentWidget() const
{
    switch (m_current) {
    case Screen::Selection:
        return m_selection;
    case Screen::Student:
        return m_student;
    case Screen::Drill:
        return m_drill;
    case Screen::Finish:
        return m_finish;
    case Screen::LevelEditor:
        return m_levelEditor;
    case Screen::Catalogue:
        return m_catalogue;
    case Screen::Graph:
        return m_graph;
    case Screen::DataManagement:
        return m_dataManagement;
    default:
        return nullptr;
    }
}

std::array<QWidget*, 8> ScreenCycle::screens() const
{
    return {m_selection, m_student, m_drill, m_finish, m_levelEditor, m_catalogue, m_graph,
            m_dataManagement};
}

void ScreenCycle::hideOthers(QWidget* keep)
{
    for (QWidget* w : screens())
        if (w && w != keep)
            w->hide();
}

void ScreenCycle::switchTo(Screen screen, QWidget* widget)
{
    m_current = screen;
    showAsPage(widget);
    hideOthers(widget);
    m_wait->hide();
}

bool ScreenCycle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && event->spontaneous() && watched == currentWidget())
        emit closedByUser();
    return QObject::eventFilter(watched, event);
}

void ScreenCycle::watch(CycleScreen* screen)
{
    screen->installEventFilter(this);
    connect(screen, &CycleScreen::fatalError, this, &ScreenCycle::endAfterError);
}

bool ScreenCycle::openSelection()
{
    m_wait->showWaiting();
    try {
        if (!m_selection) {
            m_selection = m_factory->makeSelection(m_session);
            if (!m_selection) {
                m_wait->hide();
                showMessage(nullptr, MessageIcon::Critical, notReadyText(QStringLiteral("名前の選択画面")));
                return false;
            }
            // The screen's background in the month's colour; the screen may paint more itself.
            QPalette pal = m_selection->palette();
            pal.setColor(QPalette::Window, qtColour(m_session.launch.seasonColour));
            m_selection->setPalette(pal);
            m_selection->setAutoFillBackground(true);
            watch(m_selection);
            connect(m_selection, &SelectionScreen::nameConfirmed, this, &ScreenCycle::showStudent);
            connect(m_selection, &SelectionScreen::catalogueRequested, this, &ScreenCycle::openCatalogue);
            connect(m_selection, &SelectionScreen::launcherRequested, this, &ScreenCycle::leave);
        }
        switchTo(Screen::Selection, m_selection);
        return true;
    } catch (const DataError& e) {
        m_wait->hide();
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
        if (!m_student) {
            m_student = m_factory->makeStudent(m_session);
            if (!m_student) {
                m_wait->hide();
                showMessage(m_selection, MessageIcon::Information,
                            notReadyText(QStringLiteral("個人の成績画面")));
                return;
            }
            watch(m_student);
            connect(m_student, &StudentScreen::drillRequested, this, &ScreenCycle::startDrill);
            connect(m_student, &StudentScreen::backRequested, this, &ScreenCycle::showSelection);
            connect(m_student, &StudentScreen::dataManagementRequested, this,
                    &ScreenCycle::openDataManagement);
            connect(m_student, &StudentScreen::levelEditorRequested, this, &ScreenCycle::openLevelEditor);
            connect(m_student, &StudentScreen::graphRequested, this, &ScreenCycle::openGraph);
            connect(m_student, &StudentScreen::printRequested, this, &ScreenCycle::openPrint);
        }
        // On the screen first, so that its own waiting panel shows while it counts.
        switchTo(Screen::Student, m_student);
        m_student->activate();
    } catch (const DataError& e) {
        // The data of this content cannot be shown: back to the selection screen, which works.
        m_wait->hide();
        showDataError(m_selection, e);
        if (m_student)
            m_student->hide();
        if (m_selection)
            switchTo(Screen::Selection, m_selection);
    }
}

void ScreenCycle::showSelection()
{
    if (m_ended)
        return;
    if (!m_selection) {
        openSelection();
        return;
    }
    m_wait->showWaiting();
    // The teachers' rights end with the student who had them.
    m_session.visit.leaveStudent();
    try {
        switchTo(Screen::Selection, m_selection);
        m_selection->activate();
    } catch (const DataError& e) {
        m_wait->hide();
        showDataError(m_selection, e);
        switchTo(Screen::Selection, m_selection);
    }
}

void ScreenCycle::startDrill()
{
    if (m_ended)
        return;
    QWidget* from = currentWidget();
    m_wait->showWaiting();
    if (!m_drill) {
        m_drill = m_factory->makeDrill(m_session);
        if (!m_drill) {
            m_wait->hide();
            tell(from ? from : m_student.data(), drillNotReadyText());
            return;
        }
        watch(m_drill);
        connect(m_drill, &DrillScreen::finished, this, &ScreenCycle::showFinish);
        connect(m_drill, &DrillScreen::backToStudent, this, &ScreenCycle::showStudent);
    }
    // Full screen first, so that the page is laid out at its size when the attempt begins; the
    // waiting screen stays over it while the worksheet loads.
    m_current = Screen::Drill;
    showAsPage(m_drill);
    hideOthers(m_drill);
    m_wait->raise();
    try {
        m_drill->begin();
        m_wait->hide();
    } catch (const DataError& e) {
        m_wait->hide();
        // The drill reports the errors of its own pages; one that escapes is told here.
        showDataError(m_drill, e);
        if (m_current == Screen::Drill)
            showStudent();
    }
}

void ScreenCycle::showFinish()
{
    if (m_ended)
        return;
    m_wait->showWaiting();
    try {
        if (!m_finish) {
            m_finish = m_factory->makeFinish(m_session);
            if (!m_finish) {
                // The attempt is recorded; the per-student screen shows its counts.
                showStudent();
                return;
            }
            watch(m_finish);
            connect(m_finish, &FinishScreen::menuRequested, this, &ScreenCycle::showStudent);
            connect(m_finish, &FinishScreen::againRequested, this, [this] {
                m_session.visit.chooseSameLevelAgain();
                startDrill();
            });
        }
        // The waiting screen stays up while the results file is counted again.
        m_current = Screen::Finish;
        showAsPage(m_finish);
        hideOthers(m_finish);
        m_wait->raise();
        m_finish->activate();
        m_wait->hide();
    } catch (const DataError& e) {
        // The record has been written; the results cannot be shown now.
        m_wait->hide();
        showDataError(m_finish, e);
        showStudent();
    }
}

void ScreenCycle::endAfterError(const QString&)
{
    if (m_ended)
        return;
    m_ended = true;
    m_wait->hide();
    hideOthers(nullptr);
    m_current = Screen::None;
    emit fatalErrorMet();
}

void ScreenCycle::openDataManagement()
{
    openToolScreen(m_dataManagement, Screen::DataManagement, &ScreenFactory::makeDataManagement,
                   QStringLiteral("成績データの変更画面"));
}

void ScreenCycle::openLevelEditor()
{
    openToolScreen(m_levelEditor, Screen::LevelEditor, &ScreenFactory::makeLevelEditor,
                   QStringLiteral("合格タイムデータの変更画面"));
}

void ScreenCycle::openToolScreen(QPointer<ToolScreen>& screen, Screen kind,
                                 ToolScreen* (ScreenFactory::*make)(Session&), const QString& name)
{
    if (m_ended)
        return;
    m_wait->showWaiting();
    if (!screen) {
        screen = (m_factory.get()->*make)(m_session);
        if (!screen) {
            m_wait->hide();
            tell(m_student, notReadyText(name));
            return;
        }
        watch(screen);
        connect(screen, &ToolScreen::backRequested, this, &ScreenCycle::showStudent);
    }
    try {
        switchTo(kind, screen);
        screen->activate();
    } catch (const DataError& e) {
        // What the screen reads cannot be read: back to the per-student screen.
        m_wait->hide();
        showDataError(screen, e);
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
    if (m_ended || !m_student)
        return;
    m_wait->showWaiting();
    if (!m_graph) {
        m_graph = m_factory->makeGraph(m_session);
        if (!m_graph) {
            m_wait->hide();
            tell(m_student, notReadyText(QStringLiteral("グラフ画面")));
            return;
        }
        watch(m_graph);
        connect(m_graph, &ToolScreen::backRequested, this, &ScreenCycle::returnToStudent);
    }
    const QString filter = m_student->gradeFilter();
    switchTo(Screen::Graph, m_graph);
    // The graph reads the results file itself and says so when it cannot.
    m_graph->open(filter, othersShown);
}

void ScreenCycle::returnToStudent()
{
    if (m_ended || !m_student)
        return;
    switchTo(Screen::Student, m_student);
}

void ScreenCycle::openCatalogue()
{
    if (m_ended)
        return;
    if (!m_catalogue) {
        m_catalogue = m_factory->makeCatalogue(m_session);
        if (!m_catalogue) {
            tell(m_selection, notReadyText(QStringLiteral("目次と印刷の画面（印刷へ）")));
            return;
        }
        m_catalogue->hide();
        watch(m_catalogue);
        connect(m_catalogue, &CatalogueScreen::backRequested, this, &ScreenCycle::leaveCatalogue);
    }
    // The screen changes the file every PC reads, and printing uses paper: teachers only.
    if (!askTeachersOnlyPasscode(m_selection, m_session.config.paths.appFolder, catalogueName(),
                                 m_passcodePrompt)) {
        if (m_selection && m_selection->isVisible()) {
            m_selection->raise();
            m_selection->activateWindow();
        }
        return;
    }
    m_wait->showWaiting();
    try {
        switchTo(Screen::Catalogue, m_catalogue);
        m_catalogue->activate();
    } catch (const DataError& e) {
        m_wait->hide();
        showDataError(m_catalogue, e);
        leaveCatalogue();
    }
}

void ScreenCycle::leaveCatalogue()
{
    if (m_ended)
        return;
    if (!m_selection) {
        openSelection();
        return;
    }
    m_wait->showWaiting();
    try {
        switchTo(Screen::Selection, m_selection);
        // "戻る" sets the selection screen's chosen content to 0.
        m_selection->reopenWithoutContent();
    } catch (const DataError& e) {
        m_wait->hide();
        showDataError(m_selection, e);
        switchTo(Screen::Selection, m_selection);
    }
}

void ScreenCycle::leave()
{
    emit launcherRequested();
}

} // namespace kz
