#include "app/screencycle.h"

#include "app/basefrm.h"
#include "app/messages.h"
#include "app/page.h"
#include "app/session.h"
#include "fieldfile/colour.h"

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

// Runs the screen's activate() slot when it has one. DataError passes to the caller.
void activate(QWidget* w)
{
    if (w->metaObject()->indexOfMethod("activate()") >= 0)
        QMetaObject::invokeMethod(w, "activate", Qt::DirectConnection);
}

} // namespace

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
    default:
        return nullptr;
    }
}

void ScreenCycle::hideOthers(QWidget* keep)
{
    for (QWidget* w : {m_selection.data(), m_student.data()})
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
            const long long c = m_session.launch.seasonColour;
            QPalette pal = m_selection->palette();
            pal.setColor(QPalette::Window, QColor(colour::red(c), colour::green(c), colour::blue(c)));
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
    m_session.currentLevel = level;
    m_session.practiceMode = practice;
    // The drill screen comes with its own piece of work; until then the per-student screen stays.
    tell(m_student, drillNotReadyText());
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
