/*
 * Runs the selection screen as two stacked layers: a content panel that covers the name page until
 * a content has been opened, and the name page that lists the roster for that content.
 * openSelectionScreen reads the catalogue and fills the content list. chooseContent opens the
 * picked content through the session's visit and then calls activate. activate resets the controls
 * and rebuilds the name list from the roster and results, and confirmName hands the chosen student
 * to the visit. The flag m_settingControls silences the list, radio and combo handlers while code
 * changes those controls, and m_busy stops a rebuild or confirmation from starting inside another.
 */
#include "screens/roster/namesel.h"

#include "screens/kit/widgets.h"
#include "screens/kit/messages.h"
#include "config/version.h"
#include "results/viewslevels.h"
#include "screens/kit/basefrm.h"
#include "screens/kit/session.h"
#include "screens/kit/teachersignin.h"
#include "fieldfile/dates.h"
#include "fieldfile/text.h"
#include "results/resulttables.h"
#include "platform/cueplayer.h"
#include "worksheet/levels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStringListModel>
#include <QTimer>

namespace kz {

namespace {


// Half-width blanks take one column and full-width characters two in this font, which keeps the
// figure columns of the name list under each other.
QFont listFont()
{
    QFont f(QStringLiteral("IPAGothic"));
    // With the Monospace style hint, Qt falls back to a fixed-pitch family when the named font is
    // not installed, so the columns still line up.
    f.setStyleHint(QFont::Monospace);
    return f;
}

} // namespace

QString namesel::noWorksheetsText(const QString& caption)
{
    // chooseContent passes the picked content's name as the caption.
    return QStringLiteral("まだ") + caption + QStringLiteral("の問題がありません。他の項目を選びなさい");
}

namesel::namesel(Session& session, QWidget* parent)
    : SelectionScreen(parent), m_session(session),
      m_askPasscode([](QWidget* w, const QString& programFolder) {
          return askTeacherPasscode(w, programFolder);
      })
{
    setObjectName(QStringLiteral("namesel"));
    setWindowTitle(QStringLiteral("関連図"));
    fillBackground(this, qtColour(session.launch.seasonColour));

    // The page and the content panel share the same page-sized rectangle. The panel is created
    // later, so it sits above the page until one of them is hidden.
    const QRect page(0, 0, twips::PageWidth, twips::PageHeight);
    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("namePage"));
    m_layout.place(m_page, page);
    m_contentPanel = new QWidget(this);
    m_contentPanel->setObjectName(QStringLiteral("contentPanel"));
    m_contentPanel->setAutoFillBackground(true);
    m_layout.place(m_contentPanel, page);
    // Both builders parent their widgets to m_page and m_contentPanel, so these must exist first.
    buildNamePage();
    buildContentPanel();

