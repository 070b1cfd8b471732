/*
 * Makes one level's column of the per-student screen. RowListModel holds the rows of the level's
 * results list and tints those of the current student; LevelColumn builds the caption, start,
 * practice, notice, counter labels and list view over that model. The screen fills it through
 * setLines (texts), setState (enabled and visible parts) and setRows, and places its parts with
 * layoutParts, which must follow setLines so the caption is cut to the new width. Start and
 * practice clicks leave as signals carrying the column's level.
 */
#include "screens/results/seisekitime1_column.h"

#include "screens/kit/twipslayout.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>

#include <algorithm>

namespace kz {

void RowListModel::setRows(std::vector<ViewRow> rows, int currentStudent)
{
    // A full reset each time, since the list may change length and content at once; views read
    // every row again.
    beginResetModel();
    m_rows = std::move(rows);
    m_currentStudent = currentStudent;
    endResetModel();
}

void RowListModel::clear()
{
    // No reset when already empty, so resetForView on every build does not redraw an empty list.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QStringList RowListModel::texts() const
{
    QStringList out;
    out.reserve(qsizetype(m_rows.size()));
    for (const ViewRow& r : m_rows)
        out << r.text;
    return out;
}

int RowListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex& index, int role) const
{
    // Indexes outside m_rows get an empty variant.
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_rows.size())
        return {};
    const ViewRow& r = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return r.text;
    // A currentStudent of 0 or less tints no row; with currentStudent 7, every row whose student
    // is 7 gets the yellow background.
    if (role == Qt::BackgroundRole && m_currentStudent > 0 && r.student == m_currentStudent)
        return QColor(255, 240, 170);
    return {};
}

namespace {

// Half-width characters take one column and full-width ones two in this font, which keeps the
// figures of the rows under each other.
QFont rowFont()
{
    QFont f(QStringLiteral("IPAGothic"));
    f.setStyleHint(QFont::Monospace);
    return f;
}

QLabel* lineLabel(QWidget* parent, const QString& name, int level, Qt::Alignment align)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name + QString::number(level));
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// Rectangle and font size are both given in the page's units, twips and points, and turned into
// pixels at scale s.
void placeIn(QWidget* w, int x, int y, int width, int height, double points, double s)
{
    w->setGeometry(twips::toPixels(x, y, width, height, s));
    QFont f = w->font();
    f.setPixelSize(twips::fontPixels(points, s));
    w->setFont(f);
}

} // namespace

LevelColumn::LevelColumn(int level, QWidget* parent) : QWidget(parent), m_level(level)
{
    setObjectName(QStringLiteral("levelColumn%1").arg(level));

    m_caption = new QPushButton(this);
    m_caption->setObjectName(QStringLiteral("levelCaption%1").arg(level));
    // A flat button, so clicking the level's name starts it like the start button.
    m_caption->setFlat(true);
    m_caption->setFocusPolicy(Qt::NoFocus);
    m_caption->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; color: #202060; font-weight: bold; text-align: left; }"));
    connect(m_caption, &QPushButton::clicked, this, [this] { emit startClicked(m_level); });

    m_start = new QPushButton(this);
    m_start->setObjectName(QStringLiteral("startButton%1").arg(level));
    m_start->setToolTip(QStringLiteral("クリックしてスタートします。番号を押してもよろしい"));
    connect(m_start, &QPushButton::clicked, this, [this] { emit startClicked(m_level); });

    m_practice = new QPushButton(QStringLiteral("練習"), this);
    m_practice->setObjectName(QStringLiteral("practiceButton%1").arg(level));
    connect(m_practice, &QPushButton::clicked, this, [this] { emit practiceClicked(m_level); });

    // Hidden until setState shows it over the start button.
    m_notice = new QLabel(QStringLiteral("やりすぎ禁止"), this);
    m_notice->setObjectName(QStringLiteral("banNotice%1").arg(level));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffe0e0; color: #c00000; border: 2px solid #c00000; "
        "font-weight: bold; }"));
    m_notice->hide();

    m_target = lineLabel(this, QStringLiteral("targetLine"), level, Qt::AlignLeft);
    m_recent = lineLabel(this, QStringLiteral("recentLine"), level, Qt::AlignLeft);
    m_todayHeader = lineLabel(this, QStringLiteral("todayHeader"), level, Qt::AlignHCenter);
    m_totalHeader = lineLabel(this, QStringLiteral("totalHeader"), level, Qt::AlignHCenter);
    m_todayLine = lineLabel(this, QStringLiteral("todayLine"), level, Qt::AlignHCenter);
    m_totalLine = lineLabel(this, QStringLiteral("totalLine"), level, Qt::AlignHCenter);
    for (QLabel* l : {m_todayHeader, m_totalHeader})
        l->setStyleSheet(QStringLiteral("QLabel { background: #e8e8f4; color: #303060; }"));
    for (QLabel* l : {m_todayLine, m_totalLine})
        l->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #b0b0c0; }"));
    // Called before m_model exists, so here only the two headers are set and the null check skips
    // the list.
    resetForView();

    m_model = new RowListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("resultsList%1").arg(level));
    m_list->setModel(m_model);
    // Each row is one line, so uniform sizes spare the view from measuring every row.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFont(rowFont());
    // Hidden until buildLists shows it as the level rules allow.
    m_list->hide();
}

