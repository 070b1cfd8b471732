/*
 * Works out the state of the browser's level strip and the text around it. levelRules walks the
 * levels in order and opens each next level when the current one is cleared, the student name
 * counts as a teacher's, the next level is marked always open, or the current one is a practice
 * level with no locked level before it. It then sets the over-practice notice on each level that
 * opened its successor, unless the top level is cleared. mayStart and mayPractise read the
 * resulting LevelStrip for buttons and keys. The other functions format the header, per-level
 * lines and start captions, and place the strip's columns.
 */
#include "results/viewslevels.h"

#include "fieldfile/text.h"
#include "results/ranking.h"
#include "results/scoring.h"

namespace kz {
namespace {

constexpr int kOpensAlways = 9999; // ｸﾘｱﾎﾟｲﾝﾄ of a level that is always open
constexpr int kStripWidth = 14592;
constexpr int kScrolledColumnWidth = 3456;

int clampedLevelCount(const LevelTable& levels)
{
    return qBound(0, levels.levelCount, kMaxLevel);
}

} // namespace

bool LevelStrip::mayStart(int level) const
{
    // Index 0 and anything past the last level are refused, so a key for a level that does not
    // exist cannot start anything.
    if (level < 1 || level >= int(levels.size()))
        return false;
    const LevelButtonState& s = levels[size_t(level)];
    return s.enabled && !s.banNotice;
}

bool LevelStrip::mayPractise(int level) const
{
    if (level < 1 || level >= int(levels.size()))
        return false;
    const LevelButtonState& s = levels[size_t(level)];
    return s.enabled && s.practiceButton;
}

LevelStrip levelRules(const ResultTables& tables, const LevelTable& levels, int student,
                      const QString& studentName)
{
    const int count = clampedLevelCount(levels);
    LevelStrip strip;
    // Slot 0 stays unused so that level l sits at index l.
    strip.levels.resize(size_t(count) + 1);
    if (count == 0)
        return strip;

    const bool teacher = isTeacherName(studentName);
    auto cleared = [&](int l) {
        return isCleared(tables.totals(l, student), levels.level(l).setting);
    };

    for (int l = 1; l <= count; ++l) {
        LevelButtonState& s = strip.levels[size_t(l)];
        s.practice = isPracticeLevel(levels.level(l));
        // practiceButton comes from the level's odd flag, whether or not the level is a practice
        // level.
        s.practiceButton = levels.level(l).odd;
        s.listShown = !s.practice;
        if (s.practice)
            s.enabled = true;
    }
    // Level 1 is always enabled, whatever its totals.
    strip.levels[1].enabled = true;

    std::vector<bool> opensNext(size_t(count) + 1, false);
    bool lockedMet = false;
    for (int l = 1; l <= count; ++l) {
        // When the next level has ｸﾘｱﾎﾟｲﾝﾄ 9999, it opens regardless of how level l went.
        const bool nextAlwaysOpen = l + 1 <= kMaxLevel
            && levels.level(l + 1).setting.clearPoints == kOpensAlways;
        // A practice level opens its successor only while no earlier level has failed to open.
        // Example: level 1 cleared, level 2 not, level 3 practice; then level 3 does not open
        // level 4 unless it is cleared itself.
        const bool opens = cleared(l) || teacher || nextAlwaysOpen
            || (strip.levels[size_t(l)].practice && !lockedMet);
        if (opens) {
            opensNext[size_t(l)] = true;
            if (l + 1 <= count) {
                strip.levels[size_t(l + 1)].enabled = true;
                strip.levels[size_t(l + 1)].banNotice = false;
            }
        } else {
            lockedMet = true;
        }
    }

    // Once the top level is cleared, no notice is shown anywhere in the strip.
    const bool topCleared = cleared(count);
    for (int l = 1; l <= count; ++l) {
        if (!opensNext[size_t(l)])
            continue;
        LevelButtonState& s = strip.levels[size_t(l)];
        // Practice levels never get the notice. Levels that did not open their successor are
        // skipped above and keep it false.
        s.banNotice = !topCleared && !s.practice
            && isOverPracticed(tables.totals(l, student), levels.level(l).setting);
    }
    return strip;
}

KeyCommand keyCommand(QChar key, int levelCount)
{
    int level = 0;
    const char16_t c = key.unicode();
    if (c == u'0')
        return {KeyCommand::Action::Back, 0};
    // "a"-"d" and "A"-"D" both map to levels 10-13. Any other key, or a level above levelCount,
    // yields Action::None.
    if (c >= u'1' && c <= u'9')
        level = c - u'0';
    else if (c >= u'a' && c <= u'd')
        level = 10 + (c - u'a');
    else if (c >= u'A' && c <= u'D')
        level = 10 + (c - u'A');
    if (level == 0 || level > levelCount)
        return {};
    return {KeyCommand::Action::Start, level};
}

QString startButtonCaption(int level, const QString& worksheetFile, const QString& orgCode,
                           const Roster& roster)
{
    const QString plain = QStringLiteral("ｽﾀｰﾄ(&%1)").arg(level);
    // The file name is read by position: characters 6-9, converted to half-width, hold the maker's
    // number, and characters 0-4 hold the school code. Names shorter than 10 characters get the
    // plain caption.
    if (worksheetFile.size() < 10)
        return plain;
    const int maker = text::leadingInt(text::toHalfWidth(worksheetFile.mid(6, 4)));
    if (maker <= 0)
        return plain; // not made by a student
    const QString code = worksheetFile.left(5);
    // An empty orgCode never matches, so with no code set every student-made sheet counts as
    // another school's.
    if (orgCode.isEmpty() || code != orgCode)
        return plain + QStringLiteral("by他塾生");
    const QString name = text::trimBlanks(roster.rosterName(maker));
    if (name.isEmpty())
        return plain; // the maker is not in the roster
    return plain + QStringLiteral("by") + name;
}

QDateTime nameChosenMoment(int secondsSinceMidnight, const QDateTime& now)
{
    // Seconds are clamped to one day. A moment later than now means the name was chosen before
    // midnight: 86000 seconds seen at 00:10 lands on the previous day at 23:53:20.
    QDateTime at(now.date(), QTime(0, 0).addSecs(qBound(0, secondsSinceMidnight, 86399)));
    if (at > now)
        at = at.addDays(-1);
    return at;
}

QString minutesLine(const QDateTime& nameChosenAt, const QDateTime& now)
{
    // A chosen moment after now counts as 0. Minutes are truncated, so 119 seconds shows 1.
    const qint64 seconds = qMax<qint64>(0, nameChosenAt.secsTo(now));
    return QStringLiteral("起動後%1分").arg(seconds / 60);
}

HeaderLines headerLines(const ResultTables& tables, const Roster& roster, int student,
                        const QString& studentName, const QString& orgName,
                        const QString& catalogueTitle, const QDateTime& nameChosenAt,
                        const QDateTime& now)
{
    HeaderLines h;
    h.nameLine = text::trimBlanks(studentName) + u' ' + roster.rosterGradeLabel(student);
    h.numberLine = QString::number(student) + u':' + orgName;
    h.title = catalogueTitle;
    h.titlePointSize = catalogueTitle.size() > 9 ? 20 : 24;
    h.minutesLine = minutesLine(nameChosenAt, now);
    h.todayTotalLine = QStringLiteral("本日総回数＝%1回").arg(tables.todayCountAllLevels(student));
    return h;
}

QString plainNumber(double value)
{
    // Up to 7 significant digits with no trailing zeros, so 1.5 prints "1.5" and 7 prints "7".
    return QString::number(value, 'g', 7);
}

LevelLines levelLines(const ResultTables& tables, const LevelTable& levels, int level, int student,
                      const QString& orgCode, const Roster& roster)
{
    LevelLines out;
    const Level& lv = levels.level(level);
    const LevelSetting& s = lv.setting;
    const AttemptTotals& t = tables.totals(level, student);
    out.startCaption = startButtonCaption(level, lv.file, orgCode, roster);
    out.targetLine = QStringLiteral("目標=%1秒").arg(s.targetTime);
    // A level that is always open has no clear target, so dashes replace the count, points and
    // multiplier.
    if (s.clearPoints == kOpensAlways)
        out.targetLine += QStringLiteral(" --------");
    else
        out.targetLine += QStringLiteral(" %1回/%2点(×%3)")
                              .arg(s.clearCount)
                              .arg(s.clearPoints)
                              .arg(plainNumber(s.multiplier));
    out.recentLine = QStringLiteral("最近%1日=%2回 / %3点")
                         .arg(plainNumber(s.judgeDays))
                         .arg(t.periodCount)
                         .arg(t.periodPoints);
    // With zero attempts the line shows dashes instead of "0回/0点".
    out.todayLine = t.todayCount == 0
        ? QStringLiteral("-----")
        : QStringLiteral("%1回/%2点").arg(t.todayCount).arg(t.todayPoints);
    out.totalLine = t.totalCount == 0
        ? QStringLiteral("------")
        : QStringLiteral("%1回/%2点").arg(t.totalCount).arg(t.totalPoints);
    return out;
}

StripLayout stripLayout(int levelCount)
{
    StripLayout layout;
    // Up to four levels share the whole strip width; three levels give 14592 / 3 = 4864 each. With
    // zero levels the width is divided by 1 instead of 0.
    if (levelCount < 5) {
        layout.columnWidth = kStripWidth / qMax(1, levelCount);
        return layout;
    }
    layout.columnWidth = kScrolledColumnWidth;
    layout.scrollBar = true;
    // With five or more levels the columns keep a fixed width and scroll. For example, 10 levels
    // scroll from 1 to 7.
    layout.scrollMax = levelCount - 3;
    return layout;
}

int columnOffset(const StripLayout& layout, int level, int scrollValue)
{
    // Without a scroll bar the scroll value is ignored and scrollMin is used. Level 1 then sits at
    // offset 0, and a level left of the scroll position gets a negative offset.
    const int scroll = layout.scrollBar ? qBound(layout.scrollMin, scrollValue, layout.scrollMax)
                                        : layout.scrollMin;
    return (level - scroll) * layout.columnWidth;
}

} // namespace kz
