#pragma once
// What a student's name and the teachers' sign-in open: the rules of the names with "先生".

#include <QString>

namespace kz {

// The name that opens every level and the "データ処理" button: the trimmed name is "先生".
bool isTeacherName(const QString& studentName);
// A name that contains "先生": confirming it asks for the teachers' passcode, and the graph's
// "印刷" is shown for it.
bool needsTeacherPasscode(const QString& studentName);
bool showsGraphPrint(const QString& studentName);

// The rights of a confirmed student. A name that needs the passcode has them only once signed
// in; without the sign-in the student is judged as any other.
struct TeacherRights {
    QString ruleName;        // the name the level rules judge by; empty without a sign-in
    bool dataButton = false; // "データ処理" (the name "先生" itself)
    bool graphPrint = false; // the graph's "印刷"
};
TeacherRights teacherRights(const QString& studentName, bool teacherSignedIn);

// How asking for the teachers' passcode went, before anything is said about it.
enum class PasscodeAnswer { Correct, Wrong, Cancelled, NotSet, Unreadable };

enum class TeacherSignIn {
    SignedIn,       // the passcode was right: the teachers' rights
    WithoutRights,  // no passcode is set (or its file is unreadable): said so; the way stays open
    Refused,        // wrong passcode ("パスコードが違います。") or asking cancelled
};

// What the screen says after asking: nothing, a piece of information or a warning.
struct SignInNotice {
    enum class Kind { None, Information, Warning };
    Kind kind = Kind::None;
    QString text;
};

// A name with "先生" confirmed: its rights by the answer, and what is said (`why`: what made the
// passcode's record unreadable).
struct NameSignIn {
    TeacherSignIn result = TeacherSignIn::Refused;
    SignInNotice notice;
};
NameSignIn nameSignIn(PasscodeAnswer answer, const QString& why);

// A screen for teachers only (`what`, e.g. "目次と印刷の画面") opens only with the right passcode;
// otherwise the notice says why it stays closed.
struct ScreenSignIn {
    bool opens = false;
    SignInNotice notice;
};
ScreenSignIn teachersOnlySignIn(PasscodeAnswer answer, const QString& what, const QString& why);

// The text shown when no passcode is set.
QString noTeacherPasscodeText();

} // namespace kz
