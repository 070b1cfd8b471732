/*
 * Keeps the level table as an editable grid, with row 0 the headers and column 0 the level number.
 * load fills m_rows from the file's bytes and records the stamp those bytes had. The entry box
 * m_box mirrors the current cell: press and moveTo move it, and setBoxText writes it back, marking
 * the cell and setting the changed flag. setDerivedTimes, called after load, overrides columns 1
 * and 2 for display, checking and saving. save checks every cell, then, under the lock, compares
 * the file with the loaded stamp, keeps a backup and writes the whole table.
 */
#include "settings/leveleditor.h"

#include "fieldfile/dataerror.h"
#include "fieldfile/fieldwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kz {
namespace {

// What a reader needs of columns 1-9: whole numbers, or decimals for the multiplier and the
// two periods, within what the rules can use. An empty cell reads as 0 and stays allowed.
struct ColumnRule {
    bool decimal;
    double max;
};
// Indexed by grid column, so entry 0 is never consulted; firstBadCell uses it only for columns 1-9
// of cells that are not derived.
const ColumnRule kRules[10] = {
    {false, 0},        // 0: the level number (not a cell of the file)
    {false, 99999},    // 目標Time
    {false, 99999},    // 最低Time
    {false, 1000000},  // ｸﾘｱﾎﾟｲﾝﾄ
    {false, 9999},     // ｸﾘｱ回数 (9999: the target panel is never shown)
    {true, 1000},      // ﾎﾟｲﾝﾄ倍率
    {false, 9999},     // 禁回
    {false, 1000000},  // 禁点
    {true, 36500},     // 判期間
    {true, 36500},     // 禁期間
};

} // namespace

QStringList LevelEditor::headers()
{
    // Thirteen entries, one per kColumns, so row 0 is as wide as the level rows; firstBadCell
    // names columns 10-12 by number instead of by these empty headers.
    return {QStringLiteral("レベル"), QStringLiteral("目標Time"), QStringLiteral("最低Time"),
            QStringLiteral("ｸﾘｱﾎﾟｲﾝﾄ"), QStringLiteral("ｸﾘｱ回数"), QStringLiteral("ﾎﾟｲﾝﾄ倍率"),
            QStringLiteral("禁回"), QStringLiteral("禁点"), QStringLiteral("判期間"),
            QStringLiteral("禁期間"), QString(), QString(), QString()};
}

QString LevelEditor::explanation(int column)
{
    // Columns outside 1-9 leave the list empty, and joining an empty list gives an empty text.
    QStringList lines;
    switch (column) {
    case 1:
        lines = {QStringLiteral("合格基準タイム"),
                 QStringLiteral("　大部分の人ががんばったら出せそうなタイムにしてください")};
        break;
    case 2:
        lines = {QStringLiteral("合格最低ラインタイム"),
                 QStringLiteral("  合格基準タイムの２～５割増しにしてください この５倍が時間切れになります")};
        break;
    case 3:
        lines = {QStringLiteral("クリアポイント"),
                 QStringLiteral("　　 次のレベルへ進むことができるようになるためのポイント")};
        break;
    case 4:
        lines = {QStringLiteral("クリア回数"),
                 QStringLiteral("　　 次のレベルへ進むことができるようになるための回数")};
        break;
    case 5:
        lines = {QStringLiteral("ポイント倍率"), QStringLiteral("  ポイントを何倍にして加算するか"),
                 QStringLiteral("  むずかしいレベルや生徒のいやがるレベルは高くしてください")};
        break;
    case 6:
        lines = {QStringLiteral("やりすぎ禁止回数"), QStringLiteral("  何回やったらやりすぎ禁止にするか"),
                 QStringLiteral("  ")};
        break;
    case 7:
        lines = {QStringLiteral("やりすぎ禁止ポイント"),
                 QStringLiteral("  何ポイントとったらやりすぎ禁止にするか"), QStringLiteral(" ")};
        break;
    case 8:
        lines = {QStringLiteral("合格判定をする日数"), QStringLiteral("　何日前からのポイントを有効にするか")};
        break;
    case 9:
        lines = {QStringLiteral("やりすぎ判定をする日数"),
                 QStringLiteral("　何日前からのポイントを有効にするか")};
        break;
    default:
        break;
    }
    return lines.join(QStringLiteral("\r\n"));
}

