// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

class OrderTableModel;

// Brings an order table in line with the lines of one order list section. Rows are matched
// by key (the line's first word padded to 3 characters) against their ID through a hash
// index, so a message costs about linear time in its size. Rows that stay the same are not
// touched, which keeps the views' selection.
namespace OrderListSync {

// Opened orders: rows whose ID matches no line are removed; every row whose ID matches a
// line is rewritten from words 2..8 of that line (of its last line when several lines share
// the key); a line whose key matches no row appends one row at the end, in line order.
void applyOpenedLines(OrderTableModel &model, const QStringList &lines);

// History orders: the same removal, but rows whose ID matches a line keep the cells they were
// added with; only lines whose key matches no row append a row (words 2..10).
void applyHistoryLines(OrderTableModel &model, const QStringList &lines);

inline constexpr int OpenedTotalPLWord = 11;

} // namespace OrderListSync
