/*
 * A teachers' screen that lists the records of the visit's results file and lets one be opened in
 * a side panel to correct its student and time or to delete it; it also has print and export
 * buttons. activate settles an interrupted rewrite and calls reopen. When the file has only grown,
 * reopen reads just the records appended since the last read; otherwise it calls rebuild for a
 * full read. Changes go through edit, which runs a RecordEditor under a waiting panel, then either
 * applies the same change to the model and reads on, or reads the list again. m_rebuilding blocks
 * opening, saving and deleting while the list is being refilled.
 */
#include "screens/results/FrmData.h"

#include "platform/account.h"
#include "platform/journaltrust.h"
#include "results/datalist.h"
#include "results/recordedit.h"
#include "screens/kit/basefrm.h"
#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "screens/kit/widgets.h"
#include "screens/results/FrmData_list.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>
#include <limits>

namespace kz {

FrmData::FrmData(Session& session, QWidget* parent) : ToolScreen(parent), m_session(session)
{
    setObjectName(QStringLiteral("FrmData"));
    setWindowTitle(QStringLiteral("関連図"));
    fillBackground(this, QColor(236, 240, 248));

    m_title = namedLabel(QString(), QStringLiteral("titleLine"), this);
    m_layout.place(m_title, {240, 120, 9600, 420}, 14);
    m_layout.place(namedLabel(QStringLiteral("ダブルクリックすると変更、消去できます"), QStringLiteral("hintLine"), this),
                   {240, 600, 6000, 360}, 11);
    m_count = namedLabel(QString(), QStringLiteral("recordCount"), this);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_layout.place(m_count, {6360, 600, 3480, 360}, 11);

    m_model = new DataListModel(this);
    m_list = new FixedRowListView(this); // lays out no row it does not show
    m_list->setObjectName(QStringLiteral("recordList"));
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFont(columnFont());
    // The filter sees Return, Enter and Escape on the list before the view handles them; see
    // eventFilter.
    m_list->installEventFilter(this);
    m_layout.place(m_list, {240, 1000, 9600, 9000}, 10);
    connect(m_list, &QListView::clicked, this, &FrmData::closeEdit);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& i) { openRow(i.row()); });
    // The empty-list line is a child of the list's viewport, so its twip rectangle is relative to
    // the list and it is not shifted by the page margin.
    m_empty = namedLabel(noRecordsText(), QStringLiteral("emptyLine"), m_list->viewport());
    m_empty->setAlignment(Qt::AlignCenter);
    m_layout.place(m_empty, {0, 240, 9360, 600}, 12);

    buildEditPanel();
    buildButtons();

    // The waiting panel is shown while an edit runs (see edit); its caption is placed inside it.
    m_wait = new WaitingPanel(QStringLiteral("waitPanel"), waitingText(), false, this);
    m_layout.place(m_wait, {4080, 4800, 7200, 1440});
    m_layout.place(m_wait->caption(), {0, 0, 7200, 1440}, 20);
    m_wait->hide();
    // Gives the screen its natural 1024 × 768 size; resizeEvent turns the twip layout into pixel
    // geometry.
    resize(1024, 768);
}

FrmData::~FrmData() = default;

