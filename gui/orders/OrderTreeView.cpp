// SPDX-License-Identifier: MIT
#include "gui/orders/OrderTreeView.h"

#include <QItemSelectionModel>

void OrderTreeView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    bool selectedRowGoes = false;
    if (selectionModel() && !parent.isValid()) {
        for (const QModelIndex &index : selectionModel()->selectedRows())
            selectedRowGoes = selectedRowGoes || (index.row() >= start && index.row() <= end);
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
    // In single selection the base view selects a neighbour of the removed current row.
    if (selectedRowGoes)
        selectionModel()->clearSelection();
}
