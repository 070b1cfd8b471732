/*
 * Decides teacher rights and sign-in notices from a student's name and the outcome of asking for
 * the passcode. The two name tests differ: isTeacherName needs the trimmed name to equal "先生",
 * while needsTeacherPasscode accepts any name containing it. For example, "先生A" asks for the
 * passcode and shows printing but gets no data button. teacherRights grants nothing without a
 * sign-in. nameSignIn and teachersOnlySignIn map each PasscodeAnswer to an outcome and a notice,
 * built from shared wording helpers.
 */
#include "config/teacherrights.h"

#include "fieldfile/text.h"

namespace kz {

bool isTeacherName(const QString& studentName)
{
    return text::trimBlanks(studentName) == QStringLiteral("先生");
}

bool needsTeacherPasscode(const QString& studentName)
{
    return studentName.contains(QStringLiteral("先生"));
}

bool showsGraphPrint(const QString& studentName)
{
    // Follows the same rule as the passcode test, so every name that signs in with the passcode
    // also gets printing.
    return needsTeacherPasscode(studentName);
}

TeacherRights teacherRights(const QString& studentName, bool teacherSignedIn)
{
    TeacherRights r;
    // Without a sign-in, ruleName stays empty and both buttons stay off, even for the name "先生".
    if (!teacherSignedIn)
        return r;
    r.ruleName = studentName;
    r.dataButton = isTeacherName(studentName);
    r.graphPrint = showsGraphPrint(studentName);
    return r;
}

namespace {

QString wrongPasscodeText()
{
    return QStringLiteral("パスコードが違います。");
}

QString setPasscodeHowText()
{
    return QStringLiteral("パスコードは、プログラムのフォルダで次のコマンドを実行して設定してください。\n"
                          "  kanrenzu-tool teacher-passcode");
}

// Pairs a kind with its text; warning below does the same for the warning kind.
SignInNotice information(QString text)
{
    return {SignInNotice::Kind::Information, std::move(text)};
}

SignInNotice warning(QString text)
{
    return {SignInNotice::Kind::Warning, std::move(text)};
}

} // namespace

QString noTeacherPasscodeText()
{
    return QStringLiteral(
        "先生のパスコードが設定されていないため、先生用の機能（すべてのレベル、データ処理など）は使えません。\n"
        "このまま生徒と同じ画面を開きます。\n\n")
           + setPasscodeHowText();
}

NameSignIn nameSignIn(PasscodeAnswer answer, const QString& why)
{
    // No passcode set, or its record unreadable: said so, and the way stays open without rights.
    switch (answer) {
    case PasscodeAnswer::Correct:
        return {TeacherSignIn::SignedIn, {}};
    case PasscodeAnswer::Wrong:
        return {TeacherSignIn::Refused, warning(wrongPasscodeText())};
    case PasscodeAnswer::Cancelled:
        return {TeacherSignIn::Refused, {}};
    case PasscodeAnswer::NotSet:
        return {TeacherSignIn::WithoutRights, information(noTeacherPasscodeText())};
    case PasscodeAnswer::Unreadable:
        return {TeacherSignIn::WithoutRights,
                warning(QStringLiteral("先生のパスコードの記録を読めません。\n%1\n\n").arg(why)
                        + noTeacherPasscodeText())};
    }
    // Reached only for a value outside the enum; the result is a refusal with no notice.
    return {};
}

ScreenSignIn teachersOnlySignIn(PasscodeAnswer answer, const QString& what, const QString& why)
{
    const QString closed = QStringLiteral("%1は先生だけが使えます。先生のパスコードが正しく入力されたときだけ開きます。").arg(what);
    switch (answer) {
    case PasscodeAnswer::Correct:
        return {true, {}};
    case PasscodeAnswer::Wrong:
        return {false, warning(wrongPasscodeText() + u'\n' + closed)};
    case PasscodeAnswer::Cancelled:
        return {false, information(QStringLiteral("パスコードが入力されなかったので、%1は開きません。\n").arg(what) + closed)};
    case PasscodeAnswer::NotSet:
        return {false, information(QStringLiteral("先生のパスコードが設定されていないため、%1は開けません。\n\n").arg(what)
                                   + setPasscodeHowText())};
    case PasscodeAnswer::Unreadable:
        return {false, warning(QStringLiteral("先生のパスコードの記録を読めないため、%1は開けません。\n%2\n\n").arg(what, why)
                               + setPasscodeHowText())};
    }
    // Same fallback for a value outside the enum: the screen stays closed and no notice is shown.
    return {};
}

} // namespace kz