void LevelEditor::load(const QString& path)
{
    // The stamp and the grid come from the same bytes, so that a save compares with exactly
    // what the teacher sees.
    const CatalogueRead read = readCatalogueFile(path);
    // An unreadable file stops the load before any member changes, so the grid still holds the
    // previous table.
    if (read.unreadable)
        throw DataError(path, QString(), QStringLiteral("読み込めません（%1）").arg(read.error));
    // When the read produced bytes, those same bytes are parsed; otherwise the table is read from
    // the path.
    const LevelTable table = read.bytes ? loadLevelTableBytes(*read.bytes, path) : loadLevelTableFile(path, path);
    m_path = path;
    m_loaded = read.stamp;
    m_rows.assign(1, headers());
    // Levels 1 .. rowsRead-1 become rows, each the level number followed by the file's cells.
    for (int r = 1; r < table.rowsRead; ++r)
        m_rows.push_back(QStringList{QString::number(r)} + table.level(r).setting.cells);
    // Every mark is cleared, but m_changed is left as it was.
    m_marks.assign(m_rows.size(), std::vector<bool>(kColumns, false));
    // The current row is kept while it still exists; e.g. row 7 with a reloaded table of 5 levels
    // becomes row 5, and with no levels it becomes row 1, which setBoxText then refuses to write.
    // The column is not touched.
    m_row = std::clamp(m_row, 1, std::max(1, levelRows()));
    m_selectionEnd = m_row;
    gridToText();
}

QString LevelEditor::cell(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= kColumns)
        return QString();
    // A derived cell shows m_derived[row - 1], while the file's text stays in m_rows.
    if (derived(row, column)) {
        const auto& [target, minimum] = m_derived[size_t(row - 1)];
        return QString::number(column == 1 ? target : minimum);
    }
    return m_rows[size_t(row)][column];
}

void LevelEditor::setDerivedTimes(const LevelTable& levels)
{
    m_derived.clear();
    // One pair per level 1 .. min(levelCount, kMaxLevel), stored at index level - 1.
    for (int l = 1; l <= std::min(levels.levelCount, kMaxLevel); ++l)
        m_derived.emplace_back(levels.level(l).setting.targetTime, levels.level(l).setting.minimumTime);
    // The box is refreshed because the current cell may just have become derived.
    gridToText();
}

bool LevelEditor::derived(int row, int column) const
{
    // Only columns 1 and 2 of rows that both exist in the grid and have a derived pair count as
    // derived.
    return (column == 1 || column == 2) && row >= 1 && row <= int(m_derived.size()) && row <= levelRows();
}

QString LevelEditor::derivedNote()
{
    return QStringLiteral("　空欄の数から決まる値です（変更できません）\r\n"
                          "　目標＝空欄×10秒、最低＝その5倍・300秒以上");
}

bool LevelEditor::marked(int row, int column) const
{
    if (row < 0 || row >= int(m_marks.size()) || column < 0 || column >= kColumns)
        return false;
    return m_marks[size_t(row)][size_t(column)];
}

void LevelEditor::setBoxText(const QString& text)
{
    // Typing on a derived cell puts the derived value back into the box, so typed text never stays
    // there.
    if (derived(m_row, m_column)) {
        m_box = cell(m_row, m_column); // takes no typing
        return;
    }
    m_box = text;
    // With the current row outside the grid (no level rows), the box keeps the text but no cell
    // takes it.
    if (m_row < 1 || m_row > levelRows())
        return;
    QString& c = m_rows[size_t(m_row)][m_column];
    // Only a real change marks the cell, and a mark stays until load or save; e.g. typing "5"
    // after "30" and then Backspace restores "30", but the cell stays yellow.
    if (c == text)
        return;
    c = text;
    m_marks[size_t(m_row)][size_t(m_column)] = true;
    m_changed = true;
}

void LevelEditor::moveTo(int row, int column)
{
    // Only rows 1 .. levelRows and columns 1-12 can be current, so an arrow key at an edge leaves
    // the position as it is; any accepted move ends a Shift + Down selection.
    if (row < 1 || row > levelRows() || column < 1 || column > 12)
        return;
    m_row = row;
    m_column = column;
    m_selectionEnd = row;
    gridToText();
}

