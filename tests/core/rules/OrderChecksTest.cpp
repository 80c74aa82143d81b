// SPDX-License-Identifier: MIT
#include "core/rules/OrderChecks.h"

#include <gtest/gtest.h>
#include <ostream>

using protocol::PendingKind;
using protocol::Side;

namespace {

// Checks the rules that refuse an order before it is sent, together with the exact message for
// each refusal. Market orders compare TP and SL with the current price. Pending orders first
// compare their open price with the current price, and only then TP and SL with that open price.
// Each group is a table of named cases run through one parameterised test, where a null refusal
// stands for an order that may go out.
struct MarketCase
{
    const char *name;
    Side side;
    double tp;
    double sl;
    double current;
    int digits;
    const char *refusal; // nullptr: the order may be sent
};

// Shows the case's name in GoogleTest's output instead of the bytes of the struct.
void PrintTo(const MarketCase &c, std::ostream *os)
{
    *os << c.name;
}

// Carries no state of its own; it only gives the test body its parameter type.
class MarketOrderRefusalTest : public ::testing::TestWithParam<MarketCase>
{
};

TEST_P(MarketOrderRefusalTest, RefusesAtTheFirstFailingCheck)
{
    const MarketCase c = GetParam();
    // The digits take part only in the message. In "SellSlLower" they are 0, so 1.1 and 1.2 are
    // both written as 1, yet the order is refused because the unrounded prices are compared.
    const auto refusal = marketOrderRefusal(c.side, c.tp, c.sl, c.current, c.digits);
    // The two outcomes are checked apart because a QString cannot be built from a null pointer so
    // as to mean "no refusal": an accepted order must give nullopt, not an empty text.
    if (c.refusal)
        EXPECT_EQ(refusal, std::optional<QString>(QString::fromLatin1(c.refusal)));
    else
        EXPECT_EQ(refusal, std::nullopt);
}

// A TP or SL of 0 means that the level is not set and skips its check: "BuyNoLevels" passes
// although 0 is below 1.2. A level equal to the current price is allowed, so only strictly wrong
// sides are refused. When both levels are wrong, one message names them together instead of
// stopping at TP. With a current price of 0, any SL on a buy counts as too high, while a TP
// passes.
const MarketCase marketCases[] = {
    { "BuyBothWrong", Side::Buy, 1.1, 1.3, 1.2, 5,
        "[Cannot Open Buy]\nTP lower and SL higher than current price!\nTP: 1.10000 ,Current: 1.20000\n"
        "SL: 1.30000 ,Current: 1.20000" },
    { "BuyTpLower", Side::Buy, 1.1, 0, 1.2, 5,
        "[Cannot Open Buy]\nTP lower than current price!\nTP: 1.10000 ,Current price: 1.20000" },
    { "BuyTpLowerSlFine", Side::Buy, 1.1, 1.15, 1.2, 5,
        "[Cannot Open Buy]\nTP lower than current price!\nTP: 1.10000 ,Current price: 1.20000" },
    { "BuySlHigher", Side::Buy, 0, 1.3, 1.2, 3,
        "[Cannot Open Buy]\nSL higher than current price!\nSL: 1.300 ,Current price: 1.200" },
    { "BuySlHigherTpFine", Side::Buy, 1.25, 1.3, 1.2, 5,
        "[Cannot Open Buy]\nSL higher than current price!\nSL: 1.30000 ,Current price: 1.20000" },
    { "BuyNoLevels", Side::Buy, 0, 0, 1.2, 5, nullptr },
    { "BuyGoodLevels", Side::Buy, 1.25, 1.15, 1.2, 5, nullptr },
    { "BuyTpAtCurrent", Side::Buy, 1.2, 0, 1.2, 5, nullptr },
    { "BuySlAtCurrent", Side::Buy, 0, 1.2, 1.2, 5, nullptr },
    // Before the first trade information the current price is 0.
    { "BuyNoPriceYetSl", Side::Buy, 0, 1.1, 0, 5,
        "[Cannot Open Buy]\nSL higher than current price!\nSL: 1.10000 ,Current price: 0.00000" },
    { "BuyNoPriceYetTp", Side::Buy, 1.3, 0, 0, 5, nullptr },
    { "SellBothWrong", Side::Sell, 1.3, 1.1, 1.2, 5,
        "[Cannot Open Sell]\nTP higher and SL lower than current price!\nTP: 1.30000 ,Current: 1.20000\n"
        "SL: 1.10000 ,Current: 1.20000" },
    { "SellTpHigher", Side::Sell, 1.3, 0, 1.2, 5,
        "[Cannot Open Sell]\nTP higher than current price!\nTP: 1.30000 ,Current price: 1.20000" },
    { "SellSlLower", Side::Sell, 1.15, 1.1, 1.2, 0,
        "[Cannot Open Sell]\nSL lower than current price!\nSL: 1 ,Current price: 1" },
    { "SellGoodLevels", Side::Sell, 1.1, 1.3, 1.2, 5, nullptr },
    { "SellTpAtCurrent", Side::Sell, 1.2, 1.3, 1.2, 5, nullptr },
    { "SellNoPriceYet", Side::Sell, 1.1, 1.3, 0, 5,
        "[Cannot Open Sell]\nTP higher than current price!\nTP: 1.10000 ,Current price: 0.00000" },
};

// The name becomes part of the test's name, so it must be unique within the table and use only
// letters and digits; GoogleTest rejects spaces and duplicates.
INSTANTIATE_TEST_SUITE_P(Market, MarketOrderRefusalTest, ::testing::ValuesIn(marketCases),
    [](const auto &info) { return std::string(info.param.name); });

// Has no digits field, unlike the market case, because the pending messages quote no prices.
struct PendingCase
{
    const char *name;
    PendingKind kind;
    double tp;
    double sl;
    // Unlike TP and SL, a 0 here does not mean "not set": "BuyStopPdZero" is refused because 0
    // lies below the current price.
    double pd;
    double current;
    const char *refusal;
};

// Needed once more because GoogleTest picks the printer by the parameter's type.
void PrintTo(const PendingCase &c, std::ostream *os)
{
    *os << c.name;
}

class PendingOrderRefusalTest : public ::testing::TestWithParam<PendingCase>
{
};

// Buy stop and sell limit need an open price above the current one, buy limit and sell stop one
// below it; an equal price is refused for the four kinds. TP and SL are looked at only after that:
// "BuyStopPdCheckFirst" has three wrong values but reports just the open price.
TEST_P(PendingOrderRefusalTest, RefusesAtTheFirstFailingCheck)
{
    const PendingCase c = GetParam();
    // TP and SL are measured against the open price, not the current one. "BuyStopAccepted" has
    // its SL at 1.25, above the current 1.2, and passes because it is below the open price of 1.3.
    // Levels equal to the open price pass too. With a current price of 0, a buy limit or sell stop
    // at 1.1 is refused, since 1.1 is not below 0.
    const auto refusal = pendingOrderRefusal(c.kind, c.tp, c.sl, c.pd, c.current);
    if (c.refusal)
        EXPECT_EQ(refusal, std::optional<QString>(QString::fromLatin1(c.refusal)));
    else
        EXPECT_EQ(refusal, std::nullopt);
}

// Current price 1.2 unless the case says otherwise; buy entries at 1.3 (stop) or 1.1 (limit).
const PendingCase pendingCases[] = {
    { "BuyStopPdAtCurrent", PendingKind::BuyStop, 0, 0, 1.2, 1.2,
        "[Cannot Open Buy Stop]\nPending Open price lower than current price!" },
    { "BuyStopPdZero", PendingKind::BuyStop, 0, 0, 0, 1.2,
        "[Cannot Open Buy Stop]\nPending Open price lower than current price!" },
    { "BuyStopPdCheckFirst", PendingKind::BuyStop, 1.0, 1.5, 1.1, 1.2,
        "[Cannot Open Buy Stop]\nPending Open price lower than current price!" },
    { "BuyStopBothWrong", PendingKind::BuyStop, 1.25, 1.35, 1.3, 1.2,
        "[Cannot Open Buy Stop]\nTP lower and SL higher than Pending Open price!" },
    { "BuyStopTpLower", PendingKind::BuyStop, 1.25, 0, 1.3, 1.2,
        "[Cannot Open Buy Stop]\nTP lower than Pending Open price!" },
    { "BuyStopSlHigher", PendingKind::BuyStop, 1.4, 1.35, 1.3, 1.2,
        "[Cannot Open Buy Stop]\nSL higher than Pending Open price!" },
    { "BuyStopAccepted", PendingKind::BuyStop, 1.4, 1.25, 1.3, 1.2, nullptr },
    { "BuyStopLevelsAtPd", PendingKind::BuyStop, 1.3, 1.3, 1.3, 1.2, nullptr },
    { "BuyLimitPdAtCurrent", PendingKind::BuyLimit, 0, 0, 1.2, 1.2,
        "[Cannot Open Buy Limit]\nPending Open price higher than current price!" },
    { "BuyLimitNoPriceYet", PendingKind::BuyLimit, 0, 0, 1.1, 0,
        "[Cannot Open Buy Limit]\nPending Open price higher than current price!" },
    { "BuyLimitBothWrong", PendingKind::BuyLimit, 1.05, 1.15, 1.1, 1.2,
        "[Cannot Open Buy Limit]\nTP lower and SL higher than Pending Open price!" },
    { "BuyLimitTpLower", PendingKind::BuyLimit, 1.05, 1.0, 1.1, 1.2,
        "[Cannot Open Buy Limit]\nTP lower than Pending Open price!" },
    { "BuyLimitSlHigher", PendingKind::BuyLimit, 0, 1.15, 1.1, 1.2,
        "[Cannot Open Buy Limit]\nSL higher than Pending Open price!" },
    { "BuyLimitAccepted", PendingKind::BuyLimit, 1.15, 1.05, 1.1, 1.2, nullptr },
    { "SellLimitPdAtCurrent", PendingKind::SellLimit, 0, 0, 1.2, 1.2,
        "[Cannot Open Sell Limit]\nPending Open price lower than current price!" },
    { "SellLimitBothWrong", PendingKind::SellLimit, 1.35, 1.25, 1.3, 1.2,
        "[Cannot Open Sell Limit]\nTP higher and SL lower than Pending Open price!" },
    { "SellLimitTpHigher", PendingKind::SellLimit, 1.35, 0, 1.3, 1.2,
        "[Cannot Open Sell Limit]\nTP higher than Pending Open price!" },
    { "SellLimitSlLower", PendingKind::SellLimit, 1.25, 1.28, 1.3, 1.2,
        "[Cannot Open Sell Limit]\nSL lower than Pending Open price!" },
    { "SellLimitAccepted", PendingKind::SellLimit, 1.25, 1.35, 1.3, 1.2, nullptr },
    { "SellStopPdAtCurrent", PendingKind::SellStop, 0, 0, 1.2, 1.2,
        "[Cannot Open Sell stop]\nPending Open price higher than current price!" },
    { "SellStopNoPriceYet", PendingKind::SellStop, 0, 0, 1.1, 0,
        "[Cannot Open Sell stop]\nPending Open price higher than current price!" },
    { "SellStopBothWrong", PendingKind::SellStop, 1.15, 1.05, 1.1, 1.2,
        "[Cannot Open Sell stop]\nTP higher and SL lower than Pending Open price!" },
    { "SellStopTpHigher", PendingKind::SellStop, 1.15, 1.2, 1.1, 1.2,
        "[Cannot Open Sell stop]\nTP higher than Pending Open price!" },
    { "SellStopSlLower", PendingKind::SellStop, 0, 1.05, 1.1, 1.2,
        "[Cannot Open Sell stop]\nSL lower than Pending Open price!" },
    { "SellStopAccepted", PendingKind::SellStop, 1.05, 1.15, 1.1, 1.2, nullptr },
    { "SellStopLevelsAtPd", PendingKind::SellStop, 1.1, 1.1, 1.1, 1.2, nullptr },
};

// Test names come from the case names again, so a new row needs a name not yet used in this table.
INSTANTIATE_TEST_SUITE_P(Pending, PendingOrderRefusalTest, ::testing::ValuesIn(pendingCases),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
