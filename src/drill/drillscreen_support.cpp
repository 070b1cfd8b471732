#include "drill/drillscreen_support.h"

#include "config/leveltable.h"
#include "fieldfile/dataerror.h"
#include "results/resulttables.h"
#include "worksheet/worksheet.h"

namespace kz {

DrillSetup drillSetupFor(const LevelTable& table, const ResultTables& tables, const DrillOpening& opening)
{
    if (opening.level < 1 || opening.level > LevelTable::kMaxLevel)
        throw DataError(table.file, QString(),
                        QStringLiteral("レベル%1はありません（1から%2まで）").arg(opening.level).arg(LevelTable::kMaxLevel));
    const Level& lv = table.level(opening.level);
    if (lv.file.trimmed().isEmpty())
        throw DataError(table.file, QStringLiteral("レベル%1").arg(opening.level),
                        QStringLiteral("このレベルの問題ファイルが決まっていません"));
    DrillSetup s;
    s.level = opening.level;
    s.levelName = lv.name;
    s.recordable = lv.recordable;
    s.passTime = lv.setting.targetTime;
    s.minimumTime = lv.setting.minimumTime;
    s.timeLimit = s.minimumTime > 0 ? 5 * s.minimumTime : 0;
    s.practiceMode = opening.practiceMode;
    s.firstFile = lv.file;
    s.studentNumber = opening.studentNumber;
    s.studentName = opening.studentName;
    s.grade = opening.grade;
    s.schoolName = opening.schoolName;
    s.levelAttempts = tables.totals(opening.level, opening.studentNumber).totalCount;
    int total = 0;
    for (int l = 1; l <= 15; ++l)
        total += tables.totals(l, opening.studentNumber).totalCount;
    s.totalAttempts = total;
    s.nameChosenAt = opening.nameChosenAt;
    s.barWidth = opening.barWidth;
    return s;
}

double secondsOfDay(const QDateTime& now)
{
    return now.time().msecsSinceStartOfDay() / 1000.0;
}

QString placedPicturePath(const Worksheet& sheet, int slot)
{
    if (slot < 1 || slot > Worksheet::kPictures || !sheet.pictures[slot].used)
        return QString();
    const QString& placed = sheet.pictures[slot].placed;
    for (int j = 1; j <= Worksheet::kPictures; ++j)
        if (sheet.pictures[j].used && sheet.pictures[j].file == placed)
            return sheet.pictures[j].path;
    return QString();
}

} // namespace kz
