// SPDX-License-Identifier: MIT
#include "replay/TickLayout.h"

#include "data/DateTimeText.h"

#include <algorithm>

namespace korvel::tester {

TickLayout::TickLayout(std::vector<std::size_t> starts)
    : m_starts(std::move(starts))
{ }

std::size_t TickLayout::barOf(std::size_t tick) const
{
    if (m_starts.empty())
        return tick / 4;
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), tick);
    return after == m_starts.begin() ? 0 : static_cast<std::size_t>(after - m_starts.begin()) - 1;
}

std::shared_ptr<const ReplayTicks> replayTicks(std::shared_ptr<const TickSeries> series, const std::vector<Bar> &bars)
{
    auto replay = std::make_shared<ReplayTicks>();
    const TickSeries &ticks = *series;
    const auto minuteOf = [&ticks](std::size_t i) { return DateTimeText::floorDivide(ticks[i].timeMs, 60000) * 60; };
    std::vector<std::size_t> starts;
    starts.reserve(bars.size() + 1);
    std::size_t at = 0;
    if (!bars.empty())
        while (at < ticks.size() && minuteOf(at) < bars.front().time)
            ++at;
    replay->first = at;
    for (const Bar &bar : bars) {
        // A bar's ticks are those of its minute, one after the other as the bars were made.
        while (at < ticks.size() && minuteOf(at) < bar.time)
            ++at;
        starts.push_back(at - replay->first);
        while (at < ticks.size() && minuteOf(at) == bar.time)
            ++at;
    }
    starts.push_back(at - replay->first);
    replay->layout = TickLayout(std::move(starts));
    replay->series = std::move(series);
    return replay;
}

} // namespace korvel::tester
