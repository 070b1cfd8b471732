/*
 * Draws the results graphs for the chosen and selected students and levels, and pages through and
 * prints them. open() resets the lists and state and draws at once. draw() and print() both go
 * through computeRuns, which reads the results file once and builds one GraphStudentRun per
 * student. takeRuns then flattens the runs' pages into m_screens and shows the last screen, and
 * showScreen moves between the screens with the arrow buttons and PageUp/PageDown. m_busy turns
 * away clicks while reading or printing, and m_selecting keeps the list signals from redrawing
 * while open() sets the selections.
 */
#include "screens/results/graphpanel.h"

#include "paint/graphband.h"
#include "results/views.h"
#include "screens/kit/widgets.h"
#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "screens/results/graphprint.h"
#include "screens/results/graphsurface.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

namespace kz {

namespace {

const QColor kBackground(236, 242, 252);

// Every button on the panel is made through this helper, so each one takes Enter when it has the
// keyboard.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    QPushButton* b = namedButton(caption, name, parent);
    b->setAutoDefault(true); // Enter presses the button that has the keyboard
    return b;
}

} // namespace

GraphPanel::GraphPanel(Session& session, QWidget* parent) : GraphScreen(parent), m_session(session)
{
    setObjectName(QStringLiteral("graphPanel"));
    setWindowTitle(QStringLiteral("関連図　成績グラフ"));
    fillBackground(this, kBackground);

    // The surface fills the left part, up to 11280 twips across. The controls form a column
    // starting at 11400.
    m_surface = new GraphSurface(this);
    m_placed.place(m_surface, {120, 120, 11160, 11280});
    buildLists();
    buildButtons();
    buildKeys();
    resize(1024, 768);
}

GraphPanel::~GraphPanel() = default;

void GraphPanel::buildLists()
{
    m_levelsCaption = new QLabel(QStringLiteral("レベル（いくつでも選べます）"), this);
    m_levelsCaption->setObjectName(QStringLiteral("graphLevelsCaption"));
    m_placed.place(m_levelsCaption, {11400, 120, 3840, 320}, 9);
    m_levels = new QListWidget(this);
    m_levels->setObjectName(QStringLiteral("graphLevelList"));
    m_levels->setSelectionMode(QAbstractItemView::MultiSelection);
    m_placed.place(m_levels, {11400, 460, 3840, 3400}, 11);
    // Each selection change the user makes redraws at once; changes made by open() or while the
    // panel is hidden do not.
    connect(m_levels, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_selecting && isVisible())
            draw();
    });

    m_showOthers = button(QStringLiteral("他の人のデータを見る"), QStringLiteral("showOthersButton"), this);
    m_placed.place(m_showOthers, {11400, 3980, 3840, 560}, 11);
    connect(m_showOthers, &QPushButton::clicked, this, &GraphPanel::showOthers);

    m_others = new QListWidget(this);
    m_others->setObjectName(QStringLiteral("otherStudentsList"));
    m_others->setSelectionMode(QAbstractItemView::MultiSelection);
    // The rows are padded names: a fixed-width font keeps the numbers in a column.
    QFont fixed = m_others->font();
    // The list takes its font families from the graph's own font and keeps its own size.
    fixed.setFamilies(graphFont(GraphStyle(), 1).families());
    m_others->setFont(fixed);
    m_others->hide();
    // Lies in the same place as the "show others" button but reaches further down. Only one of the
    // two is shown at a time.
    m_placed.place(m_others, {11400, 3980, 3840, 4560}, 8.5);
    connect(m_others, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_selecting && isVisible())
            draw();
    });
}

