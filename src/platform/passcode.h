#pragma once
// The teachers' passcode: only a salted, deliberately slow hash of it is kept (libsodium's
// crypto_pwhash_str), in one file in the program folder beside the programs. Students' PCs must
// write the shared data folder (results) but need not write the program folder, so only those
// who may change the programs may change the passcode. Giving it is what opens every level and
// the teachers' screens.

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

    // `programFolder` is the folder of the installed programs (ending in "/").
    explicit TeacherPasscode(QString programFolder);

    static QString fileName() { return QStringLiteral("先生パスコード.txt"); }
    QString filePath() const;

    // `error` (when given) gets a Japanese reason for Unreadable.
    State state(QString* error = nullptr) const;
    bool isSet() const { return state() == State::Set; }

    // Stores the hash of `passcode` in place of any earlier one, atomically; the file is
    // readable by all and writable by its owner only. An empty passcode is refused. Returns
    // false with a Japanese message in `error`. Whoever changes a set passcode must have
    // verified the current one first (kanrenzu-tool asks for it).
    bool set(const QString& passcode, QString* error) const;

    // Compares `passcode` with the stored hash. `error` gets the reason for Unreadable.
    Verdict verify(const QString& passcode, QString* error = nullptr) const;

private:
    QString m_folder;
};

} // namespace kz
