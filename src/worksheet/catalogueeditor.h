#pragma once
// The catalogue as the catalogue screen (KanrenMokuji) holds it, and the screen's rules:
// the program list (contents), the level list (the current content's worksheets), the file list
// (the eligible worksheet files of the data folder, marked "＊" when the catalogue as loaded lists
// them), the filter, the selected worksheet, "プログラム追加", "レベル追加", "最後を削除" and the
// bytes "記録" writes. The screen renders these lists and forwards clicks and keys.
//
// Rows as the lists show them: a level row is the owner label (five characters), "*" and the
// file name without its last four characters; a file row has the mark ("＊" or a blank) before
// that. Each row also keeps the file's real name, so selecting and saving never rebuild a name
// from a row's text.

#include "config/leveltable.h"
#include "roster/roster.h"
#include "worksheet/cataloguefile.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <set>

namespace kz {

// The file list's rule: a name is listed when it ends in "txt" and contains none of "（仮）" (a
// provisional file), "関連図" and "目次".
bool fileListTakes(const QString& fileName);

// The names of the data folder's files in the folder listing's order (by name), eligible or not.
QStringList dataFolderListing(const QString& dataFolder);

class CatalogueEditor {
public:
    static constexpr int kMaxContents = 100;  // room in the screen's catalogue
    static constexpr int kMaxWorksheets = 99; // per content (the closing marker takes position 100)
    // What the selection screen reads (Catalogue::kMaxContents, kMaxWorksheets).
    static constexpr int kSelectionContents = 30;
    static constexpr int kSelectionWorksheets = 34;
    // What a content can be practised with: two levels per worksheet, at most 35 levels
    // (LevelTable::kMaxWorksheets). "レベル追加" refuses an 18th.
    static constexpr int kLevelWorksheets = LevelTable::kMaxWorksheets;

    static QString defaultTitle() { return QStringLiteral("地理ﾎﾟｲﾝﾄ"); }
    static QString endMarker() { return QStringLiteral("＊＊＊＊＊"); }

    struct Worksheet {
        QString fileName; // the entry as the file holds it, with ".txt"
        QString row;      // its row in the level list
        bool operator==(const Worksheet&) const = default;
    };
    struct Content {
        QString name;
        QVector<Worksheet> worksheets;
        bool operator==(const Content&) const = default;
    };
    struct FileRow {
        QString fileName;
        QString row;  // mark, owner label, "*", name without ".txt"
        bool marked = false;
    };

    // How the last load went. Missing, CutShort and the limits load as far as they go (what
    // was read stays, the title falls back to "地理ﾎﾟｲﾝﾄ"); `note` tells the teacher.
    enum class LoadState {
        Whole,
        Missing,      // no catalogue: an empty one, which "記録" writes as a new file
        CutShort,     // the file ends inside a content (no closing "＊＊＊＊＊")
        PartlyRead,   // an unreadable character, or more than the screen holds: the rest is unread
        Unreadable,   // the file is there but cannot be read
    };

    enum class ListSide { None, Files, Levels };

    // The outcome of an editing button: done or refused, with a message for the teacher when
    // there is something to say (a refusal's reason, or a warning about a done change).
    struct Outcome {
        bool done = false;
        QString message;
    };

    // The owner labels' school code and roster (copied).
    void setOwners(const QString& orgCode, const Roster& roster);

    // Loading on each activation. `read` is the file as read (readCatalogueFile); the file list is
    // rebuilt from `folderNames` (dataFolderListing). Selects the first content and, when it has
    // one, its first worksheet.
    void load(const CatalogueRead& read, const QStringList& folderNames);

    LoadState loadState() const { return m_loadState; }
    // What the teacher should know about the load; empty when it was whole.
    const QString& loadNote() const { return m_loadNote; }
    // True when "記録" would drop something of the file that the load could not read.
    bool savingDropsUnreadPart() const
    {
        return m_loadState == LoadState::PartlyRead || m_loadState == LoadState::Unreadable;
    }
    const FileStamp& loadedStamp() const { return m_loadedStamp; }

    const QString& title() const { return m_title; }
    const QVector<Content>& contents() const { return m_contents; }
    QStringList programRows() const;
    int currentContent() const { return m_current; } // 1-based; 0 when there is none
    QString currentContentName() const;
    QStringList levelRows() const;

