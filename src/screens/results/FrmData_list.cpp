/*
 * Implements the record list's model, the delegate that draws one row, and the view that places
 * every row by a single height. The model wraps each change to its DataList in Qt's reset, insert,
 * remove or dataChanged signals, so an attached view always holds the same row count as the list.
 * Row text is built by DataList::rowText only in data(), with the context kept beside the list.
 * The view measures one row in doItemsLayout, and every later position (rects, hit tests, scroll
 * bars, selection, painting) multiplies or divides by that height. Its vertical bar value is a row
 * number, converted to pixels only in verticalOffset.
 */
#include "screens/results/FrmData_list.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>

namespace kz {

void DataListModel::reset(RecordStore::Window window, const DataRowContext& ctx)
{
    // The reset brackets both the new records and the new context, because data() needs both and
    // the view must drop every index it holds first.
    beginResetModel();
    m_list.load(std::move(window));
    m_ctx.emplace(ctx);
    endResetModel();
}

bool DataListModel::extend(const RecordStore::Window& window, const DataRowContext& ctx)
{
    // An empty optional means the window does not continue the records held, so nothing is touched
    // and the caller has to reset instead.
    const std::optional<int> added = m_list.rowsAddedBy(window);
    if (!added)
        return false;
    const int before = m_list.rowCount();
    // With 10 rows held and 3 added, rows 10 to 12 are announced. When nothing was added, the list
    // still extends and takes the new context, but no insert is signalled.
    if (*added > 0)
        beginInsertRows({}, before, before + *added - 1);
    m_list.extend(window);
    m_ctx.emplace(ctx);
    if (*added > 0)
        endInsertRows();
    return true;
}

void DataListModel::replaceRecord(qint64 number, const ResultRecord& r)
{
    const int row = m_list.rowOf(number);
    // The branches treat a level of 0 as a record that has no row. When having a row before and
    // after agree, the row is updated in place, or, with no row either way, only the list changes.
    if ((row >= 0) == (r.level != 0)) {
        m_list.replaceRecord(number, r);
        if (row >= 0)
            emit dataChanged(index(row), index(row));
    } else if (row >= 0) {
        // The record had a row but its new level is 0, so the row goes away.
        beginRemoveRows({}, row, row);
        m_list.replaceRecord(number, r);
        endRemoveRows();
    } else {
        // The record gains a row. It is inserted where rowFrom places it, or at the end when
        // rowFrom gives -1.
        const int at = m_list.rowFrom(number);
        const int place = at >= 0 ? at : m_list.rowCount();
        beginInsertRows({}, place, place);
        m_list.replaceRecord(number, r);
        endInsertRows();
    }
}

void DataListModel::removeRecord(qint64 number)
{
    const int row = m_list.rowOf(number);
    if (row >= 0) {
        beginRemoveRows({}, row, row);
        m_list.removeRecord(number);
        endRemoveRows();
    } else {
        m_list.removeRecord(number);
    }
    // The rows after it show their new record numbers.
    const int from = m_list.rowFrom(number);
    // For example, with 20 rows and from = 12, rows 12 to 19 are repainted.
    if (from >= 0)
        emit dataChanged(index(from), index(m_list.rowCount() - 1));
}

int DataListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: no index has children.
    return parent.isValid() ? 0 : m_list.rowCount();
}

QVariant DataListModel::data(const QModelIndex& index, int role) const
{
    // Before the first reset there is no context, so rows have no text. Roles other than display
    // are left to the defaults.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_list.rowCount() || !m_ctx)
        return {};
    return m_list.rowText(index.row(), *m_ctx);
}

// Repeats what the style does for a text item, but reuses the laid out text kept by laidOut.
void RowTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    painter->save();
    // The clip keeps a wide text or focus frame inside its own row.
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    // A row of a disabled view takes disabled colours, and a row of an inactive window takes
    // inactive ones, as the style chooses them.
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText& text = laidOut(opt.text, opt.font);
    const QSizeF size = text.size();
    // Text that fits is drawn from the kept layout. Wider text is elided at its width each time
    // and is not kept.
    if (size.width() <= textRect.width()) {
        const QRect at = QStyle::alignedRect(opt.direction, opt.displayAlignment, size.toSize(), textRect);
        painter->drawStaticText(at.topLeft(), text);
    } else {
        const QFontMetrics metrics(opt.font);
        painter->drawText(textRect, int(QStyle::visualAlignment(opt.direction, opt.displayAlignment)) | Qt::TextSingleLine,
                          metrics.elidedText(opt.text, opt.textElideMode, textRect.width()));
    }

    // The focus frame's background matches the highlight when the row is selected, so the style
    // can contrast against it.
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = opt.rect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

