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

} // namespace

QString noTeacherPasscodeText()
{
    return QStringLiteral(
        "先生のパスコードが設定されていないため、先生用の機能（すべてのレベル、データ処理など）は使えません。\n"
        "このまま生徒と同じ画面を開きます。\n\n"
        "パスコードは、プログラムのフォルダで次のコマンドを実行して設定してください。\n"
        "  kanrenzu-tool teacher-passcode");
}

TeacherSignIn askTeacherPasscode(QWidget* parent, const QString& programFolder,
                                 const PasscodePrompt& prompt)
{
    const TeacherPasscode passcode(programFolder);
    QString why;
    // No passcode set, or its record unreadable: said so, and the way stays open without rights.
    const auto withoutRights = [&](bool unreadable) {
        if (unreadable)
            showMessage(parent, MessageIcon::Warning,
                        QStringLiteral("先生のパスコードの記録を読めません。\n%1\n\n").arg(why)
                            + noTeacherPasscodeText());
        else
            showMessage(parent, MessageIcon::Information, noTeacherPasscodeText());
        return TeacherSignIn::WithoutRights;
    };
    switch (passcode.state(&why)) {
    case TeacherPasscode::State::NotSet:
        return withoutRights(false);
    case TeacherPasscode::State::Unreadable:
        return withoutRights(true);
    case TeacherPasscode::State::Set:
        break;
    }
    const std::optional<QString> entered = prompt ? prompt(parent) : askWithDialog(parent);
    if (!entered)
        return TeacherSignIn::Refused;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TeacherPasscode::Verdict verdict = passcode.verify(*entered, &why);
    QApplication::restoreOverrideCursor();
    switch (verdict) {
    case TeacherPasscode::Verdict::Correct:
        return TeacherSignIn::SignedIn;
    case TeacherPasscode::Verdict::Wrong:
        showMessage(parent, MessageIcon::Warning, QStringLiteral("パスコードが違います。"));
        return TeacherSignIn::Refused;
    case TeacherPasscode::Verdict::NotSet:
        return withoutRights(false);
    case TeacherPasscode::Verdict::Unreadable:
        return withoutRights(true);
    }
    return TeacherSignIn::Refused;
}

} // namespace kz
