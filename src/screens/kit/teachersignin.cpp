#include "screens/kit/teachersignin.h"

#include "screens/kit/messages.h"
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

// How asking for the passcode went, before anything is said about it.
enum class Asked { Correct, Wrong, Cancelled, NotSet, Unreadable };

Asked ask(QWidget* parent, const QString& programFolder, const PasscodePrompt& prompt, QString* why)
{
    const TeacherPasscode passcode(programFolder);
    switch (passcode.state(why)) {
    case TeacherPasscode::State::NotSet:
        return Asked::NotSet;
    case TeacherPasscode::State::Unreadable:
        return Asked::Unreadable;
    case TeacherPasscode::State::Set:
        break;
    }
    const std::optional<QString> entered = prompt ? prompt(parent) : askWithDialog(parent);
    if (!entered)
        return Asked::Cancelled;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TeacherPasscode::Verdict verdict = passcode.verify(*entered, why);
    QApplication::restoreOverrideCursor();
    switch (verdict) {
    case TeacherPasscode::Verdict::Correct:
        return Asked::Correct;
    case TeacherPasscode::Verdict::Wrong:
        return Asked::Wrong;
    case TeacherPasscode::Verdict::NotSet:
        return Asked::NotSet;
    case TeacherPasscode::Verdict::Unreadable:
        return Asked::Unreadable;
    }
    return Asked::Cancelled;
}

QString wrongPasscodeText()
{
    return QStringLiteral("パスコードが違います。");
}

QString setPasscodeHowText()
{
    return QStringLiteral("パスコードは、プログラムのフォルダで次のコマンドを実行して設定してください。\n"
                          "  kanrenzu-tool teacher-passcode");
}

} // namespace

QString noTeacherPasscodeText()
{
    return QStringLiteral(
        "先生のパスコードが設定されていないため、先生用の機能（すべてのレベル、データ処理など）は使えません。\n"
        "このまま生徒と同じ画面を開きます。\n\n")
           + setPasscodeHowText();
}

TeacherSignIn askTeacherPasscode(QWidget* parent, const QString& programFolder,
                                 const PasscodePrompt& prompt)
{
    QString why;
    // No passcode set, or its record unreadable: said so, and the way stays open without rights.
    switch (ask(parent, programFolder, prompt, &why)) {
    case Asked::Correct:
        return TeacherSignIn::SignedIn;
    case Asked::Wrong:
        showMessage(parent, MessageIcon::Warning, wrongPasscodeText());
        return TeacherSignIn::Refused;
    case Asked::Cancelled:
        return TeacherSignIn::Refused;
    case Asked::NotSet:
        showMessage(parent, MessageIcon::Information, noTeacherPasscodeText());
        return TeacherSignIn::WithoutRights;
    case Asked::Unreadable:
        showMessage(parent, MessageIcon::Warning,
                    QStringLiteral("先生のパスコードの記録を読めません。\n%1\n\n").arg(why)
                        + noTeacherPasscodeText());
        return TeacherSignIn::WithoutRights;
    }
    return TeacherSignIn::Refused;
}

bool askTeachersOnlyPasscode(QWidget* parent, const QString& programFolder, const QString& what,
                             const PasscodePrompt& prompt)
{
    QString why;
    const QString closed = QStringLiteral("%1は先生だけが使えます。先生のパスコードが正しく入力されたときだけ開きます。").arg(what);
    switch (ask(parent, programFolder, prompt, &why)) {
    case Asked::Correct:
        return true;
    case Asked::Wrong:
        showMessage(parent, MessageIcon::Warning, wrongPasscodeText() + u'\n' + closed);
        return false;
    case Asked::Cancelled:
        showMessage(parent, MessageIcon::Information,
                    QStringLiteral("パスコードが入力されなかったので、%1は開きません。\n").arg(what) + closed);
        return false;
    case Asked::NotSet:
        showMessage(parent, MessageIcon::Information,
                    QStringLiteral("先生のパスコードが設定されていないため、%1は開けません。\n\n").arg(what)
                        + setPasscodeHowText());
        return false;
    case Asked::Unreadable:
        showMessage(parent, MessageIcon::Warning,
                    QStringLiteral("先生のパスコードの記録を読めないため、%1は開けません。\n%2\n\n").arg(what, why)
                        + setPasscodeHowText());
        return false;
    }
    return false;
}

} // namespace kz
