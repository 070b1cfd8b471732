/*
 * Parses the program's arguments into ProgramOptions and builds the help text and the roff manual
 * page from one table of options. readProgramOptions scans the arguments left to right. The first
 * --version, --help/-h or --man returns at once, and --app-folder takes the following argument.
 * When no folder was named, defaultAppFolder chooses between the program's folder and the school
 * folder fixed at build time. The version numbers and that folder come from build macros.
 */
#include "config/programoptions.h"

#include <QDir>
#include <QFileInfo>

namespace kz {
namespace {

struct ProgramOption {
    const char* words; // as the usage shows it
    const char* text;
};

// Shared by programUsage and programManPage. --man and -h are accepted but not listed here.
const ProgramOption kOptions[] = {
    {"--app-folder DIR",
     "プログラムのフォルダとして DIR を使う（その親フォルダに パスデータ.txt がある。例: /srv/juku/関連図）。"
     "省略したときは、プログラムのあるフォルダの親に パスデータ.txt があればそのフォルダ、"
     "なければこのビルドの学校のフォルダ"},
    {"--version", "版を表示して終わる"},
    {"--help", "使い方を表示して終わる"},
};

// Backslashes must be replaced first: otherwise the backslash added before each hyphen would
// itself become "\e". For example, "a-b\c" becomes "a\-b\ec".
QString escapedRoff(QString text)
{
    text.replace(u'\\', QStringLiteral("\\e"));
    text.replace(u'-', QStringLiteral("\\-"));
    return text;
}

} // namespace

QString versionNumber()
{
    return QStringLiteral("%1.%2.%3").arg(KZ_VERSION_MAJOR).arg(KZ_VERSION_MINOR).arg(KZ_VERSION_PATCH);
}

QString builtSchoolFolder()
{
    return QString::fromUtf8(KZ_SCHOOL_PROGRAM_FOLDER);
}

QString defaultAppFolder(const QString& programFolder, const QString& schoolFolder)
{
    // The path file is looked up in the parent through "/..", so programFolder is expected without
    // a trailing slash.
    if (QFileInfo::exists(programFolder + QStringLiteral("/../パスデータ.txt")))
        return programFolder;
    return schoolFolder;
}

ProgramOptions readProgramOptions(const QStringList& arguments, const QString& programFolder,
                                  const QString& schoolFolder)
{
    ProgramOptions o;
    // Unknown words are skipped, and a later --app-folder overrides an earlier one. The early
    // returns skip the default folder, so appFolder is resolved only for Run.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QStringLiteral("--version")) {
            o.action = ProgramOptions::Action::Version;
            return o;
        }
        if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            o.action = ProgramOptions::Action::Help;
            return o;
        }
        if (a == QStringLiteral("--man")) {
            o.action = ProgramOptions::Action::Manual;
            return o;
        }
        if (a == QStringLiteral("--app-folder")) {
            // A missing value (--app-folder given last) or an empty one is Wrong. A following
            // option word such as "--version" would still be taken as the folder.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                o.action = ProgramOptions::Action::Wrong;
                o.problem = QStringLiteral("--app-folder の値がありません");
                return o;
            }
            // The pre-increment consumes the value so it is not scanned as an option.
            o.appFolder = arguments[++i];
        }
    }
    if (o.appFolder.isEmpty())
        o.appFolder = defaultAppFolder(programFolder, schoolFolder);
    return o;
}

QString programUsage()
{
    QString text = QStringLiteral("使い方: kanrenzu [--app-folder DIR]\n"
                                  "       kanrenzu --version | --help\n");
    for (const ProgramOption& option : kOptions)
        text += QStringLiteral("  %1\n      %2\n").arg(QString::fromUtf8(option.words), QString::fromUtf8(option.text));
    return text;
}

QString programManPage()
{
    // The fixed text is escaped by hand; only the inserted texts go through escapedRoff. The date
    // field of .TH is left empty.
    QString page = QStringLiteral(".TH KANRENZU 1 \"\" \"kanrenzu %1\" \"kanrenzu\"\n.ad l\n"
                                  ".SH 名前\nkanrenzu \\- 関連図の時間つきドリル\n"
                                  ".SH 書式\n.B kanrenzu\n[\\-\\-app\\-folder \\fIDIR\\fR]\n.br\n"
                                  ".B kanrenzu\n\\-\\-version | \\-\\-help\n"
                                  ".SH 説明\n"
                                  "生徒は内容と名前を選び、関連図の空らんを時間内にうめてレベルを上がる。"
                                  "成績は共有フォルダの成績ファイルに記録される。"
                                  "名前に「先生」を含むと、先生パスコードのあとで先生の画面が開く。\n"
                                  ".PP\n"
                                  "プログラムのフォルダ（例: /srv/juku/関連図）の親フォルダにある パスデータ.txt の"
                                  "1番目の値が共有データフォルダを示す。"
                                  "先生パスコード.txt はプログラムのフォルダに置かれる。\n"
                                  ".SH オプション\n")
                       .arg(versionNumber());
    for (const ProgramOption& option : kOptions)
        page += QStringLiteral(".TP\n.B %1\n%2\n").arg(escapedRoff(QString::fromUtf8(option.words)),
                                                      escapedRoff(QString::fromUtf8(option.text)));
    // The built school folder is escaped as well, since it can contain hyphens or backslashes.
    page += QStringLiteral(".PP\nこのビルドの学校のフォルダは %1 。\n"
                           ".SH 関連項目\n.BR kanrenzu\\-tool (1)\n")
                .arg(escapedRoff(builtSchoolFolder()));
    return page;
}

} // namespace kz