    m_versionLabel = new QLabel(programVersionText(), this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_versionLabel->setCursor(Qt::PointingHandCursor);
    // eventFilter turns a release on this label into versionRequested.
    m_versionLabel->installEventFilter(this);
    m_layout.place(m_versionLabel, {12960, 11100, 2160, 300}, 8);

    // Created after the page and the panel, so the waiting panel stacks above both.
    m_waiting = new WaitingPanel(QStringLiteral("waitingPanel"), waitingText(), false, this);
    m_layout.place(m_waiting, {4080, 4800, 7200, 1440});
    // The caption rectangle starts at 0,0 with the panel's own size, so it fills the waiting
    // panel.
    m_layout.place(m_waiting->caption(), {0, 0, 7200, 1440}, 20);

    auto* one = new QShortcut(QKeySequence(Qt::Key_1), this);
    // WidgetWithChildrenShortcut keeps the key active only while the focus is inside this screen.
    one->setContext(Qt::WidgetWithChildrenShortcut);
    connect(one, &QShortcut::activated, this, [this] {
        // confirmName hides the O.K. button while it runs, so "1" does nothing during a
        // confirmation.
        if (m_nameOk->isVisible())
            confirmName();
    });
    auto* zero = new QShortcut(QKeySequence(Qt::Key_0), this);
    zero->setContext(Qt::WidgetWithChildrenShortcut);
    connect(zero, &QShortcut::activated, this, [this] {
        // The button belongs to the name page, so "0" only works while the page is shown, not on
        // the content panel.
        if (m_launcherZero->isVisible())
            emit launcherRequested();
    });

    // resizeEvent reapplies the twips layout, so every widget gets its geometry for this size.
    resize(1024, 768);
    // Runs last because it fills widgets that both builders create.
    openSelectionScreen();
}

namesel::~namesel() = default;

void namesel::buildContentPanel()
{
    QWidget* p = m_contentPanel;
    m_catalogueTitle = new QLabel(p);
    m_catalogueTitle->setObjectName(QStringLiteral("catalogueTitle"));
    m_catalogueTitle->setAlignment(Qt::AlignCenter);
    m_layout.place(m_catalogueTitle, {240, 240, 14880, 900}, 32);

    m_prompt = new QLabel(promptText(), p);
    m_prompt->setObjectName(QStringLiteral("promptLabel"));
    m_prompt->setAlignment(Qt::AlignCenter);
    m_layout.place(m_prompt, {240, 1260, 14880, 720}, 22);

    m_contentList = new QListWidget(p);
    m_contentList->setObjectName(QStringLiteral("contentList"));
    // eventFilter turns Enter on this list into chooseContent.
    m_contentList->installEventFilter(this);
    m_layout.place(m_contentList, {2400, 2160, 10560, 7440}, 20);
    // Selecting by mouse or keys chooses; taking the focus only marks a row as current.
    connect(m_contentList, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_contentList->selectedItems();
        if (!chosen.isEmpty())
            onContentClicked(m_contentList->row(chosen.first()));
    });
    // A click on the row that is already selected changes no selection, so this still records the
    // pick.
    connect(m_contentList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { onContentClicked(m_contentList->row(item)); });
    connect(m_contentList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        onContentClicked(m_contentList->row(item));
        // The double-clicked row is recorded first, so chooseContent works on that row and not on
        // an older pick.
        chooseContent();
    });

    m_contentOk = new QPushButton(QStringLiteral("O.K."), p);
    m_contentOk->setObjectName(QStringLiteral("contentOkButton"));
    m_layout.place(m_contentOk, {2400, 9900, 3600, 960}, 24);
    connect(m_contentOk, &QPushButton::clicked, this, [this] { chooseContent(); });

    auto* print = new QPushButton(QStringLiteral("印刷へ"), p);
    print->setObjectName(QStringLiteral("printButton"));
    m_layout.place(print, {6600, 9900, 2640, 960}, 16);
    // Print and the launcher only emit signals; this screen leaves handling them to the receivers.
    connect(print, &QPushButton::clicked, this, &namesel::catalogueRequested);

    auto* leave = new QPushButton(QStringLiteral("プログラムメニューへ"), p);
    leave->setObjectName(QStringLiteral("launcherButton"));
    // Wide enough for its ten characters with room on both sides, also at 1024 × 768.
    m_layout.place(leave, {9480, 9900, 3480, 960}, 14);
    connect(leave, &QPushButton::clicked, this, &namesel::launcherRequested);
}

