// SPDX-License-Identifier: MIT
#include "core/orders/CellTint.h"

namespace CellTint {

// Decides the tint of one cell through early returns: rows and fields that take no tint leave
// first, then the close price is compared with the field's level.
Tint historyTint(const OrderRecord &row, OrderField field)
{
    if (!row.complete)
        return Tint::RowColour;
    if (field != OrderField::TakeProfit && field != OrderField::StopLoss)
        return Tint::RowColour;

    const double close = row.closePrice.value;
    const bool buy = row.type == QLatin1String("Buy");
    if (field == OrderField::TakeProfit) {
        const double takeProfit = row.takeProfit.value;
        if (takeProfit == 0)
            return Tint::RowColour;
        const bool reached = buy ? close >= takeProfit : close <= takeProfit;
        return reached ? Tint::TakeProfitReached : Tint::RowColour;
    }
    const double stopLoss = row.stopLoss.value;
    if (stopLoss == 0)
        return Tint::RowColour;
    // A "Sell" with its stop at 1.1050 and a close of 1.1060 is marked; a "Buy" with the same
    // numbers is not.
    const bool reached = buy ? close <= stopLoss : close >= stopLoss;
    return reached ? Tint::StopLossReached : Tint::RowColour;
}

} // namespace CellTint
