#include "worksheet/levels.h"

#include "config/leveltable.h"
#include "fieldfile/dataerror.h"
#include "fieldfile/text.h"
#include "worksheet/catalogue.h"

#include <algorithm>

namespace kz {

void deriveLevels(LevelTable& table, const CatalogueContent& content)
{
    const qsizetype sheets = content.worksheets.size();
    if (sheets > LevelTable::kMaxWorksheets)
        throw DataError(QStringLiteral("関連図目次.txt"), QStringLiteral("内容「%1」").arg(content.name),
                        QStringLiteral("ワークシートが%1枚あります。1つの内容に使えるのは%2枚"
                                       "（レベル%3）までです")
                            .arg(sheets)
                            .arg(LevelTable::kMaxWorksheets)
                            .arg(LevelTable::kMaxLevel));
    table.levelCount = int(2 * sheets);
    for (int i = 1; i <= table.levelCount; ++i) {
        const CatalogueEntry& sheet = content.worksheets.at((i + 1) / 2 - 1);
        Level& level = table.rows[i];
        // The title sits between a ten-character prefix and the four characters of ".txt".
        QString name = sheet.fileName.mid(10);
        name.chop(std::min<qsizetype>(4, name.size()));
        level.file = sheet.fileName;
        level.odd = i % 2 == 1;
        level.mark = 0;
        // A title ending in (any character, one digit, "＊") gives the number of variants.
        if (name.endsWith(u'＊')) {
            if (name.size() >= 2)
                level.mark = text::leadingInt(text::toHalfWidth(name.mid(name.size() - 2, 1)));
            name.chop(std::min<qsizetype>(3, name.size()));
        }
        level.name = name;
        const int blanks = std::max(0, sheet.blankCount);
        level.setting.targetTime = 2 * (5 * blanks); // ten seconds per blank
        level.setting.minimumTime = std::max(300, 5 * level.setting.targetTime);
    }
    // Levels above the count belong to no worksheet (whatever a content chosen before left).
    for (int i = table.levelCount + 1; i <= LevelTable::kMaxLevel; ++i) {
        Level& level = table.rows[i];
        level.name.clear();
        level.file.clear();
        level.mark = 0;
        level.odd = false;
    }
}

} // namespace kz
