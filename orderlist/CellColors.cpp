#include "orderlist/CellColors.h"

#include "orderlist/OrderSort.h"
#include "shell/Colors.h"

namespace CellColors {

namespace {
constexpr int HistorySubItems = 9;
constexpr int TypeSubItem = 0;
constexpr int TakeProfitSubItem = 2;
constexpr int StopLossSubItem = 3;
constexpr int ClosePriceSubItem = 4;
constexpr int TakeProfitColumn = 3;
constexpr int StopLossColumn = 4;
constexpr std::uint32_t StopLossBgr = 0x9999FF;
} // namespace

QColor rowColour(int row)
{
    return Colors::design(row % 2 == 0 ? Colors::cl3DLight : Colors::clWindow);
}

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

QColor tintColour(Tint tint, const QColor &rowColour)
{
    switch (tint) {
    case Tint::TakeProfitReached: return Colors::fromBgr(Colors::clMoneyGreen);
    case Tint::StopLossReached: return Colors::fromBgr(StopLossBgr);
    case Tint::RowColour: break;
    }
    return rowColour;
}

} // namespace CellColors
