// SPDX-License-Identifier: MIT
#pragma once

#include "agent/AgentTypes.h"

#include <cstdint>
#include <string>

namespace korvel::tester {

// The order types, their type words and sides are the terminal agent's: one numbering (the
// terminal's) and one spelling for both hosts. Saved sessions store the type word.
using agent::isBuySide;
using agent::OrderType;
using agent::typeWord;

inline bool isPending(OrderType type)
{
    return !agent::isMarket(type);
}

struct Order
{
    std::int64_t id = 0;
    OrderType type = OrderType::Buy;
    double price = 0; // fill price of a market order, trigger price of a pending one
    double tp = 0; // 0 = not set
    double sl = 0; // 0 = not set
    double lots = 0;
    std::int64_t openTime = 0; // fill time, or placing time while pending
    double margin = 0; // held while the order is open in the market
    double commission = 0; // account currency, charged so far (negative)
    double swap = 0; // account currency, charged so far

    bool operator==(const Order &) const = default;
};

struct ClosedOrder
{
    Order order;
    double closePrice = 0;
    std::int64_t closeTime = 0;
    double profit = 0; // the trade's own, rounded to cents; booked on the balance with its swap and commission
    std::string reason; // "take profit", "stop loss", "stop out", "end of test", "by the panel", ...

    bool operator==(const ClosedOrder &) const = default;
};

} // namespace korvel::tester
