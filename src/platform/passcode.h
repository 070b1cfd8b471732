#pragma once
// The teachers' passcode: only a salted, deliberately slow hash of it is kept (libsodium's
// crypto_pwhash_str), in one file of the program's data folder that the school's PCs share.
// Giving it is what opens every level and the teachers' screens.

#include <QString>

namespace kz {

class TeacherPasscode {
public:
    enum class State {
        NotSet,     // no passcode file (or an empty one)
        Set,        // the file holds a hash
        Unreadable, // the file exists but cannot be read or does not hold a hash
    };
    enum class Verdict { Correct, Wrong, NotSet, Unreadable };

    // `programData` is the program's data folder (ending in "/").
    explicit TeacherPasscode(QString programData);

    static QString fileName() { return QStringLiteral("先生パスコード.txt"); }
    QString filePath() const;

    // `error` (when given) gets a Japanese reason for Unreadable.
    State state(QString* error = nullptr) const;
    bool isSet() const { return state() == State::Set; }

    // Stores the hash of `passcode` in place of any earlier one, atomically. An empty passcode
    // is refused. Returns false with a Japanese message in `error`.
    bool set(const QString& passcode, QString* error) const;

    // Compares `passcode` with the stored hash. `error` gets the reason for Unreadable.
    Verdict verify(const QString& passcode, QString* error = nullptr) const;

private:
    QString m_programData;
};

} // namespace kz
