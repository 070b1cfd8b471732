#include "platform/passcode.h"

#include "fieldfile/fieldwriter.h"
#include "fieldfile/openedlater.h"
#include "fieldfile/paths.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

namespace kz {
namespace {

// libsodium, opened when a passcode is first set or checked rather than at the start of every
// program (which would cost each run of kanrenzu-tool and each start of kanrenzu its loading);
// the program names none of its functions, so the linker, linking only as needed, leaves it out.
struct Sodium {
    decltype(&sodium_init) init = nullptr;
    decltype(&sodium_memzero) memzero = nullptr;
    decltype(&crypto_pwhash_str) hash = nullptr;
    decltype(&crypto_pwhash_str_verify) verify = nullptr;
    bool ready = false;
};

// Opened and initialised once; never closed. Not ready when either fails.
const Sodium& sodium()
{
    static const Sodium s = [] {
        Sodium s;
        const OpenedLater library(KZ_LIBSODIUM_SONAME);
        s.ready = library.find("sodium_init", s.init) && library.find("sodium_memzero", s.memzero)
                  && library.find("crypto_pwhash_str", s.hash) && library.find("crypto_pwhash_str_verify", s.verify)
                  && s.init() >= 0;
        return s;
    }();
    return s;
}

bool sodiumReady()
{
    return sodium().ready;
}

// Wipes a buffer that held a passcode (made only once the library is ready).
struct Wiped {
    QByteArray bytes;
    ~Wiped()
    {
        if (!bytes.isEmpty())
            sodium().memzero(bytes.data(), size_t(bytes.size()));
    }
};

// The stored hash, or an empty array with `state` telling why not.
QByteArray readHash(const QString& path, TeacherPasscode::State* state, QString* error)
{
    *state = TeacherPasscode::State::NotSet;
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *state = TeacherPasscode::State::Unreadable;
        if (error)
            *error = QStringLiteral("%1: 開けません（%2）").arg(path, file.errorString());
        return {};
    }
    // One line; a hash is ASCII and far shorter than this.
    const QByteArray line = file.read(4096).trimmed();
    if (line.isEmpty())
        return {};
    if (!line.startsWith("$argon2") || line.size() >= qsizetype(crypto_pwhash_STRBYTES)
        || line.contains('\n')) {
        *state = TeacherPasscode::State::Unreadable;
        if (error)
            *error = QStringLiteral("%1: 先生のパスコードの記録ではありません").arg(path);
        return {};
    }
    *state = TeacherPasscode::State::Set;
    return line;
}

} // namespace

TeacherPasscode::TeacherPasscode(QString programFolder) : m_folder(std::move(programFolder)) {}

QString TeacherPasscode::filePath() const
{
    return paths::asFolder(m_folder) + fileName();
}

TeacherPasscode::State TeacherPasscode::state(QString* error) const
{
    State s;
    readHash(filePath(), &s, error);
    return s;
}

bool TeacherPasscode::set(const QString& passcode, QString* error) const
{
    if (passcode.isEmpty()) {
        if (error)
            *error = QStringLiteral("空のパスコードは使えません。");
        return false;
    }
    if (!sodiumReady()) {
        if (error)
            *error = QStringLiteral("暗号ライブラリ（libsodium）を初期化できません。");
        return false;
    }
    const Wiped secret{passcode.toUtf8()};
    char hash[crypto_pwhash_STRBYTES];
    if (sodium().hash(hash, secret.bytes.constData(), (unsigned long long)secret.bytes.size(),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0) {
        if (error)
            *error = QStringLiteral("パスコードの記録を作れません（メモリ不足）。");
        return false;
    }
    QByteArray content(hash);
    content += "\r\n";
    QString why;
    if (!replaceFileContents(filePath(), content, &why)) {
        if (error)
            *error = why;
        return false;
    }
    QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                          | QFile::ReadOther);
    return true;
}

TeacherPasscode::Verdict TeacherPasscode::verify(const QString& passcode, QString* error) const
{
    State s;
    const QByteArray hash = readHash(filePath(), &s, error);
    if (s == State::NotSet)
        return Verdict::NotSet;
    if (s == State::Unreadable)
        return Verdict::Unreadable;
    if (!sodiumReady()) {
        if (error)
            *error = QStringLiteral("暗号ライブラリ（libsodium）を初期化できません。");
        return Verdict::Unreadable;
    }
    if (passcode.isEmpty())
        return Verdict::Wrong;
    const Wiped secret{passcode.toUtf8()};
    const int rc = sodium().verify(hash.constData(), secret.bytes.constData(),
                                   (unsigned long long)secret.bytes.size());
    return rc == 0 ? Verdict::Correct : Verdict::Wrong;
}

} // namespace kz