    // Selecting a content (a program-list row, 1-based): the level list shows its worksheets and
    // the first is selected when there is one. False for a number out of range.
    bool selectContent(int content);

    // The file list.
    const QVector<FileRow>& files() const { return m_files; }
    QStringList fileRows() const;
    // "戻す" (and on load): every eligible name of `folderNames`, marked by the catalogue as
    // loaded; the filter is off.
    void rebuildFileList(const QStringList& folderNames);
    // "絞り込み": removes the rows that do not contain `text` (an empty text removes none).
    void filter(const QString& text);
    bool filtered() const { return m_filtered; }

    // Selecting a worksheet (a row, 0-based). The selected name is what "レベル追加" adds and what
    // the preview shows; a file-list row turns the file list green and the level list grey, a
    // level-list row the opposite. False for a row out of range.
    bool selectFileRow(int row);
    bool selectLevelRow(int row);
    ListSide activeList() const { return m_active; }
    const QString& selectedFile() const { return m_selected; }
    int fileRow() const { return m_fileRow; }   // -1: none
    int levelRow() const { return m_levelRow; } // -1: none

    // "プログラム追加": a content named `name` with no worksheets, appended and selected.
    Outcome addContent(const QString& name);
    // "レベル追加": the selected worksheet appended to the current content; the level list's
    // first row is selected. Refused once the content has 17 worksheets (35 levels at most).
    Outcome addLevel();
    // "最後を削除": the current content's last worksheet removed; the level list's first row is
    // selected when there is one.
    Outcome deleteLast();

    // Results are kept by level number, so a worksheet added where another one was takes over
    // its results. `recordedLevels` are the levels of the current content that have records.
    struct LevelReuse {
        int firstLevel = 0;    // the levels the selected worksheet would take: this one and the next
        QString previousFile;  // the worksheet of the catalogue as loaded at that place (empty: none)
        // "新しいレベルとして追加" can put back the removed worksheets up to a place without
        // records and add the selected one after them (addLevelAsNew).
        bool canAddAsNew = false;
        int newFirstLevel = 0; // the first level it would then take
    };
    // Before "レベル追加": the reuse when the selected worksheet would take levels that have
    // records and were not already its own; nullopt when adding reuses nothing.
    std::optional<LevelReuse> levelReuse(const std::set<int>& recordedLevels) const;
    // What "レベル追加" asks then: whose records the selected worksheet would take over, and the
    // choices "記録を引き継いで追加" (addLevel), "新しいレベルとして追加" (addLevelAsNew, when the
    // reuse allows it) and, always last, "やめる".
    struct Question {
        QString text;
        QStringList choices;
    };
    Question levelReuseQuestion(const LevelReuse& reuse) const;
    // "レベル追加" as a new level: the worksheets of the catalogue as loaded are put back in
    // their places while the next place's levels have records, then the selected worksheet is
    // added. Refused when no such place can be reached.
    Outcome addLevelAsNew(const std::set<int>& recordedLevels);

    // True when the contents differ from the catalogue as loaded (or last saved).
    bool changed() const;

    // The file "記録" writes: the title, then each content's name, worksheets and "＊＊＊＊＊",
    // every value quoted on a line of its own with CR LF, in code page 932. nullopt with a
    // message when a value cannot be written that way.
    std::optional<QByteArray> fileBytes(QString* error) const;
    // After a successful "記録": what was saved is the catalogue as loaded (the marks follow it).
    void saved(const FileStamp& stamp);

private:
    QString levelRowOf(const QString& fileName) const;
    QString fileRowOf(const QString& fileName, bool* marked) const;
    void takeLoadedEntries();
    void remark();
    // A value that can be written quoted in code page 932; empty when it can.
    static QString unwritable(const QString& value);

    QString m_orgCode;
    Roster m_roster;

    QString m_title;
    QVector<Content> m_contents;
    QVector<Content> m_loadedContents;
    QString m_loadedTitle;
    std::set<QString> m_loadedRows; // every worksheet of the catalogue as loaded, as a level row
    LoadState m_loadState = LoadState::Missing;
    QString m_loadNote;
    FileStamp m_loadedStamp;

    int m_current = 0;
    QVector<FileRow> m_files;
    bool m_filtered = false;
    ListSide m_active = ListSide::None;
    QString m_selected;
    int m_fileRow = -1;
    int m_levelRow = -1;
};

} // namespace kz
