/*
 * Each inline function returns one fixed caption of the drill screen as a new QString built from a
 * literal; none holds state, so they may be called in any order and from anywhere.
 */
#pragma once
// The drill screen's own texts, kept beside the rules that decide when they show.

#include <QString>

namespace kz::drilltext {

// start(), giveUp() and practiceEnd() label the buttons whose showing DrillController decides with
// startShown, giveUpShown and practiceEndShown; giveUpQuestion is the confirmation asked before a
// give-up is acted on.
inline QString start() { return QStringLiteral("スタート"); }
inline QString nextPage() { return QStringLiteral("次のページ"); }
inline QString previousPage() { return QStringLiteral("前のページ"); }
inline QString redo() { return QStringLiteral("やりなおし"); }
inline QString retry() { return QStringLiteral("再トライ"); }
inline QString giveUp() { return QStringLiteral("ギブアップ（６０００秒の記録が残ります）"); }
inline QString giveUpQuestion() { return QStringLiteral("本当にギブアップしますか"); }
// DrillController::busyCaption spells these two texts as its own literals, picking 時間切れ only when
// the end reason is TimeOut, so a change to either wording must be repeated there.
inline QString recording() { return QStringLiteral("成績記録中"); }
inline QString timeOut() { return QStringLiteral("時間切れ"); }
inline QString prompt() { return QStringLiteral("青い部分は？"); }
inline QString markerAsk() { return QStringLiteral("をクリックしなさい"); }
inline QString pictureAsk() { return QStringLiteral("絵を正しく入れ替えなさい"); }
inline QString judge() { return QStringLiteral("判定"); }
inline QString next() { return QStringLiteral("次へ"); }
inline QString pleaseWait() { return QStringLiteral("Just a moment, please."); }
inline QString dummyBoxTip() { return QStringLiteral("ダミーです"); }
inline QString memoriseTitle() { return QStringLiteral("マウスを動かして覚えましょう"); }
inline QString memoriseThen() { return QStringLiteral("覚えたら練習しましょう"); }
inline QString toPractice() { return QStringLiteral("練習へ"); }
inline QString practiceFromStart() { return QStringLiteral("最初から練習"); }
inline QString showAnswer() { return QStringLiteral("答えを見る"); }
inline QString memorised() { return QStringLiteral("この問題覚えた"); }
inline QString autoPractice() { return QStringLiteral("練習自動"); }
inline QString stopAuto() { return QStringLiteral("自動のストップ"); }
inline QString showAll() { return QStringLiteral("すべて表示"); }
inline QString sentencePractice() { return QStringLiteral("空欄問題練習"); }
inline QString sentencePracticeEnd() { return QStringLiteral("空欄問題練習終わり"); }
inline QString practiceEnd() { return QStringLiteral("練習終わり"); }
// The author line under the worksheet's title.
inline QString authorLine(const QString& author) { return QStringLiteral("by ") + author; }

} // namespace kz::drilltext
