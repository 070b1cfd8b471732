/*
 * Runs the level settings screen: the constructor builds the grid, an entry box floated over the
 * current cell, the explanation and figure labels, two frequency lists and three buttons, and
 * m_layout positions them on each resize. m_editor holds all the state; the grid and the box only
 * show it. eventFilter turns key presses on the box into LevelEditor presses, and each edit,
 * click, restore or save ends in afterEdit, which redraws the grid, the explanation and the
 * figures and then moves the box. activate must run first, to load the content's table into a
 * fresh editor.
 */
#include "screens/settings/FrmTimeData.h"

#include "results/graph.h"

#include "screens/kit/basefrm.h"
#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "screens/kit/widgets.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace kz {
namespace {

const QColor kMarked(255, 255, 0); // 65535: yellow

// A list in a font whose blanks and digits keep the rows' columns under each other.
QListWidget* frequencyList(const QString& name, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    // No selection and no focus: the lists only display, and the keys stay with the entry box.
    l->setSelectionMode(QAbstractItemView::NoSelection);
    l->setFocusPolicy(Qt::NoFocus);
    l->setFont(columnFont());
    return l;
}

} // namespace

FrmTimeData::FrmTimeData(Session& session, QWidget* parent) : ToolScreen(parent), m_session(session)
{
    setObjectName(QStringLiteral("FrmTimeData"));
    setWindowTitle(QStringLiteral("関連図"));
    fillBackground(this, QColor(240, 244, 232));

    // Rectangles are in the layout's units; widgets are actually moved by m_layout.apply in
    // resizeEvent.
    m_layout.place(namedLabel(settingstext::title(), QStringLiteral("titleLine"), this), {240, 120, 9000, 420}, 14);
    m_layout.place(namedLabel(settingstext::chooseProgram(), QStringLiteral("programLine"), this),
                   {240, 540, 9000, 420}, 14);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setColumnCount(LevelEditor::kColumns);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_layout.place(m_grid, {240, 1080, 9360, 9600}, 10);
    // cellClicked gives a 0-based row while the editor counts rows from 1, so table row 0 is level
    // 1; columns are passed unchanged because both count the level column as 0.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_editor.moveTo(row + 1, column);
        afterEdit();
    });

    // A child of the viewport, so the viewport coordinates from visualRect in placeBox put it
    // exactly over the cell; the event filter sees its keys before QLineEdit does.
    m_box = new QLineEdit(m_grid->viewport());
    m_box->setObjectName(QStringLiteral("entryBox"));
    m_box->installEventFilter(this);
    connect(m_box, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Text that arrives otherwise than by a key (pasted, an input method) goes through the
        // grid's rule all the same (TextToGrid転送).
        m_editor.setBoxText(text);
        // Only the grid is redrawn: afterEdit's placeBox would rewrite the box's text and move its
        // cursor while the user is still typing.
        showGrid();
    });

    m_layout.place(namedLabel(settingstext::explanationCaption(), QStringLiteral("explanationCaption"), this),
                   {9840, 1080, 5280, 360}, 11);
    m_explanation = namedLabel(QString(), QStringLiteral("explanationLabel"), this);
    m_explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_explanation->setWordWrap(true);
    m_explanation->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid gray; }"));
    m_layout.place(m_explanation, {9840, 1440, 5280, 1200}, 10);
    m_layout.place(namedLabel(settingstext::keyHelp(), QStringLiteral("keyHelp"), this), {240, 10740, 9360, 360}, 11);

    m_figures = namedLabel(QString(), QStringLiteral("figuresLabel"), this);
    m_figures->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_layout.place(m_figures, {9840, 2760, 5280, 1200}, 10);

    m_layout.place(namedLabel(settingstext::frequencyCaption(), QStringLiteral("frequencyCaption"), this),
                   {9840, 4020, 3600, 360}, 11);
    auto* hide = new QRadioButton(QStringLiteral("度数非表示"), this);
    hide->setObjectName(QStringLiteral("frequencyHide"));
    auto* show = new QRadioButton(QStringLiteral("度数表示"), this);
    show->setObjectName(QStringLiteral("frequencyShow"));
    show->setChecked(true);
    m_layout.place(hide, {9840, 4380, 1800, 360}, 10);
    m_layout.place(show, {11760, 4380, 1800, 360}, 10);
    // Both show the lists, refreshed.
    for (QRadioButton* b : {hide, show})
        connect(b, &QRadioButton::clicked, this, [this] {
            refreshFigures();
            // Clicking a radio button takes the focus, and keys reach eventFilter only while the
            // box has it.
            m_box->setFocus();
        });
    m_all = frequencyList(QStringLiteral("allAttemptsList"), this);
    m_first = frequencyList(QStringLiteral("firstAttemptsList"), this);
    m_layout.place(m_all, {9840, 4800, 2580, 5880}, 8);
    m_layout.place(m_first, {12540, 4800, 2580, 5880}, 8);

    auto* restoreButton = namedButton(QStringLiteral("元に戻す"), QStringLiteral("restoreButton"), this);
    auto* saveButton = namedButton(QStringLiteral("更新記録"), QStringLiteral("saveButton"), this);
    auto* backButton = namedButton(QStringLiteral("戻る"), QStringLiteral("backButton"), this);
    m_layout.place(restoreButton, {9840, 10740, 1680, 600}, 11);
    m_layout.place(saveButton, {11640, 10740, 1680, 600}, 11);
    m_layout.place(backButton, {13440, 10740, 1680, 600}, 11);
    connect(restoreButton, &QPushButton::clicked, this, &FrmTimeData::restore);
    connect(saveButton, &QPushButton::clicked, this, &FrmTimeData::save);
    connect(backButton, &QPushButton::clicked, this, &FrmTimeData::goBack);
    for (QPushButton* b : {restoreButton, saveButton, backButton})
        b->setFocusPolicy(Qt::NoFocus); // the keys belong to the entry box

    m_notice = new WaitingPanel(QStringLiteral("noticePanel"), settingstext::pleaseWait(), false, this);
    m_layout.place(m_notice, {4080, 4800, 7200, 1440});
    m_layout.place(m_notice->caption(), {0, 0, 7200, 1440}, 20);
    // The starting size; Qt sends a resize event for it, and that event lays the widgets out.
    resize(1024, 768);
}

