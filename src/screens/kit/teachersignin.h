#pragma once
// Teacher sign-in: a name that contains "先生" opens every level and the teachers' screens only
// after the teachers' passcode (kept as a slow salted hash in the program folder).

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kz {

enum class TeacherSignIn {
    SignedIn,       // the passcode was right: the teachers' rights
    WithoutRights,  // no passcode is set (or its file is unreadable): said so; the way stays open
    Refused,        // wrong passcode ("パスコードが違います。") or asking cancelled
};

// Asks for the passcode kept in `programFolder`. `prompt` returns the entered text, or nullopt when
// cancelled; by default a password dialog asks.
using PasscodePrompt = std::function<std::optional<QString>(QWidget* parent)>;
TeacherSignIn askTeacherPasscode(QWidget* parent, const QString& programFolder,
                                 const PasscodePrompt& prompt = {});

// The text shown when no passcode is set.
QString noTeacherPasscodeText();

// A screen for teachers only (`what`, e.g. "目次と印刷の画面"): the same sign-in, but the screen
// opens only with the right passcode. Otherwise (wrong, not given, none set, its record
// unreadable) a message says why the screen stays closed, and the answer is false.
bool askTeachersOnlyPasscode(QWidget* parent, const QString& programFolder, const QString& what,
                             const PasscodePrompt& prompt = {});

} // namespace kz
