// SPDX-License-Identifier: MIT
#include "TickSeries.h"

#include "data/DateTimeText.h"

#include <algorithm>
#include <cmath>

std::vector<Bar> minuteBarsOfBids(const TickSeries &ticks, int digits)
{
    const double scale = std::pow(10.0, std::clamp(digits, 0, 8));
    const auto rounded = [scale](double price) { return std::round(price * scale) / scale; };
    // Room for the very number of minutes, counted first: a doubling vector would hold up to
    // twice the bars.
    std::size_t minutes = 0;
    std::int64_t last = 0;
    for (const QuoteTick &tick : ticks) {
        const std::int64_t minute = DateTimeText::floorDivide(tick.timeMs, 60000);
        minutes += minutes == 0 || minute != last;
        last = minute;
    }
    std::vector<Bar> bars;
    bars.reserve(minutes);
    for (const QuoteTick &tick : ticks) {
        const std::int64_t minute = DateTimeText::floorDivide(tick.timeMs, 60000) * 60;
        const double bid = rounded(tick.bid);
        if (bars.empty() || bars.back().time != minute) {
            bars.push_back(Bar { minute, bid, bid, bid, bid, 1 });
            continue;
        }
        Bar &bar = bars.back();
        bar.high = std::max(bar.high, bid);
        bar.low = std::min(bar.low, bid);
        bar.close = bid;
        ++bar.volume;
    }
    return bars;
}

double averageSpread(const TickSeries &ticks)
{
    if (ticks.empty())
        return 0;
    double sum = 0;
    for (const QuoteTick &tick : ticks)
        sum += tick.ask - tick.bid;
    return sum / static_cast<double>(ticks.size());
}
