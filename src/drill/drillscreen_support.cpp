/*
 * Two helpers the drill screen uses: the time of day in fractional seconds, and the path of the
 * picture a slot presently shows.
 */
#include "drill/drillscreen_support.h"

#include "worksheet/worksheet.h"

namespace kz {

double secondsOfDay(const QDateTime& now)
{
    // For 09:00:01.250 this gives 32401.25.
    return now.time().msecsSinceStartOfDay() / 1000.0;
}

QString placedPicturePath(const Worksheet& sheet, int slot)
{
    if (slot < 1 || slot > Worksheet::kPictures || !sheet.pictures[slot].used)
        return QString();
    const QString& placed = sheet.pictures[slot].placed;
    // The slot's placed file name is matched against each used slot's own file; e.g. slot 2
    // holding slot 5's file returns slot 5's path, and no match gives an empty string.
    for (int j = 1; j <= Worksheet::kPictures; ++j)
        if (sheet.pictures[j].used && sheet.pictures[j].file == placed)
            return sheet.pictures[j].path;
    return QString();
}

} // namespace kz
