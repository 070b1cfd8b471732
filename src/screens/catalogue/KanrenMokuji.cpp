/*
 * Runs the catalogue editing screen: a list of the data folder's worksheet files with a text
 * filter, the catalogue's programs (contents), the current content's levels, and a preview of the
 * selected worksheet. CatalogueEditor m_editor holds all catalogue state. Each handler calls one
 * editor method, then render refills the three lists from the editor and colours the active side,
 * and showSelected emits worksheetSelected so the preview follows the selection. activate rereads
 * the roster and catalogue whenever the screen is opened. save writes through saveCatalogueFile,
 * lets the user reload or overwrite when the file changed elsewhere, then creates missing results
 * files and offers starting level tables.
 */
#include "screens/catalogue/KanrenMokuji.h"
#include "screens/catalogue/worksheetpreview.h"

#include "fieldfile/paths.h"
#include "screens/catalogue/choicelist.h"
#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "screens/kit/widgets.h"
#include "results/resulttables.h"
#include "worksheet/levels.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kz {
namespace {

const QColor kChosenList = qtColour(65280);    // green: the list the selected worksheet came from
const QColor kOtherList = qtColour(12632256);  // grey: the other one
const QColor kPage(240, 244, 232);

// Creates a named ChoiceList in the column font, owned by parent.
ChoiceList* list(const QString& name, QWidget* parent)
{
    auto* l = new ChoiceList(parent);
    l->setObjectName(name);
    l->setFont(columnFont());
    return l;
}

// Fills `list` with `rows` (only when they changed, so that it keeps its scrolling) and makes
// `current` its current row (-1: none).
void fill(QListWidget* list, const QStringList& rows, int current)
{
    // Compares row by row; only a difference clears and refills the list. For example, with
    // unchanged rows and current 3 of 10, the items stay and row 3 is made current and scrolled
    // into view, while -1 or any row ≥ count clears the selection.
    bool same = list->count() == rows.size();
    for (int i = 0; same && i < rows.size(); ++i)
        same = list->item(i)->text() == rows[i];
    if (!same) {
        list->clear();
        list->addItems(rows);
    }
    if (current >= 0 && current < list->count()) {
        list->setCurrentRow(current);
        list->scrollToItem(list->item(current));
    } else {
        list->setCurrentRow(-1);
        list->clearSelection();
    }
}

void paintList(QListWidget* list, const QColor* colour)
{
    QPalette pal = list->palette();
    // A null colour paints the list white, the look used when neither side is active.
    pal.setColor(QPalette::Base, colour ? *colour : QColor(Qt::white));
    list->setPalette(pal);
}

} // namespace

KanrenMokuji::KanrenMokuji(Session& session, QWidget* parent)
    : CatalogueScreen(parent), m_session(session)
{
    setObjectName(QStringLiteral("KanrenMokuji"));
    setWindowTitle(QStringLiteral("関連図"));
    fillBackground(this, kPage);
    // Widgets are created in build; m_layout only records their places, and resizeEvent applies
    // them.
    build();
    resize(1024, 768);
}

KanrenMokuji::~KanrenMokuji() = default;

