/*
 * Asks for the teachers' passcode and turns the answer into a sign-in outcome, either for a name
 * or for a teachers-only screen. Both public functions take the same path. First, ask reads the
 * passcode's state, prompts only when one is set, verifies the entry under a wait cursor and maps
 * the result to a PasscodeAnswer. Then nameSignIn or teachersOnlySignIn judges that answer, and
 * tell shows the notice it returns, if any.
 */
#include "screens/kit/teachersignin.h"

#include "screens/kit/messages.h"
#include "platform/passcode.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace kz {
namespace {

// The dialog masks the typed text; it gives nullopt when closed or cancelled, and an empty string
// when accepted with nothing typed.
std::optional<QString> askWithDialog(QWidget* parent)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("先生"));
    dialog.setLabelText(QStringLiteral("先生のパスコードを入力してください。"));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("O.K."));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

PasscodeAnswer ask(QWidget* parent, const QString& programFolder, const PasscodePrompt& prompt,
                   QString* why)
{
    const TeacherPasscode passcode(programFolder);
    // A passcode that is not set or cannot be read is answered without prompting at all; `why` is
    // handed to TeacherPasscode for its reason.
    switch (passcode.state(why)) {
    case TeacherPasscode::State::NotSet:
        return PasscodeAnswer::NotSet;
    case TeacherPasscode::State::Unreadable:
        return PasscodeAnswer::Unreadable;
    case TeacherPasscode::State::Set:
        break;
    }
    // A prompt given by the caller replaces the password dialog.
    const std::optional<QString> entered = prompt ? prompt(parent) : askWithDialog(parent);
    if (!entered)
        return PasscodeAnswer::Cancelled;
    // The wait cursor covers verify, which checks against the slow salted hash; it is restored
    // before the verdict is mapped.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TeacherPasscode::Verdict verdict = passcode.verify(*entered, why);
    QApplication::restoreOverrideCursor();
    switch (verdict) {
    case TeacherPasscode::Verdict::Correct:
        return PasscodeAnswer::Correct;
    case TeacherPasscode::Verdict::Wrong:
        return PasscodeAnswer::Wrong;
    // verify reports its own NotSet and Unreadable verdicts, mapped the same way as the state
    // check above.
    case TeacherPasscode::Verdict::NotSet:
        return PasscodeAnswer::NotSet;
    case TeacherPasscode::Verdict::Unreadable:
        return PasscodeAnswer::Unreadable;
    }
    // Reached only for a Verdict value outside the listed ones, which is treated as cancelled.
    return PasscodeAnswer::Cancelled;
}

void tell(QWidget* parent, const SignInNotice& notice)
{
    // A notice of kind None shows nothing.
    switch (notice.kind) {
    case SignInNotice::Kind::None:
        return;
    case SignInNotice::Kind::Information:
        showMessage(parent, MessageIcon::Information, notice.text);
        return;
    case SignInNotice::Kind::Warning:
        showMessage(parent, MessageIcon::Warning, notice.text);
        return;
    }
}

} // namespace

TeacherSignIn askTeacherPasscode(QWidget* parent, const QString& programFolder,
                                 const PasscodePrompt& prompt)
{
    QString why;
    const PasscodeAnswer answer = ask(parent, programFolder, prompt, &why);
    const NameSignIn outcome = nameSignIn(answer, why);
    tell(parent, outcome.notice);
    return outcome.result;
}

bool askTeachersOnlyPasscode(QWidget* parent, const QString& programFolder, const QString& what,
                             const PasscodePrompt& prompt)
{
    QString why;
    const PasscodeAnswer answer = ask(parent, programFolder, prompt, &why);
    const ScreenSignIn outcome = teachersOnlySignIn(answer, what, why);
    tell(parent, outcome.notice);
    return outcome.opens;
}

} // namespace kz
