// SPDX-License-Identifier: MIT
#pragma once

#include "PriceSeries.h"

#include <cstdint>
#include <vector>

// One quote of a tick file: its own bid and ask. 24 bytes.
struct QuoteTick
{
    std::int64_t timeMs = 0; // milliseconds since 1970-01-01 UTC
    double bid = 0;
    double ask = 0;
};

// The ticks of a tick file in time order, each with its own quotes.
class TickSeries
{
public:
    void add(const QuoteTick &tick) { m_ticks.push_back(tick); }
    void reserve(std::size_t count) { m_ticks.reserve(count); }
    bool empty() const { return m_ticks.empty(); }
    std::size_t size() const { return m_ticks.size(); }
    const QuoteTick &back() const { return m_ticks.back(); }
    const std::vector<QuoteTick> &ticks() const { return m_ticks; }

private:
    std::vector<QuoteTick> m_ticks;
};

// One-minute bars of the ticks' bids: a minute's first, highest, lowest and last bid, and
// its number of ticks as the volume. Prices are rounded to `digits` decimals, which drops
// the float noise of some exports.
std::vector<Bar> minuteBarsOfBids(const TickSeries &ticks, int digits);

// The mean of ask minus bid over all ticks, in price units; 0 without ticks.
double averageSpread(const TickSeries &ticks);
