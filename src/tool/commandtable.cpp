// The commands of kanrenzu-tool: a new command is one row here and one function in commands.h.

#include "tool/commands.h"

namespace kz::tool {
namespace {

// Each row holds, in order: the command name, the usage line, a short description, and a longer
// help text that is empty when there is none. Then come the function and two flags. The first flag
// is true only for print-worksheet, print-content and graph, the three commands that write a PDF.
// The second flag is true for every row except setup-share. The help strings are shown to the user
// in Japanese, so a new row should follow the same style. The row order is the order in which
// commandTable hands the commands out.
const Command kCommands[] = {
    {"check", "check [--as-group GROUP]",
     "データ一式（名簿、目次、問題ファイル、レベル設定、音、成績ファイル、先生パスコード、",
     "フォルダの書き込み）を読み、問題を一行ずつ表示する。最後の行（標準エラー）に結果をまとめる。\n"
     "成績のフォルダとファイルは GROUP（省略時は成績のフォルダのグループ）のアカウントが\n"
     "書き込めるかで確かめる（root で実行しても同じ）。リンクやパイプなど、ファイルでないものも挙げる",
     cmdCheck, false, true},
    {"contents", "contents", "内容の一覧", "", cmdContents, false, true},
    {"levels", "levels CONTENT", "内容のレベル一覧", "", cmdLevels, false, true},
    {"roster", "roster", "名簿（表示される生徒）", "", cmdRoster, false, true},
    {"worksheet", "worksheet FILE [--seed N]", "問題ファイルを読み込んだ結果（JSON）", "", cmdWorksheet, false, true},
    {"results", "results CONTENT [--csv]", "成績ファイルの全レコード（--csv は表計算ソフト用）", "", cmdResults, false, true},
    {"summary", "summary CONTENT STUDENT", "生徒のレベル別の回数・ポイント・ベスト", "", cmdSummary, false, true},
    {"ranking", "ranking CONTENT LEVEL KIND [--grade ITEM] [--student S]", "KIND は points、today-points、time", "",
     cmdRanking, false, true},
    {"view", "view CONTENT VIEW [--period 1-5] [--grade ITEM] [--student S]", "VIEW は today、period、personal", "",
     cmdView, false, true},
    {"print-worksheet", "print-worksheet FILE --pdf OUT [--layout one|two]",
     "問題ファイルを問題用紙と解答用紙にしてPDFに書き出す（one: 横1枚に並べる、two: 縦2枚、問題が先）", "",
     cmdPrintWorksheet, true, true},
    {"print-content", "print-content CONTENT --pdf OUT [--layout one|two]",
     "内容の問題ファイルすべてを目次の順に（続きのページも順に）一つのPDFに書き出す", "", cmdPrintContent, true, true},
    {"graph", "graph CONTENT --pdf OUT [--student S | --grade ITEM] [--levels A-B]",
     "成績グラフをA4縦のPDFに書く（1ページに3レベル、--levels を省くと全レベル）。"
     "--grade はその学年の全員を名簿順に、一人ずつ新しいページから",
     "", cmdGraph, true, true},
    {"edit-record", "edit-record CONTENT N [--student S] [--time T] [--expect-student S]",
     "成績ファイルのレコード N の生徒またはタイムを直す（変更記録に残る）。"
     "--expect-student は生徒 S のレコードでないとき何もせず終了コード 1",
     "", cmdEditRecord, false, true},
    {"delete-record", "delete-record CONTENT N [--expect-student S]",
     "成績ファイルのレコード N を消す（後ろのレコードが一つずつ繰り上がる。変更記録に残る）", "", cmdDeleteRecord,
     false, true},
    {"audit", "audit CONTENT", "成績データの変更記録（変更・消去・復元）の一覧", "", cmdAudit, false, true},
    {"restore", "restore CONTENT ENTRY",
     "変更記録の ENTRY 番の変更を元に戻す（消したレコードを戻す、変えたレコードを元の内容にする）", "", cmdRestore,
     false, true},
    {"journal", "journal [--finish | --discard]",
     "成績の書き換えが途中で止まったときのファイル 成績累積データtemp.dat の中身と、それがどうなるかを表示する",
     "--finish: 先生の書き換えが途中で止まっていれば仕上げ（変更記録に書く）、残りを片付ける。\n"
     "--discard: 中身をどこにも書き込まずに空にする（仕上げられる書き換えは空にしない）。\n"
     "どちらも 成績累積データtemp.dat に書き込めるアカウント（先生か root）で実行する",
     cmdJournal, false, true},
    {"teacher-passcode", "teacher-passcode",
     "先生パスコードを設定する（プログラムのフォルダに記録）。設定済みのときは現在のパスコードを先にたずねる。",
     "端末では入力を表示せずにたずね、それ以外は標準入力から一行ずつ読む（現在のもの、新しいもの）",
     cmdTeacherPasscode, false, true},
    {"setup-share", "setup-share TREE --students GROUP --teachers GROUP [--program-folder NAME] [--dry-run]",
     "学校のツリー（パスデータ.txt のあるフォルダ）に所有者・グループ・モードを設定し、変えたものを一行ずつ表示する",
     "root で実行する。GROUP は名前か番号。STUDENTS はプログラムを使う全アカウント（生徒と先生）、\n"
     "TEACHERS は先生のアカウントのグループ。プログラムのフォルダ（省略時は 関連図）、パスデータ.txt、\n"
     "先生パスコードは root だけが書ける。データフォルダと目次のフォルダは先生が書き、新しいファイルは\n"
     "フォルダのグループになる（2775）。成績ファイル（目次の内容の分を無ければ作る）は生徒も書く。\n"
     "成績累積データtemp.dat（無ければ作る）は先生のもの。\n"
     "成績のフォルダか目次のフォルダにリンクやパイプ、変える必要のあるほかの名前もあるファイルがあれば何も変えない。\n"
     "リンクはたどらず、ツリーの外は変えない。--dry-run は変えるものを表示するだけ。\n"
     "最後に使ったグループの番号と、両方のグループについての check の結果を表示する",
     cmdSetupShare, false, false},
};

} // namespace

// Returns a span over the static array. The span stays valid for the whole run, and its size
// follows the 19 rows above without a separate count, matching the 19 functions declared in
// commands.h.
std::span<const Command> commandTable()
{
    return kCommands;
}

} // namespace kz::tool
