/*
 * Turns a catalogue content's worksheets into level-table rows, two levels per worksheet, and
 * builds a starting level table whose times follow each worksheet's count of blanks. Helpers list
 * the contents that have no level-table file, word the offer to create one and write a table only
 * where no file exists. blankCountsOf produces one count per file name, in the order the names are
 * given, so that position w-1 of the list serves worksheet w in startingLevelTable.
 */
#include "worksheet/levels.h"

#include "config/configuration.h"
#include "config/leveltable.h"
#include "fieldfile/dataerror.h"
#include "fieldfile/paths.h"
#include "fieldfile/text.h"
#include "worksheet/catalogue.h"

#include <QFileInfo>
#include <algorithm>

namespace kz {

void deriveLevels(LevelTable& table, const CatalogueContent& content)
{
    const qsizetype sheets = content.worksheets.size();
    // More worksheets than a table holds is refused with a DataError that names the content,
    // before any row is touched.
    if (sheets > LevelTable::kMaxWorksheets)
        throw DataError(AppPaths::catalogueName(), QStringLiteral("内容「%1」").arg(content.name),
                        QStringLiteral("ワークシートが%1枚あります。1つの内容に使えるのは%2枚"
                                       "（レベル%3）までです")
                            .arg(sheets)
                            .arg(LevelTable::kMaxWorksheets)
                            .arg(kMaxLevel));
    table.levelCount = int(2 * sheets);
    for (int i = 1; i <= table.levelCount; ++i) {
        // Levels 1 and 2 read worksheet index 0, levels 3 and 4 index 1, and so on.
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
        // A negative count is treated as 0. With 12 blanks the target is 120 and the minimum is
        // max(300, 600) = 600; with 3 blanks the target is 30 and the minimum is 300.
        const int blanks = std::max(0, sheet.blankCount);
        level.setting.targetTime = 2 * (5 * blanks); // ten seconds per blank
        level.setting.minimumTime = std::max(300, 5 * level.setting.targetTime);
    }
    // Levels above the count belong to no worksheet (whatever a content chosen before left).
    for (int i = table.levelCount + 1; i <= kMaxLevel; ++i) {
        Level& level = table.rows[i];
        level.name.clear();
        level.file.clear();
        level.mark = 0;
        level.odd = false;
    }
}

namespace {

// The same formulas as deriveLevels, so a starting table and derived levels agree on a worksheet's
// times.
int targetTimeOf(int blanks)
{
    return 2 * (5 * std::max(0, blanks));
}

int minimumTimeOf(int target)
{
    return std::max(300, 5 * target);
}

constexpr int kStartingBlanks = 10;     // the times of a level that has no worksheet yet
constexpr int kStartingClearPoints = 15;
constexpr int kStartingClearCount = 3;
constexpr int kStartingJudgeDays = 30;
constexpr int kStartingBanDays = 1;

} // namespace

LevelTable startingLevelTable(const QVector<int>& blankCounts)
{
    LevelTable table;
    // Every row counts as read: header row 0 plus levels 1 to kMaxLevel.
    table.rowsRead = kMaxLevel + 1;
    // Row 0 carries the column headers as twelve cells; the last three are empty.
    table.rows[0].setting = settingFromCells({QStringLiteral("目標Time"), QStringLiteral("最低Time"),
                                              QStringLiteral("ｸﾘｱﾎﾟｲﾝﾄ"), QStringLiteral("ｸﾘｱ回数"),
                                              QStringLiteral("ﾎﾟｲﾝﾄ倍率"), QStringLiteral("禁回"),
                                              QStringLiteral("禁点"), QStringLiteral("判期間"),
                                              QStringLiteral("禁期間"), QString(), QString(), QString()});
    for (int i = 1; i <= kMaxLevel; ++i) {
        // w is the 1-based worksheet of level i. Past the end of `blankCounts`, 10 blanks are
        // assumed, giving a target of 100 and a minimum of 500.
        const int w = (i + 1) / 2;
        const int blanks = w <= blankCounts.size() ? blankCounts[w - 1] : kStartingBlanks;
        const int target = targetTimeOf(blanks);
        // Cell order: target, minimum, clear points 15, clear count 3, ratio 1, 禁回 0, 禁点 0,
        // judging days 30, ban days 1, then three empty cells.
        table.rows[i].setting = settingFromCells(
            {QString::number(target), QString::number(minimumTimeOf(target)),
             QString::number(kStartingClearPoints), QString::number(kStartingClearCount), QStringLiteral("1"),
             QStringLiteral("0"), QStringLiteral("0"), QString::number(kStartingJudgeDays),
             QString::number(kStartingBanDays), QString(), QString(), QString()});
    }
    return table;
}

QString startingLevelTableText()
{
    // The text is filled from the same constants as the table, so the offer describes the values
    // that will actually be written.
    return QStringLiteral("・目標Time・最低Time: 問題の空欄の数から（空欄1つ10秒、最低はその5倍で300秒以上）\n"
                          "・クリア: %1日のうちに%2回・%3ポイント（目標Timeくらいで3回）\n"
                          "・ポイント倍率 1、やりすぎ禁止なし（禁回・禁点 0）\n"
                          "あとで「合格タイムデータ変更」で生徒に合わせて直してください。")
        .arg(kStartingJudgeDays)
        .arg(kStartingClearCount)
        .arg(kStartingClearPoints);
}

QString startingLevelTableOffer(const AppPaths& paths, const std::vector<int>& missing,
                                const QStringList& contentNames)
{
    QStringList lines;
    // `missing` holds 1-based content numbers; a number past `contentNames` shows an empty name.
    for (int c : missing)
        lines << QStringLiteral("・%1「%2」→「%3」")
                     .arg(c)
                     .arg(contentNames.value(c - 1), QFileInfo(paths.levelTableFile(c)).fileName());
    return QStringLiteral("次のプログラムにはレベル設定ファイルがないため、生徒が選ぶと使えません。\n%1\n\n"
                          "最初の設定でファイルを作りますか？\n%2")
        .arg(lines.join(u'\n'), startingLevelTableText());
}

std::vector<int> contentsWithoutLevelTable(const AppPaths& paths, int contentCount)
{
    std::vector<int> out;
    // Only contents up to Catalogue::kMaxContents are checked, whatever `contentCount` says.
    for (int c = 1; c <= std::min(contentCount, Catalogue::kMaxContents); ++c)
        if (!QFileInfo::exists(paths.levelTableFile(c)))
            out.push_back(c);
    return out;
}

bool createStartingLevelTable(const AppPaths& paths, int content, const QVector<int>& blankCounts,
                              QString* error)
{
    const QString path = paths.levelTableFile(content);
    // An existing file is never overwritten and counts as success.
    if (QFileInfo::exists(path))
        return true;
    return saveLevelTable(startingLevelTable(blankCounts), path, error);
}

QVector<int> blankCountsOf(const QString& dataFolder, const QStringList& fileNames)
{
    QVector<int> counts;
    for (const QString& name : fileNames) {
        int blanks = 0;
        // A name that does not resolve, or a file whose blanks raise a DataError, counts 0 blanks
        // but still takes its place in the list.
        if (const std::optional<QString> path = paths::resolveInFolder(dataFolder, name, nullptr)) {
            try {
                blanks = countBlanks(*path, name);
            } catch (const DataError&) {
                blanks = 0;
            }
        }
        counts.append(blanks);
    }
    return counts;
}

} // namespace kz
