/*
 * Provides the small waiting window shown between screens and the pale yellow waiting panel laid
 * over a page. Both show themselves, come to the front and then run pending events except user
 * input. That paints them before the caller's long work blocks the event loop, and clicks or keys
 * made meanwhile are not handled until later.
 */
#include "screens/kit/basefrm.h"

#include "screens/kit/widgets.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace kz {
namespace {

const QColor kPaleYellow(255, 255, 224);
const QString kInk = QStringLiteral("#202050");

} // namespace

QString waitingText()
{
    return QStringLiteral("Just a moment, please.");
}

BASEFRM::BASEFRM(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("BASEFRM"));
    setWindowTitle(waitingText());
    auto* label = new QLabel(waitingText(), this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(22);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(kInk));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    fillBackground(this, kPaleYellow);
    resize(360, 90);
}

void BASEFRM::showWaiting()
{
    // The window is centred on the primary screen; when there is none, it appears wherever it
    // already is.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    show();
    raise();
    // User input is left queued, so nothing the student presses runs until control returns to the
    // event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitingPanel::WaitingPanel(const QString& objectName, const QString& caption, bool withProgress,
                           QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(caption, this))
{
    setObjectName(objectName);
    // A plain QWidget paints a style-sheet background only when it has this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this object only, so the border does not pass on to the caption or the
    // progress bar.
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 2px solid %3; }")
                      .arg(objectName, kPaleYellow.name(), kInk));
    m_caption->setObjectName(objectName + QStringLiteral("Caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(kInk));
    if (withProgress) {
        m_progress = new QProgressBar(this);
        m_progress->setObjectName(objectName + QStringLiteral("Progress"));
        m_progress->setTextVisible(false);
    }
    // It stays hidden until showNow is called.
    hide();
}

void WaitingPanel::showNow()
{
    show();
    raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kz