void LevelEditor::copyDown()
{
    // Each press takes in one more row, up to the last level; e.g. from row 3 the first press
    // copies the box into rows 3-4 and the second into rows 3-5.
    if (m_selectionEnd >= levelRows())
        return;
    ++m_selectionEnd;
    const QString text = m_box;
    for (int r = m_row; r <= m_selectionEnd; ++r) {
        // Derived cells inside the selection keep their values and get no mark.
        if (derived(r, m_column))
            continue;
        QString& c = m_rows[size_t(r)][m_column];
        if (c != text) {
            c = text;
            m_marks[size_t(r)][size_t(m_column)] = true;
            m_changed = true;
        }
    }
}

void LevelEditor::press(Key key, const QString& typed)
{
    switch (key) {
    // Escape returns before the final refresh, leaving the box as it is.
    case Key::Escape:
        return;
    case Key::Space:
        setBoxText(QString());
        break;
    case Key::Up:
        moveTo(m_row - 1, m_column);
        break;
    case Key::Down:
        moveTo(m_row + 1, m_column);
        break;
    case Key::Left:
        moveTo(m_row, m_column - 1);
        break;
    case Key::Right:
        moveTo(m_row, m_column + 1);
        break;
    case Key::ShiftDown:
        copyDown();
        break;
    case Key::Enter:
        break;
    case Key::Typed:
        // The box is first reloaded from the cell, so the typed character or the deletion applies
        // to the cell's current text.
        gridToText();
        setBoxText(m_box + typed);
        break;
    case Key::Backspace:
        gridToText();
        setBoxText(m_box.left(m_box.size() - 1));
        break;
    }
    // Every key but Escape ends with the box showing the current cell, which on a derived cell
    // undoes whatever was typed.
    gridToText();
}

