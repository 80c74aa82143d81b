// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Order.h"

#include <cmath>
#include <optional>
#include <vector>

namespace korvel::tester {

// Rounds a price to the symbol's digits with the scale 10^digits worked out once.
inline double roundToScale(double value, double scale)
{
    return std::round(value * scale) / scale;
}

// The prices at which the orders trigger, each kept sorted, so that a tick looks only at the
// nearest level on each side instead of at every order.
//
// A level watches the bid or the ask and fires when that price reaches it moving up (">=")
// or moving down ("<="): a buy stop watches the ask from below, a sell's stop loss the ask
// from below, a buy's take profit the bid from below, and so on.
class TriggerLevels
{
public:
    // Takes the levels of every order; `spread` and `scale` turn a level that watches the ask
    // into the bid at which the ask reaches it (the level less the spread, rounded).
    void rebuild(const std::vector<Order> &orders, double spread, double scale);

    // True when some level fires at this quote: only then need the orders be looked at.
    bool anyFires(double bid, double ask) const;

    // The nearest level, in bid terms, that a bid moving from `from` to `to` reaches on the
    // way (beyond `from`, up to and with `to`); nullopt when there is none.
    std::optional<double> nextOnTheWay(double from, double to) const;

private:
    void add(double level, bool up, bool onAsk, double spread, double scale);

    // In the price each watches, ascending.
    std::vector<double> m_askUp;
    std::vector<double> m_askDown;
    std::vector<double> m_bidUp;
    std::vector<double> m_bidDown;
    // All of them in bid terms, ascending, by the way the price moves to reach them.
    std::vector<double> m_up;
    std::vector<double> m_down;
};

} // namespace korvel::tester