FrmTimeData::~FrmTimeData() = default;

void FrmTimeData::activate()
{
    m_notice->hide();
    // A fresh editor, so nothing from an earlier visit (position, marks, unsaved values) survives;
    // a DataError from load leaves through activate.
    m_editor = LevelEditor();
    m_editor.load(m_session.config.paths.levelTableFile(m_session.visit.content()));
    // Marks the cells whose times come from the levels and cannot be typed into.
    m_editor.setDerivedTimes(m_session.visit.levels());
    m_editor.moveTo(1, 1);
    afterEdit();
}

void FrmTimeData::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layout.apply(this);
    // The headers in a smaller type, so that "ﾎﾟｲﾝﾄ倍率" fits over its column.
    QFont header = m_grid->font();
    // Three quarters of the grid's pixel size, at least 1: a 16 px font gives 12 px headers.
    header.setPixelSize(std::max(1, header.pixelSize() * 3 / 4));
    m_grid->horizontalHeader()->setFont(header);
    // The level column is wide enough for the level's name, the nine named columns wide enough
    // for their headers ("目標Time" whole), the three columns without meaning narrow.
    const double unit = m_grid->viewport()->width() / 13.0;
    for (int c = 0; c < LevelEditor::kColumns; ++c)
        m_grid->setColumnWidth(c, int(unit * (c == 0 ? 2.2 : c <= 9 ? 1.0 : 0.6)));
    // Cell rectangles have just changed, so the box is moved onto its cell again.
    placeBox();
}

