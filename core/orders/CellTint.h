// SPDX-License-Identifier: MIT
#pragma once

#include "core/orders/OrderTableModel.h"

// What a history cell shows beyond its row colour.
namespace CellTint {

enum class Tint
{
    RowColour,
    TakeProfitReached,
    StopLossReached,
};

// The take-profit/stop-loss rule of a history cell: the "TP" cell (column 3) is marked once the
// close price reached TP, the "SL" cell (column 4) once it reached SL; "reached" means at or
// above the level for a row of type exactly "Buy" (TP) and at or below it (SL), and the reverse
// for any other type. A level of 0 is unset; rows without all 9 sub-items are never tinted.
Tint historyTint(const OrderRow &row, int column);

} // namespace CellTint