void FrmData::buildEditPanel()
{
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("editPanel"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setAutoFillBackground(true);
    m_layout.place(m_panel, {10080, 1000, 5040, 4300});
    m_recordLabel = namedLabel(QString(), QStringLiteral("recordLabel"), m_panel);
    m_levelLabel = namedLabel(QString(), QStringLiteral("levelLabel"), m_panel);
    m_dateLabel = namedLabel(QString(), QStringLiteral("dateLabel"), m_panel);
    m_gradeLabel = namedLabel(QString(), QStringLiteral("gradeLabel"), m_panel);
    m_layout.place(m_recordLabel, {240, 120, 2400, 380}, 12);
    m_layout.place(m_levelLabel, {2760, 120, 2040, 380}, 12);
    m_layout.place(m_dateLabel, {240, 560, 4560, 380}, 12);
    m_student = new QComboBox(m_panel);
    m_student->setObjectName(QStringLiteral("studentSelector"));
    m_layout.place(m_student, {240, 1020, 3360, 440}, 12);
    m_layout.place(m_gradeLabel, {3720, 1020, 1080, 440}, 12);
    // Choosing another student shows that student's grade beside the selector.
    connect(m_student, &QComboBox::currentIndexChanged, this, &FrmData::showStudentGrade);

    m_layout.place(namedLabel(QStringLiteral("タイム"), QStringLiteral("timeCaption"), m_panel), {240, 1620, 1080, 440}, 12);
    m_time = new QLineEdit(m_panel);
    m_time->setObjectName(QStringLiteral("timeBox"));
    m_layout.place(m_time, {1320, 1620, 1560, 440}, 12);
    m_layout.place(namedLabel(QStringLiteral("秒"), QStringLiteral("secondsCaption"), m_panel), {2940, 1620, 600, 440}, 12);
    m_timeBar = new QScrollBar(Qt::Horizontal, m_panel);
    m_timeBar->setObjectName(QStringLiteral("timeScrollBar"));
    // The bar's range matches the times that saveChange accepts, 0 to kMaxSavedTime.
    m_timeBar->setRange(0, kMaxSavedTime);
    m_timeBar->setPageStep(10);
    m_layout.place(m_timeBar, {240, 2180, 4560, 320});
    // The scroll bar writes its value into the box; a number typed in the box moves the bar.
    connect(m_timeBar, &QScrollBar::valueChanged, this, [this](int value) {
        // The box is rewritten only when its text does not already read as this value, so a text
        // that does is left exactly as typed.
        if (savedTime(m_time->text()) != value)
            m_time->setText(QString::number(value));
    });
    // textEdited fires only for the user's typing, not for the setText above, so the box and the
    // bar do not drive each other in a loop.
    connect(m_time, &QLineEdit::textEdited, this, &FrmData::timeBoxEdited);

    auto* save = namedButton(QStringLiteral("変更して記録"), QStringLiteral("saveButton"), m_panel);
    auto* erase = namedButton(QStringLiteral("消去"), QStringLiteral("deleteButton"), m_panel);
    m_layout.place(save, {240, 2700, 2160, 600}, 12);
    m_layout.place(erase, {2640, 2700, 2160, 600}, 12);
    connect(save, &QPushButton::clicked, this, &FrmData::saveChange);
    connect(erase, &QPushButton::clicked, this, &FrmData::deleteRecord);
    m_layout.place(namedLabel(QStringLiteral("一覧をクリックすると閉じます"), QStringLiteral("closeHint"), m_panel),
                   {240, 3480, 4560, 360}, 10);
    // The panel stays hidden until openRow fills it and shows it.
    m_panel->hide();
}

void FrmData::buildButtons()
{
    m_layout.place(namedLabel(QStringLiteral("メモ（入力・貼り付けして印刷できます）"), QStringLiteral("textCaption"), this),
                   {10080, 5460, 5040, 360}, 11);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("textPanel"));
    // The memo accepts rich text, so pasted formatted text keeps its formatting.
    m_text->setAcceptRichText(true);
    m_layout.place(m_text, {10080, 5860, 5040, 3300}, 11);
    auto* print = namedButton(QStringLiteral("印刷"), QStringLiteral("printButton"), this);
    auto* back = namedButton(QStringLiteral("戻る"), QStringLiteral("backButton"), this);
    m_layout.place(print, {10080, 9360, 2400, 640}, 12);
    m_layout.place(back, {12720, 9360, 2400, 640}, 12);
    connect(print, &QPushButton::clicked, this, &FrmData::printPanel);
    connect(back, &QPushButton::clicked, this, &FrmData::goBack);

    // The screen's other buttons have no action: shown, but not pretending to work.
    const QStringList idle{QStringLiteral("全員最高タイム順位"), QStringLiteral("全員全データ順位"),
                           QStringLiteral("生徒別最高タイム"),   QStringLiteral("生徒別全データ"),
                           QStringLiteral("最高タイム順位"),     QStringLiteral("全成績順位"),
                           QStringLiteral("生徒別全成績"),       QStringLiteral("データ変更"),
                           QStringLiteral("全科目選択"),         QStringLiteral("全員選択"),
                           QStringLiteral("ファイル化"),         QStringLiteral("個人別"),
                           QStringLiteral("ポイント順"),         QStringLiteral("タイム順"),
                           QStringLiteral("キャンセル")};
    // Eight buttons to a row: button i goes to column i % 8 and row i / 8, so the 15 buttons take
    // two rows, with the ninth starting the second.
    for (int i = 0; i < idle.size(); ++i) {
        auto* b = namedButton(idle[i], QStringLiteral("idleButton%1").arg(i + 1), this);
        m_layout.place(b, {240 + (i % 8) * 1860, 10260 + (i / 8) * 560, 1800, 480}, 9);
        b->setEnabled(false);
        b->setFocusPolicy(Qt::NoFocus);
        // Only the export button is enabled and connected; it gets its own object name instead of
        // idleButton11.
        if (idle[i] == QStringLiteral("ファイル化")) {
            b->setObjectName(QStringLiteral("exportButton"));
            b->setToolTip(QStringLiteral("後で加工して印刷できます"));
            b->setEnabled(true);
            connect(b, &QPushButton::clicked, this, &FrmData::exportCsv);
        }
    }
}

