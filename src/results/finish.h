#pragma once
// What the finish screen (FrmSyuuryou) says, plays and offers after a recorded attempt: its lines,
// the record line, the cleared label and target panel, the sounds in their order and the choice
// offered by the half-second timer. Worked out from the aggregation that includes the attempt.

#include "config/leveltable.h"
#include "results/resulttables.h"
#include "results/scoring.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace kz {

// Fixed texts of the finish screen.
namespace finishtext {
inline QString givenUp() { return QStringLiteral("ギブアップ"); }
inline QString disqualified() { return QStringLiteral("！！間違いすぎ　失格！！"); }
inline QString noRecord() { return QStringLiteral("記録なし"); }
inline QString tryToTheEnd() { return QStringLiteral("次は最後までがんばろう！"); }
inline QString practiseAndRetry() { return QStringLiteral("練習してもう一度がんばろう"); }
inline QString timeRanOut() { return QStringLiteral("時間切れ"); }
inline QString bestOfAll() { return QStringLiteral("！！！最高新記録！！！"); }
inline QString personalBest() { return QStringLiteral("新記録おめでとう"); }
inline QString levelCleared() { return QStringLiteral("このレベルクリア"); }
inline QString moveOn() { return QStringLiteral("次のレベルへ進みましょう"); }
inline QString targetCleared() { return QStringLiteral("目標レベルクリア。おめでとう！"); }
inline QString slash() { return QStringLiteral("／"); }
inline QString toMenu() { return QStringLiteral("メニューへ"); }
inline QString onceMore() { return QStringLiteral("もう一度"); }
// The record could not be written to the results file and waits on this PC.
inline QString keptForLater()
{
    return QStringLiteral("成績はこのパソコンに保管しました。あとで成績ファイルに書き込みます"
                          "（今の回数と記録にはまだ入っていません）");
}
// The record could be neither written to the results file nor kept on this PC.
inline QString notSaved()
{
    return QStringLiteral("今の成績は保存できませんでした。成績ファイルにも、このパソコンにも書き込めませんでした"
                          "（今の成績は残りません）。先生に知らせてください");
}
} // namespace finishtext

// One sound of the finish screen: a named cue (by slot) or a fixed wave file.
struct FinishSound {
    int cueSlot = 0;   // 8 "自己最高音2" or 10 "不合格音1"; 0 for a fixed sound
    QString fixedFile; // "最高1.wav" or "合格.wav"; empty for a cue
    bool operator==(const FinishSound&) const = default;
    static FinishSound cue(int slot) { return {slot, {}}; }
    static FinishSound fixed(const QString& file) { return {0, file}; }
};

// The facts of the attempt that has just been recorded.
struct FinishFacts {
    QString studentName;    // as in the roster; the name line trims it
    QString contentCaption; // the content's name as the selection screen lists it
    int student = 0;
    int level = 0;
    int resultTime = 0;     // seconds, or 5000 / 6000 / 99999
    EndReason end = EndReason::Normal;
    AttemptFlags flags;     // from recordAttempt
};

// Everything the finish screen shows while it plays its sounds, and what the half-second timer
// turns it into.
struct FinishOutcome {
    QString nameLine;
    QString titleLine;
    QString levelLine;
    QString countLine;      // " (このレベル　N回目)"
    QString dayTotalLine;   // "（N回目)", shown next to a fixed "／"
    QString resultLine;
    QString pointsLine;
    int base = 0;           // base points of this attempt
    int points = 0;         // floor(base × ﾎﾟｲﾝﾄ倍率)

    QString keptLine;       // keptForLater() when the record waits on this PC, notSaved() when it
                            // is nowhere; else empty
    QString recordLine;     // empty and hidden when no record text applies
    bool recordLineShown = false;

    bool levelClearedShown = false;  // "このレベルクリア"
    bool targetPanelShown = false;   // "目標レベルクリア。おめでとう！" until the timer fires
    std::vector<FinishSound> sounds; // in the order they play, each to its end

    // After the half-second timer: the target panel is hidden, "メニューへ" is shown and has the
    // focus, and these hold.
    struct AfterTimer {
        bool offerOnceMore = true;      // "もう一度" shown
        bool levelClearedShown = false;
        QString levelClearedText;       // "このレベルクリア", "次のレベルへ進みましょう" or empty
    } afterTimer;

    Progression progression;
};

// The count line shown before the recount: today's finished attempts on the level by the last
// aggregation (which does not hold this attempt yet), plus one.
QString provisionalCountLine(const ResultTables& before, int level, int student);

// The screen's lines, sounds and choices from the aggregation that includes the attempt. A
// level outside 1-35 (a damaged session) gives the lines without points, records or clearing.
FinishOutcome finishOutcome(const FinishFacts& facts, const ResultTables& tables,
                            const LevelTable& table);

// countAttempts at `now` (so that every figure includes the attempt), then finishOutcome.
// Throws DataError when the results file cannot be read.
FinishOutcome recountForFinish(const FinishFacts& facts, ResultTables& tables,
                               const ResultsFile& file, const LevelTable& table,
                               const QDateTime& now);

// The multiplier as the points line writes it: plain decimal of a single-precision number
// ("1.5", "2", "0.7").
QString multiplierText(double multiplier);

} // namespace kz
