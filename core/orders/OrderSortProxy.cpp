// SPDX-License-Identifier: MIT
#include "core/orders/OrderSortProxy.h"

#include "core/orders/OrderSort.h"
#include "core/orders/OrderTableModel.h"

OrderSortProxy::OrderSortProxy(OrderTableModel *table, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_table(table)
{
    // With dynamic sorting on, which is Qt's default, a dataChanged from setRow could move the
    // rewritten row.
    setDynamicSortFilter(false);
    setSourceModel(table);
}

bool OrderSortProxy::sortable() const
{
    // The count is tested first because row(0) must not be read on an empty table.
    return m_table->count() > 0 && m_table->row(0).complete;
}

bool OrderSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const OrderField field = m_table->field(left.column());
    // Both indices belong to the source model, so their rows address the table directly. Equal
    // cells must give false both ways, as sorting needs a strict order.
    return OrderSort::compareField(m_table->row(left.row()), m_table->row(right.row()), field) < 0;
}