void LevelColumn::layoutParts(int w, int h, double s)
{
    const int pad = 60;
    // Twips example: w 3000 gives inner 2880, startWidth 1843, practiceWidth 977 and half 1440; w
    // 6000 gives inner 5880, but the caps keep startWidth 2160, practiceWidth 1140 and half 1680.
    const int inner = std::max(0, w - 2 * pad);
    // In a wide column (fewer than five levels) the buttons and counters keep the size they
    // have in a column of the scrolled strip; the list takes the whole width.
    const int startWidth = std::min(inner * 64 / 100, 2160);
    const int practiceWidth = std::min(inner - startWidth - 60, 1140);
    const int gap = 60;
    const int half = std::min(inner / 2, 1680);
    // Long captions ("ｽﾀｰﾄ(&3)by" and a name) take a smaller type so that they fit the button.
    const double startPoints = m_start->text().size() > 9 ? 8.5 : 11;
    placeIn(m_caption, pad, 0, inner, 340, 10, s);
    // A long caption is cut with "…"; the whole of it is the tooltip.
    m_caption->setText(m_caption->fontMetrics().elidedText(
        m_caption->toolTip(), Qt::ElideRight, m_caption->contentsRect().width() - 8));
    placeIn(m_start, pad, 360, startWidth, 560, startPoints, s);
    // The notice takes the start button's rectangle so that, when shown, it covers it.
    placeIn(m_notice, pad, 360, startWidth, 560, 10, s);
    placeIn(m_practice, pad + startWidth + gap, 360, practiceWidth, 560, 11, s);
    placeIn(m_target, pad, 960, inner, 280, 8.5, s);
    placeIn(m_recent, pad, 1240, inner, 280, 8.5, s);
    placeIn(m_todayHeader, pad, 1540, half - 20, 260, 8.5, s);
    placeIn(m_totalHeader, pad + half + 20, 1540, half - 20, 260, 8.5, s);
    placeIn(m_todayLine, pad, 1800, half - 20, 280, 8.5, s);
    placeIn(m_totalLine, pad + half + 20, 1800, half - 20, 280, 8.5, s);
    // The list fills the column below 2140 twips, never with a negative height.
    placeIn(m_list, pad, 2140, inner, std::max(0, h - 2140), 10, s);
}

void LevelColumn::setLines(const QString& caption, const LevelLines& lines)
{
    m_caption->setText(caption);
    m_caption->setToolTip(caption);
    m_start->setText(lines.startCaption);
    m_target->setText(lines.targetLine);
    m_recent->setText(lines.recentLine);
    m_todayHeader->setText(lines.todayHeader);
    m_totalHeader->setText(lines.totalHeader);
    m_todayLine->setText(lines.todayLine);
    m_totalLine->setText(lines.totalLine);
}

void LevelColumn::setState(const LevelButtonState& state)
{
    m_start->setEnabled(state.enabled);
    // Under a ban notice the caption is disabled too, while the start button beneath keeps
    // state.enabled.
    m_caption->setEnabled(state.enabled && !state.banNotice);
    m_practice->setVisible(state.practiceButton);
    m_practice->setEnabled(state.enabled);
    m_notice->setVisible(state.banNotice);
    if (state.banNotice)
        m_notice->raise();
}

void LevelColumn::resetForView()
{
    m_todayHeader->setText(QStringLiteral("今日"));
    m_totalHeader->setText(QStringLiteral("今まで"));
    // m_model is null only during construction.
    if (m_model)
        m_model->clear();
}

void LevelColumn::setRows(std::vector<ViewRow> rows, int currentStudent)
{
    m_model->setRows(std::move(rows), currentStudent);
    // Each new set of rows is shown from its first row.
    m_list->scrollToTop();
}

void LevelColumn::setListShown(bool shown)
{
    m_list->setVisible(shown);
}

} // namespace kz
