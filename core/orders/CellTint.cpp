// SPDX-License-Identifier: MIT
#include "core/orders/CellTint.h"

#include "core/orders/OrderSort.h"

namespace CellTint {

namespace {
constexpr int HistorySubItems = 9;
constexpr int TypeSubItem = 0;
constexpr int TakeProfitSubItem = 2;
constexpr int StopLossSubItem = 3;
constexpr int ClosePriceSubItem = 4;
constexpr int TakeProfitColumn = 3;
constexpr int StopLossColumn = 4;
} // namespace

Tint historyTint(const OrderRow &row, int column)
{
    if (row.subItems.size() < HistorySubItems)
        return Tint::RowColour;
    if (column != TakeProfitColumn && column != StopLossColumn)
        return Tint::RowColour;

    const double close = OrderSort::readNumber(row.subItems[ClosePriceSubItem]);
    const bool buy = row.subItems[TypeSubItem] == QLatin1String("Buy");
    if (column == TakeProfitColumn) {
        const double takeProfit = OrderSort::readNumber(row.subItems[TakeProfitSubItem]);
        if (takeProfit == 0)
            return Tint::RowColour;
        const bool reached = buy ? close >= takeProfit : close <= takeProfit;
        return reached ? Tint::TakeProfitReached : Tint::RowColour;
    }
    const double stopLoss = OrderSort::readNumber(row.subItems[StopLossSubItem]);
    if (stopLoss == 0)
        return Tint::RowColour;
    const bool reached = buy ? close <= stopLoss : close >= stopLoss;
    return reached ? Tint::StopLossReached : Tint::RowColour;
}

} // namespace CellTint