void namesel::buildNamePage()
{
    QWidget* p = m_page;
    m_contentTitle = new QLabel(chooseContentTitle(), p);
    m_contentTitle->setObjectName(QStringLiteral("contentTitle"));
    m_contentTitle->setAlignment(Qt::AlignCenter);
    m_layout.place(m_contentTitle, {240, 120, 14880, 1200}, 48);

    m_nameModel = new QStringListModel(this);
    m_nameView = new QListView(p);
    m_nameView->setObjectName(QStringLiteral("nameList"));
    m_nameView->setModel(m_nameModel);
    // All rows share one height, so the view does not measure each line when the list is refilled.
    m_nameView->setUniformItemSizes(true);
    m_nameView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_nameView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_nameView->setFont(listFont());
    // eventFilter confirms the name on Enter, Return or Space in this view.
    m_nameView->installEventFilter(this);
    m_layout.place(m_nameView, {240, 1440, 8640, 9480}, 15);
    connect(m_nameView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Keyboard moves update the labels. The guard skips the index that rebuildNameList
                // sets to row 0, so a rebuild never picks the first student by itself.
                if (!m_settingControls && current.isValid())
                    onNameClicked(current.row());
            });
    // Clicking the current row again changes no current index, so this handler still picks it.
    connect(m_nameView, &QListView::clicked, this,
            [this](const QModelIndex& i) { onNameClicked(i.row()); });
    connect(m_nameView, &QListView::doubleClicked, this,
            [this](const QModelIndex& i) { onNameDoubleClicked(i.row()); });

    m_nameLabel = new QLabel(NameList::noNameLabel(), p);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid gray; }"));
    m_layout.place(m_nameLabel, {9120, 1440, 6000, 900}, 24);

    m_numberLabel = new QLabel(p);
    m_numberLabel->setObjectName(QStringLiteral("numberLabel"));
    m_layout.place(m_numberLabel, {9120, 2460, 2400, 480}, 12);

    m_nameOk = new QPushButton(QStringLiteral("O.K."), p);
    m_nameOk->setObjectName(QStringLiteral("nameOkButton"));
    m_layout.place(m_nameOk, {11760, 2460, 3360, 1080}, 24);
    connect(m_nameOk, &QPushButton::clicked, this, &namesel::confirmName);

    auto* hint = new QLabel(QStringLiteral("名前を選んで「O.K.」か「1」"), p);
    hint->setObjectName(QStringLiteral("okHint"));
    m_layout.place(hint, {9120, 3600, 6000, 420}, 11);

    m_modes = new QButtonGroup(this);
    const QStringList captions = displayModeCaptions();
    // Button ids equal the display modes 1 to 4. Each button sits 540 twips below the last, so
    // mode 3 is at 4200 + 2 × 540 = 5280.
    for (int mode = 1; mode <= 4; ++mode) {
        auto* b = new QRadioButton(captions[mode - 1], p);
        b->setObjectName(QStringLiteral("displayMode%1").arg(mode));
        m_modes->addButton(b, mode);
        m_layout.place(b, {9120, 4200 + (mode - 1) * 540, 6000, 480}, 14);
    }
    // m_displayMode must be within 1 to 4, or button() finds no button to check.
    m_modes->button(m_displayMode)->setChecked(true);
    connect(m_modes, &QButtonGroup::idClicked, this, &namesel::setDisplayMode);

    auto* gradeCaption = new QLabel(QStringLiteral("学年"), p);
    m_layout.place(gradeCaption, {9120, 6540, 1200, 540}, 14);
    m_gradeFilter = new QComboBox(p);
    m_gradeFilter->setObjectName(QStringLiteral("gradeFilter"));
    m_layout.place(m_gradeFilter, {10320, 6540, 3000, 540}, 14);
    connect(m_gradeFilter, &QComboBox::currentTextChanged, this, [this](const QString& f) {
        // activate fills and resets this combo with the guard set, so those changes start no
        // rebuild.
        if (!m_settingControls)
            setGradeFilter(f);
    });

    auto* change = new QPushButton(QStringLiteral("実施内容の変更"), p);
    change->setObjectName(QStringLiteral("changeContentButton"));
    m_layout.place(change, {9120, 7620, 6000, 840}, 16);
    // Goes back to the content list without closing the open content.
    connect(change, &QPushButton::clicked, this, &namesel::showContentPanel);

    m_launcherZero = new QPushButton(QStringLiteral("ﾌﾟﾟﾛｸﾞﾗﾑメニューへ(0)"), p);
    m_launcherZero->setObjectName(QStringLiteral("launcherButton0"));
    m_layout.place(m_launcherZero, {9120, 8760, 6000, 840}, 16);
    connect(m_launcherZero, &QPushButton::clicked, this, &namesel::launcherRequested);
}

void namesel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Widget geometries are worked out again from their twips rectangles for the new size.
    m_layout.apply(this);
}

