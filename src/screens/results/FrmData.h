#pragma once
// FrmData: the results data screen. A teacher looks through the current content's results file
// record by record, corrects the student or the time of one record, deletes one, exports the
// records for a spreadsheet and prints notes typed into a text panel. The list's rules are
// DataList's; every change goes through RecordEditor, which never loses a record appended by
// another PC meanwhile and refuses a change to a record that another PC has changed.

#include "screens/kit/twipslayout.h"
#include "screens/kit/screen.h"
#include "results/filelook.h"
#include "results/resultrecord.h"

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollBar;
class QTextEdit;

namespace kz {

struct Session;
class DataListModel;
class RecordEditor;
struct EditAuthor;
class WaitingPanel;

class FrmData : public ToolScreen {
    Q_OBJECT
public:
    explicit FrmData(Session& session, QWidget* parent = nullptr);
    ~FrmData() override;

    // Builds the list from the file (and settles a rewrite cut short). DataError passes on.
    void activate() override;

    const DataListModel& model() const { return *m_model; }
    int selectedRow() const;
    bool editing() const;
    // The record number in the edit panel (0 when it is closed).
    qint64 editedRecord() const { return m_editing ? m_number : 0; }

public slots:
    void openRow(int row);   // double click (or Enter) on a row
    void closeEdit();        // single click on the list
    bool saveChange();       // "変更して記録"; false when nothing was written
    bool deleteRecord();     // "消去"
    bool exportCsv();        // "ファイル化"
    bool printPanel();       // "印刷"
    void goBack();           // "戻る"

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEditPanel();
    void buildButtons();
    // Reads the file again and selects the row of `selectRow` (-1: none).
    void rebuild(int selectRow = -1);
    // On opening: adds to the list what was appended since it was read when the file has only
    // grown (FileLook), else rebuild().
    void reopen();
    // The count, the empty line and the selection (`row`, -1: none) of the list as it now is.
    void shown(int row);
    // rebuild() from a button: an unreadable file is told, not thrown (false).
    bool rebuildOrSay();
    void selectRow(int row);
    void showStudentGrade();
    void timeBoxEdited(const QString& text);
    // Runs `change` with the waiting panel up; a refusal or a failure is told (false). Once the
    // change is made, the list shows the file as it now is: `inList` makes the same change to
    // the records it holds when nobody else rewrote the file since they were read.
    bool edit(const std::function<void(RecordEditor&, const EditAuthor&)>& change,
              const std::function<void()>& inList);
    // After a change was refused or failed: says why and lists the file as it is now.
    void afterFailure(const DataError& e, bool refused);

    Session& m_session;
    twips::Layout m_layout;
    DataListModel* m_model = nullptr;
    std::optional<FileLook> m_look; // of the file as the list holds it
    bool m_rebuilding = false;
    bool m_editing = false;
    bool m_selectorFilled = false; // the student selector holds the roster of this activation
    qint64 m_number = 0;
    ResultRecord m_opened;

    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_list = nullptr;
    QFrame* m_panel = nullptr;
    QLabel* m_recordLabel = nullptr;
    QLabel* m_levelLabel = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_gradeLabel = nullptr;
    QComboBox* m_student = nullptr;
    QLineEdit* m_time = nullptr;
    QScrollBar* m_timeBar = nullptr;
    QTextEdit* m_text = nullptr;
    WaitingPanel* m_wait = nullptr;
};

} // namespace kz