void FrmTimeData::showGrid()
{
    const int rows = m_editor.levelRows();
    // Rows are set only on a change, so that existing items are reused and not rebuilt on every
    // key.
    if (m_grid->rowCount() != rows)
        m_grid->setRowCount(rows);
    m_grid->setHorizontalHeaderLabels(LevelEditor::headers());
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < LevelEditor::kColumns; ++c) {
            QTableWidgetItem* item = m_grid->item(r - 1, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_grid->setItem(r - 1, c, item);
            }
            // The level column shows the level's name beside its number.
            item->setText(c == 0 ? levelListRow(r, m_session.visit.levels().level(std::min(r, kMaxLevel)).name)
                                 : m_editor.cell(r, c));
            const bool derived = m_editor.derived(r, c);
            // Precedence: a marked cell is yellow even if derived; otherwise derived cells and the
            // level column take the button colour.
            item->setBackground(m_editor.marked(r, c)  ? QBrush(kMarked)
                                : c == 0 || derived ? palette().button()
                                                    : QBrush());
            item->setForeground(derived ? palette().placeholderText() : palette().text());
            item->setToolTip(derived ? QStringLiteral("問題の空欄の数から決まります（変更できません）") : QString());
        }
}

void FrmTimeData::placeBox()
{
    // With no rows there is no valid index to place the box on.
    if (m_editor.levelRows() < 1)
        return;
    const QModelIndex index = m_grid->model()->index(m_editor.row() - 1, m_editor.column());
    // Scroll first, so that visualRect is taken for a cell in view.
    m_grid->scrollTo(index);
    m_box->setGeometry(m_grid->visualRect(index));
    m_box->setText(m_editor.boxText());
    // A derived cell shows its value and takes no typing.
    m_box->setReadOnly(m_editor.derived(m_editor.row(), m_editor.column()));
    m_box->setStyleSheet(m_box->isReadOnly() ? QStringLiteral("QLineEdit { background: #e0e0e0; color: #606060; }")
                                             : QString());
    // The caret goes to character 10, or to the end of a shorter text: with "123" it stands after
    // the 3.
    m_box->setCursorPosition(std::min(10, int(m_box->text().size())));
    m_box->show();
    m_box->setFocus();
}

void FrmTimeData::refreshFigures()
{
    // The current row is the level whose figures are shown, and settingOf gives the grid's unsaved
    // values for it, so the figures show what those values would do.
    const int level = m_editor.row();
    try {
        const ResultsFile file = m_session.resultsFile();
        const AttemptFrequencies& f = m_frequencies.of(file);
        m_all->clear();
        m_all->addItems(f.allList(level));
        m_first->clear();
        m_first->addItems(f.firstList(level));
        const LevelFigures figures =
            levelFigures(m_session.tables, m_session.visit.levels(), level, m_editor.settingOf(level),
                         m_session.roster, f, m_session.now());
        m_figures->setText(levelFigureLines(level, figures).join(u'\n'));
    } catch (const DataError& e) {
        showDataError(this, e);
    }
}

void FrmTimeData::afterEdit()
{
    showGrid();
    // A derived cell: the column's heading and why its value cannot be changed.
    const QString explanation = LevelEditor::explanation(m_editor.column());
    m_explanation->setText(m_editor.derived(m_editor.row(), m_editor.column())
                               ? explanation.section(QStringLiteral("\r\n"), 0, 0) + QStringLiteral("\r\n")
                                     + LevelEditor::derivedNote()
                               : explanation);
    refreshFigures();
    // The box is placed last, so it takes the focus after the other widgets are updated and after
    // any error message.
    placeBox();
}

