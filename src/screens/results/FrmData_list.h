#pragma once
// The record list of the results data screen as a Qt list model: it holds the file's records
// (DataList) and makes a row's text only when the view asks for it, so that a file of a million
// records opens at once and scrolls without building a million strings.

#include "results/datalist.h"

#include <QAbstractListModel>
#include <optional>

namespace kz {

class DataListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Takes the records of a new read and what their rows need (the roster must outlive it).
    void reset(RecordStore::Window window, const DataRowContext& ctx);
    // Adds the records of `window` appended since (DataList::extend); false, with nothing
    // changed, when they do not follow those held. Without any, the model is not reset and the
    // view is to repaint its rows.
    bool extend(const RecordStore::Window& window, const DataRowContext& ctx);
    // The change this screen just made to the file, made to the rows held (DataList): record
    // `number` replaced by `r`, or removed (the rows after it renumbered). Rows that stay where
    // they are are not signalled: the view is to repaint them.
    void replaceRecord(qint64 number, const ResultRecord& r);
    void removeRecord(qint64 number);
    const DataList& list() const { return m_list; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    DataList m_list;
    std::optional<DataRowContext> m_ctx;
};

} // namespace kz
