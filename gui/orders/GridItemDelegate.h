// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

// Fills each cell with its order-table background (row colour or take-profit/stop-loss tint),
// draws it as usual, then a thin line along its right and bottom edges, so a report table
// reads as a grid.
class GridItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