void FrmData::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every resize recomputes pixel geometry and fonts from the twip layout.
    m_layout.apply(this);
}

bool FrmData::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return and Enter open the selected row; with no selection selectedRow gives -1 and
            // openRow does nothing. The key is consumed either way.
            openRow(selectedRow());
            return true;
        }
        // Escape is consumed only while the panel is open; otherwise it passes on to the view.
        if (key == Qt::Key_Escape && m_editing) {
            closeEdit();
            return true;
        }
    }
    return ToolScreen::eventFilter(watched, event);
}

void FrmData::activate()
{
    // Each activation starts with the panel closed and the title set for the visit's content.
    closeEdit();
    m_title->setText(QStringLiteral("成績データ　%1").arg(m_session.visit.contentCaption()));
    m_selectorFilled = false; // filled from the roster when a record is first opened
    // A rewrite cut short is settled before anything is listed; when it cannot be (a folder
    // this PC may not write), the list is still shown and a change says why it cannot be made.
    const QString folder = QFileInfo(m_session.resultsFile().path()).absolutePath();
    // A notice from setAsideNotice takes the place of settling: settleRewriteLeftover runs only
    // when that notice is empty.
    QString told = journal::setAsideNotice(folder);
    if (told.isEmpty()) {
        try {
            told = leftoverMessage(settleRewriteLeftover(m_session.store(), folder, editAuthorHere(m_session.now())));
        } catch (const DataError& e) {
            told = e.text();
        }
    }
    // A DataError from reading the list is not caught here; as CycleScreen::activate says, it
    // passes to the cycle.
    reopen();
    if (!told.isEmpty())
        showMessage(this, MessageIcon::Warning, told);
    m_list->setFocus();
}

int FrmData::selectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // Selection is single, so there is at most one row; -1 when none is selected.
    return rows.isEmpty() ? -1 : rows.front().row();
}

bool FrmData::editing() const
{
    return m_editing;
}

void FrmData::reopen()
{
    const ResultsFile file = m_session.resultsFile();
    const FileLook look = FileLook::of(file.path());
    // Without an earlier read, or when the file changed in any way other than growing, the whole
    // list is read again.
    if (!m_look || !look.onlyGrownSince(*m_look))
        return rebuild();
    // m_rebuilding is set before the read and cleared on every way out: in the catch, before
    // rebuild, or in shown.
    m_rebuilding = true;
    RecordStore::Window w;
    try {
        // From the last record listed on, to see that it still stands there.
        w = file.readPart(readOnFrom(m_model->list().recordCount()), std::numeric_limits<qint64>::max());
    } catch (...) {
        m_rebuilding = false;
        throw;
    }
    const CommonData& common = m_session.config.common;
    // When extend returns false the new part does not continue the list, and a full read follows.
    if (!m_model->extend(w, {m_session.roster, common.orgCode, common.orgText})) {
        m_rebuilding = false;
        return rebuild();
    }
    // m_look is updated only after the model has taken the new part; a read that throws leaves the
    // old look for the next comparison.
    m_look = look;
    // As after a new read, whether or not rows were added: no current row, none selected.
    m_list->selectionModel()->clearCurrentIndex();
    m_list->viewport()->update();
    shown(-1);
}

