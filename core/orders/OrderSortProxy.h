// SPDX-License-Identifier: MIT
#pragma once

#include <QSortFilterProxyModel>

class OrderTableModel;

// An order table as a header click sorts it. Each column compares by its field's rule (see
// OrderSort::compareField). The rows of the table are never moved: only this view of them is.
// Sorting happens only on sort(): rows the table appends later come at the end, and rewritten
// rows keep their place, so a sort order lasts until the next list appends rows.
class OrderSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit OrderSortProxy(OrderTableModel *table, QObject *parent = nullptr);

    OrderTableModel *table() const { return m_table; }

    // Whether a header click may sort: the table has rows and its first row is a whole order.
    bool sortable() const;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    OrderTableModel *m_table;
};
