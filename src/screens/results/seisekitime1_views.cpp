// seisekitime1: activation, the level rules on the buttons, and the building of the lists.

#include "screens/results/seisekitime1.h"

#include "screens/kit/basefrm.h"
#include "screens/kit/messages.h"
#include "screens/kit/twipslayout.h"
#include "screens/kit/session.h"
#include "screens/results/seisekitime1_column.h"
#include "results/resulttables.h"
#include "results/views.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace kz {

namespace {

int kindId(ViewKind kind)
{
    // The inverse of the button ids in buildControls: 0 for time, 1 for points, 2 for anything
    // else.
    return kind == ViewKind::Time ? 0 : kind == ViewKind::Points ? 1 : 2;
}

} // namespace

const ViewRequest& seisekitime1::request() const
{
    // The request lives in the session, so the chosen kind, list and period outlast a single
    // activation of the screen.
    return m_session.browser;
}

void seisekitime1::showActivationPanel(bool on)
{
    if (!on) {
        m_activationPanel->hide();
        return;
    }
    // The bar starts empty; buildLists later sets its range to the level count plus one.
    m_activationBar->setRange(0, 1);
    m_activationBar->setValue(0);
    m_activationPanel->showNow();
}

void seisekitime1::showViewPanel(bool on)
{
    m_viewPanel->setVisible(on);
    if (on)
        m_viewPanel->raise();
}

void seisekitime1::activate()
{
    m_keysAccepted = false;
    ++m_buildGeneration; // a list build still running belongs to the previous activation
    m_dataPanel->hide();
    showViewPanel(false);
    showActivationPanel(true);

    const QDateTime now = m_session.now();
    const LevelTable& levels = m_session.visit.levels();
    // A data error is shown and the activation goes on.
    if (const std::optional<DataError> e = m_session.recountAttempts(now))
        showDataError(this, *e);

    // The level count is clamped to 0…kMaxLevel; makeColumns keeps the columns when the count is
    // unchanged.
    const int count = qBound(0, levels.levelCount, kMaxLevel);
    makeColumns(count);
    m_layout = stripLayout(count);
    m_settingControls = true;
    m_scroll->setRange(m_layout.scrollMin, m_layout.scrollMax);
    // Another student or content starts at level 1; the same student back from a drill finds
    // the strip where it was left.
    const std::pair<int, int> owner(m_session.visit.content(), m_session.visit.student().number);
    if (owner != m_stripOwner)
        m_scroll->setValue(m_layout.scrollMin);
    m_stripOwner = owner;
    m_scroll->setVisible(m_layout.scrollBar);
    m_settingControls = false;
    // Lines are written before layoutPage, so the new title and captions are the ones sized and
    // elided.
    writeLines();
    layoutPage();

    const QStringList first = activationListCaptions();
    for (int i = 0; i < first.size(); ++i)
        m_lists->button(i + 1)->setText(first[i]);
    // Each activation starts from activationRequest for the session's grade filter, keeping only
    // the previous period.
    m_session.browser = activationRequest(m_session.gradeFilter, m_session.browser.period);
    m_settingControls = true;
    m_gradeFilter->setCurrentIndex(m_gradeFilter->findText(m_session.browser.gradeFilter));
    // Periods are 1-based and combo items 0-based: period 3 selects item 2.
    m_period->setCurrentIndex(m_session.browser.period - 1);
    m_settingControls = false;

    // Computed before the lists, because buildLists reads listShown from m_strip for each level.
    m_strip = levelRules(m_session.tables, levels, m_session.visit.student().number, m_session.visit.rights().ruleName);
    // False means a newer build took its place; this activation stops here and leaves the panel
    // and keys as they are.
    if (!buildLists(m_session.browser, m_activationBar))
        return;
    applyLevelRules();

    m_dataButton->setVisible(m_session.visit.rights().dataButton);
    m_back->setEnabled(true);
    showActivationPanel(false);
    m_keysAccepted = true;
    // Focus goes to level 1's start button, which keeps the screen's widget-context shortcuts
    // active.
    if (!m_columns.empty())
        m_columns.front()->findChild<QPushButton*>(QStringLiteral("startButton1"))->setFocus();
}

void seisekitime1::writeLines()
{
    const Session& s = m_session;
    const VisitStudent& student = s.visit.student();
    const LevelTable& levels = s.visit.levels();
    const QDateTime now = s.now();
    const HeaderLines h =
        headerLines(s.tables, s.roster, student.number, student.name, s.config.common.orgName,
                    s.catalogue.title, nameChosenMoment(s.visit.nameChosenAt(), now), now);
    m_nameLine->setText(h.nameLine);
    m_numberLine->setText(h.numberLine);
    m_title->setText(h.title);
    // Kept for layoutPage, which shrinks the title starting from this size.
    m_titlePoints = h.titlePointSize;
    m_minutesLine->setText(h.minutesLine);
    m_todayTotalLine->setText(h.todayTotalLine);
    for (LevelColumn* c : m_columns) {
        const int l = c->level();
        c->setLines(levels.level(l).name,
                    levelLines(s.tables, levels, l, student.number, s.config.common.orgCode,
                               s.roster));
    }
}

