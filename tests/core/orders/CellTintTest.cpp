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
    OrderField field;
    Tint expected;
};

OrderRecord historyRow(const TintCase &c)
{
    OrderRecord row;
    row.ticket = QStringLiteral("001");
    row.type = QString::fromLatin1(c.type);
    row.openPrice = OrderNumber::fromText(u"1.10000");
    row.takeProfit = OrderNumber::fromText(QString::fromLatin1(c.takeProfit));
    row.stopLoss = OrderNumber::fromText(QString::fromLatin1(c.stopLoss));
    row.closePrice = OrderNumber::fromText(QString::fromLatin1(c.close));
    row.openTime = QStringLiteral("2024.01.02 10:00");
    row.closeTime = QStringLiteral("2024.01.02 11:00");
    row.lots = OrderNumber::fromText(u"0.10");
    row.profit = OrderNumber::fromText(u"5.00");
    return row;
}

constexpr OrderField TP = OrderField::TakeProfit;
constexpr OrderField SL = OrderField::StopLoss;

TEST(HistoryTint, TakeProfitAndStopLossCellsShowHowTheOrderClosed)
{
    const TintCase cases[] = {
        // Sell take profit reached at or below the level.
        { "Sell", "1.10000", "0", "1.10000", TP, Tint::TakeProfitReached },
        { "Sell", "1.10000", "0", "1.10010", TP, Tint::RowColour },
        // Buy take profit reached at or above.
        { "Buy", "1.20000", "0", "1.20000", TP, Tint::TakeProfitReached },
        { "Buy", "1.20000", "0", "1.19990", TP, Tint::RowColour },
        // Buy stop loss reached at or below, sell stop loss at or above.
        { "Buy", "0", "1.20000", "1.19990", SL, Tint::StopLossReached },
        { "Buy", "0", "1.20000", "1.20010", SL, Tint::RowColour },
        { "Sell", "0", "1.20000", "1.20000", SL, Tint::StopLossReached },
        { "Sell", "0", "1.20000", "1.19990", SL, Tint::RowColour },
        // An unset (or unreadable) level never tints, even though the close price is "beyond" 0.
        { "Buy", "0", "0", "0", SL, Tint::RowColour },
        { "Sell", "abc", "0", "1.1", TP, Tint::RowColour },
        // Only exactly "Buy" is a buy: "buy" follows the sell rules.
        { "buy", "1.20000", "0", "1.25000", TP, Tint::RowColour },
        { "buy", "1.20000", "0", "1.15000", TP, Tint::TakeProfitReached },
        // Other columns keep the row colour whatever the levels.
        { "Sell", "1.10000", "1.20000", "1.10000", OrderField::ClosePrice, Tint::RowColour },
        { "Sell", "1.10000", "1.20000", "1.10000", OrderField::Ticket, Tint::RowColour },
    };
    for (const TintCase &c : cases)
        EXPECT_EQ(CellTint::historyTint(historyRow(c), c.field), c.expected)
            << c.type << " TP " << c.takeProfit << " SL " << c.stopLoss << " close " << c.close << " column "
            << int(c.field);
}

TEST(HistoryTint, IncompleteRowsAreNeverTinted)
{
    OrderRecord row = historyRow({ "Sell", "1.10000", "0", "1.10000", TP, Tint::RowColour });
    ASSERT_EQ(CellTint::historyTint(row, TP), Tint::TakeProfitReached);
    row.complete = false;
    EXPECT_EQ(CellTint::historyTint(row, TP), Tint::RowColour);
    EXPECT_EQ(CellTint::historyTint(OrderRecord::idOnly(QStringLiteral("01")), TP), Tint::RowColour);
}

} // namespace
