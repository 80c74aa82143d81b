#include "orderlist/OrderTableModel.h"

OrderTableModel::OrderTableModel(QStringList headers, int completeSubItems, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
    , m_completeSubItems(completeSubItems)
{
}

int OrderTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int OrderTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant OrderTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const OrderRow &r = row(index.row());
    if (index.column() == 0)
        return r.caption;
    return r.subItems.value(index.column() - 1);
}

QVariant OrderTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return {};
}

void OrderTableModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void OrderTableModel::appendRow(OrderRow row)
{
    const int at = count();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void OrderTableModel::setRow(int index, OrderRow row)
{
    OrderRow &target = m_rows[std::size_t(index)];
    if (target == row)
        return;
    target = std::move(row);
    emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
}

void OrderTableModel::removeRow(int index)
{
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
}
