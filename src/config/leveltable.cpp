/*
 * Reads the level settings table into a LevelTable, checks its number cells, and writes the table
 * back. All three loaders go through a FieldReader into readLevelTable, which stores each 12-value
 * record as a row (row 0 is the header), converts it with settingFromCells and, for rows 1 onward,
 * collects number problems in table.problems through checkCells. LevelTableNotices turns those
 * problems into a notice. prepareLevels and applyPracticeTimes rely on levelCount, which this file
 * reads but does not set. saveLevelTable writes back the raw cells of the rows read.
 */
#include "config/leveltable.h"

#include "config/configuration.h"
#include "fieldfile/fieldreader.h"
#include "fieldfile/fieldwriter.h"
#include "fieldfile/text.h"

#include <QDir>
#include <algorithm>
#include <limits>

namespace kz {

// Reads cells 0 to 8, so it needs at least nine cells; readLevelTable passes only whole records of
// kColumns (12) values. Columns 10 to 12 reach only `cells`, so saving reproduces them.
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

namespace {

// Captions of the nine meaningful columns, indexed by column minus one, used only to name a
// problem's place.
const char16_t* const kColumnNames[] = {u"目標Time", u"最低Time", u"ｸﾘｱﾎﾟｲﾝﾄ", u"ｸﾘｱ回数",
                                        u"ﾎﾟｲﾝﾄ倍率", u"禁回", u"禁点", u"判期間", u"禁期間"};

// Cells of a level's row that the number rule cannot read as the column means them.
void checkCells(const QStringList& cells, int line, const QString& file, std::vector<Problem>& problems)
{
    // Only the nine meaningful columns are checked. Spaces and tabs are trimmed at both ends
    // first, so " 12 " counts as a number and a blank-only cell counts as empty.
    for (int c = 0; c < 9; ++c) {
        QStringView cell = cells.at(c);
        while (!cell.isEmpty() && (cell.front() == u' ' || cell.front() == u'\t'))
            cell = cell.mid(1);
        while (!cell.isEmpty() && (cell.back() == u' ' || cell.back() == u'\t'))
            cell.chop(1);
        if (cell.isEmpty())
            continue; // an empty cell is 0 by the file's own rule ("no limit" in columns 6-7)
        const auto where = [&] {
            return QStringLiteral("%1行目 %2列目（%3）").arg(line).arg(c + 1).arg(QString::fromUtf16(kColumnNames[c]));
        };
        bool found = false;
        // Column 5 (index 4) and columns 8 and 9 are read as doubles, so they get no range check.
        // The other columns must fit an int, and column 4 must also fit -32768..32767. For
        // example, "40000" is reported in column 4 but not in column 3.
        const double v = text::leadingNumber(cell, &found);
        if (!found) {
            problems.push_back(Problem::error(
                file, where(),
                QStringLiteral("「%1」は数として読めないため 0 として扱います（半角の数字で書いてください）")
                    .arg(cell)));
        } else if (c != 4 && c < 7 && (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()
                                       || (c == 3 && (v > 32767 || v < -32768)))) {
            problems.push_back(Problem::error(
                file, where(),
                QStringLiteral("「%1」は大きすぎる数です。この列に書ける範囲の端の値として扱います").arg(cell)));
        }
    }
}

} // namespace

// An empty result from m_told means there are no problems or they were already told; no heading is
// returned then either.
QString LevelTableNotices::take(const LevelTable& table)
{
    const QString lines = m_told.take(table.problems);
    if (lines.isEmpty())
        return {};
    return QStringLiteral("レベル設定の表に読めない値があります。設定エディタで直してください。\n\n")
           + lines;
}

// The cleaned path is the name shown in messages.
LevelTable loadLevelTable(const AppPaths& paths, int content)
{
    const QString path = paths.levelTableFile(content);
    return loadLevelTableFile(path, QDir::cleanPath(path));
}

namespace {

LevelTable readLevelTable(FieldReader& reader)
{
    LevelTable table;
    table.file = reader.fileName();
    RecordReader records(reader, LevelTable::kColumns);
    LineRecord record;
    // Starts at -1 so the first record becomes row 0, the header. The header is never passed to
    // checkCells, so its captions read as 0 without a problem. The limit check comes before the
    // store, which keeps the index inside rows (36 entries): a 37th record throws.
    int row = -1;
    while (records.next(record)) {
        ++row;
        if (row > kMaxLevel)
            throw DataError(table.file, record.lines(),
                            QStringLiteral("行が多すぎます（見出し行とレベル1〜%1の%2行までです）")
                                .arg(kMaxLevel)
                                .arg(kMaxLevel + 1));
        // record.whole is false when the last record has fewer than kColumns values.
        if (!record.whole)
            throw DataError(table.file, record.lines(),
                            QStringLiteral("1行に値が%1個必要ですが%2個あります")
                                .arg(LevelTable::kColumns)
                                .arg(record.values.size()));
        if (row > 0)
            checkCells(record.values, record.firstLine, table.file, table.problems);
        table.rows[row].setting = settingFromCells(record.values);
    }
    // For a file with no records, row stays -1 and rowsRead is 0.
    table.rowsRead = row + 1;
    return table;
}

} // namespace

LevelTable loadLevelTableFile(const QString& path, const QString& shownName)
{
    FieldReader reader = FieldReader::open(path, shownName);
    return readLevelTable(reader);
}

LevelTable loadLevelTableBytes(const QByteArray& bytes, const QString& shownName)
{
    FieldReader reader = FieldReader::fromBytes(bytes, shownName);
    return readLevelTable(reader);
}

// levelCount must already be set. Levels 1..levelCount become recordable. Only levels 1 to 30 get
// a default name, so nameless levels 31 to 35 keep an empty name.
void prepareLevels(LevelTable& table)
{
    table.highestLevel = table.levelCount;
    for (int i = 1; i <= kMaxLevel; ++i)
        table.rows[i].recordable = i <= table.levelCount;
    for (int i = 1; i <= 30; ++i)
        if (table.rows[i].name.isEmpty())
            table.rows[i].name = QStringLiteral("ﾚﾍﾞﾙ%1").arg(i);
}

bool saveLevelTable(const LevelTable& table, const QString& path, QString* error)
{
    FieldWriter writer;
    // The clamp keeps the loop inside rows even if rowsRead was changed. Each row is padded with
    // empty cells or cut to 12, so an edited row still writes exactly 12 columns.
    const int rows = std::clamp(table.rowsRead, 0, kMaxLevel + 1);
    for (int r = 0; r < rows; ++r) {
        QStringList cells = table.rows[r].setting.cells;
        while (cells.size() < LevelTable::kColumns)
            cells.append(QString());
        cells = cells.mid(0, LevelTable::kColumns);
        for (int c = 0; c < LevelTable::kColumns; ++c) {
            const QString& cell = cells.at(c);
            if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\r') ||
                cell.contains(u'\n')) {
                // The first forbidden character found stops the save before anything is written.
                // Row and column are 1-based, and row 1 is the header.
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
    // The character may appear anywhere in the name.
    return levelName.contains(QStringLiteral("練"));
}

void applyPracticeTimes(LevelTable& levels)
{
    constexpr int kPracticeSeconds = 600;
    // The clamp keeps level(), which uses rows.at, in range when levelCount exceeds kMaxLevel.
    // Only levels 1..count are touched.
    const int count = std::clamp(levels.levelCount, 0, kMaxLevel);
    for (int l = 1; l <= count; ++l) {
        Level& level = levels.level(l);
        if (isPracticeLevel(level)) {
            level.setting.targetTime = kPracticeSeconds;
            level.setting.minimumTime = kPracticeSeconds;
        }
    }
}

} // namespace kz
