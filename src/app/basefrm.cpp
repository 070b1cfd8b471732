/*
 * Builds the borderless, always-on-top waiting window: one bold, centred label holding the caption
 * on a pale yellow background, at 360 by 90 pixels. showWaiting centres it on the primary screen,
 * shows and raises it, and runs the pending events without user input, so it is painted before the
 * caller's long work blocks the event loop.
 */
#include "app/basefrm.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace kz {

BASEFRM::BASEFRM(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("BASEFRM"));
    setWindowTitle(caption());
    auto* label = new QLabel(caption(), this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(22);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("QLabel { color: #202050; }"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 224));
    setPalette(pal);
    resize(360, 90);
}

void BASEFRM::showWaiting()
{
    // Without a primary screen the window keeps its position.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    show();
    raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kz
