// SPDX-License-Identifier: MIT
#include "core/rules/PendingButtons.h"

#include "core/rules/OrderChecks.h"

#include <gtest/gtest.h>
#include <ostream>

// Runs pendingButtonStates over a table of prices, one GoogleTest case per row, and compares the
// result with the four button flags the row expects. A row holds the current price, TP, SL and PD,
// with 0 for a price that is not set. The PrintTo overloads make a failure show flags and row
// names. GoogleTest finds them by argument-dependent lookup, so each has to stay in the namespace
// of the type it prints: this one outside the unnamed namespace, the other inside it.
void PrintTo(const PendingButtonStates &s, std::ostream *os)
{
    *os << "{BS " << s.buyStop << ", BL " << s.buyLimit << ", SL " << s.sellLimit << ", SS " << s.sellStop << "}";
}

namespace {

// Turning all four buttons off is a decision of its own, distinct from the nullopt that leaves
// them as they are.
constexpr PendingButtonStates None { false, false, false, false };
constexpr PendingButtonStates BuyStop { true, false, false, false };
constexpr PendingButtonStates BuyLimit { false, true, false, false };
constexpr PendingButtonStates SellLimit { false, false, true, false };
constexpr PendingButtonStates SellStop { false, false, false, true };
constexpr PendingButtonStates StopAndLimitAbove { true, false, true, false };
constexpr PendingButtonStates LimitAndStopBelow { false, true, false, true };

struct ButtonCase
{
    const char *name;
    double p, tp, sl, pd;
    std::optional<PendingButtonStates> states; // nullopt: buttons keep their states
};

void PrintTo(const ButtonCase &c, std::ostream *os)
{
    *os << c.name;
}

class PendingButtonStatesTest : public ::testing::TestWithParam<ButtonCase>
{
};

TEST_P(PendingButtonStatesTest, FirstMatchingRuleDecides)
{
    const ButtonCase c = GetParam();
    EXPECT_EQ(pendingButtonStates(c.p, c.tp, c.sl, c.pd), c.states);
}

// In AboveBuyLevels the PD 1.105 lies above the price 1.1, with TP 1.11 above it and SL 1.1 below
// it, so only Buy Stop is on. At PD 1.1, equal to the price, the levels matter: without them the
// buttons go off, with TP 1.11 they keep their states.
const ButtonCase buttonCases[] = {
    { "PdNotSet", 1.1, 1.2, 1.0, 0, None },
    { "PdNotSetNoLevels", 1.1, 0, 0, 0, None },
    { "AboveNoLevels", 1.1, 0, 0, 1.105, StopAndLimitAbove },
    { "BelowNoLevels", 1.1, 0, 0, 1.095, LimitAndStopBelow },
    { "AtCurrentNoLevels", 1.1, 0, 0, 1.1, None },
    { "AboveBuyLevels", 1.1, 1.11, 1.1, 1.105, BuyStop },
    { "AboveSellLevels", 1.1, 1.1, 1.11, 1.105, SellLimit },
    { "BelowBuyLevels", 1.1, 1.1, 1.09, 1.095, BuyLimit },
    { "BelowSellLevels", 1.1, 1.09, 1.1, 1.095, SellStop },
    { "BothLevelsAbovePd", 1.1, 1.11, 1.108, 1.105, None },
    { "BothLevelsBelowPd", 1.1, 1.09, 1.092, 1.095, None },
    { "AboveOnlyTpUp", 1.1, 1.11, 0, 1.105, BuyStop },
    { "AboveOnlyTpDown", 1.1, 1.1, 0, 1.105, SellLimit },
    { "BelowOnlyTpDown", 1.1, 1.09, 0, 1.095, SellStop },
    { "BelowOnlyTpUp", 1.1, 1.1, 0, 1.095, BuyLimit },
    { "AboveOnlySlDown", 1.1, 0, 1.1, 1.105, BuyStop },
    { "AboveOnlySlUp", 1.1, 0, 1.11, 1.105, SellLimit },
    { "BelowOnlySlDown", 1.1, 0, 1.09, 1.095, BuyLimit },
    { "BelowOnlySlUp", 1.1, 0, 1.1, 1.095, SellStop },
    { "PdAtCurrentKeeps", 1.1, 1.11, 0, 1.1, std::nullopt },
    { "PdAtCurrentBothLevelsKeeps", 1.1, 1.11, 1.09, 1.1, std::nullopt },
    { "LevelsAtPdKeep", 1.1, 1.105, 1.105, 1.105, std::nullopt },
    { "OnlyTpAtPdKeeps", 1.1, 1.095, 0, 1.095, std::nullopt },
};

// Row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rules, PendingButtonStatesTest, ::testing::ValuesIn(buttonCases),
    [](const auto &info) { return std::string(info.param.name); });

// A button looks enabled exactly when a click on it would send its order: wherever the rules
// decide and PD is set, each button's state is the answer of its order's checks, so no
// enabled button refuses and no disabled one hides an order that would go out; they keep
// their states only at a price or a level equal to PD. Every
// combination of a few prices below, at and above each other (0 is "not set").
TEST(PendingButtonStatesAgreeWithChecks, EnabledExactlyWhenTheOrderIsAccepted)
{
    using protocol::PendingKind;
    const double prices[] = { 0, 1.1, 1.2, 1.3 };
    int decided = 0;
    for (double p : prices)
        for (double tp : prices)
            for (double sl : prices)
                for (double pd : prices) {
                    const std::optional<PendingButtonStates> states = pendingButtonStates(p, tp, sl, pd);
                    // The buttons keep their states only at a price or a level equal to PD.
                    if (!states) {
                        EXPECT_TRUE(p == pd || tp == pd || sl == pd)
                            << "kept at P " << p << ", TP " << tp << ", SL " << sl << ", PD " << pd;
                    }
                    if (!states || pd == 0)
                        continue;
                    ++decided;
                    const auto accepted = [&](PendingKind kind) { return !pendingOrderRefusal(kind, tp, sl, pd, p); };
                    const PendingButtonStates checks { accepted(PendingKind::BuyStop), accepted(PendingKind::BuyLimit),
                        accepted(PendingKind::SellLimit), accepted(PendingKind::SellStop) };
                    EXPECT_EQ(*states, checks) << "P " << p << ", TP " << tp << ", SL " << sl << ", PD " << pd;
                }
    EXPECT_GT(decided, 100);
}

} // namespace