const QStaticText& RowTextDelegate::laidOut(const QString& text, const QFont& font) const
{
    // Kept texts are keyed by their string alone, and a layout depends on the font, so a new font
    // empties the cache.
    if (font != m_font) {
        m_texts.clear();
        m_font = font;
    }
    if (const QStaticText* kept = m_texts.object(text))
        return *kept;
    // The cache owns the new text and may delete it when a later insert evicts it. The returned
    // reference is only good until the next call, and paint uses it before that.
    auto* laid = new QStaticText(text);
    laid->setTextFormat(Qt::PlainText);
    laid->prepare(QTransform(), font);
    m_texts.insert(text, laid);
    return *laid;
}

FixedRowListView::FixedRowListView(QWidget* parent) : QListView(parent)
{
    // The delegate is parented to the view. Per item scrolling matches a vertical bar that counts
    // rows.
    setItemDelegate(new RowTextDelegate(this));
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
}

int FixedRowListView::rows() const
{
    // No model gives 0 rows, so every method here works before a model is set.
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex FixedRowListView::rowIndex(int row) const
{
    return model()->index(row, modelColumn(), rootIndex());
}

int FixedRowListView::rowWidth() const
{
    return std::max(viewport()->width(), m_hintWidth);
}

int FixedRowListView::wholeRowsShown() const
{
    // A viewport 100 pixels high with rows of 18 shows 5 whole rows. It is never less than 1, so
    // page steps and ranges stay positive.
    return std::max(1, viewport()->height() / m_rowHeight);
}

int FixedRowListView::rowAtContentY(int y) const
{
    const int count = rows();
    if (count == 0)
        return -1;
    // With rows of 20 and 30 rows, y = 1000 gives 50, which is clamped to row 29. A negative y
    // gives row 0.
    return std::clamp(y < 0 ? 0 : y / m_rowHeight, 0, count - 1);
}

void FixedRowListView::doItemsLayout()
{
    // Showing or hiding a scroll bar resizes the viewport: no second layout for that.
    const State before = state();
    // The previous state is put back after the layout.
    setState(ExpandingState);
    const int count = rows();
    if (count > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // The last row stands for all rows, as in a list of uniform items.
        const QModelIndex sample = rowIndex(count - 1);
        const QSize hint = itemDelegateForIndex(sample)->sizeHint(option, sample);
        // The height is at least 1 because every position divides by it. With no rows, the
        // previous sizes are kept.
        m_rowHeight = std::max(1, hint.height() + 2 * spacing());
        m_hintWidth = hint.width() + 2 * spacing();
    }
    QAbstractItemView::doItemsLayout();
    setState(before);
}

void FixedRowListView::updateGeometries()
{
    const int whole = wholeRowsShown();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setSingleStep(1);
    vertical->setPageStep(whole);
    // With 100 rows and 10 whole rows shown, the range is 0 to 90, so the last value shows rows 90
    // to 99 in full.
    vertical->setRange(0, std::max(0, rows() - whole));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setSingleStep(std::max(1, m_hintWidth)); // a row's width, as a list of uniform items steps
    horizontal->setPageStep(viewport()->width());
    // The horizontal bar scrolls only the part of a row wider than the viewport.
    horizontal->setRange(0, rows() > 0 ? std::max(0, m_hintWidth - viewport()->width()) : 0);
    QAbstractItemView::updateGeometries();
}

int FixedRowListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int FixedRowListView::verticalOffset() const
{
    // A bar value of 7 with rows of 20 gives an offset of 140 pixels.
    return verticalScrollBar()->value() * m_rowHeight;
}

void FixedRowListView::scrollContentsBy(int dx, int dy)
{
    // The vertical bar counts rows.
    viewport()->scroll(dx, dy * m_rowHeight);
}

QRect FixedRowListView::visualRect(const QModelIndex& index) const
{
    // Indexes from another parent or column, or past the rows, have no place in this view.
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn()
        || index.row() >= rows())
        return {};
    return {-horizontalOffset(), index.row() * m_rowHeight - verticalOffset(), rowWidth(), m_rowHeight};
}

