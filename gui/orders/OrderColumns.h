// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

class OrderTableModel;

// What the order tables show before and around the terminal agent's orders: the column
// captions, and the design's start content (placeholder rows and totals) shown until the
// first order list arrives.
namespace OrderColumns {

QStringList openedHeaders();
QStringList historyHeaders();

// Four rows captioned "01" to "04" with no cells, so an empty table does not look broken.
// Header clicks leave them alone: they are not complete rows.
void addPlaceholderRows(OrderTableModel &model);

// The totals shown before the first order list: a count and a profit-and-loss figure.
inline const QString StartCount = QStringLiteral("10");
inline const QString StartProfit = QStringLiteral("5000");

} // namespace OrderColumns
