// SPDX-License-Identifier: MIT
// What a broker charges besides the spread: commission per lot and side, charged when a
// position opens and again when it closes, and swap per night at each rollover a position
// is held through. Both count in the equity as soon as they are charged and are booked on
// the balance with the trade's profit when it closes, as the terminal books them.
#include "data/TextFormat.h"
#include "engine/TesterEngine.h"

#include <cmath>

namespace korvel::tester {

namespace {

double roundCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace

void TesterEngine::chargeOpeningCommission(Order &order) const
{
    order.commission = TradingCostRules::commissionPerSide(m_symbol.costs.commission, order.lots);
}

void TesterEngine::chargeClosingCommission(Order &order) const
{
    order.commission
        = roundCents(order.commission + TradingCostRules::commissionPerSide(m_symbol.costs.commission, order.lots));
}

void TesterEngine::passRollovers(std::int64_t previous)
{
    if (m_hasPrice)
        chargeRollovers(previous, m_time);
    m_nextRollover = (TradingCostRules::dayOf(m_time) + 1) * 86400;
}

void TesterEngine::chargeRollovers(std::int64_t fromTime, std::int64_t toTime)
{
    const TradingCosts &costs = m_symbol.costs;
    if (costs.swapLong == 0 && costs.swapShort == 0)
        return;
    const TradingCostRules::Nights nights = TradingCostRules::nightsBetween(
        TradingCostRules::dayOf(fromTime), TradingCostRules::dayOf(toTime), costs.tripleSwapDay);
    if (nights == TradingCostRules::Nights {})
        return;
    double total = 0;
    int positions = 0;
    for (Order &order : m_orders) {
        if (isPending(order.type))
            continue;
        // Converted as the position's profit is, at the last quote before the rollover.
        const bool buy = order.type == OrderType::Buy;
        const double points = buy ? costs.swapLong : costs.swapShort;
        const double perNight = toAccount(points * point() * order.lots * m_symbol.contractSize, buy ? m_bid : m_ask);
        const double charge = static_cast<double>(nights.single) * roundCents(perNight)
            + static_cast<double>(nights.triple) * roundCents(3 * perNight);
        order.swap = roundCents(order.swap + charge);
        total += charge;
        ++positions;
    }
    if (positions == 0)
        return;
    recomputeExposure();
    const std::int64_t counted = nights.single + 3 * nights.triple;
    journal("swap " + TextFormat::fixed(total, 2) + " at the rollover on " + std::to_string(positions)
        + (positions == 1 ? " position" : " positions") + " (" + std::to_string(counted)
        + (counted == 1 ? " night)" : " nights)"));
}

} // namespace korvel::tester
