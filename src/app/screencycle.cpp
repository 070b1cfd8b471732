#include "app/screencycle.h"

#include "app/basefrm.h"
#include "app/messages.h"
#include "app/page.h"
#include "app/session.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace kz {
namespace {

bool hasSignal(QObject* o, const char* signature)
{
    return o->metaObject()->indexOfSignal(signature) >= 0;
}

// Connects a screen's signal by name when the screen declares it.
void link(QObject* from, const char* signature, const char* signal, QObject* to, const char* slot)
{
    if (hasSignal(from, signature))
        QObject::connect(from, signal, to, slot);
}

// Runs the screen's slot (activate(), begin()) when it has one. DataError passes to the caller.
void run(QWidget* w, const char* slot)
{
    if (w->metaObject()->indexOfMethod(QByteArray(slot) + "()") >= 0)
        QMetaObject::invokeMethod(w, slot, Qt::DirectConnection);
}

void activate(QWidget* w)
{
    run(w, "activate");
}

} // namespace

QWidget* ScreenFactory::makeDrill(Session&)
{
    return nullptr;
}

QWidget* ScreenFactory::makeFinish(Session&)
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
    default:
        return nullptr;
    }
}

void ScreenCycle::hideOthers(QWidget* keep)
{
    for (QWidget* w : {m_selection.data(), m_student.data(), m_drill.data(), m_finish.data()})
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

void ScreenCycle::connectSelection(QWidget* w)
{
    w->installEventFilter(this);
    link(w, "nameConfirmed()", SIGNAL(nameConfirmed()), this, SLOT(showStudent()));
    link(w, "catalogueRequested()", SIGNAL(catalogueRequested()), this, SLOT(openCatalogue()));
    link(w, "launcherRequested()", SIGNAL(launcherRequested()), this, SLOT(leave()));
}

void ScreenCycle::connectStudent(QWidget* w)
{
    w->installEventFilter(this);
    link(w, "drillRequested(int,bool)", SIGNAL(drillRequested(int, bool)), this,
         SLOT(startDrill(int, bool)));
    link(w, "backRequested()", SIGNAL(backRequested()), this, SLOT(showSelection()));
    link(w, "dataManagementRequested()", SIGNAL(dataManagementRequested()), this,
         SLOT(openDataManagement()));
    link(w, "levelEditorRequested()", SIGNAL(levelEditorRequested()), this, SLOT(openLevelEditor()));
    link(w, "graphRequested()", SIGNAL(graphRequested()), this, SLOT(openGraph()));
    link(w, "printRequested()", SIGNAL(printRequested()), this, SLOT(openPrint()));
}

void ScreenCycle::connectDrill(QWidget* w)
{
    w->installEventFilter(this);
    link(w, "finished()", SIGNAL(finished()), this, SLOT(showFinish()));
    link(w, "backToStudent()", SIGNAL(backToStudent()), this, SLOT(showStudent()));
    link(w, "fatalError(QString)", SIGNAL(fatalError(QString)), this, SLOT(endAfterError(QString)));
}

void ScreenCycle::connectFinish(QWidget* w)
{
    w->installEventFilter(this);
    link(w, "menuRequested()", SIGNAL(menuRequested()), this, SLOT(showStudent()));
    link(w, "againRequested()", SIGNAL(againRequested()), this, SLOT(onceMore()));
    link(w, "fatalError(QString)", SIGNAL(fatalError(QString)), this, SLOT(endAfterError(QString)));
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
            connectSelection(m_selection);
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
            connectStudent(m_student);
        }
        // On the screen first, so that its own waiting panel shows while it counts.
        switchTo(Screen::Student, m_student);
        activate(m_student);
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
    m_session.teacherSignedIn = false;
    try {
        switchTo(Screen::Selection, m_selection);
        activate(m_selection);
    } catch (const DataError& e) {
        m_wait->hide();
        showDataError(m_selection, e);
        switchTo(Screen::Selection, m_selection);
    }
}

void ScreenCycle::startDrill(int level, bool practice)
{
    if (m_ended)
        return;
    m_session.currentLevel = level;
    m_session.practiceMode = practice;
    QWidget* from = currentWidget();
    m_wait->showWaiting();
    if (!m_drill) {
        m_drill = m_factory->makeDrill(m_session);
        if (!m_drill) {
            m_wait->hide();
            tell(from ? from : m_student.data(), drillNotReadyText());
            return;
        }
        connectDrill(m_drill);
    }
    // Full screen first, so that the page is laid out at its size when the attempt begins; the
    // waiting screen stays over it while the worksheet loads.
    m_current = Screen::Drill;
    showAsPage(m_drill);
    hideOthers(m_drill);
    m_wait->raise();
    try {
        run(m_drill, "begin");
        m_wait->hide();
    } catch (const DataError& e) {
        m_wait->hide();
        // The drill reports the errors of its own pages; one that escapes is told here.
        showDataError(m_drill, e);
        if (m_current == Screen::Drill)
            showStudent();
    }
}

void ScreenCycle::onceMore()
{
    startDrill(m_session.currentLevel, false);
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
            connectFinish(m_finish);
        }
        // The waiting screen stays up while the results file is counted again.
        m_current = Screen::Finish;
        showAsPage(m_finish);
        hideOthers(m_finish);
        m_wait->raise();
        activate(m_finish);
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
    for (QWidget* w : {m_selection.data(), m_student.data(), m_drill.data(), m_finish.data()})
        if (w)
            w->hide();
    m_current = Screen::None;
    emit fatalErrorMet();
}

void ScreenCycle::openDataManagement()
{
    tell(m_student, notReadyText(QStringLiteral("成績データの変更画面")));
}

void ScreenCycle::openLevelEditor()
{
    tell(m_student, notReadyText(QStringLiteral("合格タイムデータの変更画面")));
}

void ScreenCycle::openGraph()
{
    tell(m_student, notReadyText(QStringLiteral("グラフ画面")));
}

void ScreenCycle::openPrint()
{
    tell(m_student, notReadyText(QStringLiteral("成績の印刷")));
}

void ScreenCycle::openCatalogue()
{
    tell(m_selection, notReadyText(QStringLiteral("目次と印刷の画面（印刷へ）")));
}

void ScreenCycle::leave()
{
    emit launcherRequested();
}

} // namespace kz
