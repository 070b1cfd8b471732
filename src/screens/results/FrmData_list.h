#pragma once
// The record list of the results data screen as a Qt list model: it holds the file's records
// (DataList) and makes a row's text only when the view asks for it, so that a file of a million
// records opens at once and scrolls without building a million strings; and the list view it is
// shown in, which lays its rows out by one row height, so that opening, appending and scrolling
// cost what the rows on screen cost, however many rows there are.

#include "results/datalist.h"

#include <QAbstractListModel>
#include <QCache>
#include <QFont>
#include <QListView>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <optional>

namespace kz {

class DataListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Takes the records of a new read and what their rows need (the roster must outlive it).
    void reset(RecordStore::Window window, const DataRowContext& ctx);
    // Adds the records of `window` appended since (DataList::extend) as rows inserted at the
    // end; false, with nothing changed, when they do not follow those held. The rows held stay
    // laid out; the view is to repaint them (their text follows the new context).
    bool extend(const RecordStore::Window& window, const DataRowContext& ctx);
    // The change this screen just made to the file, made to the rows held (DataList): record
    // `number` replaced by `r`, or removed (the rows after it renumbered).
    void replaceRecord(qint64 number, const ResultRecord& r);
    void removeRecord(qint64 number);
    const DataList& list() const { return m_list; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    DataList m_list;
    std::optional<DataRowContext> m_ctx;
};

// Draws a row as the style draws a list item of text alone (its panel, its text elided at the
// right, its focus frame), laying the text out once where the style lays it out for every part,
// and keeping the laid out text of the rows painted lately, so that a row painted again (a
// selection, a focus change) is not laid out again.
class RowTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QCache<QString, QStaticText> m_texts{256};
    mutable QFont m_font; // of the texts kept
};

// A list view whose rows all have the height of one row's size hint (taken from the last row,
// as a list of uniform items does): every position is a multiplication, nothing is laid out per
// row. Rows span the viewport (or the row's width when wider); the vertical scroll bar counts
// rows, the horizontal one pixels. Keys, clicks, selection and painting behave as in a plain
// list view of uniform items; rows are never hidden. Its rows are drawn by a RowTextDelegate.
class FixedRowListView : public QListView {
    Q_OBJECT
public:
    explicit FixedRowListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    bool isIndexHidden(const QModelIndex& index) const override;
    QSize viewportSizeHint() const override;

private:
    int rows() const;
    QModelIndex rowIndex(int row) const;
    int rowWidth() const; // of every row on screen: the viewport's, or the row's when wider
    int wholeRowsShown() const;
    // The row at content height `y`, clamped to the rows there are (-1 without rows).
    int rowAtContentY(int y) const;

    int m_rowHeight = 1;
    int m_hintWidth = 0;
};

} // namespace kz
