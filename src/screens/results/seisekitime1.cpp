/*
 * Builds and lays out the per-student screen. The constructor puts the header, the view controls,
 * a horizontally scrolled strip for the level columns, the waiting panels and the key shortcuts on
 * one page widget, recording each widget's twips rectangle and point size in m_placed. resizeEvent
 * runs layoutPage, which applies those at the window's scale, fits the title and then has
 * layoutStrip place the columns from the scroll value. makeColumns creates the columns once
 * activation knows the level count. Clicks and keys end in chooseKind, chooseList,
 * chooseGradeFilter, startLevel and goBack.
 */
#include "screens/results/seisekitime1.h"

#include "screens/kit/widgets.h"
#include "screens/kit/twipslayout.h"
#include "screens/kit/session.h"
#include "screens/kit/basefrm.h"
#include "screens/results/seisekitime1_column.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>

namespace kz {

namespace {

const QColor kBackground(236, 242, 252);

// Checkable buttons for the kind and list groups; the style sheet shows the checked one in dark
// blue with white bold text.
QPushButton* choiceButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setStyleSheet(QStringLiteral(
        "QPushButton:checked { background: #2050a0; color: white; font-weight: bold; }"));
    return b;
}

// Header labels start empty and get their texts from writeLines and buildLists; vertical centring
// is always added to the given horizontal alignment.
QLabel* headerLabel(const QString& name, QWidget* parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

seisekitime1::seisekitime1(Session& session, QWidget* parent) : StudentScreen(parent), m_session(session)
{
    setObjectName(QStringLiteral("seisekitime1"));
    setWindowTitle(QStringLiteral("関連図"));
    fillBackground(this, kBackground);

    // Every widget of the screen is a child of this page, placed in twips on a page of
    // twips::PageWidth by twips::PageHeight and scaled to the window by layoutPage.
    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("studentPage"));
    m_placed.place(m_page, {0, 0, twips::PageWidth, twips::PageHeight});
    // The header comes before the panels because buildPanels connects m_dataButton, which
    // buildHeader creates.
    buildHeader();
    buildControls();

    m_stripArea = new QWidget(m_page);
    m_stripArea->setObjectName(QStringLiteral("levelStrip"));
    // The strip is 8700 twips high, the same height layoutStrip gives each column; columns beyond
    // its width are clipped by it.
    m_placed.place(m_stripArea, {384, 2000, 14592, 8700}, 0);
    m_scroll = new QScrollBar(Qt::Horizontal, m_page);
    m_scroll->setObjectName(QStringLiteral("levelScroll"));
    // columnOffset and fillOrder read the scroll value as a level position, so a page step moves
    // the strip by one column.
    m_scroll->setPageStep(1);
    m_scroll->hide();
    m_placed.place(m_scroll, {384, 10760, 14592, 320}, 0);
    // This handler has no m_settingControls guard, so activate's setValue also lays the strip out
    // again.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { layoutStrip(); });

    // The panels are made after the strip and controls so that, as later children of the page,
    // they stack above them.
    buildPanels();
    buildKeys();
    resize(1024, 768);
}

seisekitime1::~seisekitime1() = default;


void seisekitime1::buildHeader()
{
    m_nameLine = headerLabel(QStringLiteral("nameLine"), m_page);
    m_placed.place(m_nameLine, {240, 100, 4200, 560}, 14);
    m_numberLine = headerLabel(QStringLiteral("numberLine"), m_page);
    m_placed.place(m_numberLine, {240, 680, 4200, 340}, 10);
    m_title = headerLabel(QStringLiteral("titleLine"), m_page, Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_placed.place(m_title, {4560, 60, 5400, 980}, 0);
    m_minutesLine = headerLabel(QStringLiteral("minutesLine"), m_page);
    m_placed.place(m_minutesLine, {10080, 100, 2280, 400}, 11);
    m_todayTotalLine = headerLabel(QStringLiteral("todayTotalLine"), m_page);
    m_placed.place(m_todayTotalLine, {10080, 560, 2280, 400}, 11);

    // Hidden until activate shows it when the visit's rights allow data management.
    m_dataButton = new QPushButton(QStringLiteral("データ処理"), m_page);
    m_dataButton->setObjectName(QStringLiteral("dataButton"));
    m_dataButton->hide();
    m_placed.place(m_dataButton, {12420, 120, 1380, 840}, 10);
    m_back = new QPushButton(QStringLiteral("戻る(0)"), m_page);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_placed.place(m_back, {13920, 120, 1200, 840}, 12);
    connect(m_back, &QPushButton::clicked, this, &seisekitime1::goBack);
}

void seisekitime1::buildControls()
{
    m_kinds = new QButtonGroup(this);
    const QStringList kinds{QStringLiteral("ﾀｲﾑ表示"), QStringLiteral("ﾎﾟｲﾝﾄ表示"),
                            QStringLiteral("個人ﾀｲﾑ")};
    const QStringList kindNames{QStringLiteral("kindTime"), QStringLiteral("kindPoints"),
                                QStringLiteral("kindPersonal")};
    // Button id i is the kind's position: 0 time, 1 points, 2 personal times, the order kindId
    // returns.
    for (int i = 0; i < 3; ++i) {
        QPushButton* b = choiceButton(kinds[i], kindNames[i], m_page);
        m_kinds->addButton(b, i);
        m_placed.place(b, {240 + i * 1360, 1100, 1320, 480}, 10.5);
    }
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) {
        // m_settingControls is true only while the screen sets controls itself, so a click in that
        // time is not taken as a choice.
        if (!m_settingControls)
            chooseKind(id == 0 ? ViewKind::Time : id == 1 ? ViewKind::Points : ViewKind::PersonalTimes);
    });