void namesel::openSelectionScreen()
{
    // The catalogue is read again on each call, so the list shows the files as they are now.
    m_session.catalogue = readCatalogueForSelection(m_session.config.paths);
    const Catalogue& cat = m_session.catalogue;
    m_catalogueTitle->setText(cat.title);
    m_contentTitle->setText(chooseContentTitle());
    // Clearing and refilling the list can emit selection signals. onContentClicked ignores them
    // while this flag is set.
    m_settingControls = true;
    m_contentList->clear();
    for (const CatalogueContent& c : cat.contents)
        m_contentList->addItem(c.name);
    m_contentList->setCurrentRow(-1);
    m_settingControls = false;
    // A partly unreadable catalogue is reported, but the contents it did read stay usable.
    if (!cat.problems.empty())
        showMessage(this, MessageIcon::Warning,
                    QStringLiteral("目次の一部を読めませんでした。先生に知らせてください。\n\n")
                        + problemLines(cat.problems));
    m_session.visit.keepWithin(cat);
    // As in activate, content 0 means no content is open, so the panel is shown.
    if (m_session.visit.content() == 0)
        showContentPanel();
    else
        activate();
}

void namesel::reopenWithoutContent()
{
    // Closing the content and clearing the pick and prompt comes first, so the reload starts from
    // an empty choice.
    m_session.visit.closeContent();
    m_picked = 0;
    m_prompt->setText(promptText());
    openSelectionScreen();
}

void namesel::showContentPanel()
{
    showWaiting(false);
    m_page->hide();
    m_contentPanel->show();
    // The panel is raised above the page, and the version label above the panel, so the label
    // stays clickable.
    m_contentPanel->raise();
    m_versionLabel->raise();
    // Undoes the disabling left by a refusal or an earlier choice.
    m_contentOk->setEnabled(true);
    m_contentList->setEnabled(true);
    m_contentList->setCurrentRow(-1);
    // Clearing the selection lets the next pick of any row, even the same one, emit
    // itemSelectionChanged again.
    m_contentList->clearSelection();
    m_contentList->setFocus();
}

void namesel::onContentClicked(int row)
{
    // The row is 0-based and must fall inside the catalogue's contents.
    if (m_settingControls || row < 0 || row >= m_session.catalogue.contents.size())
        return;
    // Stored 1-based, so row 2 gives m_picked 3 and 0 stays free to mean none.
    m_picked = row + 1;
    m_prompt->setText(m_session.catalogue.contents[row].name);
}

void namesel::finishContentRefusal()
{
    m_contentOk->setEnabled(true);
    m_contentList->setEnabled(true);
    showWaiting(false);
    m_contentList->setCurrentRow(-1);
    m_contentList->clearSelection();
    // With the pick cleared, O.K. refuses again until a new row is chosen.
    m_picked = 0;
}

// "O.K." on the content panel and a double click on a content: both load the level table, derive
// the levels and open the name list, and both refuse a content that has no worksheets.
void namesel::chooseContent()
{
    // Ignored while a name-list rebuild or name confirmation holds m_busy.
    if (m_busy)
        return;
    // Disabled at once, so a second O.K. cannot start while the content is opening.
    m_contentOk->setEnabled(false);
    showWaiting(true);
    // With no pick, or one outside the catalogue, the panel is simply reset with no message.
    if (m_picked < 1 || m_picked > m_session.catalogue.contents.size()) {
        finishContentRefusal();
        return;
    }
    Visit::Opening opening;
    try {
        // openContent takes the 1-based pick, matching m_picked.
        opening = m_session.visit.openContent(m_session.config.paths, m_session.catalogue, m_picked);
    } catch (const DataError& e) {
        // This content cannot be practised; the others stay usable.
        showError(e);
        finishContentRefusal();
        return;
    }
    // The reader of this message is often the teacher: it names the missing file.
    if (opening == Visit::Opening::NoLevelTable) {
        // The list stays disabled while the message is up, so no new pick starts before the
        // refusal resets the panel.
        m_contentList->setEnabled(false);
        showMessage(this, MessageIcon::Warning,
                    missingLevelTableText(m_session.config.paths, m_session.catalogue.contents[m_picked - 1].name,
                                          m_picked));
        finishContentRefusal();
        return;
    }
    // A content without worksheets has no level to open, whichever way it was confirmed.
    if (opening == Visit::Opening::NoWorksheets) {
        m_contentList->setEnabled(false);
        showMessage(this, MessageIcon::Information,
                    noWorksheetsText(m_session.catalogue.contents[m_picked - 1].name));
        finishContentRefusal();
        return;
    }
    // The pick is used up. Returning to the panel later needs a fresh choice.
    m_picked = 0;
    m_contentTitle->setText(m_session.visit.contentCaption());
    m_contentPanel->hide();
    activate();
    // Resets the prompt here because the panel is hidden from now on, ready for the next time it
    // is shown.
    m_prompt->setText(promptText());
}

