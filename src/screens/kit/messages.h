#pragma once
// Message boxes with the system's Japanese texts. Every box of the program goes through here, so
// that tests (offscreen, without anybody to press "OK") can take the boxes instead of showing them.

#include "fieldfile/dataerror.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace kz {

enum class MessageIcon { Information, Warning, Critical };

struct MessageRequest {
    MessageIcon icon = MessageIcon::Information;
    QString title;
    QString text;
};

// A box with one "OK" button.
void showMessage(QWidget* parent, MessageIcon icon, const QString& text,
                 const QString& title = QStringLiteral("注意"));

// "注意" box with the critical icon, naming the file and place of a data error.
void showDataError(QWidget* parent, const DataError& error);
void showNotice(QWidget* parent, const QString& text, const QString& title = QStringLiteral("注意"));
// A box with "はい" and "いいえ"; true for "はい".
bool askYesNo(QWidget* parent, const QString& text, const QString& title = QStringLiteral("注意"));
// A box with the buttons `choices` (the first is the default; the last answers Esc). Returns the
// index of the button pressed.
int askChoice(QWidget* parent, const QString& text, const QStringList& choices,
              const QString& title = QStringLiteral("注意"));

// A box with "OK" and "キャンセル", "キャンセル" chosen at first (for a step that cannot be
// taken back); true for "OK". A test answers it like askYesNo.
bool confirmOkCancel(QWidget* parent, const QString& text, const QString& title = QStringLiteral("注意"));

// While an object of this class lives, boxes are recorded here instead of being shown (tests).
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const std::vector<MessageRequest>& messages() const { return m_messages; }
    // The text of every box so far, one per line (for test failure output).
    QString all() const;
    void clear() { m_messages.clear(); }
    // The answers of the next askYesNo boxes, in order; "はい" when none is left.
    std::vector<bool> answers;
    // The buttons chosen in the next askChoice boxes, in order; the first button when none is left.
    std::vector<int> choices;

private:
    friend void showMessage(QWidget*, MessageIcon, const QString&, const QString&);
    friend bool askYesNo(QWidget*, const QString&, const QString&);
    friend int askChoice(QWidget*, const QString&, const QStringList&, const QString&);
    friend bool confirmOkCancel(QWidget*, const QString&, const QString&);
    std::vector<MessageRequest> m_messages;
    MessageCapture* m_previous;
};

} // namespace kz
