// SPDX-License-Identifier: MIT
#include "core/rules/OrderChecks.h"

#include "protocol/Numbers.h"

using protocol::PendingKind;
using protocol::Side;

namespace {

// The words a pending refusal starts with, and which side of the pending open
// price the take profit belongs on.
struct PendingTexts
{
    QString title;
    bool buy;
    bool pdAboveCurrent; // true: PD must lie strictly above the current price
};

// Supplies the two flags that let pendingOrderRefusal run one set of checks for every kind: buy
// selects the TP and SL rules, pdAboveCurrent the rule for the open price.
PendingTexts pendingTexts(PendingKind kind)
{
    switch (kind) {
    case PendingKind::BuyStop: return { QStringLiteral("[Cannot Open Buy Stop]\n"), true, true };
    case PendingKind::BuyLimit: return { QStringLiteral("[Cannot Open Buy Limit]\n"), true, false };
    case PendingKind::SellLimit: return { QStringLiteral("[Cannot Open Sell Limit]\n"), false, true };
    case PendingKind::SellStop: return { QStringLiteral("[Cannot Open Sell stop]\n"), false, false };
    }
    // A value outside the four cases gets an empty title and both flags false, so it is checked
    // like a sell stop.
    return {};
}

} // namespace

// Compares the unrounded prices; digits only shapes the numbers shown in the text. A TP or SL of 0
// means not set and skips its checks, and a level equal to the current price is accepted.
std::optional<QString> marketOrderRefusal(Side side, double tp, double sl, double currentPrice, int digits)
{
    const QString tpText = QString::fromStdString(protocol::priceText(tp, digits));
    const QString slText = QString::fromStdString(protocol::priceText(sl, digits));
    const QString current = QString::fromStdString(protocol::priceText(currentPrice, digits));

    if (side == Side::Buy) {
        const QString title = QStringLiteral("[Cannot Open Buy]\n");
        // The combined case has to come first, because either single test below would also match
        // and report only half of the problem. For a buy at 1.1000, TP 1.0900 with SL 1.1100 ends
        // here, while TP 1.0900 with SL 1.0800 falls through to the TP test.
        if (tp != 0 && sl != 0 && tp < currentPrice && sl > currentPrice)
            return title + QStringLiteral("TP lower and SL higher than current price!\nTP: ") + tpText
                + QStringLiteral(" ,Current: ") + current + QStringLiteral("\nSL: ") + slText
                + QStringLiteral(" ,Current: ") + current;
        if (tp != 0 && tp < currentPrice)
            return title + QStringLiteral("TP lower than current price!\nTP: ") + tpText
                + QStringLiteral(" ,Current price: ") + current;
        if (sl != 0 && sl > currentPrice)
            return title + QStringLiteral("SL higher than current price!\nSL: ") + slText
                + QStringLiteral(" ,Current price: ") + current;
        return std::nullopt;
    }

    // From here on the side is a sell, so the comparisons are mirrored: the profit lies below the
    // current price and the stop above it.
    const QString title = QStringLiteral("[Cannot Open Sell]\n");
    if (tp != 0 && sl != 0 && tp > currentPrice && sl < currentPrice)
        return title + QStringLiteral("TP higher and SL lower than current price!\nTP: ") + tpText
            + QStringLiteral(" ,Current: ") + current + QStringLiteral("\nSL: ") + slText
            + QStringLiteral(" ,Current: ") + current;
    if (tp != 0 && tp > currentPrice)
        return title + QStringLiteral("TP higher than current price!\nTP: ") + tpText
            + QStringLiteral(" ,Current price: ") + current;
    if (sl != 0 && sl < currentPrice)
        return title + QStringLiteral("SL lower than current price!\nSL: ") + slText
            + QStringLiteral(" ,Current price: ") + current;
    return std::nullopt;
}

// Works in two stages: first the open price against the current price, then TP and SL against the
// open price. The current price plays no part in the second stage, since the order would fill at
// pd.
std::optional<QString> pendingOrderRefusal(PendingKind kind, double tp, double sl, double pd, double currentPrice)
{
    const PendingTexts texts = pendingTexts(kind);

    // Equality is refused in both directions, so a pending price equal to the current price never
    // passes. An unset pd of 0 with a positive current price is refused here for the kinds that
    // need pd above it.
    if (texts.pdAboveCurrent && currentPrice >= pd)
        return texts.title + QStringLiteral("Pending Open price lower than current price!");
    if (!texts.pdAboveCurrent && currentPrice <= pd)
        return texts.title + QStringLiteral("Pending Open price higher than current price!");

    if (texts.buy) {
        // As for market orders, the double fault is tested before the single ones. A buy with pd
        // 1.2000, TP 1.1900 and SL 1.2100 gets the combined text; a level exactly at pd is
        // accepted.
        if (tp != 0 && sl != 0 && tp < pd && sl > pd)
            return texts.title + QStringLiteral("TP lower and SL higher than Pending Open price!");
        if (tp != 0 && tp < pd)
            return texts.title + QStringLiteral("TP lower than Pending Open price!");
        if (sl != 0 && sl > pd)
            return texts.title + QStringLiteral("SL higher than Pending Open price!");
        return std::nullopt;
    }

    if (tp != 0 && sl != 0 && tp > pd && sl < pd)
        return texts.title + QStringLiteral("TP higher and SL lower than Pending Open price!");
    if (tp != 0 && tp > pd)
        return texts.title + QStringLiteral("TP higher than Pending Open price!");
    if (sl != 0 && sl < pd)
        return texts.title + QStringLiteral("SL lower than Pending Open price!");
    return std::nullopt;
}