void namesel::activate()
{
    // With no content open there is no name list to build, so the panel is shown instead.
    if (m_session.visit.content() == 0) {
        showContentPanel();
        return;
    }
    m_contentList->setCurrentRow(-1);
    m_contentList->clearSelection();
    m_contentPanel->hide();
    m_page->show();
    m_versionLabel->raise();
    m_contentTitle->setText(m_session.visit.contentCaption());
    // rebuildNameList sees the waiting panel visible and leaves it up; it is hidden further down,
    // once the labels are reset.
    showWaiting(true);

    m_settingControls = true;
    // Each activation starts again in the today-and-total points mode, whatever mode was chosen
    // last time.
    m_displayMode = namemode::PointsTodayTotal;
    m_modes->button(m_displayMode)->setChecked(true);
    // The grade items are added only on the first activation and then reused.
    if (m_gradeFilter->count() == 0)
        m_gradeFilter->addItems(gradeFilterItems());
    m_gradeFilter->setCurrentIndex(0);
    // The session's filter is set before the rebuild, which reads it.
    m_session.gradeFilter = m_gradeFilter->currentText();
    m_settingControls = false;
    rebuildNameList();

    m_nameLabel->setText(NameList::noNameLabel());
    m_numberLabel->clear();
    // The rebuilt list may order the students differently, so any earlier pick is dropped.
    m_pickedStudent = 0;
    // Shows the button again after a confirmation has hidden it.
    m_nameOk->show();
    showWaiting(false);
    m_nameView->setFocus();
}

void namesel::rebuildNameList()
{
    // A second rebuild asked for while one runs is dropped, not queued.
    if (m_busy)
        return;
    m_busy = true;
    // When a caller such as activate has already shown the waiting panel, it stays up at the end
    // for that caller to hide.
    const bool waiting = m_waiting->isVisible();
    showWaiting(true);
    // One time stamp serves both the roster date and the recount, so both see the same day.
    const QDateTime now = m_session.now();
    try {
        m_session.roster = readRoster(m_session.config.paths.rosterFile(), m_session.config.common,
                                      now.date(), &m_session.roster);
        showRosterProblems();
    } catch (const DataError& e) {
        // After a read error the list is built from an empty roster, so it shows no names.
        m_session.roster = Roster();
        showError(e);
    }
    // A recount error is only reported; the list is still built.
    if (const std::optional<DataError> e = m_session.recountAttempts(now))
        showError(*e);
    m_list = 名簿表示(m_session.roster, m_session.tables, m_displayMode, m_session.gradeFilter);

    m_settingControls = true;
    m_nameModel->setStringList(m_list.lines);
    // Puts the cursor on the first line. The guard stops that from counting as a pick.
    m_nameView->setCurrentIndex(m_nameModel->index(0));
    m_settingControls = false;
    if (!waiting)
        showWaiting(false);
    m_busy = false;
}

void namesel::showRosterProblems()
{
    const QString text = m_session.rosterNotices.takeSkippedEntries(m_session.roster);
    // An empty text means there is nothing to report, and no message is shown.
    if (!text.isEmpty())
        showMessage(this, MessageIcon::Warning, text);
}

void namesel::setDisplayMode(int mode)
{
    // Only the ids of the four radio buttons are accepted.
    if (mode < 1 || mode > 4)
        return;
    m_displayMode = mode;
    m_settingControls = true;
    // Keeps the radio buttons in step when the mode is set from code and not by a click.
    m_modes->button(mode)->setChecked(true);
    m_settingControls = false;
    rebuildNameList();
}

void namesel::setGradeFilter(const QString& filter)
{
    const int index = m_gradeFilter->findText(filter);
    // A filter that is not one of the combo's items is ignored.
    if (index < 0)
        return;
    m_settingControls = true;
    // The guard stops this change from re-entering through currentTextChanged.
    m_gradeFilter->setCurrentIndex(index);
    m_settingControls = false;
    m_session.gradeFilter = filter;
    rebuildNameList();
    m_nameView->setFocus();
}

