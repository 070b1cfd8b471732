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
