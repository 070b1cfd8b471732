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
    beginResetModel();
    const bool added = m_list.extend(window);
    m_ctx.emplace(ctx);
    endResetModel();
    return added;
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