void namesel::onNameClicked(int line)
{
    m_nameLabel->setText(m_list.nameLabelOnClick(line));
    m_numberLabel->setText(m_list.numberLabel(line));
    // The labels and the student number all come from m_list for the same line. A line without a
    // student gives 0, which confirmName refuses.
    m_pickedStudent = m_list.studentNumberAt(line);
}

void namesel::onNameDoubleClicked(int line)
{
    onNameClicked(line);
    // Replaces the label that onNameClicked set with the double-click text.
    m_nameLabel->setText(m_list.nameLabelOnDoubleClick(line));
    confirmName();
}

void namesel::playNoNameCue()
{
    const SoundOutcome outcome = m_session.cues.playCue(cue::NoNameChosen);
    if (outcome.endProgram) {
        showMessage(this, MessageIcon::Critical, outcome.message, outcome.title);
        // Asks the event loop to end with code 1 after the message is closed.
        QCoreApplication::exit(1);
    }
}

void namesel::confirmName()
{
    // A hidden O.K. means a confirmation is already running or done, so keys and double clicks are
    // ignored as well.
    if (m_busy || !m_nameOk->isVisible())
        return;
    const int number = m_pickedStudent;
    // Number 0, or a number the roster no longer holds after a rebuild, only plays the no-name
    // cue.
    if (number == 0 || !m_session.roster.knows(number)) {
        playNoNameCue();
        return;
    }
    m_busy = true;
    // Taken before any passcode dialog, so the time of choice does not include the time spent
    // typing.
    const int chosenAt = dates::secondsSinceMidnight(m_session.now().time());
    const VisitStudent student{number, m_session.roster.rosterName(number),
                               m_session.roster.rosterGradeLabel(number)};
    m_nameOk->hide();
    showWaiting(true);
    TeacherSignIn signIn = TeacherSignIn::WithoutRights;
    // The passcode is asked only when needsTeacherPasscode says so for the name; other names sign
    // in without rights.
    if (needsTeacherPasscode(student.name))
        signIn = m_askPasscode(this, m_session.config.paths.appFolder);
    // A refused passcode restores the name page exactly as it was before the O.K.
    if (signIn == TeacherSignIn::Refused) {
        m_nameOk->show();
        showWaiting(false);
        m_busy = false;
        m_nameView->setFocus();
        return;
    }
    // The last argument tells the visit whether a teacher signed in.
    m_session.visit.confirmStudent(student, chosenAt, signIn == TeacherSignIn::SignedIn);
    if (signIn == TeacherSignIn::SignedIn) {
        // Empty notices are skipped; each one is shown with its own kind of box.
        const QString notice = m_session.levelNotices.take(m_session.visit.levels());
        if (!notice.isEmpty())
            showNotice(this, notice);
        // Only a teacher is told of numbers that several students share: the notice names them.
        const QString shared = m_session.rosterNotices.takeSharedNumbers(m_session.roster);
        if (!shared.isEmpty())
            showMessage(this, MessageIcon::Warning, shared);
    }
    // The O.K. button stays hidden after the signal is emitted; the next activate shows it again.
    m_busy = false;
    emit nameConfirmed();
}

void namesel::showWaiting(bool on)
{
    if (!on) {
        m_waiting->hide();
        return;
    }
    // Hiding is a plain hide, while showing goes through the panel's own showNow.
    m_waiting->showNow();
}

void namesel::showError(const DataError& e)
{
    showDataError(this, e);
}

bool namesel::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the release, so the label does nothing else with it.
    if (watched == m_versionLabel && event->type() == QEvent::MouseButtonRelease) {
        emit versionRequested();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_nameView && (enter || key == Qt::Key_Space)) {
            confirmName();
            // The key is consumed, so the list view does not also act on Enter or Space.
            return true;
        }
        // Only Enter and Return choose a content. Space is left to the list to select the current
        // row.
        if (watched == m_contentList && enter) {
            chooseContent();
            return true;
        }
    }
    // All other events go on to the normal handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace kz
