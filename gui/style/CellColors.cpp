// SPDX-License-Identifier: MIT
#include "gui/style/CellColors.h"

#include "core/orders/OrderTableModel.h"
#include "gui/style/Colors.h"

namespace CellColors {

namespace {
constexpr std::uint32_t StopLossBgr = 0x9999FF;
} // namespace

QColor rowColour(int row)
{
    return Colors::design(row % 2 == 0 ? Colors::SystemLight : Colors::SystemWindow);
}

QColor tintColour(CellTint::Tint tint, const QColor &rowColour)
{
    switch (tint) {
    case CellTint::Tint::TakeProfitReached: return Colors::fixedColor(Colors::MoneyGreen);
    case CellTint::Tint::StopLossReached: return Colors::fixedColor(StopLossBgr);
    case CellTint::Tint::RowColour: break;
    }
    return rowColour;
}

QColor background(const QModelIndex &index)
{
    const QVariant tint = index.data(OrderTableModel::TintRole);
    return tintColour(
        tint.isValid() ? CellTint::Tint(tint.toInt()) : CellTint::Tint::RowColour, rowColour(index.row()));
}

} // namespace CellColors