void GraphPanel::buildButtons()
{
    m_previous = button(QStringLiteral("◀"), QStringLiteral("previousScreenButton"), this);
    m_previous->setToolTip(QStringLiteral("前の画面（PageUp）"));
    m_placed.place(m_previous, {11400, 8700, 760, 480}, 11);
    connect(m_previous, &QPushButton::clicked, this, &GraphPanel::showPreviousScreen);
    m_pageLine = new QLabel(this);
    m_pageLine->setObjectName(QStringLiteral("screenLine"));
    m_pageLine->setAlignment(Qt::AlignCenter);
    m_placed.place(m_pageLine, {12160, 8700, 2320, 480}, 11);
    m_next = button(QStringLiteral("▶"), QStringLiteral("nextScreenButton"), this);
    m_next->setToolTip(QStringLiteral("次の画面（PageDown）"));
    m_placed.place(m_next, {14480, 8700, 760, 480}, 11);
    connect(m_next, &QPushButton::clicked, this, &GraphPanel::showNextScreen);

    m_show = button(QStringLiteral("表示"), QStringLiteral("graphShowButton"), this);
    m_placed.place(m_show, {11400, 9400, 1200, 700}, 12);
    connect(m_show, &QPushButton::clicked, this, &GraphPanel::draw);
    m_print = button(QStringLiteral("印刷"), QStringLiteral("graphPrintButton"), this);
    m_placed.place(m_print, {12720, 9400, 1200, 700}, 12);
    connect(m_print, &QPushButton::clicked, this, &GraphPanel::print);
    m_back = button(QStringLiteral("戻る"), QStringLiteral("graphBackButton"), this);
    m_placed.place(m_back, {14040, 9400, 1200, 700}, 12);
    connect(m_back, &QPushButton::clicked, this, &GraphPanel::goBack);
}

bool GraphPanel::printOffered() const
{
    return m_session.visit.rights().graphPrint;
}

void GraphPanel::open(bool othersShown)
{
    // The visit's student is the starting choice; after each drawing, takeRuns replaces it with
    // the last student drawn.
    m_chosen = m_session.visit.student().number;
    m_textSize = graphlayout::kOpeningTextSize;
    applyScale();

    // Set so the selection signals fired while the lists are refilled do not draw once per change;
    // the single draw() below follows.
    m_selecting = true;
    m_levels->clear();
    m_levels->addItems(graphLevelRows(m_session.visit.levels()));
    // openingLevelSelection gives rows counted from 1, hence the minus one.
    for (int row : openingLevelSelection(m_levels->count()))
        m_levels->item(row - 1)->setSelected(true);
    m_others->clear();
    m_others->addItems(otherStudentRows(m_session.roster));
    m_others->clearSelection();
    m_others->setVisible(othersShown);
    m_showOthers->setVisible(!othersShown);
    m_selecting = false;
    m_print->setVisible(printOffered());

    // With no screens, showScreen(-1) leaves m_shown at -1, hides the arrows and empties the page
    // line.
    m_runs.clear();
    m_screens.clear();
    m_shown = -1;
    m_surface->clear();
    showScreen(-1);
    draw();
    (othersShown ? static_cast<QWidget*>(m_others) : m_show)->setFocus();
}

std::vector<int> GraphPanel::selectedLevels() const
{
    // Levels are numbered from 1 by row, so row 0 is level 1.
    std::vector<int> levels;
    for (int row = 0; row < m_levels->count(); ++row)
        if (m_levels->item(row)->isSelected())
            levels.push_back(row + 1);
    return levels;
}

std::vector<int> GraphPanel::selectedStudents() const
{
    std::vector<int> students;
    for (int row = 0; row < m_others->count(); ++row)
        if (m_others->item(row)->isSelected())
            students.push_back(studentOfRow(m_others->item(row)->text()));
    return students;
}

bool GraphPanel::computeRuns(const std::vector<int>& students, std::vector<GraphStudentRun>& out)
{
    // Another PC writing the file makes this wait, with the screen painting; any other error is
    // told and nothing is drawn.
    std::vector<NumberedRecord> records;
    try {
        // Read once for all the students being drawn.
        records = m_session.resultsFile().readLast(kPeriodWindow);
    } catch (const DataError& e) {
        showDataError(this, e);
        return false;
    }
    const GraphInputs in{m_session.tables, m_session.roster, m_session.visit.levels(),
                         m_session.catalogue.title, m_session.browser.gradeFilter};
    const std::vector<int> levels = selectedLevels();
    const QDateTime now = m_session.now();
    // Cleared only after a good read; on failure the caller's vector is left as it was.
    out.clear();
    for (int student : students)
        out.push_back(graphStudentRun(records, in, student, levels, now));
    return true;
}

// Example: runs of 2 and 1 pages give screens {0,0}, {0,1}, {1,0}, and screen 2, the last, is
// shown. With no runs nothing is shown and the surface stays clear.
void GraphPanel::takeRuns(std::vector<GraphStudentRun> runs)
{
    m_surface->clear();
    m_runs = std::move(runs);
    m_screens.clear();
    for (size_t i = 0; i < m_runs.size(); ++i)
        for (int page = 0; page < m_runs[i].pages(); ++page)
            m_screens.push_back({i, page});
    if (!m_runs.empty())
        m_chosen = m_runs.back().student;
    showScreen(int(m_screens.size()) - 1);
}