void seisekitime1::applyLevelRules()
{
    m_strip = levelRules(m_session.tables, m_session.visit.levels(), m_session.visit.student().number,
                         m_session.visit.rights().ruleName);
    for (LevelColumn* c : m_columns)
        c->setState(m_strip.levels[size_t(c->level())]);
}

void seisekitime1::setViewControlsEnabled(bool on)
{
    // While disabled, no further choice arrives from these controls until showViewControls has set
    // them to the new request.
    for (QAbstractButton* b : m_kinds->buttons())
        b->setEnabled(on);
    for (QAbstractButton* b : m_lists->buttons())
        b->setEnabled(on);
    m_period->setEnabled(on);
    m_gradeFilter->setEnabled(on);
}

void seisekitime1::showViewControls()
{
    m_settingControls = true;
    // The checks follow the session's request, which can differ from the button clicked: a list
    // chosen under personal times turns the kind to time.
    m_kinds->button(kindId(m_session.browser.kind))->setChecked(true);
    const QStringList captions = listButtonCaptions(m_session.browser.kind);
    const bool lists = m_session.browser.kind != ViewKind::PersonalTimes;
    for (int i = 1; i <= 3; ++i) {
        // value() gives an empty caption where fewer than three are listed; under personal times
        // the list buttons are hidden.
        m_lists->button(i)->setText(captions.value(i - 1));
        m_lists->button(i)->setVisible(lists);
    }
    m_lists->button(int(m_session.browser.list))->setChecked(true);
    m_settingControls = false;
}

std::vector<int> seisekitime1::fillOrder() const
{
    // The columns in sight first, so that the first rows show at once; then the others.
    std::vector<int> order;
    const int count = levelCount();
    // Example: with the scroll bar at 3 and 12 levels the order is 3 to 7, then 1, 2 and 8 to 12;
    // without a scroll bar every level is in sight, in order.
    const int first = m_layout.scrollBar ? m_scroll->value() : 1;
    const int inSight = m_layout.scrollBar ? 5 : count;
    for (int l = first; l <= count && l < first + inSight; ++l)
        order.push_back(l);
    for (int l = 1; l <= count; ++l)
        if (l < first || l >= first + inSight)
            order.push_back(l);
    return order;
}

bool seisekitime1::buildLists(const ViewRequest& request, QProgressBar* bar)
{
    // Each build takes a new generation; any later build, activation or drill start raises the
    // counter, and each check below ends this build once it has.
    const quint64 generation = ++m_buildGeneration;
    m_building = true;
    setViewControlsEnabled(false);
    m_period->hide();
    m_graph->hide();
    m_print->hide();
    // Lists are hidden and emptied first so that no rows of the previous view remain during the
    // build.
    for (LevelColumn* c : m_columns) {
        c->setListShown(false);
        c->resetForView(); // 回数など表示
    }
    m_columnHeader->setText(columnHeader(request));
    const int count = levelCount();
    // One step for reading and building the view and one per column: 12 levels give a range of 0
    // to 13.
    bar->setRange(0, count + 1);
    bar->setValue(0);
    // During an activation the whole screen waits; a view switch lets the student go on using it.
    const auto events = bar == m_activationBar ? QEventLoop::ExcludeUserInputEvents
                                               : QEventLoop::AllEvents;
    // Lets the panel paint before the read; when all events are allowed, a start click here can
    // already end this build.
    QCoreApplication::processEvents(events);
    if (generation != m_buildGeneration)
        return false;

    const QDateTime now = m_session.now();
    std::vector<NumberedRecord> records;
    // The results file is read only when the request needs past records; on a data error the
    // message is shown and the build goes on with no records.
    if (const qint64 needed = recordsNeeded(request); needed > 0) {
        try {
            records = m_session.resultsFile().readLast(needed);
        } catch (const DataError& e) {
            showDataError(this, e);
        }
        if (generation != m_buildGeneration)
            return false;
    }
    const int student = m_session.visit.student().number;
    const ViewInputs in{m_session.tables, m_session.roster, m_session.visit.levels(), student};
    BrowserView view = buildView(request, in, records, now);
    bar->setValue(1);

    for (int l : fillOrder()) {
        LevelColumn* c = m_columns[size_t(l - 1)];
        // view.lists is indexed by level number; a level without an entry keeps its emptied list.
        if (size_t(l) < view.lists.size())
            c->setRows(std::move(view.lists[size_t(l)]), student);
        c->setListShown(m_strip.levels.size() > size_t(l) && m_strip.levels[size_t(l)].listShown);
        bar->setValue(bar->value() + 1);
        // Events are processed after each column, so rows appear column by column and the bar
        // advances.
        QCoreApplication::processEvents(events);
        if (generation != m_buildGeneration)
            return false;
    }
    // 成績リスト色表示: the lists take no selection, so none is left selected.
    m_columnHeader->setText(view.columnHeader);
    m_period->setVisible(view.periodSelectorShown);
    m_graph->setVisible(view.graphButtonShown);
    // Printing needs both a graph view and the visit's graphPrint right.
    m_print->setVisible(view.graphButtonShown && m_session.visit.rights().graphPrint);
    showViewControls();
    setViewControlsEnabled(true);
    m_building = false;
    return true;
}

