// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"
#include "data/TickSeries.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace korvel::tester {

// Where the ticks of each bar lie among the ticks a replay plays: four generated ticks a
// bar for bar data, or each minute's own ticks of a tick file (bar i plays ticks
// [firstOf(i), firstOf(i + 1))).
class TickLayout
{
public:
    TickLayout() = default; // four ticks a bar
    explicit TickLayout(std::vector<std::size_t> starts); // first tick of each bar, then the end

    bool realTicks() const { return !m_starts.empty(); }
    // The first tick of bar `bar`; for bar == the number of bars, the number of ticks.
    std::size_t firstOf(std::size_t bar) const { return m_starts.empty() ? bar * 4 : m_starts[bar]; }
    // The bar a tick belongs to.
    std::size_t barOf(std::size_t tick) const;

private:
    std::vector<std::size_t> m_starts;
};

// The ticks of a tick file that a replay of its bars plays: the series held once, the index
// in it of the replay's first tick, and where each bar's ticks lie.
struct ReplayTicks
{
    std::shared_ptr<const TickSeries> series;
    std::size_t first = 0;
    TickLayout layout;
};

// The ticks of `bars`, the one-minute bars of the series' bids (a stretch of them, as
// replayBars keeps): each bar plays the ticks of its minute.
std::shared_ptr<const ReplayTicks> replayTicks(std::shared_ptr<const TickSeries> series, const std::vector<Bar> &bars);

} // namespace korvel::tester
