/*
 * Command-line front end of kanrenzu-tool. run reads the global options that come before the
 * command name and finds the command in commandTable. It answers --help, --man and --version
 * itself, then runs the command and turns the exceptions it throws into exit codes. usage,
 * commandUsage and manPage all build their text from the same table, and manPage also reuses lines
 * of usage(). drawsPages reads the arguments the same way as run, so it can learn a command's flag
 * without running anything.
 */
#include "tool/tool.h"

#include "config/programoptions.h"
#include "fieldfile/dataerror.h"
#include "platform/clock.h"
#include "tool/arguments.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace kz::tool {

namespace {

// manPage removes everything up to the first space of this prefix, so its first word must stay a
// single word followed by a space.
const QString kUsagePrefix = QStringLiteral("使い方: kanrenzu-tool [--app-folder DIR] [--now YYYY-MM-DDTHH:MM:SS] ");

// Each of these options takes the next argument as its value. Both run and drawsPages skip that
// value, so a folder name is never taken as the command.
bool isGlobalOptionWithValue(const QString& a)
{
    return a == QStringLiteral("--app-folder") || a == QStringLiteral("--now");
}

} // namespace

// Returns the first entry whose name matches exactly, or nullptr when none does.
const Command* findCommand(const QString& name)
{
    for (const Command& c : commandTable())
        if (name == QString::fromUtf8(c.name))
            return &c;
    return nullptr;
}

QString usage()
{
    QString text = kUsagePrefix + QStringLiteral("COMMAND [ARGS]\n"
                                                 "       kanrenzu-tool --version | --help | COMMAND --help\n");
    for (const Command& c : commandTable()) {
        text += QStringLiteral("  ") + QString::fromUtf8(c.synopsis) + u'\n';
        text += QStringLiteral("      ") + QString::fromUtf8(c.summary) + u'\n';
    }
    // This must stay the last line: manPage takes the last non-empty line of usage and keeps what
    // follows its first space, here "0 問題なし、…".
    text += QStringLiteral("終了コード: 0 問題なし、1 データの問題または拒否、2 使い方の誤り（知らない内容の番号を含む）\n");
    return text;
}

QString commandUsage(const Command& command)
{
    QString text = kUsagePrefix + QString::fromUtf8(command.synopsis) + QStringLiteral("\n    ")
                   + QString::fromUtf8(command.summary) + u'\n';
    const QString details = QString::fromUtf8(command.details);
    // Each line of the details is indented by four spaces; empty details add nothing.
    if (!details.isEmpty())
        for (const QString& line : details.split(u'\n'))
            text += QStringLiteral("    ") + line + u'\n';
    return text;
}

namespace {

// Text as roff shows it: a backslash and a minus kept, a line that starts with a dot or quote
// kept as text.
QString roff(QString text)
{
    // Backslashes are replaced before minus signs, so the backslashes added for "\-" are not
    // doubled. For example, "a-b\c" becomes "a\-b\ec".
    text.replace(u'\\', QStringLiteral("\\e"));
    text.replace(u'-', QStringLiteral("\\-"));
    if (text.startsWith(u'.') || text.startsWith(u'\''))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

} // namespace

QString manPage()
{
    QString page = QStringLiteral(".TH KANRENZU\\-TOOL 1 \"\" \"%1\" \"kanrenzu\"\n.ad l\n"
                                  ".SH 名前\nkanrenzu\\-tool \\- kanrenzu のデータを読み、確かめ、直すコマンド\n"
                                  ".SH 書式\n")
                       .arg(roff(versionText()));
    // The usage's first two lines, without "使い方: ".
    const QStringList forms = usage().split(u'\n').mid(0, 2);
    // The first form loses "使い方:". The second form is trimmed of the spaces that line it up under
    // the first in usage().
    page += roff(forms[0].mid(forms[0].indexOf(u' ') + 1)) + QStringLiteral("\n.br\n") + roff(forms[1].trimmed())
            + u'\n';
    page += QStringLiteral(".SH 説明\n先生と管理者のためのコマンド。プログラム kanrenzu と同じコードで学校のデータを読む。"
                           "表は標準出力に（UTF\\-8、タブ区切り、見出しの行つき）、メッセージは標準エラーに出す。\n"
                           ".SH グローバルオプション\n"
                           ".TP\n.B \\-\\-app\\-folder \\fIDIR\\fR\n"
                           "プログラムのフォルダ（その親に パスデータ.txt がある）。省略したときは kanrenzu\\-tool のある"
                           "フォルダの親に パスデータ.txt があればそのフォルダ、なければ %1\n"
                           ".TP\n.B \\-\\-now \\fIYYYY\\-MM\\-DDTHH:MM:SS\\fR\n今の日時として使う\n"
                           ".TP\n.B \\-\\-version\n版を表示する\n"
                           ".TP\n.B \\-\\-help\n使い方を表示する（COMMAND \\-\\-help はそのコマンドの使い方）\n"
                           ".SH コマンド\n")
                .arg(roff(builtSchoolFolder()));
    for (const Command& c : commandTable()) {
        page += QStringLiteral(".TP\n.B ") + roff(QString::fromUtf8(c.synopsis)) + u'\n' + roff(QString::fromUtf8(c.summary))
                + u'\n';
        const QString details = QString::fromUtf8(c.details);
        if (!details.isEmpty())
            for (const QString& line : details.split(u'\n'))
                page += QStringLiteral(".br\n") + roff(line) + u'\n';
    }
    // SkipEmptyParts drops the empty piece after the final newline, so last() is the exit-code
    // line.
    const QString codes = usage().split(u'\n', Qt::SkipEmptyParts).last();
    page += QStringLiteral(".SH 終了コード\n") + roff(codes.mid(codes.indexOf(u' ') + 1)) + u'\n';
    page += QStringLiteral(".SH 関連項目\n.BR kanrenzu (1)\n");
    return page;
}

QString versionText()
{
    return QStringLiteral("kanrenzu-tool ") + versionNumber();
}

bool drawsPages(const QStringList& arguments)
{
    // The first word that does not start with "-" is taken as the command. An unknown command, no
    // command at all, or a value-taking option at the end gives false.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (isGlobalOptionWithValue(a)) {
            ++i;
        } else if (!a.startsWith(QStringLiteral("-"))) {
            const Command* command = findCommand(a);
            return command && command->drawsPages;
        }
    }
    return false;
}

