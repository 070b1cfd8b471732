#pragma once
// Teacher sign-in: a name that contains "先生" opens every level and the teachers' screens only
// after the teachers' passcode (kept as a slow salted hash in the program's data folder).

#include "results/viewslevels.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kz {

struct Session;

// Asks for the passcode when a confirmed name contains "先生". Returns whether the per-student
// screen opens:
//  - correct passcode: session.teacherSignedIn becomes true, true;
//  - wrong passcode: "パスコードが違います。", false (the selection screen stays as it was);
//  - asking cancelled: false;
//  - no passcode set (or its file unreadable): a message saying the teachers' privileges stay
//    closed and how to set one, true with session.teacherSignedIn false.
bool askTeacherPasscode(QWidget* parent, Session& session);

// The same with the question given: `prompt` returns the entered text, or nullopt when cancelled.
using PasscodePrompt = std::function<std::optional<QString>(QWidget* parent)>;
bool askTeacherPasscode(QWidget* parent, Session& session, const PasscodePrompt& prompt);

// The text shown when no passcode is set.
QString noTeacherPasscodeText();

} // namespace kz