void KanrenMokuji::build()
{
    // Every widget goes through m_layout.place, so geometry is set only when apply runs in
    // resizeEvent or placePreview.
    m_heading = namedLabel(QString(), QStringLiteral("headingLabel"), this);
    m_layout.place(m_heading, {120, 60, 7200, 480}, 14);
    m_note = namedLabel(QString(), QStringLiteral("noteLabel"), this);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_layout.place(m_note, {7440, 30, 7800, 540}, 9);

    // The worksheet files of the data folder.
    m_layout.place(namedLabel(QStringLiteral("問題ファイル"), QStringLiteral("fileCaption"), this),
                   {120, 690, 1380, 360}, 10);
    m_filterBox = new QLineEdit(this);
    m_filterBox->setObjectName(QStringLiteral("filterBox"));
    m_filterBox->setPlaceholderText(QStringLiteral("さがす文字"));
    // Lets eventFilter catch Enter in the box before the line edit sees it.
    m_filterBox->installEventFilter(this);
    m_layout.place(m_filterBox, {1500, 660, 2520, 420}, 10);
    m_filterButton = namedButton(QStringLiteral("絞り込み"), QStringLiteral("filterButton"), this);
    m_restoreButton = namedButton(QStringLiteral("戻す"), QStringLiteral("restoreButton"), this);
    // Both buttons share one place; render shows exactly one of them, depending on whether the
    // list is filtered.
    m_layout.place(m_filterButton, {4080, 660, 1320, 420}, 10);
    m_layout.place(m_restoreButton, {4080, 660, 1320, 420}, 10);
    connect(m_filterButton, &QPushButton::clicked, this, &KanrenMokuji::filterFiles);
    connect(m_restoreButton, &QPushButton::clicked, this, &KanrenMokuji::restoreFiles);
    m_files = list(QStringLiteral("fileList"), this);
    m_files->setToolTip(QStringLiteral("＊: 目次にある問題ファイル　Enter: レベル追加"));
    m_layout.place(m_files, {120, 1140, 5280, 4260}, 10);
    connect(m_files, &ChoiceList::chosen, this, &KanrenMokuji::chooseFile);
    // Enter: "レベル追加" of the row at the cursor.
    connect(m_files, &ChoiceList::entered, this, [this](int row) {
        if (row < 0)
            return;
        if (row != m_editor.fileRow() || m_editor.activeList() != CatalogueEditor::ListSide::Files)
            chooseFile(row);
        addLevel();
    });

    // The contents.
    m_layout.place(namedLabel(QStringLiteral("プログラム"), QStringLiteral("programCaption"), this),
                   {120, 5520, 1380, 360}, 10);
    m_programName = new QLineEdit(this);
    m_programName->setObjectName(QStringLiteral("programNameBox"));
    m_programName->setReadOnly(true);
    // Shows the current content's name only; chooseFile clears it, and addProgram and
    // chooseContent set it again.
    m_programName->setFocusPolicy(Qt::NoFocus);
    m_layout.place(m_programName, {1500, 5490, 3900, 420}, 10);
    m_programs = list(QStringLiteral("programList"), this);
    m_layout.place(m_programs, {120, 5970, 5280, 1650}, 10);
    connect(m_programs, &ChoiceList::chosen, this, &KanrenMokuji::chooseContent);
    // Enter in the program list moves on to that content's levels.
    connect(m_programs, &ChoiceList::entered, this, [this](int) { m_levels->setFocus(); });
    m_newProgram = new QLineEdit(this);
    m_newProgram->setObjectName(QStringLiteral("newProgramBox"));
    m_newProgram->setPlaceholderText(QStringLiteral("新しいプログラムの名前"));
    m_layout.place(m_newProgram, {120, 7700, 3480, 420}, 10);
    connect(m_newProgram, &QLineEdit::returnPressed, this, &KanrenMokuji::addProgram);
    auto* addProgramButton = namedButton(QStringLiteral("プログラム追加"), QStringLiteral("addProgramButton"), this);
    m_layout.place(addProgramButton, {3660, 7700, 1740, 420}, 10);
    connect(addProgramButton, &QPushButton::clicked, this, &KanrenMokuji::addProgram);

    // The current content's worksheets.
    m_layout.place(namedLabel(QStringLiteral("レベル（このプログラムの問題ファイル）"), QStringLiteral("levelCaption"), this),
                   {120, 8220, 5280, 360}, 10);
    m_levels = list(QStringLiteral("levelList"), this);
    m_layout.place(m_levels, {120, 8580, 5280, 1920}, 10);
    connect(m_levels, &ChoiceList::chosen, this, &KanrenMokuji::chooseLevel);
    connect(m_levels, &ChoiceList::entered, this, [this](int row) {
        if (row >= 0)
            chooseLevel(row);
    });
    auto* addLevelButton = namedButton(QStringLiteral("レベル追加"), QStringLiteral("addLevelButton"), this);
    auto* deleteLastButton = namedButton(QStringLiteral("最後を削除"), QStringLiteral("deleteLastButton"), this);
    m_layout.place(addLevelButton, {120, 10560, 2580, 420}, 10);
    m_layout.place(deleteLastButton, {2820, 10560, 2580, 420}, 10);
    connect(addLevelButton, &QPushButton::clicked, this, &KanrenMokuji::addLevel);
    connect(deleteLastButton, &QPushButton::clicked, this, &KanrenMokuji::deleteLast);

    auto* saveButton = namedButton(QStringLiteral("記録"), QStringLiteral("saveButton"), this);
    saveButton->setToolTip(QStringLiteral("Ctrl+S"));
    auto* backButton = namedButton(QStringLiteral("戻る"), QStringLiteral("backButton"), this);
    backButton->setToolTip(QStringLiteral("Esc"));
    m_layout.place(saveButton, {120, 11040, 2580, 420}, 11);
    m_layout.place(backButton, {2820, 11040, 2580, 420}, 11);
    connect(saveButton, &QPushButton::clicked, this, &KanrenMokuji::save);
    connect(backButton, &QPushButton::clicked, this, &KanrenMokuji::goBack);

    // The preview of the selected worksheet, with its print panel.
    m_previewArea = new QWidget(this);
    m_previewArea->setObjectName(QStringLiteral("previewArea"));
    m_previewArea->setAutoFillBackground(true);   // it covers the screen while the preview is tall
    m_layout.place(m_previewArea, {5520, 660, 9720, 10440});
    auto* previewLayout = new QVBoxLayout(m_previewArea);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    // The preview keeps a pointer to the session's roster object; activate assigns a new roster
    // into that same object, so the preview reads the current one.
    m_preview = new WorksheetPreview(&m_session.roster, m_previewArea);
    m_preview->setCommon(&m_session.config.common);
    previewLayout->addWidget(m_preview);
    // worksheetSelected also carries the file name, but only the full path reaches the preview.
    connect(this, &KanrenMokuji::worksheetSelected, m_preview,
            [this](const QString& fullPath) { m_preview->showWorksheet(fullPath); });
    connect(m_preview, &WorksheetPreview::tallChanged, this, &KanrenMokuji::placePreview);

    m_layout.place(namedLabel(QStringLiteral("↑↓: 選ぶ　Enter（ファイル一覧で）: レベル追加　Ctrl+F: 絞り込みの文字　"
                                        "Ctrl+S: 記録　Esc: 戻る"),
                         QStringLiteral("keyHelp"), this),
                   {5520, 11160, 9720, 300}, 8);

    setTabOrder(m_filterBox, m_filterButton);
    setTabOrder(m_filterButton, m_restoreButton);
    setTabOrder(m_restoreButton, m_files);
    setTabOrder(m_files, m_programs);
    setTabOrder(m_programs, m_newProgram);
    setTabOrder(m_newProgram, addProgramButton);
    setTabOrder(addProgramButton, m_levels);
    setTabOrder(m_levels, addLevelButton);
    setTabOrder(addLevelButton, deleteLastButton);
    setTabOrder(deleteLastButton, saveButton);
    setTabOrder(saveButton, backButton);

    // With this context each shortcut fires only while focus is in this screen or one of its
    // children.
    const auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { goBack(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        m_filterBox->setFocus();
        m_filterBox->selectAll();
    });
}