void FrmData::rebuild(int row)
{
    // rebuild reads the file from its first record, replaces the model's contents and selects
    // `row`, where a row out of range selects none; a read error is rethrown after m_rebuilding is
    // cleared.
    m_rebuilding = true;
    const ResultsFile file = m_session.resultsFile();
    // The look is taken before the read, so growth during the read shows up as growth at the next
    // reopen and is read then.
    const FileLook look = FileLook::of(file.path());
    RecordStore::Window w;
    try {
        w = file.readWindow(0);
    } catch (...) {
        m_rebuilding = false;
        throw;
    }
    const CommonData& common = m_session.config.common;
    m_model->reset(std::move(w), {m_session.roster, common.orgCode, common.orgText});
    m_look = look;
    shown(row);
}

void FrmData::shown(int row)
{
    const DataList& list = m_model->list();
    // The count label takes the number of records, and the empty line shows only when there are no
    // rows.
    m_count->setText(recordCountText(list.recordCount()));
    m_empty->setVisible(list.rowCount() == 0);
    selectRow(row);
    // Every successful read ends here, which is where m_rebuilding is cleared.
    m_rebuilding = false;
}

void FrmData::selectRow(int row)
{
    // Any row out of range, -1 included, clears the selection.
    if (row < 0 || row >= m_model->rowCount()) {
        m_list->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void FrmData::openRow(int row)
{
    // Ignored while the list is being refilled and for a row outside the list.
    if (m_rebuilding || row < 0 || row >= m_model->rowCount())
        return;
    const DataList& list = m_model->list();
    // The record and its number are kept for save and delete, which hand the record as it was read
    // to the editor along with the change.
    m_number = list.recordNumber(row);
    m_opened = list.record(row);
    m_editing = true;
    m_recordLabel->setText(QStringLiteral("レコード %1").arg(m_number));
    m_levelLabel->setText(QStringLiteral("ﾚﾍﾞﾙ%1").arg(m_opened.level));
    m_dateLabel->setText(dataDateTimeText(m_opened));
    // The selector is filled from the roster once per activation; activate clears
    // m_selectorFilled, so a changed roster is picked up.
    if (!m_selectorFilled) {
        m_student->clear();
        m_student->addItems(studentSelectorRows(m_session.roster));
        m_selectorFilled = true;
    }
    // A student the roster does not know gets a row of its own, so that the record can still be
    // corrected to a known one.
    const int student = m_opened.studentNumber;
    // Rows added for unknown students carry true as item data; they are removed first, so at most
    // the current record's extra row remains.
    for (int i = m_student->count() - 1; i >= 0; --i)
        if (m_student->itemData(i).toBool())
            m_student->removeItem(i);
    int at = -1;
    // Each row is matched by the student number read back from its text.
    for (int i = 0; i < m_student->count() && at < 0; ++i)
        if (selectorStudent(m_student->itemText(i)) == student)
            at = i;
    // For a student number the roster lacks, say 42, the selector gains a first row for 42, marked
    // with item data true.
    if (at < 0) {
        m_student->insertItem(0, studentSelectorText(student, dataRowName(m_session.roster, student)), true);
        at = 0;
    }
    m_student->setCurrentIndex(at);
    showStudentGrade();
    m_time->setText(QString::number(m_opened.resultTime));
    // Called by hand because setText does not emit textEdited; it moves the bar to the record's
    // time.
    timeBoxEdited(m_time->text());
    m_panel->show();
    m_panel->raise();
    // The opened row is kept current and scrolled into view while its panel is open.
    selectRow(row);
}

void FrmData::closeEdit()
{
    m_editing = false;
    m_panel->hide();
}

void FrmData::showStudentGrade()
{
    const int student = selectorStudent(m_student->currentText());
    // A student the roster does not know shows no grade.
    m_gradeLabel->setText(m_session.roster.knows(student) ? m_session.roster.rosterGradeLabel(student) : QString());
}

void FrmData::timeBoxEdited(const QString& text)
{
    if (const std::optional<int> t = savedTime(text)) {
        // The blocker keeps the bar's valueChanged from rewriting the text being typed; a text
        // that is not a valid time leaves the bar where it is.
        const QSignalBlocker quiet(m_timeBar);
        m_timeBar->setValue(*t);
    }
}

void FrmData::afterFailure(const DataError& e, bool refused)
{
    // A refused edit shows its own message with a note that the list was read again; any other
    // error shows the usual data-error box.
    if (refused)
        showMessage(this, MessageIcon::Warning, e.message() + QStringLiteral("\n\n一覧を読み直しました。"));
    else
        showDataError(this, e);
    closeEdit();
    // After either kind of failure the list is read again and the edited record's row is selected
    // from its number.
    if (rebuildOrSay())
        selectRow(m_model->list().rowFrom(m_number));
}

bool FrmData::rebuildOrSay()
{
    // Reads the whole list again; a DataError is shown here instead of escaping, and false says
    // the list was not refreshed.
    try {
        rebuild();
        return true;
    } catch (const DataError& e) {
        showDataError(this, e);
        return false;
    }
}

bool FrmData::edit(const std::function<void(RecordEditor&, const EditAuthor&)>& change,
                   const std::function<void()>& inList)
{
    // The editor works on the same store and file path as the list, and waits for other PCs' locks
    // with the screen painting.
    RecordEditor editor(m_session.store(), m_session.resultsFile().path(), waitWithEvents);
    m_wait->showNow();
    try {
        change(editor, editAuthorHere(m_session.now()));
    } catch (const EditRefused& e) {
        m_wait->hide();
        afterFailure(e, true);
        return false;
    } catch (const DataError& e) {
        m_wait->hide();
        afterFailure(e, false);
        return false;
    }
    m_wait->hide();
    // When the file had only grown since the list was read, the list takes the same change and
    // then what other PCs appended; otherwise it is read again.
    const std::optional<RecordEditor::Looks>& looks = editor.lastLooks();
    // The file's look before the edit is compared with the list's look. If the file only grew, the
    // model takes the same change in memory and m_look takes the look after the edit, so reopen
    // reads only what was appended after it.
    if (looks && m_look && looks->before.onlyGrownSince(*m_look)) {
        inList();
        m_look = looks->after;
        try {
            reopen();
        } catch (const DataError& e) {
            // The edit itself has been made, so a failure to read on is only shown and edit still
            // returns true.
            showDataError(this, e);
        }
    } else {
        rebuildOrSay();
    }
    return true;
}

bool FrmData::saveChange()
{
    if (!m_editing || m_rebuilding)
        return false;
    // savedTime gives no value for a text that the message below rejects: anything that is not a
    // whole number from 0 to kMaxSavedTime.
    const std::optional<int> time = savedTime(m_time->text());
    if (!time) {
        showMessage(this, MessageIcon::Warning,
                    QStringLiteral("タイムは 0 から %1 までの整数（秒）で入れてください。\n"
                                   "数字のほかの文字や空欄では記録できません。").arg(kMaxSavedTime));
        m_time->setFocus();
        return false;
    }
    ResultRecord replacement = m_opened;
    // The student comes from the selector's text, which may be the extra row of an unknown
    // student, so the number can stay as it was.
    replacement.studentNumber = std::int16_t(selectorStudent(m_student->currentText()));
    replacement.resultTime = *time;
    // The lambdas capture by reference and run inside edit, before openRow below overwrites
    // m_number and m_opened.
    const qint64 number = m_number;
    if (!edit([&](RecordEditor& editor, const EditAuthor& who) {
            editor.change(number, m_opened, replacement, who);
        },
              [&] { m_model->replaceRecord(number, replacement); }))
        return false;
    // The record's row is looked up again because the list may have been read again inside edit;
    // reopening the panel shows the saved values.
    const int row = m_model->list().rowOf(number);
    selectRow(row);
    openRow(row);
    return true;
}

bool FrmData::deleteRecord()
{
    if (!m_editing || m_rebuilding)
        return false;
    // Nothing is deleted unless the teacher confirms.
    if (!confirmOkCancel(this, QStringLiteral("本当に消去しますか")))
        return false;
    const qint64 number = m_number;
    if (!edit([&](RecordEditor& editor, const EditAuthor& who) { editor.remove(number, m_opened, who); },
              [&] { m_model->removeRecord(number); }))
        return false;
    // The panel closes, and the row that rowAfterDeletion picks for the deleted record's number is
    // selected.
    closeEdit();
    selectRow(rowAfterDeletion(m_model->list(), number));
    return true;
}

void FrmData::goBack()
{
    // Closes the panel, then lets the cycle return to the per-student screen.
    closeEdit();
    emit backRequested();
}

} // namespace kz
