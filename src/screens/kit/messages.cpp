/*
 * Routes every message box through one global capture pointer. When a MessageCapture exists, each
 * function records the request and returns the next queued answer; otherwise it shows a modal
 * QMessageBox. Captures nest: constructing one saves the current pointer and takes its place, and
 * destroying it puts the saved one back. They must therefore end in the reverse order of their
 * creation.
 */
#include "screens/kit/messages.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace kz {
namespace {

// Points to the most recent live MessageCapture, or is null when boxes are shown for real.
MessageCapture* g_capture = nullptr;

} // namespace

MessageCapture::MessageCapture() : m_previous(g_capture)
{
    g_capture = this;
}

MessageCapture::~MessageCapture()
{
    g_capture = m_previous;
}

QString MessageCapture::all() const
{
    QStringList lines;
    for (const MessageRequest& m : m_messages)
        lines << QStringLiteral("[%1] %2").arg(m.title, m.text);
    return lines.join(u'\n');
}

void showMessage(QWidget* parent, MessageIcon icon, const QString& text, const QString& title)
{
    if (g_capture) {
        g_capture->m_messages.push_back({icon, title, text});
        return;
    }
    QMessageBox box(icon == MessageIcon::Critical  ? QMessageBox::Critical
                    : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                   : QMessageBox::Information,
                    title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool askYesNo(QWidget* parent, const QString& text, const QString& title)
{
    if (g_capture) {
        g_capture->m_messages.push_back({MessageIcon::Warning, title, text});
        // askYesNo and confirmOkCancel take answers from the same queue, first in first out; an
        // empty queue answers yes.
        if (g_capture->answers.empty())
            return true;
        const bool yes = g_capture->answers.front();
        g_capture->answers.erase(g_capture->answers.begin());
        return yes;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

int askChoice(QWidget* parent, const QString& text, const QStringList& choices, const QString& title)
{
    if (g_capture) {
        g_capture->m_messages.push_back({MessageIcon::Warning, title, text});
        // With no queued choice, the first button, index 0, is chosen.
        if (g_capture->choices.empty())
            return 0;
        const int chosen = g_capture->choices.front();
        g_capture->choices.erase(g_capture->choices.begin());
        return chosen;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    std::vector<QPushButton*> buttons;
    for (qsizetype i = 0; i < choices.size(); ++i)
        buttons.push_back(box.addButton(choices[i], i + 1 == choices.size() ? QMessageBox::RejectRole
                                                                            : QMessageBox::AcceptRole));
    if (!buttons.empty()) {
        box.setDefaultButton(buttons.front());
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return int(i);
    // If no button of ours was pressed, the last choice is returned; when choices is empty, this
    // is -1.
    return int(choices.size()) - 1;
}

bool confirmOkCancel(QWidget* parent, const QString& text, const QString& title)
{
    if (g_capture) {
        g_capture->m_messages.push_back({MessageIcon::Warning, title, text});
        if (g_capture->answers.empty())
            return true;
        const bool ok = g_capture->answers.front();
        g_capture->answers.erase(g_capture->answers.begin());
        return ok;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // Cancel is the default, so pressing Enter does not take the step.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void showDataError(QWidget* parent, const DataError& error)
{
    showMessage(parent, MessageIcon::Critical,
                QStringLiteral("データを読めませんでした。先生に知らせてください。\n\n%1").arg(error.text()));
}

void showNotice(QWidget* parent, const QString& text, const QString& title)
{
    showMessage(parent, MessageIcon::Information, text, title);
}

} // namespace kz