// apply puts the preview area back in its normal place, so a tall preview must be spread over the
// screen again after every resize.
void KanrenMokuji::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layout.apply(this);
    if (m_preview->isTall())
        placePreview();
}

void KanrenMokuji::placePreview()
{
    // A tall preview ("図を縦いっぱいに") covers the whole screen until it is pressed again.
    if (m_preview->isTall()) {
        m_previewArea->setGeometry(rect());
        // Raised so that it covers the sibling widgets placed over the same area.
        m_previewArea->raise();
    } else {
        // Restores the normal places, including the preview area's own.
        m_layout.apply(this);
    }
}

bool KanrenMokuji::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the filter box: "絞り込み", or, when the list is already filtered, the whole list
    // filtered by the new text.
    if (watched == m_filterBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // restoreFiles clears the box, so the text is saved and put back to filter the whole
            // list again; returning true keeps the line edit from handling the key.
            if (m_editor.filtered()) {
                const QString text = m_filterBox->text();
                restoreFiles();
                m_filterBox->setText(text);
            }
            filterFiles();
            m_filterBox->setFocus();
            return true;
        }
    }
    return CatalogueScreen::eventFilter(watched, event);
}

QStringList KanrenMokuji::folderNames() const
{
    return dataFolderListing(m_session.config.paths.dataFolder);
}