    m_lists = new QButtonGroup(this);
    // List buttons have ids 1 to 3, the numbers chooseList accepts; their captions come from
    // activate and showViewControls.
    for (int i = 1; i <= 3; ++i) {
        QPushButton* b = choiceButton(QString(), QStringLiteral("listButton%1").arg(i), m_page);
        m_lists->addButton(b, i);
        m_placed.place(b, {4560 + (i - 1) * 1480, 1100, 1440, 480}, 10.5);
    }
    connect(m_lists, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_settingControls)
            chooseList(id);
    });

    m_period = new QComboBox(m_page);
    m_period->setObjectName(QStringLiteral("periodSelector"));
    m_period->addItems(periodItems());
    m_period->setCurrentText(periodInitialText());
    m_period->hide();
    m_placed.place(m_period, {9120, 1100, 3120, 480}, 10);
    connect(m_period, &QComboBox::activated, this, &seisekitime1::choosePeriod);

    m_graph = new QPushButton(QStringLiteral("グラフ"), m_page);
    m_graph->setObjectName(QStringLiteral("graphButton"));
    m_graph->hide();
    // The graph button uses the period selector's x position; buildLists shows each only when the
    // built view asks for it.
    m_placed.place(m_graph, {9120, 1100, 1440, 480}, 11);
    connect(m_graph, &QPushButton::clicked, this, &seisekitime1::graphRequested);
    m_print = new QPushButton(QStringLiteral("印刷"), m_page);
    m_print->setObjectName(QStringLiteral("printButton"));
    m_print->hide();
    m_placed.place(m_print, {10680, 1100, 1440, 480}, 11);
    connect(m_print, &QPushButton::clicked, this, &seisekitime1::printRequested);

    m_gradeFilter = new QComboBox(m_page);
    m_gradeFilter->setObjectName(QStringLiteral("gradeFilter"));
    m_gradeFilter->setToolTip(QStringLiteral("表示する学年を選びます"));
    m_gradeFilter->addItems(gradeFilterItems());
    m_placed.place(m_gradeFilter, {12480, 1100, 2640, 480}, 11);
    connect(m_gradeFilter, &QComboBox::activated, this,
            [this](int index) { chooseGradeFilter(m_gradeFilter->itemText(index)); });

    m_columnHeader = headerLabel(QStringLiteral("columnHeader"), m_page);
    m_columnHeader->setStyleSheet(QStringLiteral("QLabel { color: #203070; font-weight: bold; }"));
    m_placed.place(m_columnHeader, {384, 1640, 14592, 320}, 11);
}