bool FrmTimeData::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return ToolScreen::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    using Key = LevelEditor::Key;
    switch (key->key()) {
    case Qt::Key_Escape:
        // Escape is swallowed without any edit or redraw, so neither the box nor the screen acts
        // on it.
        return true;
    case Qt::Key_Space:
        m_editor.press(Key::Space);
        break;
    case Qt::Key_Up:
        m_editor.press(Key::Up);
        break;
    case Qt::Key_Down:
        // Shift+Down is a press of its own, not Down.
        m_editor.press(key->modifiers() & Qt::ShiftModifier ? Key::ShiftDown : Key::Down);
        break;
    case Qt::Key_Left:
        m_editor.press(Key::Left);
        break;
    case Qt::Key_Right:
        m_editor.press(Key::Right);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_editor.press(Key::Enter);
        break;
    case Qt::Key_Backspace:
        m_editor.press(Key::Backspace);
        break;
    default:
        // Keys with no printable text (Tab, Delete, Home and the like) go on to QLineEdit's normal
        // handling.
        if (key->text().isEmpty() || !key->text().at(0).isPrint())
            return ToolScreen::eventFilter(watched, event);
        // Typed text goes to the editor, never into the box directly; returning true keeps
        // QLineEdit from inserting it, and placeBox then shows the editor's box text.
        m_editor.press(Key::Typed, key->text());
        break;
    }
    afterEdit();
    return true;
}

void FrmTimeData::restoreDroppingChanges()
{
    // "読み直す": the table as another PC saved it; what was changed here is gone.
    try {
        // Unlike restore, this rebuilds the editor from the session's path and goes back to the
        // first cell; the caller redraws with afterEdit.
        m_editor = LevelEditor();
        m_editor.load(m_session.config.paths.levelTableFile(m_session.visit.content()));
        m_editor.setDerivedTimes(m_session.visit.levels());
        m_editor.moveTo(1, 1);
    } catch (const DataError& e) {
        showDataError(this, e);
    }
}

void FrmTimeData::restore()
{
    try {
        // Reloads the file the editor already has, keeping the editor itself, and redraws even
        // when the load fails.
        m_editor.load(m_editor.path());
    } catch (const DataError& e) {
        showDataError(this, e);
    }
    afterEdit();
}

bool FrmTimeData::save()
{
    // The first try never overwrites; only the user's choice of 1 after ChangedElsewhere retries
    // with overwrite set.
    bool overwrite = false;
    for (;;) {
        // The panel is shown around the save, which can wait on m_lock.
        m_notice->showNow();
        const LevelSave result = m_editor.save(m_lock, overwrite);
        m_notice->hide();
        switch (result.status) {
        case LevelSave::Status::Saved:
            // The running program uses the new values at once.
            m_session.visit.takeLevelSettings(m_editor.table());
            afterEdit();
            showMessage(this, MessageIcon::Information, settingstext::saved(result.backup));
            return true;
        case LevelSave::Status::ChangedElsewhere: {
            const int choice = askChoice(
                this,
                settingstext::changedElsewhere(result.stamp,
                                               QFileInfo(LevelEditor::backupFileFor(m_editor.path())).fileName()),
                settingstext::changedElsewhereChoices());
            // Choice 1 overwrites the other PC's version, choice 0 drops the edits here and
            // reloads, and any other answer keeps the edits unsaved; all but the first return
            // false.
            if (choice == 1) {
                overwrite = true;
                continue;
            }
            if (choice == 0)
                restoreDroppingChanges();
            afterEdit();
            return false;
        }
        // Each of these shows its message and leaves the edits in the editor.
        case LevelSave::Status::BadCell:
        case LevelSave::Status::Busy:
        case LevelSave::Status::Failed:
            showMessage(this, MessageIcon::Warning, result.message);
            afterEdit();
            return false;
        }
    }
}

void FrmTimeData::goBack()
{
    // Leaves without saving when the user answers no; stays on the screen only when a save was
    // asked for and failed.
    if (m_editor.changed() && askYesNo(this, settingstext::saveQuestion()) && !save())
        return; // the bad cell is shown; the teacher decides again
    // The waiting panel is shown around the emit and hidden when it returns.
    m_notice->showNow();
    emit backRequested();
    m_notice->hide();
}

} // namespace kz
