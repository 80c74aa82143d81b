// SPDX-License-Identifier: MIT
#include "core/orders/CellTint.h"

#include <gtest/gtest.h>

using CellTint::Tint;

namespace {

struct TintCase
{
    const char *type;
    const char *takeProfit;
    const char *stopLoss;
    const char *close;
    int column;
    Tint expected;
};

OrderRow historyRow(const TintCase &c)
{
    return { QStringLiteral("001"),
        { QString::fromLatin1(c.type), QStringLiteral("1.10000"), QString::fromLatin1(c.takeProfit),
            QString::fromLatin1(c.stopLoss), QString::fromLatin1(c.close), QStringLiteral("2024.01.02 10:00"),
            QStringLiteral("2024.01.02 11:00"), QStringLiteral("0.10"), QStringLiteral("5.00") } };
}

TEST(HistoryTint, TakeProfitAndStopLossCellsShowHowTheOrderClosed)
{
    const TintCase cases[] = {
        // Sell take profit reached at or below the level.
        { "Sell", "1.10000", "0", "1.10000", 3, Tint::TakeProfitReached },
        { "Sell", "1.10000", "0", "1.10010", 3, Tint::RowColour },
        // Buy take profit reached at or above.
        { "Buy", "1.20000", "0", "1.20000", 3, Tint::TakeProfitReached },
        { "Buy", "1.20000", "0", "1.19990", 3, Tint::RowColour },
        // Buy stop loss reached at or below, sell stop loss at or above.
        { "Buy", "0", "1.20000", "1.19990", 4, Tint::StopLossReached },
        { "Buy", "0", "1.20000", "1.20010", 4, Tint::RowColour },
        { "Sell", "0", "1.20000", "1.20000", 4, Tint::StopLossReached },
        { "Sell", "0", "1.20000", "1.19990", 4, Tint::RowColour },
        // An unset (or unreadable) level never tints, even though the close price is "beyond" 0.
        { "Buy", "0", "0", "0", 4, Tint::RowColour },
        { "Sell", "abc", "0", "1.1", 3, Tint::RowColour },
        // Only exactly "Buy" is a buy: "buy" follows the sell rules.
        { "buy", "1.20000", "0", "1.25000", 3, Tint::RowColour },
        { "buy", "1.20000", "0", "1.15000", 3, Tint::TakeProfitReached },
        // Other columns keep the row colour whatever the levels.
        { "Sell", "1.10000", "1.20000", "1.10000", 5, Tint::RowColour },
        { "Sell", "1.10000", "1.20000", "1.10000", 0, Tint::RowColour },
    };
    for (const TintCase &c : cases)
        EXPECT_EQ(CellTint::historyTint(historyRow(c), c.column), c.expected)
            << c.type << " TP " << c.takeProfit << " SL " << c.stopLoss << " close " << c.close << " column "
            << c.column;
}

TEST(HistoryTint, IncompleteRowsAreNeverTinted)
{
    OrderRow row = historyRow({ "Sell", "1.10000", "0", "1.10000", 3, Tint::RowColour });
    ASSERT_EQ(CellTint::historyTint(row, 3), Tint::TakeProfitReached);
    row.subItems.removeLast();
    EXPECT_EQ(CellTint::historyTint(row, 3), Tint::RowColour);
    EXPECT_EQ(CellTint::historyTint(OrderRow { QStringLiteral("01"), {} }, 3), Tint::RowColour);
}

} // namespace
