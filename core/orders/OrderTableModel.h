// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace OrderSort {
enum class Comparison;
}

// One order of a table: its caption (the ID, column 0) and its sub-items
// (sub-item k is column k + 1), all as text.
struct OrderRow
{
    QString caption;
    QStringList subItems;

    bool operator==(const OrderRow &) const = default;
};

// Rows of one order table behind a view.
class OrderTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The cell's CellTint::Tint as an int; views colour it.
    static constexpr int TintRole = Qt::UserRole + 1;

    // A table of rows with the given number of sub-items when complete (one column more);
    // the column captions are the view's to give.
    explicit OrderTableModel(int completeSubItems, QObject *parent = nullptr);
    OrderTableModel(QStringList headers, int completeSubItems, QObject *parent = nullptr);
    void setHeaders(QStringList headers);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Number of sub-items of a complete row (7 for opened orders, 9 for history).
    int completeSubItems() const { return m_completeSubItems; }

    int count() const { return int(m_rows.size()); }
    const OrderRow &row(int index) const { return m_rows[std::size_t(index)]; }
    const std::vector<OrderRow> &rows() const { return m_rows; }

    void clear();
    void appendRow(OrderRow row);
    // Appends many rows with one notification to the views.
    void appendRows(std::vector<OrderRow> rows);
    // Rewrites a row; views hear of it only when something really changed.
    void setRow(int index, OrderRow row);
    void removeRow(int index);
    // Removes the rows at the given indices (ascending, no duplicates), one notification per run
    // of neighbouring rows.
    void removeRowsAt(const std::vector<int> &ascendingIndices);

    // Puts the rows in a new order (element k: the current index of the row that moves to k).
    // Views keep their selection and current row on the rows that moved.
    void permuteRows(const std::vector<int> &order);
    // Sorts the rows in place by a column (see OrderSort::sortOrder).
    void sortByColumn(int column, OrderSort::Comparison comparison, bool ascending);

    // History tables tint their TP and SL cells by how the order closed (see CellTint).
    void setTakeProfitStopLossTint(bool enabled) { m_takeProfitStopLossTint = enabled; }
    bool takeProfitStopLossTint() const { return m_takeProfitStopLossTint; }

private:
    QStringList m_headers;
    int m_completeSubItems;
    int m_columns;
    std::vector<OrderRow> m_rows;
    bool m_takeProfitStopLossTint = false;
};
