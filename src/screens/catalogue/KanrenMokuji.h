#pragma once
// KanrenMokuji: the catalogue screen (目次と印刷). A teacher keeps the catalogue "関連図目次.txt":
// the contents (programs) and their worksheets (levels), taken from the eligible worksheet files
// of the data folder, and looks at any worksheet in the preview. The rules are CatalogueEditor's;
// "記録" is saveCatalogueFile's (never losing a catalogue, nor another PC's save).
//
// The preview of the selected worksheet (WorksheetPreview, with its print panel) fills the
// container "previewArea" and shows what worksheetSelected() names.

#include "platform/cataloguelock.h"
#include "screens/kit/twipslayout.h"
#include "screens/kit/screen.h"
#include "worksheet/catalogueeditor.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kz {

struct Session;
class ChoiceList;
class WorksheetPreview;

class KanrenMokuji : public CatalogueScreen {
    Q_OBJECT
public:
    explicit KanrenMokuji(Session& session, QWidget* parent = nullptr);
    ~KanrenMokuji() override;

    // Loads the catalogue, the roster's names and the file list afresh (each time the screen is
    // shown) and selects the first content and its first worksheet.
    void activate() override;

    const CatalogueEditor& editor() const { return m_editor; }
    // The container of the worksheet preview (objectName "previewArea").
    QWidget* previewArea() const { return m_previewArea; }
    WorksheetPreview* preview() const { return m_preview; }

    static QString savedText(const QDateTime& at);
    // The question when another PC saved the catalogue after this screen loaded it; the choices
    // are "読み直す", "上書きする" and "やめる".
    static QString changedElsewhereText(const FileStamp& now);

signals:
    // The worksheet to show in the preview: its full path in the data folder and its file name.
    // Emitted whenever a worksheet is selected (a click or a key on either list, and the first
    // row selected on loading, on choosing a content, after "レベル追加" and "最後を削除").
    void worksheetSelected(const QString& fullPath, const QString& fileName);

public slots:
    void filterFiles();   // "絞り込み"
    void restoreFiles();  // "戻す"
    void addProgram();    // "プログラム追加"
    void addLevel();      // "レベル追加"
    void deleteLast();    // "最後を削除"
    bool save();          // "記録"; true when the catalogue was written
    void goBack();        // "戻る"

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePreview();
    void build();
    void render();
    void chooseContent(int row);
    void chooseFile(int row);
    void chooseLevel(int row);
    void showSelected();
    void tellOutcome(const CatalogueEditor::Outcome& outcome);
    void setNote(const QString& text, bool problem);
    void edited();
    void regainFocus();
    void offerLevelTables();
    std::optional<std::set<int>> recordedLevelsOfContent();
    QStringList folderNames() const;

    Session& m_session;
    CatalogueEditor m_editor;
    PosixCatalogueLock m_lock;
    twips::Layout m_layout;

    QLabel* m_heading = nullptr;
    QLabel* m_note = nullptr;
    QLineEdit* m_filterBox = nullptr;
    QPushButton* m_filterButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    ChoiceList* m_files = nullptr;
    ChoiceList* m_programs = nullptr;
    QLineEdit* m_programName = nullptr;
    QLineEdit* m_newProgram = nullptr;
    ChoiceList* m_levels = nullptr;
    QWidget* m_previewArea = nullptr;
    WorksheetPreview* m_preview = nullptr;
    bool m_savedNote = false; // the note says the catalogue was saved
};

} // namespace kz
