// SPDX-License-Identifier: MIT
#include "replay/ReplayDates.h"

#include "data/TextFormat.h"

#include <algorithm>

namespace korvel::tester {

namespace ReplayDates {

namespace {

// Turns a date and time into a tick to play to, a stay where the replay stands, or a refusal with
// its reason. Both targets check the data's range first, then find the bar by binary search, so
// the bars must be sorted by time, and ask the layout for its tick. Times are compared by minute,
// rounded down even below zero: -30 becomes -60.
std::int64_t minuteOf(std::int64_t time)
{
    return time - ((time % 60) + 60) % 60;
}

// The last bar that opens at or before `time`; bars.size() when none does.
std::size_t barOpenedBy(const std::vector<Bar> &bars, std::int64_t time)
{
    const auto after
        = std::upper_bound(bars.begin(), bars.end(), time, [](std::int64_t t, const Bar &bar) { return t < bar.time; });
    return after == bars.begin() ? bars.size() : static_cast<std::size_t>(after - bars.begin()) - 1;
}

} // namespace

std::string minuteText(std::int64_t time)
{
    return TextFormat::dateTime(time).substr(0, 16);
}

std::string outsideData(std::int64_t first, std::int64_t last, std::int64_t time)
{
    // The last bar counts by its opening minute only: if it opens at 20:00, 20:00:59 passes and
    // 20:01 is refused.
    if (time >= minuteOf(first) && minuteOf(time) <= minuteOf(last))
        return {};
    return minuteText(time) + " is outside the data: the data runs from " + minuteText(first) + " to "
        + minuteText(last);
}

std::string outsideData(const std::vector<Bar> &bars, std::int64_t time)
{
    if (bars.empty())
        return "there is no data";
    return outsideData(bars.front().time, bars.back().time, time);
}

Target jumpTarget(
    const std::vector<Bar> &bars, std::int64_t period, Position at, std::int64_t time, const TickLayout &layout)
{
    if (std::string outside = outsideData(bars, time); !outside.empty())
        return { Target::Refused, 0, std::move(outside) };
    std::size_t bar = barOpenedBy(bars, time);
    // Reached when the first bar opens within its minute, say at 04:00:30, and 04:00:00 is asked
    // for.
    if (bar == bars.size())
        bar = 0;
    else if (time >= bars[bar].time + period)
        ++bar; // between bars: the next one to open
    const std::size_t tick = layout.firstOf(bar);
    if (tick > at.tick && bar < bars.size())
        return { Target::Go, tick, {} };
    // Covers both standing right before the bar and asking for the current minute in the middle of
    // one.
    if (tick == at.tick || minuteOf(time) == minuteOf(at.time))
        return { Target::Here, at.tick, {} };
    // The time is still ahead, but its bar is already partly played: at 10:20 in an hourly bar
    // from 10:00, a jump to 10:40 would have to stop before 10:00.
    if (time > at.time)
        return { Target::Refused, 0,
            "the bar of " + minuteText(time) + " opened at " + minuteText(bars[bar].time) + " and has begun" };
    return { Target::Refused, 0,
        minuteText(time) + " is behind the replay (" + minuteText(at.time) + "); Rewind goes back" };
}

Target rewindTarget(
    const std::vector<Bar> &bars, std::size_t historyBars, Position at, std::int64_t time, const TickLayout &layout)
{
    if (std::string outside = outsideData(bars, time); !outside.empty())
        return { Target::Refused, 0, std::move(outside) };
    const std::size_t bar = barOpenedBy(bars, time);
    if (bar == bars.size() || bar < historyBars)
        return { Target::Refused, 0,
            "the replay starts at " + TextFormat::dateTime(bars[std::min(historyBars, bars.size() - 1)].time) };
    // The next bar's first tick equals the number of ticks played once this bar has closed: at
    // four ticks a bar, bar 10 ends with 44 played.
    const std::size_t tick = layout.firstOf(bar + 1);
    if (tick == at.tick || minuteOf(time) == minuteOf(at.time))
        return { Target::Here, at.tick, {} };
    // The bar is still forming or lies ahead.
    if (tick > at.tick)
        return { Target::Refused, 0, "can only rewind to a bar that has closed" };
    return { Target::Go, tick, {} };
}

} // namespace ReplayDates

} // namespace korvel::tester
