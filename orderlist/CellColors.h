#pragma once

#include "orderlist/OrderTableModel.h"

#include <QColor>

// Background colours of the order tables.
namespace CellColors {

// What a history cell shows beyond its row colour.
enum class Tint
{
    RowColour,
    TakeProfitReached, // money green
    StopLossReached, // light red
};

// Alternating row colour: even rows in the light 3D colour, odd rows in the window colour.
QColor rowColour(int row);

// The take-profit/stop-loss rule of a history cell: the "TP" cell (column 3) turns green once the
// close price reached TP, the "SL" cell (column 4) red once it reached SL; "reached" means at or
// above the level for a row of type exactly "Buy" (TP) and at or below it (SL), and the reverse
// for any other type. A level of 0 is unset; rows without all 9 sub-items are never tinted.
Tint historyTint(const OrderRow &row, int column);

// The colour for a tint, given the row colour.
QColor tintColour(Tint tint, const QColor &rowColour);

} // namespace CellColors