std::optional<LevelEditor::BadCell> LevelEditor::firstBadCell() const
{
    // Digits only: no sign and no exponent, and for decimal columns at most one fractional part
    // after a leading digit, so "-1", "1e3" and ".5" are refused.
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    // Rows are scanned top to bottom and each row left to right, so the first bad cell in that
    // order is the one reported.
    for (int r = 1; r <= levelRows(); ++r) {
        for (int c = 1; c <= 12; ++c) {
            const QString text = cell(r, c);
            const auto where = [&] {
                return QStringLiteral("レベル%1の「%2」")
                    .arg(r)
                    .arg(c <= 9 ? headers()[c] : QStringLiteral("%1列目").arg(c));
            };
            // These characters are refused in every column, 10-12 included, before any number rule
            // is applied.
            if (text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n'))
                return BadCell{r, c, where() + QStringLiteral("にコンマや引用符は使えません。")};
            // Columns 10-12 have no number rule, and a derived cell's text here is already the
            // derived number.
            if (c > 9 || derived(r, c))
                continue; // a derived cell's own text is never read
            // Surrounding spaces are allowed, and a blank cell passes because it reads as 0.
            const QString value = text.trimmed();
            if (value.isEmpty())
                continue;
            const ColumnRule& rule = kRules[c];
            const bool form = (rule.decimal ? decimal : whole).match(value).hasMatch();
            // Both form and range must hold; e.g. "36500.5" in column 8 has the decimal form but
            // exceeds 36500, and "1.5" in column 1 fails the whole-number form. The message quotes
            // the untrimmed text.
            if (!form || value.toDouble() > rule.max)
                return BadCell{r, c,
                               where() + QStringLiteral("は0から%1までの%2で書いてください（今は「%3」です）。")
                                           .arg(rule.max, 0, 'f', 0)
                                           .arg(rule.decimal ? QStringLiteral("数") : QStringLiteral("整数"))
                                           .arg(text)};
        }
    }
    return std::nullopt;
}

LevelSetting LevelEditor::settingOf(int row) const
{
    if (row < 1 || row > levelRows())
        return LevelSetting();
    // mid(1) drops the level number so that the cells line up with the file's fields.
    LevelSetting s = settingFromCells(m_rows[size_t(row)].mid(1));
    // For a level with a worksheet, both times are taken from the derived pair; every other field
    // comes from the cells.
    if (derived(row, 1)) {
        s.targetTime = m_derived[size_t(row - 1)].first;
        s.minimumTime = m_derived[size_t(row - 1)].second;
    }
    return s;
}

LevelTable LevelEditor::table() const
{
    LevelTable t;
    t.file = m_path;
    // Rows past kMaxLevel are not written.
    t.rowsRead = std::min(int(m_rows.size()), kMaxLevel + 1);
    // Row 0 is always built from headers() without the level column.
    t.level(0).setting = settingFromCells(headers().mid(1));
    for (int r = 1; r < t.rowsRead; ++r)
        t.level(r).setting = settingOf(r);
    return t;
}

QString settingstext::changedElsewhere(const FileStamp& now, const QString& backupName)
{
    return changedElsewhereQuestion(now, {QStringLiteral("表"), QStringLiteral("この表"), QStringLiteral("表のファイル")},
                                    backupName);
}

QString settingstext::saved(const QString& backupName)
{
    // An empty name means there was no table before the save, so no backup is mentioned.
    if (backupName.isEmpty())
        return QStringLiteral("記録しました。");
    return QStringLiteral("記録しました。記録する前の表は「%1」に残してあります。").arg(backupName);
}

LevelSave LevelEditor::save(CatalogueLock& lock, bool overwrite)
{
    LevelSave out;
    // A bad cell is made current, and nothing is locked or written.
    if (const std::optional<BadCell> bad = firstBadCell()) {
        moveTo(bad->row, bad->column);
        out.status = LevelSave::Status::BadCell;
        out.message = bad->message + QStringLiteral("\n記録していません。");
        return out;
    }
    const QString backup = backupFileFor(m_path);
    const QString shown = QFileInfo(m_path).fileName();
    // Runs only while the lock is held. On any failure it leaves out.status at Failed with a
    // message, so the switch below only has to handle the lock's own results.
    const auto work = [&] {
        // The file is read again inside the lock, so the comparison sees any save another PC
        // finished before the lock was taken.
        const CatalogueRead now = readCatalogueFile(m_path);
        if (now.unreadable) {
            out.message = QStringLiteral("%1: 今の表を読めないため、記録しませんでした（%2）").arg(shown, now.error);
            return;
        }
        // With overwrite false, any difference from m_loaded stops the save and hands back the
        // current stamp for the question.
        if (!overwrite && !now.stamp.sameContentAs(m_loaded)) {
            out.status = LevelSave::Status::ChangedElsewhere;
            out.stamp = now.stamp;
            return;
        }
        QString error;
        // The table being replaced, whole, beside it; without that copy nothing is replaced.
        if (now.bytes && !replaceFileContents(backup, *now.bytes, &error)) {
            out.message = QStringLiteral("前の表を「%1」に残せないため、記録していません。\n%2")
                              .arg(QFileInfo(backup).fileName(), error);
            return;
        }
        if (!saveLevelTable(table(), m_path, &error)) {
            out.message = error + QStringLiteral("\n表は前のままです。");
            return;
        }
        // The file is read back so that m_loaded matches what this save wrote, and the next save
        // compares with that.
        const CatalogueRead written = readCatalogueFile(m_path);
        out.status = LevelSave::Status::Saved;
        out.stamp = written.stamp;
        if (now.bytes)
            out.backup = QFileInfo(backup).fileName();
    };
    QString error;
    switch (lock.hold(lockFileFor(m_path), work, &error)) {
    case CatalogueLock::Status::Ok:
        break;
    case CatalogueLock::Status::Busy:
        out.status = LevelSave::Status::Busy;
        out.message = QStringLiteral("別のパソコンがこの表を記録しているところです。少し待ってから、"
                                     "もう一度「更新記録」を押してください。");
        return out;
    case CatalogueLock::Status::Failed:
        out.status = LevelSave::Status::Failed;
        out.message = QStringLiteral("%1: 表の記録の鍵を取れないため、記録していません（%2）")
                          .arg(QFileInfo(lockFileFor(m_path)).fileName(), error);
        return out;
    }
    // ChangedElsewhere and the Failed results from work leave the grid, the marks and m_loaded
    // untouched.
    if (out.status != LevelSave::Status::Saved)
        return out;
    // The grid's text is kept; only the stamp, the changed flag and the marks are reset.
    m_loaded = out.stamp;
    m_changed = false;
    for (auto& row : m_marks)
        std::fill(row.begin(), row.end(), false);
    return out;
}

} // namespace kz
