#include "tool/tool.h"

#include "fieldfile/dataerror.h"
#include "tool/commands.h"

#include <QFileInfo>
#include <QTextStream>
#include <functional>
#include <map>

namespace kz::tool {

namespace {

struct CommandUsage {
    const char* name;
    const char* synopsis; // the lines after "kanrenzu-tool [OPTIONS] "
};

// Every command with its own usage, in the order the general usage lists them.
const CommandUsage kUsages[] = {
    {"check", "check [--as-group GROUP]\n    データ一式（名簿、目次、問題ファイル、レベル設定、音、成績ファイル、先生パスコード、\n"
              "    フォルダの書き込み）を読み、問題を一行ずつ表示する。最後の行（標準エラー）に結果をまとめる。\n"
              "    成績のフォルダとファイルは GROUP（省略時は成績のフォルダのグループ）のアカウントが\n"
              "    書き込めるかで確かめる（root で実行しても同じ）。リンクやパイプなど、ファイルでないものも挙げる"},
    {"contents", "contents\n    内容の一覧"},
    {"levels", "levels CONTENT\n    内容のレベル一覧"},
    {"roster", "roster\n    名簿（表示される生徒）"},
    {"worksheet", "worksheet FILE [--seed N]\n    問題ファイルを読み込んだ結果（JSON）"},
    {"results", "results CONTENT [--csv]\n    成績ファイルの全レコード（--csv は表計算ソフト用）"},
    {"summary", "summary CONTENT STUDENT\n    生徒のレベル別の回数・ポイント・ベスト"},
    {"ranking", "ranking CONTENT LEVEL KIND [--grade ITEM] [--student S]\n    KIND は points、today-points、time"},
    {"view", "view CONTENT VIEW [--period 1-5] [--grade ITEM] [--student S]\n    VIEW は today、period、personal"},
    {"print-worksheet", "print-worksheet FILE --pdf OUT [--layout one|two]\n"
                        "    問題ファイルを問題用紙と解答用紙にしてPDFに書き出す（one: 横1枚に並べる、two: 縦2枚、問題が先）"},
    {"print-content", "print-content CONTENT --pdf OUT [--layout one|two]\n"
                      "    内容の問題ファイルすべてを目次の順に一つのPDFに書き出す"},
    {"graph", "graph CONTENT --pdf OUT [--student S | --grade ITEM] [--levels A-B]\n"
              "    成績グラフをA4縦のPDFに書く（1ページに3レベル、--levels を省くと全レベル）。"
              "--grade はその学年の全員を名簿順に、一人ずつ新しいページから"},
    {"edit-record", "edit-record CONTENT N [--student S] [--time T] [--expect-student S]\n"
                    "    成績ファイルのレコード N の生徒またはタイムを直す（変更記録に残る）。--expect-student は生徒 S のレコードでないとき何もせず終了コード 1"},
    {"delete-record", "delete-record CONTENT N [--expect-student S]\n"
                      "    成績ファイルのレコード N を消す（後ろのレコードが一つずつ繰り上がる。変更記録に残る）"},
    {"audit", "audit CONTENT\n    成績データの変更記録（変更・消去・復元）の一覧"},
    {"restore", "restore CONTENT ENTRY\n    変更記録の ENTRY 番の変更を元に戻す（消したレコードを戻す、変えたレコードを元の内容にする）"},
    {"teacher-passcode", "teacher-passcode\n"
                         "    先生パスコードを設定する（プログラムのフォルダに記録）。設定済みのときは現在のパスコードを先にたずねる。\n"
                         "    端末では入力を表示せずにたずね、それ以外は標準入力から一行ずつ読む（現在のもの、新しいもの）"},
};

QString commandUsage(const CommandUsage& u)
{
    return QStringLiteral("使い方: kanrenzu-tool [--app-folder DIR] [--now YYYY-MM-DDTHH:MM:SS] ")
           + QString::fromUtf8(u.synopsis) + u'\n';
}

} // namespace

QString usage()
{
    QString text = QStringLiteral(
        "使い方: kanrenzu-tool [--app-folder DIR] [--now YYYY-MM-DDTHH:MM:SS] COMMAND [ARGS]\n"
        "       kanrenzu-tool --version | --help | COMMAND --help\n");
    for (const CommandUsage& u : kUsages) {
        const QString synopsis = QString::fromUtf8(u.synopsis);
        text += QStringLiteral("  ") + synopsis.section(u'\n', 0, 0) + u'\n';
        text += QStringLiteral("  ") + synopsis.section(u'\n', 1, 1) + u'\n';
    }
    text += QStringLiteral("終了コード: 0 問題なし、1 データの問題または拒否、2 使い方の誤り（知らない内容の番号を含む）\n");
    return text;
}

QString versionText()
{
    return QStringLiteral("kanrenzu-tool %1.%2.%3").arg(KZ_VERSION_MAJOR).arg(KZ_VERSION_MINOR).arg(KZ_VERSION_PATCH);
}

namespace {

using Command = std::function<int(const Options&, QTextStream&, QTextStream&)>;

const std::map<QString, Command>& commands()
{
    static const std::map<QString, Command> table = {
        {QStringLiteral("check"), cmdCheck},
        {QStringLiteral("contents"), cmdContents},
        {QStringLiteral("levels"), cmdLevels},
        {QStringLiteral("roster"), cmdRoster},
        {QStringLiteral("worksheet"), cmdWorksheet},
        {QStringLiteral("results"), cmdResults},
        {QStringLiteral("summary"), cmdSummary},
        {QStringLiteral("ranking"), cmdRanking},
        {QStringLiteral("view"), cmdView},
        {QStringLiteral("print-worksheet"), cmdPrintWorksheet},
        {QStringLiteral("print-content"), cmdPrintContent},
        {QStringLiteral("edit-record"), cmdEditRecord},
        {QStringLiteral("delete-record"), cmdDeleteRecord},
        {QStringLiteral("audit"), cmdAudit},
        {QStringLiteral("restore"), cmdRestore},
        {QStringLiteral("teacher-passcode"), cmdTeacherPasscode},
        {QStringLiteral("graph"), cmdGraph},
    };
    return table;
}

} // namespace

bool drawsPages(const QStringList& arguments)
{
    static const QStringList drawing = {QStringLiteral("print-worksheet"), QStringLiteral("print-content"),
                                        QStringLiteral("graph")};
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QStringLiteral("--app-folder") || a == QStringLiteral("--now"))
            ++i;
        else if (!a.startsWith(QStringLiteral("-")))
            return drawing.contains(a);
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
    for (; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QStringLiteral("--app-folder") || a == QStringLiteral("--now")) {
            if (i + 1 >= arguments.size()) {
                err << a << QStringLiteral(" の値がありません\n") << usage();
                return UsageError;
            }
            const QString value = arguments[++i];
            if (a == QStringLiteral("--app-folder")) {
                o.appFolder = value;
            } else {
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
    if (i >= arguments.size()) {
        err << usage();
        return UsageError;
    }
    o.command = arguments[i];
    o.args = arguments.mid(i + 1);
    const auto found = commands().find(o.command);
    if (found == commands().end()) {
        err << QStringLiteral("知らないコマンドです: ") << o.command << '\n' << usage();
        return UsageError;
    }
    if (o.args.contains(QStringLiteral("--help")) || o.args.contains(QStringLiteral("-h"))) {
        for (const CommandUsage& u : kUsages)
            if (o.command == QString::fromUtf8(u.name))
                out << commandUsage(u);
        return Ok;
    }
    if (!QFileInfo(o.appFolder).isDir()) {
        err << QStringLiteral("プログラムのフォルダがありません: ") << o.appFolder << '\n'
            << QStringLiteral("--app-folder には kanrenzu と kanrenzu-tool のあるフォルダを指定してください。\n");
        return UsageError;
    }
    try {
        return found->second(o, out, err);
    } catch (const UsageProblem& p) {
        err << p.message << '\n' << usage();
        return UsageError;
    } catch (const DataError& e) {
        err << e.text() << '\n';
        return DataErrors;
    }
}

} // namespace kz::tool
