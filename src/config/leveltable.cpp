#include "config/leveltable.h"

#include "config/configuration.h"
#include "fieldfile/fieldreader.h"
#include "fieldfile/fieldwriter.h"
#include "fieldfile/text.h"

#include <QDir>
#include <algorithm>

namespace kz {

LevelSetting settingFromCells(const QStringList& cells)
{
    // Cells that do not read as numbers (the header line's captions included) read as 0.
    LevelSetting s;
    s.targetTime = text::leadingInt(cells.at(0));
    s.minimumTime = text::leadingInt(cells.at(1));
    s.clearPoints = text::leadingInt(cells.at(2));
    s.clearCount = text::leadingInt(cells.at(3));
    s.multiplier = text::leadingNumber(cells.at(4));
    s.banCount = text::leadingInt(cells.at(5));
    s.banPoints = text::leadingInt(cells.at(6));
    s.judgeDays = text::leadingNumber(cells.at(7));
    s.banDays = text::leadingNumber(cells.at(8));
    s.cells = cells;
    return s;
}

LevelTable loadLevelTable(const AppPaths& paths, int content)
{
    const QString path = paths.levelTableFile(content);
    return loadLevelTableFile(path, QDir::cleanPath(path));
}

LevelTable loadLevelTableFile(const QString& path, const QString& shownName)
{
    FieldReader reader = FieldReader::open(path, shownName);
    LevelTable table;
    table.file = reader.fileName();
    int row = -1;
    while (!reader.atEnd()) {
        ++row;
        if (row > LevelTable::kMaxLevel) {
            reader.text(); // for the place in the message
            reader.fail(QStringLiteral("行が多すぎます（見出し行とレベル1〜%1の%2行までです）")
                            .arg(LevelTable::kMaxLevel)
                            .arg(LevelTable::kMaxLevel + 1));
        }
        QStringList cells;
        while (cells.size() < LevelTable::kColumns) {
            if (reader.atEnd())
                reader.fail(QStringLiteral("最後の行の値が足りません（1行に%1個必要ですが%2個しかありません）")
                                .arg(LevelTable::kColumns)
                                .arg(cells.size()));
            cells.append(reader.text());
        }
        table.rows[row].setting = settingFromCells(cells);
    }
    table.rowsRead = row + 1;
    return table;
}

void prepareLevels(LevelTable& table)
{
    table.highestLevel = table.levelCount;
    for (int i = 1; i <= LevelTable::kMaxLevel; ++i)
        table.rows[i].recordable = i <= table.levelCount;
    for (int i = 1; i <= 30; ++i)
        if (table.rows[i].name.isEmpty())
            table.rows[i].name = QStringLiteral("ﾚﾍﾞﾙ%1").arg(i);
}

bool saveLevelTable(const LevelTable& table, const QString& path, QString* error)
{
    FieldWriter writer;
    const int rows = std::clamp(table.rowsRead, 0, LevelTable::kMaxLevel + 1);
    for (int r = 0; r < rows; ++r) {
        QStringList cells = table.rows[r].setting.cells;
        while (cells.size() < LevelTable::kColumns)
            cells.append(QString());
        cells = cells.mid(0, LevelTable::kColumns);
        for (int c = 0; c < LevelTable::kColumns; ++c) {
            const QString& cell = cells.at(c);
            if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\r') ||
                cell.contains(u'\n')) {
                if (error)
                    *error = QStringLiteral("%1: %2行目の%3列目「%4」に「,」「\"」や改行は書けません。"
                                            "保存しませんでした")
                                 .arg(path)
                                 .arg(r + 1)
                                 .arg(c + 1)
                                 .arg(cell);
                return false;
            }
        }
        writer.row(cells);
    }
    return writer.save(path, error);
}

bool isPracticeLevelName(const QString& levelName)
{
    return levelName.contains(QStringLiteral("練"));
}

} // namespace kz
