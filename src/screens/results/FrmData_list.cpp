#include "screens/results/FrmData_list.h"

namespace kz {

void DataListModel::reset(RecordStore::Window window, const DataRowContext& ctx)
{
    beginResetModel();
    m_list.load(std::move(window));
    m_ctx.emplace(ctx);
    endResetModel();
}

bool DataListModel::extend(const RecordStore::Window& window, const DataRowContext& ctx)
{
    if (window.recordCount != m_list.recordCount()) {
        // Rows added: laid out anew, as after a new read.
        beginResetModel();
        const bool added = m_list.extend(window);
        m_ctx.emplace(ctx);
        endResetModel();
        return added;
    }
    // Nothing appended: the rows stay laid out (the view repaints them with the new context).
    if (!m_list.extend(window))
        return false;
    m_ctx.emplace(ctx);
    return true;
}

void DataListModel::replaceRecord(qint64 number, const ResultRecord& r)
{
    const int row = m_list.rowOf(number);
    if ((row >= 0) == (r.level != 0)) {
        // The rows stay laid out (a signal would make the view lay out every row again): the
        // screen repaints them.
        m_list.replaceRecord(number, r);
    } else if (row >= 0) {
        beginRemoveRows({}, row, row);
        m_list.replaceRecord(number, r);
        endRemoveRows();
    } else {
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
    // The rows after it show their new record numbers when the screen repaints them.
}

int DataListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_list.rowCount();
}

QVariant DataListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_list.rowCount() || !m_ctx)
        return {};
    return m_list.rowText(index.row(), *m_ctx);
}

} // namespace kz