QModelIndex FixedRowListView::indexAt(const QPoint& point) const
{
    const int x = point.x() + horizontalOffset();
    const int y = point.y() + verticalOffset();
    // Points outside the content, including past the last row, hit no row.
    if (x < 0 || x >= rowWidth() || y < 0 || y / m_rowHeight >= rows())
        return {};
    return rowIndex(y / m_rowHeight);
}

bool FixedRowListView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

QSize FixedRowListView::viewportSizeHint() const
{
    // The product is taken in 64 bits so that a million rows times the height cannot overflow,
    // then capped at the widest size a widget may have.
    return {m_hintWidth, int(std::min<qint64>(qint64(rows()) * m_rowHeight, QWIDGETSIZE_MAX))};
}

void FixedRowListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    // A row already wholly on screen only needs repainting.
    if (hint == EnsureVisible && viewport()->rect().contains(rect)) {
        viewport()->update(rect);
        return;
    }
    const int row = index.row();
    const int whole = wholeRowsShown();
    int top = verticalScrollBar()->value();
    switch (hint) {
    case EnsureVisible:
        // With top 10, 5 whole rows and row 17, top becomes 13, so rows 13 to 17 are shown. A top
        // past either end is clamped by the scroll bar's range.
        if (row < top)
            top = row;
        else if (row >= top + whole)
            top = row - whole + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - whole + 1;
        break;
    case PositionAtCenter:
        top = row - whole / 2;
        break;
    }
    verticalScrollBar()->setValue(top);
}

QModelIndex FixedRowListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = rows();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return rowIndex(0);
    // A page moves to the row that still ends within a viewport's height of the current one.
    const int page = std::max(1, viewport()->height() / m_rowHeight - 1);
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        // Rows have no columns, so sideways keys keep the current row.
        return current;
    }
    return rowIndex(std::clamp(row, 0, count - 1));
}

void FixedRowListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    QItemSelection selection;
    // The rectangle is moved to content coordinates, the same ones rowAtContentY uses.
    const QRect area = rect.normalized().translated(horizontalOffset(), verticalOffset());
    // A rectangle that misses every row still passes the empty selection with `command`, so a
    // clearing command still clears.
    const bool across = area.right() >= 0 && area.left() < rowWidth() && area.bottom() >= 0
                        && area.top() < qint64(rows()) * m_rowHeight;
    if (across) {
        // A click (a rectangle of one pixel) selects the row under it, a drag the rows it spans.
        const int top = rowAtContentY(area.top());
        const int bottom = rect.width() == 1 && rect.height() == 1 ? top : rowAtContentY(area.bottom());
        const QModelIndex first = rowIndex(top);
        const QModelIndex last = rowIndex(bottom);
        // Nothing is selected when the first row is not enabled.
        if (model()->flags(first) & Qt::ItemIsEnabled)
            selection.select(first, last);
    }
    selectionModel()->select(selection, command);
}

QRegion FixedRowListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || range.left() > modelColumn() || range.right() < modelColumn())
            continue;
        // Only the rows on screen, plus the partly shown one below them, are given a region.
        const int top = std::max(range.top(), verticalScrollBar()->value());
        const int bottom = std::min(range.bottom(), verticalScrollBar()->value() + wholeRowsShown());
        if (top > bottom)
            continue;
        region += QRect(-horizontalOffset(), top * m_rowHeight - verticalOffset(), rowWidth(),
                        (bottom - top + 1) * m_rowHeight)
                      .intersected(shown);
    }
    return region;
}

void FixedRowListView::paintEvent(QPaintEvent* event)
{
    const int count = rows();
    if (count == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    QModelIndex hover;
    if (viewport()->testAttribute(Qt::WA_Hover) && viewport()->underMouse())
        hover = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    const QItemSelectionModel* selections = selectionModel();

    QPainter painter(viewport());
    const QRect area = event->rect();
    // Only the rows inside the exposed rectangle are painted.
    const int first = rowAtContentY(area.top() + verticalOffset());
    const int last = rowAtContentY(area.bottom() + verticalOffset());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        if (!option.rect.intersects(area))
            continue;
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        // A row's own enabled flag counts only while the view is enabled.
        if (enabled) {
            const bool rowEnabled = model()->flags(index) & Qt::ItemIsEnabled;
            option.state.setFlag(QStyle::State_Enabled, rowEnabled);
            option.palette.setCurrentColorGroup(rowEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, index == hover);
        if (alternatingRowColors())
            option.features.setFlag(QStyleOptionViewItem::Alternate, row % 2 == 1);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

} // namespace kz