// Any new note resets m_savedNote, so save must set the flag after its own setNote call, not
// before.
void KanrenMokuji::setNote(const QString& text, bool problem)
{
    m_savedNote = false;
    m_note->setText(text);
    m_note->setStyleSheet(problem ? QStringLiteral("QLabel { color: #a00000; }")
                                  : QStringLiteral("QLabel { color: #006000; }"));
}

// After a change the note that the catalogue was saved is no longer true.
void KanrenMokuji::edited()
{
    // Only the saved message is cleared; a problem note stays after an edit.
    if (m_savedNote)
        setNote(QString(), false);
}

// Without a window manager the keyboard does not come back by itself when a box closes.
void KanrenMokuji::regainFocus()
{
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void KanrenMokuji::activate()
{
    QString rosterProblem;
    try {
        // On failure the assignment never happens, so the previous roster stays in place and a
        // note reports the problem.
        m_session.roster = readRoster(m_session.config.paths.rosterFile(), m_session.config.common,
                                      m_session.now().date(), &m_session.roster);
    } catch (const DataError& e) {
        rosterProblem = QStringLiteral("名簿を読めません（%1）。作った生徒の名前は「？？？」と表示します。").arg(e.text());
    }
    m_editor.setOwners(m_session.config.common.orgCode, m_session.roster);
    const CatalogueFiles files = CatalogueFiles::in(m_session.config.paths);
    m_editor.load(readCatalogueFile(files.catalogue), folderNames());
    m_filterBox->clear();
    m_programName->setText(m_editor.currentContentName());
    QStringList notes;
    if (!m_editor.loadNote().isEmpty())
        notes << m_editor.loadNote();
    if (!rosterProblem.isEmpty())
        notes << rosterProblem;
    // Any note at all, including the editor's load note, is shown as a problem.
    setNote(notes.join(u'\n'), !notes.isEmpty());
    render();
    // Focus goes to the levels when a content is current, otherwise to the file list.
    if (m_editor.currentContent() > 0)
        m_levels->setFocus();
    else
        m_files->setFocus();
    if (!m_editor.selectedFile().isEmpty())
        showSelected();
}

void KanrenMokuji::render()
{
    m_heading->setText(QStringLiteral("目次と印刷　　題名: %1").arg(m_editor.title()));
    // Contents are numbered from 1 and rows from 0, so content 1 is row 0; chooseContent adds 1
    // back.
    fill(m_programs, m_editor.programRows(), m_editor.currentContent() - 1);
    fill(m_levels, m_editor.levelRows(), m_editor.levelRow());
    fill(m_files, m_editor.fileRows(), m_editor.fileRow());
    m_filterButton->setVisible(!m_editor.filtered());
    m_restoreButton->setVisible(m_editor.filtered());
    // Colours show which list the selected worksheet came from; only the file and level lists are
    // painted.
    switch (m_editor.activeList()) {
    case CatalogueEditor::ListSide::None:
        paintList(m_files, nullptr);
        paintList(m_levels, nullptr);
        break;
    case CatalogueEditor::ListSide::Files:
        paintList(m_files, &kChosenList);
        paintList(m_levels, &kOtherList);
        break;
    case CatalogueEditor::ListSide::Levels:
        paintList(m_files, &kOtherList);
        paintList(m_levels, &kChosenList);
        break;
    }
}

void KanrenMokuji::showSelected()
{
    const QString name = m_editor.selectedFile();
    QString why;
    // When the name cannot be resolved, the note shows why and the preview keeps its last
    // worksheet.
    const std::optional<QString> path = paths::resolveInFolder(m_session.config.paths.dataFolder, name, &why);
    if (!path) {
        setNote(why, true);
        return;
    }
    emit worksheetSelected(*path, name);
}

void KanrenMokuji::chooseContent(int row)
{
    // A refused choice changes nothing on screen.
    if (!m_editor.selectContent(row + 1))
        return;
    m_programName->setText(m_editor.currentContentName());
    render();
    m_levels->setFocus();
    if (m_editor.levelRow() >= 0)
        showSelected();
}

void KanrenMokuji::chooseFile(int row)
{
    if (!m_editor.selectFileRow(row))
        return;
    m_programName->clear();
    render();
    showSelected();
}

void KanrenMokuji::chooseLevel(int row)
{
    if (!m_editor.selectLevelRow(row))
        return;
    render();
    showSelected();
}

void KanrenMokuji::filterFiles()
{
    m_editor.filter(m_filterBox->text());
    render();
}

void KanrenMokuji::restoreFiles()
{
    m_editor.rebuildFileList(folderNames());
    m_filterBox->clear();
    render();
}

// A done outcome clears the saved note. A message is shown as information when done and as a
// warning otherwise, and focus is then taken back.
void KanrenMokuji::tellOutcome(const CatalogueEditor::Outcome& outcome)
{
    if (outcome.done)
        edited();
    if (!outcome.message.isEmpty()) {
        showMessage(this, outcome.done ? MessageIcon::Information : MessageIcon::Warning, outcome.message);
        regainFocus();
    }
}

void KanrenMokuji::addProgram()
{
    const CatalogueEditor::Outcome outcome = m_editor.addContent(m_newProgram->text());
    // The box is cleared only on success, so a refused name stays available for editing.
    if (outcome.done) {
        m_newProgram->clear();
        m_programName->setText(m_editor.currentContentName());
        render();
        m_levels->setFocus();
    }
    tellOutcome(outcome);
}

// The levels of the current content that have results; nullopt (told) when the file cannot be read.
std::optional<std::set<int>> KanrenMokuji::recordedLevelsOfContent()
{
    const int content = m_editor.currentContent();
    // No current content or no results file gives an empty set, meaning no level is recorded.
    if (content < 1 || !QFileInfo::exists(m_session.config.paths.resultsFile(content)))
        return std::set<int>();
    try {
        return recordedLevels(m_session.resultsFile(content).readAll());
    } catch (const DataError& e) {
        showMessage(this, MessageIcon::Warning,
                    QStringLiteral("成績の記録を読めないため、レベルを追加しませんでした。\n\n%1").arg(e.text()));
        regainFocus();
        // nullopt, after the message, tells addLevel to add nothing.
        return std::nullopt;
    }
}

void KanrenMokuji::addLevel()
{
    const std::optional<std::set<int>> recorded = recordedLevelsOfContent();
    if (!recorded)
        return;
    CatalogueEditor::Outcome outcome;
    // When the editor finds a reusable level, the user chooses: the last choice cancels, the first
    // adds the level as it is, and any other choice adds it as new against the recorded levels.
    if (const auto reuse = m_editor.levelReuse(*recorded)) {
        const CatalogueEditor::Question question = m_editor.levelReuseQuestion(*reuse);
        const int choice = askChoice(this, question.text, question.choices);
        regainFocus();
        if (choice == question.choices.size() - 1)
            return;
        outcome = choice == 0 ? m_editor.addLevel() : m_editor.addLevelAsNew(*recorded);
    } else {
        outcome = m_editor.addLevel();
    }
    tellOutcome(outcome);
    // A refused addition leaves the lists and the preview as they were.
    if (!outcome.done)
        return;
    render();
    m_levels->setFocus();
    showSelected();
}

void KanrenMokuji::deleteLast()
{
    const CatalogueEditor::Outcome outcome = m_editor.deleteLast();
    tellOutcome(outcome);
    // Rendered even when the deletion is refused, so the lists match the editor either way.
    render();
    m_levels->setFocus();
    if (outcome.done && m_editor.levelRow() >= 0)
        showSelected();
}

QString KanrenMokuji::savedText(const QDateTime& at)
{
    // The time is shown with seconds and the backup file's name is given, so the previous
    // catalogue can be found.
    return QStringLiteral("%1に記録しました。記録する前の目次は「%2」に残してあります。")
        .arg(at.toString(QStringLiteral("H:mm:ss")), CatalogueFiles::backupName());
}

QString KanrenMokuji::changedElsewhereText(const FileStamp& now)
{
    return changedElsewhereQuestion(now, {QStringLiteral("目次"), QStringLiteral("目次"), QStringLiteral("目次ファイル")},
                                    CatalogueFiles::backupName());
}

bool KanrenMokuji::save()
{
    // When the editor reports that saving drops part of the file it could not read, the load note
    // is shown again and the user must confirm.
    if (m_editor.savingDropsUnreadPart()) {
        const bool yes = askYesNo(this, m_editor.loadNote()
                                            + QStringLiteral("\n\nこのまま記録しますか？（記録する前の目次は「%1」に残ります）")
                                                  .arg(CatalogueFiles::backupName()));
        regainFocus();
        if (!yes)
            return false;
    }
    QString error;
    const std::optional<QByteArray> bytes = m_editor.fileBytes(&error);
    if (!bytes) {
        showMessage(this, MessageIcon::Warning, error);
        regainFocus();
        return false;
    }
    const CatalogueFiles files = CatalogueFiles::in(m_session.config.paths);
    bool overwrite = false;
    // Loops only after "上書きする", retrying the same bytes with overwrite set; every other branch
    // returns.
    for (;;) {
        const CatalogueSave result = saveCatalogueFile(*bytes, files, m_editor.loadedStamp(), overwrite, m_lock);
        switch (result.status) {
        case CatalogueSave::Status::Saved: {
            // Records the new stamp so the next save compares against the file as it was just
            // written.
            m_editor.saved(result.stamp);
            render();
            setNote(savedText(m_session.now()), false);
            // Set after setNote, which resets it.
            m_savedNote = true;
            // A new content's results file, which the students could not make themselves.
            const QStringList failures = makeMissingResultsFiles(m_session.config.paths, int(m_editor.contents().size()));
            if (!failures.isEmpty()) {
                showMessage(this, MessageIcon::Warning,
                            QStringLiteral("新しい内容の成績ファイルを作れませんでした。作れるまで、その内容の生徒の成績は"
                                           "各パソコンに残ります。\n\n%1")
                                .arg(failures.join(u'\n')));
                regainFocus();
            }
            // Runs only after a successful save, since it reads the saved contents.
            offerLevelTables();
            return true;
        }
        // The first choice rereads everything through activate, the second retries with overwrite,
        // and any other choice returns without saving.
        case CatalogueSave::Status::ChangedElsewhere: {
            const int choice = askChoice(this, changedElsewhereText(result.stamp),
                                         {QStringLiteral("読み直す"), QStringLiteral("上書きする"), QStringLiteral("やめる")});
            regainFocus();
            switch (choice) {
            case 0:
                activate();
                return false;
            case 1:
                overwrite = true;
                continue;
            default:
                return false;
            }
        }
        case CatalogueSave::Status::Busy:
            showMessage(this, MessageIcon::Warning, result.error);
            regainFocus();
            return false;
        case CatalogueSave::Status::Failed:
            showMessage(this, MessageIcon::Warning,
                        QStringLiteral("目次を記録できませんでした。目次は前のままです。\n\n%1").arg(result.error));
            regainFocus();
            return false;
        }
    }
}

// A content without a level table cannot be practised: offer to write a starting table.
void KanrenMokuji::offerLevelTables()
{
    const AppPaths& paths = m_session.config.paths;
    // Missing content numbers start at 1, so content c is contents()[c - 1].
    const std::vector<int> missing = contentsWithoutLevelTable(paths, int(m_editor.contents().size()));
    if (missing.empty())
        return;
    QStringList names;
    for (const CatalogueEditor::Content& c : m_editor.contents())
        names << c.name;
    const bool yes = askYesNo(this, startingLevelTableOffer(paths, missing, names));
    regainFocus();
    if (!yes)
        return;
    QStringList failures;
    // Every missing table is attempted; the errors are collected and shown together afterwards.
    for (int c : missing) {
        QStringList files;
        for (const CatalogueEditor::Worksheet& w : m_editor.contents()[c - 1].worksheets)
            files << w.fileName;
        QString error;
        if (!createStartingLevelTable(paths, c, blankCountsOf(paths.dataFolder, files), &error))
            failures << error;
    }
    if (!failures.isEmpty()) {
        showMessage(this, MessageIcon::Warning,
                    QStringLiteral("レベル設定ファイルを作れませんでした。\n\n%1").arg(failures.join(u'\n')));
        regainFocus();
    }
}

void KanrenMokuji::goBack()
{
    if (m_editor.changed()) {
        const int choice = askChoice(this, QStringLiteral("目次を変更しましたが、まだ記録していません。"),
                                     {QStringLiteral("記録して戻る"), QStringLiteral("記録しないで戻る"),
                                      QStringLiteral("やめる")});
        regainFocus();
        // The third choice stays on the screen, and a failed save also stays; the second choice
        // goes back without saving.
        if (choice == 2 || (choice == 0 && !save()))
            return;
    }
    emit backRequested();
}

} // namespace kz
