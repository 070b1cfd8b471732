/*
 * Asks for the teachers' passcode and records in the session whether it was given. The state of
 * the stored passcode is read first. When none is set, or the record cannot be read, a message is
 * shown and true is returned with teacher rights off. Only when a passcode is set is the prompt
 * called and its answer verified.
 */
#include "app/teachersignin.h"

#include "app/messages.h"
#include "app/session.h"
#include "platform/passcode.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace kz {
namespace {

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

} // namespace

QString noTeacherPasscodeText()
{
    return QStringLiteral(
        "先生のパスコードが設定されていないため、先生用の機能（すべてのレベル、データ処理など）は使えません。\n"
        "このまま生徒と同じ画面を開きます。\n\n"
        "パスコードは、プログラムのフォルダで次のコマンドを実行して設定してください。\n"
        "  kanrenzu-tool teacher-passcode");
}

bool askTeacherPasscode(QWidget* parent, Session& session)
{
    return askTeacherPasscode(parent, session, askWithDialog);
}

bool askTeacherPasscode(QWidget* parent, Session& session, const PasscodePrompt& prompt)
{
    // Cleared first, so every path except a correct passcode leaves the session without teacher
    // rights.
    session.teacherSignedIn = false;
    const TeacherPasscode passcode(session.config.paths.programData);
    QString why;
    switch (passcode.state(&why)) {
    case TeacherPasscode::State::NotSet:
        showMessage(parent, MessageIcon::Information, noTeacherPasscodeText());
        return true;
    case TeacherPasscode::State::Unreadable:
        showMessage(parent, MessageIcon::Warning,
                    QStringLiteral("先生のパスコードの記録を読めません。\n%1\n\n").arg(why)
                        + noTeacherPasscodeText());
        return true;
    case TeacherPasscode::State::Set:
        break;
    }
    const std::optional<QString> entered = prompt(parent);
    // A cancelled prompt returns false and shows no message.
    if (!entered)
        return false;
    // The wait cursor covers only the verification. It is restored before any message box is
    // shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TeacherPasscode::Verdict verdict = passcode.verify(*entered, &why);
    QApplication::restoreOverrideCursor();
    switch (verdict) {
    case TeacherPasscode::Verdict::Correct:
        session.teacherSignedIn = true;
        return true;
    case TeacherPasscode::Verdict::Wrong:
        showMessage(parent, MessageIcon::Warning, QStringLiteral("パスコードが違います。"));
        return false;
    case TeacherPasscode::Verdict::NotSet:
        showMessage(parent, MessageIcon::Information, noTeacherPasscodeText());
        return true;
    case TeacherPasscode::Verdict::Unreadable:
        showMessage(parent, MessageIcon::Warning,
                    QStringLiteral("先生のパスコードの記録を読めません。\n%1\n\n").arg(why)
                        + noTeacherPasscodeText());
        return true;
    }
    // Reached only for a verdict outside the enum's values.
    return false;
}

} // namespace kz