void seisekitime1::switchView(const ViewRequest& request)
{
    // Stored before the build, so a newer choice made during it starts from this request.
    m_session.browser = request;
    m_dataPanel->hide();
    // Back stays off during a switch; goBack and handleKey both check it, so neither a click nor a
    // key leaves mid-build.
    m_back->setEnabled(false);
    showViewPanel(true);
    if (!buildLists(request, m_viewBar))
        return;
    applyLevelRules();
    m_back->setEnabled(true);
    showViewPanel(false);
}

void seisekitime1::chooseKind(ViewKind kind)
{
    ViewRequest next = m_session.browser;
    next.kind = kind;
    switchView(next);
}

void seisekitime1::chooseList(int list)
{
    if (list < 1 || list > 3)
        return;
    ViewRequest next = m_session.browser;
    if (next.kind == ViewKind::PersonalTimes)
        next.kind = ViewKind::Time;
    next.list = ListChoice(list);
    switchView(next);
}

void seisekitime1::choosePeriod(int item)
{
    if (m_settingControls || item < 0 || item > 4)
        return;
    ViewRequest next = m_session.browser;
    // Item 0 to 4 gives period 1 to 5; outside a period view the period is only stored, for the
    // next period view built.
    next.period = item + 1;
    if (isPeriodView(next))
        switchView(next);
    else
        m_session.browser = next;
}

void seisekitime1::chooseGradeFilter(const QString& filter)
{
    if (m_settingControls)
        return;
    // Sets the combo to the filter under the guard, for calls that do not come from the combo
    // itself.
    m_settingControls = true;
    m_gradeFilter->setCurrentIndex(m_gradeFilter->findText(filter));
    m_settingControls = false;
    switchView(afterGradeFilterChange(m_session.browser, filter));
    // Focus goes back to level 1's start button, which the combo had taken.
    if (!m_columns.empty())
        m_columns.front()->findChild<QPushButton*>(QStringLiteral("startButton1"))->setFocus();
}

void seisekitime1::startLevel(int level, bool practice)
{
    // No start while the screen activates or the data panel is open.
    if (m_activationPanel->isVisible() || m_dataPanel->isVisible())
        return;
    if (level < 1 || level > levelCount())
        return;
    if (practice ? !m_strip.mayPractise(level) : !m_strip.mayStart(level))
        return;
    // A list still being built is not needed while the drill runs.
    const bool wasBuilding = m_building;
    // Raising the generation ends a running build at its next check.
    ++m_buildGeneration;
    m_building = false;
    const bool keys = m_keysAccepted;
    m_keysAccepted = false;
    showViewPanel(false);
    showActivationPanel(true);
    // Level and practice are set on the visit before drillRequested is emitted.
    m_session.visit.chooseLevel(level, practice);
    emit drillRequested();
    // When the drill could not open, this screen stays in use.
    if (isVisible() && m_activationPanel->isVisible()) {
        showActivationPanel(false);
        setViewControlsEnabled(true);
        m_back->setEnabled(true);
        m_keysAccepted = keys;
        if (wasBuilding)
            switchView(m_session.browser);
    }
}

void seisekitime1::goBack()
{
    if (!m_back->isEnabled() || m_activationPanel->isVisible())
        return;
    m_keysAccepted = false;
    m_dataPanel->hide();
    showActivationPanel(true);
    emit backRequested();
    // The same check as in startLevel: if the screen still shows with its panel, going back did
    // not happen and keys are accepted again.
    if (isVisible() && m_activationPanel->isVisible()) {
        showActivationPanel(false);
        m_keysAccepted = true;
    }
}

} // namespace kz
