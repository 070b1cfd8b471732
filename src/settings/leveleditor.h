#pragma once
// The level settings editor's grid (FrmTimeData renders it): one row per level of the content's
// "タイム回数データN.txt", the entry box over the current cell, its keys, the yellow marks and the
// changed flag, and saving a table that every reader can still read.
//
// "更新記録" runs under the table's lock (a lock file beside it, "タイム回数データN.txt.lock",
// taken like the catalogue's): the file is compared with what this editor loaded, and when
// another PC saved it in between nothing is written unless the teacher chose to overwrite. The
// table it replaces is first kept whole as "タイム回数データN.txt.bak".

#include "config/leveltable.h"
#include "worksheet/cataloguefile.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kz {

namespace settingstext {
inline QString title() { return QStringLiteral("成績の基準となるデータを変更できます。"); }
inline QString chooseProgram() { return QStringLiteral("プログラムを選んでください。"); }
inline QString explanationCaption() { return QStringLiteral("列の説明"); }
inline QString keyHelp() { return QStringLiteral("スペース：セルクリア　　Shift + ↓：セルコピー"); }
inline QString pleaseWait() { return QStringLiteral("Just a moment,please."); }
inline QString saveQuestion() { return QStringLiteral("データが変更されています。記録しますか？"); }
inline QString frequencyCaption() { return QStringLiteral("現在までの成績度数分布"); }
inline QStringList changedElsewhereChoices()
{
    return {QStringLiteral("読み直す"), QStringLiteral("上書きする"), QStringLiteral("やめる")};
}
// The question when another PC saved the table after this editor loaded it.
QString changedElsewhere(const FileStamp& now, const QString& backupName);
// Said after a save: where the table it replaced is kept.
QString saved(const QString& backupName);
} // namespace settingstext

// What "更新記録" did.
struct LevelSave {
    enum class Status {
        Saved,            // the new table is in place; `backup` holds the one it replaced
        BadCell,          // a cell a reader could not use is made current; nothing written
        ChangedElsewhere, // another PC saved after the load; nothing written; `stamp` is the file's
        Busy,             // another PC is saving the table just now; nothing written
        Failed,           // nothing written (the old table whole); `message` says why
    };
    Status status = Status::Failed;
    QString message;  // BadCell, Busy, Failed: for the teacher
    QString backup;   // Saved: the backup's file name; empty when there was no table before
    FileStamp stamp;
};

class LevelEditor {
public:
    static constexpr int kColumns = 13;   // column 0: the level number, 1-12: the file's fields

    // Row 0 of the grid: "レベル" and the nine headers, columns 10-12 empty.
    static QStringList headers();
    // What a column means, shown while one of its cells is current; empty for 0 and 10-12.
    static QString explanation(int column);

    // Reads the table (DataError for a missing or damaged file). Edits are dropped, the changed
    // flag is kept ("元に戻す"); the current cell stays where it was when the rows allow it.
    void load(const QString& path);
    const QString& path() const { return m_path; }

    int levelRows() const { return int(m_rows.size()) - 1; }
    // The text shown in a cell: the file's text, or for a derived cell the value every screen uses.
    QString cell(int row, int column) const;

    // The target and minimum times (columns 1 and 2) of the levels 1 .. levelCount of `levels`
    // come from their worksheets' blanks whenever the content is chosen, whatever the file says:
    // those cells show the derived values and take no typing. The file keeps its own text there.
    void setDerivedTimes(const LevelTable& levels);
    bool derived(int row, int column) const;
    // Why a derived cell cannot be changed (shown in the explanation while one is current).
    static QString derivedNote();
    bool marked(int row, int column) const;   // yellow: changed by typing since loading
    bool changed() const { return m_changed; }
    int row() const { return m_row; }
    int column() const { return m_column; }

    // The entry box over the current cell.
    const QString& boxText() const { return m_box; }
    // The box's text changed (TextToGrid転送): a text that differs from the cell marks the cell
    // and sets the changed flag; the cell takes the text.
    void setBoxText(const QString& text);
    // The box takes the current cell's text (GridToText転送).
    void gridToText() { m_box = cell(m_row, m_column); }
    // A click on a cell (row 0 and column 0 are never current).
    void moveTo(int row, int column);

    enum class Key { Space, Up, Down, ShiftDown, Left, Right, Enter, Escape, Typed, Backspace };
    // A key in the entry box; `typed` is the character of Key::Typed. Shift + Down copies the
    // box into the rows it takes in, and marks them as typing would; Backspace takes the last
    // character off the cell.
    void press(Key key, const QString& typed = QString());
    // The last row of the Shift + Down selection (the current row when there is none).
    int selectionEnd() const { return m_selectionEnd; }

    // The first cell a reader could not use: not a number in its column's range, or a comma,
    // double quote or line end in any cell.
    struct BadCell {
        int row = 0;
        int column = 0;
        QString message;
    };
    std::optional<BadCell> firstBadCell() const;

    // The grid as the level table it writes (row 0 the headers, rows 1.. the levels).
    LevelTable table() const;
    // The settings of `row` as readers take them from the cells, with the derived times of a level
    // that has a worksheet (what the running program uses).
    LevelSetting settingOf(int row) const;

    // The lock file and the backup of the table at `path`.
    static QString lockFileFor(const QString& path) { return path + QStringLiteral(".lock"); }
    static QString backupFileFor(const QString& path) { return path + QStringLiteral(".bak"); }
    // What the file held when it was last loaded or saved here.
    const FileStamp& loadedStamp() const { return m_loaded; }

    // "更新記録": checks every cell; then, holding `lock` on the table's lock file, compares the
    // file with what was loaded (unless `overwrite`), keeps the table it replaces as the backup
    // and replaces the file by a complete new copy. Saved clears the changed flag and the marks.
    LevelSave save(CatalogueLock& lock, bool overwrite = false);

private:
    void copyDown();

    QString m_path;
    FileStamp m_loaded;
    std::vector<QStringList> m_rows;       // [0] = headers; each row has kColumns cells
    std::vector<std::vector<bool>> m_marks;
    std::vector<std::pair<int, int>> m_derived; // [level - 1]: target and minimum time
    bool m_changed = false;
    int m_row = 1;
    int m_column = 1;
    int m_selectionEnd = 1;
    QString m_box;
};

} // namespace kz
