// SPDX-License-Identifier: MIT
#include "engine/TesterEngineLevels.h"

#include <algorithm>

namespace korvel::tester {

// Sorts the orders' trigger prices into lists so that a tick is tested against one end of each.
// rebuild clears the lists, refills them through add and sorts them; both queries rely on that
// order. Each level is stored twice: in the price it watches, for anyFires, and in bid terms, for
// nextOnTheWay. A level of 0 is dropped.
void TriggerLevels::add(double level, bool up, bool onAsk, double spread, double scale)
{
    if (level == 0) // not set
        return;
    if (onAsk)
        (up ? m_askUp : m_askDown).push_back(level);
    else
        (up ? m_bidUp : m_bidDown).push_back(level);
    (up ? m_up : m_down).push_back(onAsk ? roundToScale(level - spread, scale) : level);
}

void TriggerLevels::rebuild(const std::vector<Order> &orders, double spread, double scale)
{
    for (std::vector<double> *levels : { &m_askUp, &m_askDown, &m_bidUp, &m_bidDown, &m_up, &m_down })
        levels->clear();
    constexpr bool up = true;
    constexpr bool down = false;
    constexpr bool onAsk = true;
    constexpr bool onBid = false;
    for (const Order &order : orders) {
        switch (order.type) {
        case OrderType::BuyStop: add(order.price, up, onAsk, spread, scale); break;
        case OrderType::BuyLimit: add(order.price, down, onAsk, spread, scale); break;
        case OrderType::SellStop: add(order.price, down, onBid, spread, scale); break;
        case OrderType::SellLimit: add(order.price, up, onBid, spread, scale); break;
        // A position closes on the side opposite to its opening: a buy exits at the bid, a sell at
        // the ask.
        case OrderType::Buy:
            add(order.tp, up, onBid, spread, scale);
            add(order.sl, down, onBid, spread, scale);
            break;
        case OrderType::Sell:
            add(order.tp, down, onAsk, spread, scale);
            add(order.sl, up, onAsk, spread, scale);
            break;
        }
    }
    for (std::vector<double> *levels : { &m_askUp, &m_askDown, &m_bidUp, &m_bidDown, &m_up, &m_down })
        std::sort(levels->begin(), levels->end());
}

bool TriggerLevels::anyFires(double bid, double ask) const
{
    // The lowest rising and highest falling levels are reached first, so if they don't fire, none
    // does. With falling ask levels 1.1000 and 1.1050, an ask of 1.1040 fires on back().
    return (!m_askUp.empty() && ask >= m_askUp.front()) || (!m_askDown.empty() && ask <= m_askDown.back())
        || (!m_bidUp.empty() && bid >= m_bidUp.front()) || (!m_bidDown.empty() && bid <= m_bidDown.back());
}

std::optional<double> TriggerLevels::nextOnTheWay(double from, double to) const
{
    if (to > from) {
        // Skips levels equal to `from`, so a walk that continues from a level just reached doesn't
        // find it again.
        const auto above = std::upper_bound(m_up.begin(), m_up.end(), from);
        if (above != m_up.end() && *above <= to)
            return *above;
        return std::nullopt;
    }
    // The level before this one is strictly below `from`; when `to` equals `from` the result is
    // therefore nullopt.
    const auto below = std::lower_bound(m_down.begin(), m_down.end(), from);
    if (below != m_down.begin() && *std::prev(below) >= to)
        return *std::prev(below);
    return std::nullopt;
}

} // namespace korvel::tester
