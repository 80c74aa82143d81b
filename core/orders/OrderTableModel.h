// SPDX-License-Identifier: MIT
#pragma once

#include "core/orders/OrderRecord.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// The orders of one table behind a view, one row per order. The display role gives each cell
// as its value: a QString for the texts, an OrderNumber for the numbers; views write them.
class OrderTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The cell's CellTint::Tint as an int; views colour it.
    static constexpr int TintRole = Qt::UserRole + 1;

    // The columns of the opened-orders and of the history table.
    static const std::vector<OrderField> &openedColumns();
    static const std::vector<OrderField> &historyColumns();

    // A table with the given columns; their captions are the view's to give.
    explicit OrderTableModel(std::vector<OrderField> columns, QObject *parent = nullptr);
    void setHeaders(QStringList headers);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    OrderField field(int column) const { return m_columns[std::size_t(column)]; }

    int count() const { return int(m_rows.size()); }
    const OrderRecord &row(int index) const { return m_rows[std::size_t(index)]; }
    const std::vector<OrderRecord> &rows() const { return m_rows; }

    void clear();
    void appendRow(OrderRecord row);
    // Appends many rows with one notification to the views.
    void appendRows(std::vector<OrderRecord> rows);
    // Rewrites a row; views hear of it only when something really changed.
    void setRow(int index, OrderRecord row);
    void removeRow(int index);
    // Removes the rows at the given indices (ascending, no duplicates), one notification per run
    // of neighbouring rows.
    void removeRowsAt(const std::vector<int> &ascendingIndices);

    // History tables tint their TP and SL cells by how the order closed (see CellTint).
    void setTakeProfitStopLossTint(bool enabled) { m_takeProfitStopLossTint = enabled; }
    bool takeProfitStopLossTint() const { return m_takeProfitStopLossTint; }

private:
    QStringList m_headers;
    std::vector<OrderField> m_columns;
    std::vector<OrderRecord> m_rows;
    bool m_takeProfitStopLossTint = false;
};
