/*
 * Turns the facts of a recorded attempt and the recounted result tables into the finish screen's
 * content. recountForFinish first runs countAttempts so the counts hold the attempt, and then
 * finishOutcome builds the lines. It picks at most one record line or record sound, adds the
 * level-cleared sound from the progression, and sets what the half-second timer shows.
 */
#include "results/finish.h"

#include "sound/soundcues.h"

namespace kz {
namespace {

bool levelInRange(int level)
{
    return level >= 1 && level <= kMaxLevel;
}

const LevelSetting& settingOf(const LevelTable& table, int level)
{
    static const LevelSetting none;
    // A level outside 1 to kMaxLevel gets a default-constructed setting shared by all such calls,
    // so points are worked out without indexing the table.
    return levelInRange(level) ? table.level(level).setting : none;
}

QString countLineFor(int count)
{
    return QStringLiteral(" (このレベル　%1回目)").arg(count);
}

// "今の成績：T秒", "ギブアップ", "！！間違いすぎ　失格！！" or "記録なし".
QString resultLineFor(int t, EndReason end)
{
    // The no-record check comes first: a time above kNoRecordAbove shows "記録なし" whatever the end
    // reason.
    if (t > resultcode::kNoRecordAbove)
        return finishtext::noRecord();
    if (isFinished(t))
        return QStringLiteral("今の成績：%1秒").arg(t);
    return end == EndReason::Disqualified ? finishtext::disqualified() : finishtext::givenUp();
}

QString pointsLineFor(int t, EndReason end, int base, double multiplier, int points)
{
    if (!isFinished(t))
        return end == EndReason::Disqualified ? finishtext::practiseAndRetry()
                                              : finishtext::tryToTheEnd();
    return QStringLiteral("獲得ポイント：%1点×%2→%3点")
        .arg(base)
        .arg(multiplierText(multiplier))
        .arg(points);
}

} // namespace

QString multiplierText(double multiplier)
{
    // The table holds the multiplier as a single-precision number: 1.1 is shown as "1.1", not
    // as the digits of the nearest double.
    return QString::number(double(float(multiplier)), 'g', 7);
}

QString provisionalCountLine(const ResultTables& before, int level, int student)
{
    return countLineFor(before.totals(level, student).todayCount + 1);
}

FinishOutcome finishOutcome(const FinishFacts& f, const ResultTables& tables,
                            const LevelTable& table)
{
    FinishOutcome o;
    const int t = f.resultTime;
    const bool known = levelInRange(f.level);
    const LevelSetting& s = settingOf(table, f.level);

    o.nameLine = f.studentName.trimmed();
    // Not being saved anywhere outranks being kept on this PC.
    if (f.flags.notSaved)
        o.keptLine = finishtext::notSaved();
    else if (f.flags.keptPending)
        o.keptLine = finishtext::keptForLater();
    o.titleLine = f.contentCaption;
    o.levelLine = known ? table.level(f.level).name : QString();
    o.countLine = countLineFor(tables.totals(f.level, f.student).todayCount);
    o.dayTotalLine = QStringLiteral("（%1回目)").arg(tables.todayCountAllLevels(f.student));

    o.base = basePoints(t, s.targetTime);
    o.points = pointsForBase(o.base, s.multiplier);
    o.resultLine = resultLineFor(t, f.end);
    o.pointsLine = pointsLineFor(t, f.end, o.base, s.multiplier, o.points);

    if (isFinished(t)) {
        // The branches are ranked. A time-out shows its line even on a new best, and an overall
        // best outranks a personal one. Only when none of these applies does a known level with a
        // time within its minimum play the no-record cue, and it does so with no text.
        if (f.end == EndReason::TimeOut) {
            o.recordLine = finishtext::timeRanOut();
        } else if (f.flags.newOverallBest) {
            o.recordLine = finishtext::bestOfAll();
            o.sounds.push_back(FinishSound::fixed(bestOfAllSoundFile()));
        } else if (f.flags.newPersonalBest) {
            o.recordLine = finishtext::personalBest();
            o.sounds.push_back(FinishSound::cue(cue::PersonalBest));
        } else if (known && t <= s.minimumTime) {
            o.sounds.push_back(FinishSound::cue(cue::NoRecord));
        }
        o.recordLineShown = !o.recordLine.isEmpty();
    }

    // Only a level within range gets a progression; otherwise o.progression stays
    // default-constructed.
    if (known)
        o.progression = progressionAfter(tables, table, f.level, f.student, f.flags.alreadyCleared);
    const Progression& p = o.progression;
    o.levelClearedShown = p.levelCleared;
    o.targetPanelShown = p.targetPanel;
    // The clear sound is pushed after any record sound, so it plays second.
    if (p.playClearSound)
        o.sounds.push_back(FinishSound::fixed(levelClearedSoundFile()));

    o.afterTimer.offerOnceMore = p.offerOnceMore;
    o.afterTimer.levelClearedShown = p.levelCleared && !p.hideClearedLabel;
    // The move-on text replaces the cleared text even when the label itself is hidden.
    if (p.moveOn)
        o.afterTimer.levelClearedText = finishtext::moveOn();
    else if (o.afterTimer.levelClearedShown)
        o.afterTimer.levelClearedText = finishtext::levelCleared();
    return o;
}

FinishOutcome recountForFinish(const FinishFacts& facts, ResultTables& tables,
                               const ResultsFile& file, const LevelTable& table,
                               const QDateTime& now)
{
    // The recount must come first, because finishOutcome reads the counts; without it, the count
    // lines would miss this attempt.
    countAttempts(tables, file, table, now);
    return finishOutcome(facts, tables, table);
}

} // namespace kz
