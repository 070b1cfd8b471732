#pragma once
// Teacher sign-in: a name that contains "先生" opens every level and the teachers' screens only
// after the teachers' passcode (kept as a slow salted hash in the program folder).

#include "config/teacherrights.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kz {

// Asks for the passcode kept in `programFolder` and says what nameSignIn says. `prompt` returns
// the entered text, or nullopt when cancelled; by default a password dialog asks.
using PasscodePrompt = std::function<std::optional<QString>(QWidget* parent)>;
TeacherSignIn askTeacherPasscode(QWidget* parent, const QString& programFolder,
                                 const PasscodePrompt& prompt = {});

// A screen for teachers only (`what`, e.g. "目次と印刷の画面"): the same asking, judged by
// teachersOnlySignIn; true when the screen opens.
bool askTeachersOnlyPasscode(QWidget* parent, const QString& programFolder, const QString& what,
                             const PasscodePrompt& prompt = {});

} // namespace kz