void seisekitime1::buildPanels()
{
    m_dataPanel = new QWidget(m_page);
    m_dataPanel->setObjectName(QStringLiteral("dataPanel"));
    m_dataPanel->setAutoFillBackground(true);
    m_dataPanel->setStyleSheet(QStringLiteral("#dataPanel { background: #f8f0d8; border: 2px solid #806020; }"));
    m_dataPanel->hide();
    m_placed.place(m_dataPanel, {9600, 1000, 5520, 2600}, 0);
    struct PanelButton {
        QString caption, name;
        int y;
    };
    const PanelButton buttons[] = {
        {QStringLiteral("データ変更"), QStringLiteral("dataChangeButton"), 180},
        {QStringLiteral("合格タイムデータ変更"), QStringLiteral("levelDataChangeButton"), 980},
        {QStringLiteral("戻る"), QStringLiteral("dataPanelBackButton"), 1780},
    };
    for (const PanelButton& pb : buttons) {
        auto* b = new QPushButton(pb.caption, m_dataPanel);
        b->setObjectName(pb.name);
        m_placed.place(b, {240, pb.y, 5040, 640}, 12);
    }
    // The three buttons are found again by object name to connect them, so the names above must
    // stay as they are.
    auto* change = m_dataPanel->findChild<QPushButton*>(QStringLiteral("dataChangeButton"));
    connect(change, &QPushButton::clicked, this, [this] {
        m_dataPanel->hide();
        emit dataManagementRequested();
    });
    auto* editor = m_dataPanel->findChild<QPushButton*>(QStringLiteral("levelDataChangeButton"));
    connect(editor, &QPushButton::clicked, this, [this] {
        m_dataPanel->hide();
        emit levelEditorRequested();
    });
    auto* close = m_dataPanel->findChild<QPushButton*>(QStringLiteral("dataPanelBackButton"));
    // Data change and level data change also hide the panel before emitting, so it is gone when
    // the other screen opens.
    connect(close, &QPushButton::clicked, m_dataPanel, &QWidget::hide);
    connect(m_dataButton, &QPushButton::clicked, this, [this] {
        m_dataPanel->show();
        m_dataPanel->raise();
    });

    // The view panel waits over the middle of the page during a list switch; buildLists advances
    // its bar, and which bar it is handed decides whether user input is processed meanwhile.
    m_viewPanel = new WaitingPanel(QStringLiteral("viewPanel"), viewWaitText(), true, m_page);
    m_viewBar = m_viewPanel->progress();
    m_placed.place(m_viewPanel, {3840, 4800, 7680, 1700});
    m_placed.place(m_viewPanel->caption(), {240, 160, 7200, 720}, 18);
    m_placed.place(m_viewBar, {240, 1040, 7200, 360});

    // Spanning the page and made last, the activation panel lies above everything while the screen
    // activates or a drill or the previous screen opens.
    m_activationPanel =
        new WaitingPanel(QStringLiteral("activationPanel"), waitingText(), true, m_page);
    m_activationBar = m_activationPanel->progress();
    m_placed.place(m_activationPanel, {0, 0, twips::PageWidth, twips::PageHeight});
    m_placed.place(m_activationPanel->caption(), {3840, 4320, 7680, 900}, 22);
    m_placed.place(m_activationBar, {3840, 5460, 7680, 360});
}

void seisekitime1::buildKeys()
{
    // Fourteen keys, each bound to handleKey; keyCommand decides from the key and the level count
    // whether it starts a level, goes back or does nothing.
    const QString keys = QStringLiteral("123456789abcd0");
    for (QChar k : keys) {
        auto* s = new QShortcut(QKeySequence(QString(k)), this);
        // Active only while focus is on this screen or one of its children.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, k] { handleKey(k); });
    }
}

void seisekitime1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPage();
}

void seisekitime1::layoutPage()
{
    // m_placed.apply runs first so the title label already has its new width when the fit is
    // measured.
    const double s = twips::scale(size());
    m_placed.apply(this);
    // The title keeps its size while it fits on one line; a longer one takes a smaller type
    // (down to 14 points) before it wraps.
    QFont f = m_title->font();
    // Example: with m_titlePoints 24 the loop tries 24, 23, … and stops at the first size whose
    // one-line width fits; if none fits it ends at 14 points and the label wraps. A title size
    // below 14 leaves the font as it was.
    for (double points = m_titlePoints; points >= 14; points -= 1) {
        f.setPixelSize(twips::fontPixels(points, s));
        if (QFontMetrics(f).horizontalAdvance(m_title->text()) <= m_title->contentsRect().width())
            break;
    }
    m_title->setFont(f);
    layoutStrip();
}

void seisekitime1::makeColumns(int count)
{
    // The same count keeps the existing columns and their rows; another count deletes all of them
    // and makes levels 1 to count afresh, level l at index l - 1.
    if (int(m_columns.size()) == count)
        return;
    for (LevelColumn* c : m_columns)
        delete c;
    m_columns.clear();
    for (int l = 1; l <= count; ++l) {
        auto* c = new LevelColumn(l, m_stripArea);
        // Both signals carry the column's level; start and practice differ only in the flag passed
        // on.
        connect(c, &LevelColumn::startClicked, this, [this](int level) { startLevel(level, false); });
        connect(c, &LevelColumn::practiceClicked, this, [this](int level) { startLevel(level, true); });
        c->show();
        m_columns.push_back(c);
    }
}

void seisekitime1::layoutStrip()
{
    const double s = twips::scale(size());
    const int stripHeight = 8700;
    // Each column's x in twips comes from columnOffset with the layout and scroll value, so
    // scrolling moves every column at once.
    for (LevelColumn* c : m_columns) {
        const int x = columnOffset(m_layout, c->level(), m_scroll->value());
        c->setGeometry(twips::toPixels(x, 0, m_layout.columnWidth, stripHeight, s));
        // layoutParts also elides the caption again, so it must run after any new caption from
        // setLines.
        c->layoutParts(m_layout.columnWidth, stripHeight, s);
    }
}

void seisekitime1::handleKey(QChar key)
{
    // Keys do nothing until activate has finished or while the screen is hidden; startLevel and
    // goBack clear m_keysAccepted while another screen opens.
    if (!m_keysAccepted || !isVisible())
        return;
    const KeyCommand cmd = keyCommand(key, levelCount());
    if (cmd.action == KeyCommand::Action::Start)
        startLevel(cmd.level, false);
    else if (cmd.action == KeyCommand::Action::Back && m_back->isEnabled())
        goBack();
}

} // namespace kz