int run(const QStringList& arguments, const QString& defaultAppFolder, const QDateTime& clockNow,
        QTextStream& out, QTextStream& err)
{
    Options o;
    o.appFolder = defaultAppFolder;
    o.now = clockNow;
    int i = 0;
    // Global options are read only before the command. The first word that does not start with
    // "--" ends the loop, except "-h", which counts as help.
    for (; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (isGlobalOptionWithValue(a)) {
            if (i + 1 >= arguments.size()) {
                err << a << QStringLiteral(" の値がありません\n") << usage();
                return UsageError;
            }
            const QString value = arguments[++i];
            if (a == QStringLiteral("--app-folder")) {
                o.appFolder = value;
            } else {
                // Accepts only Qt's ISO date form; a text that fails to parse gives an invalid
                // QDateTime and a usage error.
                o.now = QDateTime::fromString(value, Qt::ISODate);
                if (!o.now.isValid()) {
                    err << QStringLiteral("--now は YYYY-MM-DDTHH:MM:SS の形で指定してください: ") << value
                        << '\n' << usage();
                    return UsageError;
                }
            }
        } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            out << usage();
            return Ok;
        } else if (a == QStringLiteral("--man")) {
            out << manPage(); // for the build, which installs it as kanrenzu-tool(1)
            return Ok;
        } else if (a == QStringLiteral("--version")) {
            out << versionText() << '\n';
            return Ok;
        } else if (a.startsWith(QStringLiteral("--"))) {
            err << QStringLiteral("知らないオプションです: ") << a << '\n' << usage();
            return UsageError;
        } else {
            break;
        }
    }
    // No command given, for example only "--now …": usage on the error stream and exit code
    // UsageError.
    if (i >= arguments.size()) {
        err << usage();
        return UsageError;
    }
    o.command = arguments[i];
    o.args = arguments.mid(i + 1);
    const Command* command = findCommand(o.command);
    if (!command) {
        err << QStringLiteral("知らないコマンドです: ") << o.command << '\n' << usage();
        return UsageError;
    }
    // "--help" or "-h" anywhere in the command's arguments shows only that command's usage and
    // does not run it, even if it stands as an option's value.
    if (o.args.contains(QStringLiteral("--help")) || o.args.contains(QStringLiteral("-h"))) {
        out << commandUsage(*command);
        return Ok;
    }
    // Checked after --help, so help works without a program folder; only commands that read the
    // folder need it to exist.
    if (command->readsAppFolder && !QFileInfo(o.appFolder).isDir()) {
        err << QStringLiteral("プログラムのフォルダがありません: ") << o.appFolder << '\n'
            << QStringLiteral("--app-folder には kanrenzu と kanrenzu-tool のあるフォルダを指定してください。\n");
        return UsageError;
    }
    // A UsageProblem also prints the full usage. A DataError prints only its text. Any other
    // exception is not caught here.
    try {
        return command->run(o, out, err);
    } catch (const UsageProblem& p) {
        err << p.message << '\n' << usage();
        return UsageError;
    } catch (const DataError& e) {
        err << e.text() << '\n';
        return DataErrors;
    }
}

int runProgram(const QCoreApplication& app)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    // The default program folder comes from the executable's own folder and the built-in school
    // folder; --app-folder in the arguments overrides it.
    const QString appFolder = defaultAppFolder(QCoreApplication::applicationDirPath(), builtSchoolFolder());
    // The first argument, the program's own name, is dropped. Both streams are flushed before the
    // code is returned, so no output is lost at exit.
    const int code = run(app.arguments().mid(1), appFolder, SystemClock().now(), out, err);
    out.flush();
    err.flush();
    return code;
}

} // namespace kz::tool
