// kanrenzu-tool teacher-passcode: sets the teachers' passcode kept in the program folder.
// At a terminal it asks without echo (the current passcode first when one is set, then the new
// one twice); otherwise it reads lines from the standard input, so that a script can set it: the
// current passcode first when one is set, then the new one.

#include "config/configuration.h"
#include "platform/passcode.h"
#include "tool/commands.h"

#include <QTextStream>

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace kz::tool {
namespace {

// One line from the standard input without its line end; false at the end of the input.
bool readLine(std::string* line)
{
    line->clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line->push_back(char(c));
    }
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return any;
}

// Asks at the terminal with echo switched off (and restored, whatever happens).
bool askHidden(const QString& prompt, QTextStream& err, std::string* line)
{
    err << prompt;
    err.flush();
    termios saved{};
    const bool haveTerm = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerm) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = readLine(line);
    if (haveTerm)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return ok;
}

void wipe(std::string& s)
{
    for (char& c : s)
        c = '\0';
    s.clear();
}

} // namespace

int cmdTeacherPasscode(const Options& o, QTextStream& out, QTextStream& err)
{
    if (!Arguments(o.args).positional().isEmpty())
        throw UsageProblem{QStringLiteral("teacher-passcode は引数をとりません（パスコードは標準入力から読みます）")};
    const Configuration config = loadConfiguration(o.appFolder);
    const TeacherPasscode passcode(config.paths.appFolder);
    const bool terminal = isatty(STDIN_FILENO);

    QString why;
    switch (passcode.state(&why)) {
    case TeacherPasscode::State::Unreadable:
        err << why << '\n'
            << QStringLiteral("パスコードは変わっていません。このファイルを確かめ、不要なら削除してから設定し直してください。\n");
        return DataErrors;
    case TeacherPasscode::State::Set: {
        // Only someone who knows the current passcode may change it.
        std::string current;
        const bool given = terminal ? askHidden(QStringLiteral("現在の先生パスコード: "), err, &current)
                                    : readLine(&current);
        const QString text = QString::fromUtf8(current.data(), qsizetype(current.size()));
        wipe(current);
        if (!given || text.isEmpty()) {
            err << QStringLiteral("現在のパスコードが入力されませんでした。パスコードは変わっていません。\n");
            return UsageError;
        }
        const TeacherPasscode::Verdict verdict = passcode.verify(text, &why);
        if (verdict != TeacherPasscode::Verdict::Correct) {
            err << (verdict == TeacherPasscode::Verdict::Wrong
                        ? QStringLiteral("現在のパスコードが違います。パスコードは変わっていません。\n")
                        : why + QStringLiteral("\nパスコードは変わっていません。\n"));
            return DataErrors;
        }
        break;
    }
    case TeacherPasscode::State::NotSet:
        break;
    }

    std::string first, second;
    if (terminal) {
        if (!askHidden(QStringLiteral("新しい先生パスコード: "), err, &first)
            || !askHidden(QStringLiteral("もう一度入力してください: "), err, &second)) {
            wipe(first);
            wipe(second);
            err << QStringLiteral("パスコードが入力されませんでした。\n");
            return UsageError;
        }
        if (first != second) {
            wipe(first);
            wipe(second);
            err << QStringLiteral("二回の入力が一致しません。パスコードは変わっていません。\n");
            return UsageError;
        }
    } else if (!readLine(&first)) {
        err << QStringLiteral("標準入力にパスコードがありません。\n");
        return UsageError;
    }
    wipe(second);
    const QString text = QString::fromUtf8(first.data(), qsizetype(first.size()));
    wipe(first);
    if (text.isEmpty()) {
        err << QStringLiteral("空のパスコードは使えません。パスコードは変わっていません。\n");
        return UsageError;
    }

    QString error;
    if (!passcode.set(text, &error)) {
        err << error << '\n';
        return DataErrors;
    }
    out << QStringLiteral("先生パスコードを設定しました: %1\n").arg(passcode.filePath());
    return Ok;
}

} // namespace kz::tool
