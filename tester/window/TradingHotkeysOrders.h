// SPDX-License-Identifier: MIT
// What each trading hotkey sends: the panel's messages for the open orders, the chart's
// lines and the quote, or the reason nothing is sent. Plain functions over values, so the
// rules are tested without a window.
#pragma once

#include "engine/Order.h"
#include "protocol/Commands.h"

#include <QString>

#include <string>
#include <vector>

namespace korvel::tester {

namespace HotkeyOrders {

// The market and the panel's lines as the chart shows them.
struct Market
{
    double bid = 0;
    double ask = 0;
    int digits = 5;
    double tp = 0; // the TP line's price while it is shown, else 0 (not set)
    double sl = 0; // the SL line's price while it is shown, else 0
};

// The messages to send, in order, and what they do in words (for the confirmation); or,
// with no messages, the reason nothing is sent.
struct Outcome
{
    std::vector<std::string> messages;
    QString text;

    bool refused() const { return messages.empty(); }
};

// A market order of `lots` with the TP and SL lines, checked as the panel's BUY and SELL
// are (against the bid, the panel's current price).
Outcome marketOrder(protocol::Side side, double lots, const Market &market);
// A pending order of `lots` opened at `price`, checked as the panel's pending buttons are.
Outcome pendingOrder(protocol::PendingKind kind, double lots, double price, const Market &market);
// Closes the market order opened last (the latest fill time, then the highest ticket).
Outcome closeLast(const std::vector<Order> &orders);
// Closes every market order, in profit, at a loss or even; pending orders stay.
Outcome closeAll(const std::vector<Order> &orders);
// Closes every market order and opens the net position the other way round, without TP
// or SL (written with `digits` decimals): net buys of 0.30 become a sell of 0.30.
Outcome reverse(const std::vector<Order> &orders, int digits);
// Moves the stop loss of every market order in profit to its entry price, where it is not
// there or beyond already.
Outcome breakeven(const std::vector<Order> &orders, const Market &market);

} // namespace HotkeyOrders

} // namespace korvel::tester
