// SPDX-License-Identifier: MIT
#include "core/orders/OrderTableModel.h"

#include "core/orders/CellTint.h"

const std::vector<OrderField> &OrderTableModel::openedColumns()
{
    using enum OrderField;
    // The position in this list is the column number that field() resolves, for display, tint and
    // sorting alike; captions given to setHeaders must follow the same order.
    static const std::vector<OrderField> columns
        = { Ticket, Type, OpenPrice, TakeProfit, StopLoss, OpenTime, Lots, Profit };
    return columns;
}

const std::vector<OrderField> &OrderTableModel::historyColumns()
{
    using enum OrderField;
    static const std::vector<OrderField> columns
        = { Ticket, Type, OpenPrice, TakeProfit, StopLoss, ClosePrice, OpenTime, CloseTime, Lots, Profit };
    return columns;
}

OrderTableModel::OrderTableModel(std::vector<OrderField> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{ }

void OrderTableModel::setHeaders(QStringList headers)
{
    m_headers = std::move(headers);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int OrderTableModel::rowCount(const QModelIndex &parent) const
{
    // A cell has no children. Without the zero for a valid parent, the flat table would look like
    // an endless tree.
    return parent.isValid() ? 0 : count();
}

int OrderTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant OrderTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const OrderRecord &r = row(index.row());
    const OrderField cell = field(index.column());
    if (role == TintRole) {
        if (!m_takeProfitStopLossTint)
            return int(CellTint::Tint::RowColour);
        return int(CellTint::historyTint(r, cell));
    }
    if (role != Qt::DisplayRole)
        return {};
    if (const QString *text = r.text(cell))
        return *text;
    // A null text means a number field, so number() is not null here. The whole OrderNumber
    // travels in the variant, decimals included, not just the double.
    return QVariant::fromValue(*r.number(cell));
}

QVariant OrderTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // QStringList::value returns an empty string past the end, so columns without a caption are
    // harmless.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return {};
}

void OrderTableModel::clear()
{
    // A reset makes views drop their selection and current cell, so a table that is already empty
    // does not send one.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void OrderTableModel::appendRow(OrderRecord row)
{
    // The new row's index is the old count. Views must hear the begin call before the vector
    // changes and the end call after it; every change in the number of rows here keeps that order.
    const int at = count();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void OrderTableModel::setRow(int index, OrderRecord row)
{
    OrderRecord &target = m_rows[std::size_t(index)];
    // The comparison covers the decimals as well as the value, so a price going from 1.5 to 1.50
    // counts as a change and is drawn again.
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

void OrderTableModel::appendRows(std::vector<OrderRecord> rows)
{
    // Without rows the last index below would be first - 1, a range beginInsertRows does not
    // accept.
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
    // Each pass finds one run of consecutive indices and removes it. For {1, 2, 5} the first pass
    // removes row 5 and the second rows 1 to 2; going forward, removing 1 and 2 would have shifted
    // row 5 to 3.
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && ascendingIndices[begin - 1] == ascendingIndices[begin] - 1)
            --begin;
        const int first = ascendingIndices[begin];
        const int last = ascendingIndices[end - 1];
        beginRemoveRows(QModelIndex(), first, last);
        // The model range includes last, whereas erase stops before its end iterator, hence the +
        // 1.
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        end = begin;
    }
}