void GraphPanel::draw()
{
    // Reading may let events run, so a second click on "表示" could re-enter; m_busy turns it away.
    if (m_busy)
        return;
    m_busy = true;
    std::vector<GraphStudentRun> runs;
    if (computeRuns(graphRunStudents(selectedStudents(), m_chosen), runs))
        takeRuns(std::move(runs));
    else
        takeRuns({});
    m_busy = false;
}

void GraphPanel::print()
{
    // Rights are rechecked because the slot can be called even when the button is hidden.
    if (m_busy || !printOffered())
        return;
    if (selectedLevels().empty()) {
        showMessage(this, MessageIcon::Information, QStringLiteral("印刷するレベルを選んでください。"));
        return;
    }
    m_busy = true;
    const std::vector<int> students = graphRunStudents(selectedStudents(), m_chosen);
    std::vector<GraphStudentRun> runs;
    if (!computeRuns(students, runs)) {
        m_busy = false;
        return;
    }
    QStringList names;
    // The names follow the students' order, which is also the order of the runs, so run i is
    // printed under names[i].
    for (int s : students)
        names << m_session.roster.rosterName(s);
    // The screen shows what is printed.
    takeRuns(runs);
    // The runs are copied into takeRuns above so they can still be handed to the printer here.
    const GraphPrintOutcome out = printGraphRuns(this, runs, names, m_textSize);
    m_busy = false;
    // Cancelling, or printing to a printer without error, shows no message.
    if (!out.error.isEmpty())
        showMessage(this, MessageIcon::Warning, out.error);
    else if (!out.files.isEmpty())
        showMessage(this, MessageIcon::Information,
                    QStringLiteral("PDFファイルに保存しました。\n") + out.files.join(u'\n'),
                    QStringLiteral("印刷"));
}

void GraphPanel::showOthers()
{
    m_showOthers->hide();
    m_others->show();
    m_others->setFocus();
}

void GraphPanel::showScreen(int screen)
{
    const int count = int(m_screens.size());
    // With screens, an out-of-range index is ignored, so "◀" on the first screen does nothing.
    // With none, any index yields -1.
    if (count > 0 && (screen < 0 || screen >= count))
        return;
    m_shown = count > 0 ? screen : -1;
    if (m_shown >= 0) {
        const ScreenPage& s = m_screens[size_t(m_shown)];
        m_surface->showPage(&m_runs[s.run], s.page);
    }
    const bool several = count > 1;
    // Example: the second of three screens reads "2 / 3 画面"; one screen or none shows no line and
    // no arrows.
    m_pageLine->setText(several ? QStringLiteral("%1 / %2 画面").arg(m_shown + 1).arg(count) : QString());
    m_previous->setVisible(several);
    m_next->setVisible(several);
    m_previous->setEnabled(m_shown > 0);
    m_next->setEnabled(m_shown + 1 < count);
}

void GraphPanel::goBack()
{
    if (m_busy)
        return;
    emit backRequested();
}

void GraphPanel::applyScale()
{
    // Twenty twips a point.
    m_surface->setScale(20.0 * twips::scale(size()), m_textSize);
}

void GraphPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout is re-applied first, then the surface's scale is recomputed for the new size.
    m_placed.apply(this);
    applyScale();
}

void GraphPanel::buildKeys()
{
    // Also while a list has the keyboard.
    const std::pair<int, void (GraphPanel::*)()> keys[] = {
        {Qt::Key_Escape, &GraphPanel::goBack},
        {Qt::Key_PageUp, &GraphPanel::showPreviousScreen},
        {Qt::Key_PageDown, &GraphPanel::showNextScreen},
    };
    for (const auto& [key, slot] : keys) {
        auto* s = new QShortcut(QKeySequence(key), this);
        // Fires when the focus is on the panel or any child, such as a list.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    }
}

void GraphPanel::showPreviousScreen()
{
    // At the first screen this asks for -1, which showScreen rejects.
    showScreen(m_shown - 1);
}

void GraphPanel::showNextScreen()
{
    showScreen(m_shown + 1);
}

} // namespace kz
