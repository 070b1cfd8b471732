#include "tool/tool.h"

#include "fieldfile/dataerror.h"
#include "tool/commands.h"

#include <QTextStream>
#include <functional>
#include <map>

namespace kz::tool {

QString usage()
{
    return QStringLiteral(
        "使い方: kanrenzu-tool [--app-folder DIR] [--now YYYY-MM-DDTHH:MM:SS] COMMAND [ARGS]\n"
        "  check                      データ一式を読み、問題を一行ずつ表示する\n"
        "  contents                   内容の一覧\n"
        "  levels CONTENT             内容のレベル一覧\n"
        "  roster                     名簿（表示される生徒）\n"
        "  worksheet FILE [--seed N]  問題ファイルを読み込んだ結果（JSON）\n"
        "  results CONTENT [--csv]    成績ファイルの全レコード（--csv は表計算ソフト用）\n"
        "  summary CONTENT STUDENT    生徒のレベル別の回数・ポイント・ベスト\n"
        "  ranking CONTENT LEVEL KIND [--grade ITEM] [--student S]\n"
        "                             KIND は points、today-points、time\n"
        "  view CONTENT VIEW [--period 1-5] [--grade ITEM] [--student S]\n"
        "                             VIEW は today、period、personal\n"
        "  teacher-passcode           先生パスコードを設定する（端末では二回たずね、それ以外は標準入力の一行）\n");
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
        {QStringLiteral("teacher-passcode"), cmdTeacherPasscode},
    };
    return table;
}

} // namespace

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
