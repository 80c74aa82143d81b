// SPDX-License-Identifier: MIT
#include "core/orders/OrderTableModel.h"

#include "core/orders/CellTint.h"
#include "core/orders/OrderSort.h"

OrderTableModel::OrderTableModel(int completeSubItems, QObject *parent)
    : QAbstractTableModel(parent)
    , m_completeSubItems(completeSubItems)
    , m_columns(completeSubItems + 1)
{ }

OrderTableModel::OrderTableModel(QStringList headers, int completeSubItems, QObject *parent)
    : OrderTableModel(completeSubItems, parent)
{
    setHeaders(std::move(headers));
}

void OrderTableModel::setHeaders(QStringList headers)
{
    m_headers = std::move(headers);
    emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

int OrderTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int OrderTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant OrderTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const OrderRow &r = row(index.row());
    if (role == TintRole) {
        if (!m_takeProfitStopLossTint)
            return int(CellTint::Tint::RowColour);
        return int(CellTint::historyTint(r, index.column()));
    }
    if (role != Qt::DisplayRole)
        return {};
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

void OrderTableModel::appendRows(std::vector<OrderRow> rows)
{
    if (rows.empty())
        return;
    const int first = count();
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void OrderTableModel::removeRowsAt(const std::vector<int> &ascendingIndices)
{
    // Walk the runs from the last one back, so earlier indices stay valid.
    std::size_t end = ascendingIndices.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && ascendingIndices[begin - 1] == ascendingIndices[begin] - 1)
            --begin;
        const int first = ascendingIndices[begin];
        const int last = ascendingIndices[end - 1];
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        end = begin;
    }
}

void OrderTableModel::permuteRows(const std::vector<int> &order)
{
    if (order.size() != m_rows.size())
        return;
    bool identity = true;
    for (std::size_t k = 0; k < order.size() && identity; ++k)
        identity = order[k] == int(k);
    if (identity)
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPosition(order.size());
    std::vector<OrderRow> moved;
    moved.reserve(m_rows.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        newPosition[std::size_t(order[k])] = int(k);
        moved.push_back(std::move(m_rows[std::size_t(order[k])]));
    }
    m_rows = std::move(moved);

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(index.isValid() ? this->index(newPosition[std::size_t(index.row())], index.column()) : index);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void OrderTableModel::sortByColumn(int column, OrderSort::Comparison comparison, bool ascending)
{
    permuteRows(OrderSort::sortOrder(m_rows, column, comparison, ascending));
}
