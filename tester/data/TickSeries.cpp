// SPDX-License-Identifier: MIT
#include "data/TickSeries.h"

#include "data/DateTimeText.h"

#include <algorithm>
#include <cmath>

namespace korvel::tester {

std::vector<Bar> minuteBarsOfBids(const TickSeries &ticks, int digits)
{
    const double scale = std::pow(10.0, std::clamp(digits, 0, 8));
    const auto rounded = [scale](double price) { return std::round(price * scale) / scale; };
    // Room for the very number of minutes, counted first: a doubling vector would hold up to
    // twice the bars.
    std::size_t minutes = 0;
    std::int64_t last = 0;
    ticks.forEach([&minutes, &last](const QuoteTick &tick) {
        const std::int64_t minute = DateTimeText::floorDivide(tick.timeMs, 60000);
        minutes += minutes == 0 || minute != last;
        last = minute;
    });
    std::vector<Bar> bars;
    bars.reserve(minutes);
    // A minute's bars from the bids as they are, each rounded once the minute is over:
    // rounding keeps the order of prices, so the highest of the rounded bids is the rounded
    // highest bid, and so on.
    const auto close = [&bars, &rounded] {
        if (bars.empty())
            return;
        Bar &bar = bars.back();
        bar.open = rounded(bar.open), bar.high = rounded(bar.high), bar.low = rounded(bar.low);
        bar.close = rounded(bar.close);
    };
    ticks.forEach([&bars, &close](const QuoteTick &tick) {
        const std::int64_t minute = DateTimeText::floorDivide(tick.timeMs, 60000) * 60;
        const double bid = tick.bid;
        if (bars.empty() || bars.back().time != minute) {
            close();
            bars.push_back(Bar { minute, bid, bid, bid, bid, 1 });
            return;
        }
        Bar &bar = bars.back();
        bar.high = std::max(bar.high, bid);
        bar.low = std::min(bar.low, bid);
        bar.close = bid;
        ++bar.volume;
    });
    close();
    return bars;
}

double averageSpread(const TickSeries &ticks)
{
    if (ticks.empty())
        return 0;
    double sum = 0;
    ticks.forEach([&sum](const QuoteTick &tick) { sum += tick.ask - tick.bid; });
    return sum / static_cast<double>(ticks.size());
}

} // namespace korvel::tester
