// SPDX-License-Identifier: MIT
#pragma once

#include "core/orders/OrderRecord.h"

// What a history cell shows beyond its row colour.
namespace CellTint {

enum class Tint
{
    RowColour,
    TakeProfitReached,
    StopLossReached,
};

// The take-profit/stop-loss rule of a history cell: the take-profit cell is marked once the
// close price reached TP, the stop-loss cell once it reached SL; "reached" means at or above the
// level for an order of type exactly "Buy" (TP) and at or below it (SL), and the reverse for any
// other type. A level of 0 (or no number) is unset; rows that stand for no order are never tinted.
Tint historyTint(const OrderRecord &row, OrderField field);

} // namespace CellTint
