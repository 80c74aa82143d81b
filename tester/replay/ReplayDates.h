// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"
#include "replay/TickLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel::tester {

// Where a jump or a rewind to a date and time takes the replay, as plain rules over the bars
// and the replay's position (`layout` says at which tick each bar opens: 4 i for bar data).
namespace ReplayDates {

// "yyyy.mm.dd hh:mm", the way the trader types a date and time.
std::string minuteText(std::int64_t time);

// Empty when `time` lies within the data (from the first bar's open to the last bar's open,
// to the minute); else the refusal with the data's range: "2025.01.01 00:00 is outside the
// data: the data runs from 2007.09.04 04:00 to 2019.12.31 20:00".
std::string outsideData(std::int64_t first, std::int64_t last, std::int64_t time);
std::string outsideData(const std::vector<Bar> &bars, std::int64_t time);

// Where the replay stands: `tick` ticks played, the last of them at `time`.
struct Position
{
    std::size_t tick = 0;
    std::int64_t time = 0;
};

struct Target
{
    enum Kind
    {
        Go, // play (or replay) up to `tick`
        Here, // the replay stands there already: nothing to do, and no refusal
        Refused, // `reason` says why
    } kind
        = Refused;
    std::size_t tick = 0;
    std::string reason;
};

// A jump stops just before the first tick of the bar that opens at or contains `time` (of
// the next bar to open, when the time falls between bars), so that bar has not started.
// The time the replay stands at (to the minute) and the open it stands before are Here.
Target jumpTarget(
    const std::vector<Bar> &bars, std::int64_t period, Position at, std::int64_t time, const TickLayout &layout = {});

// A rewind stops after the last tick of the bar that opens at or before `time`; history bars
// (the first `historyBars`) are never replayed. The time the replay stands at is Here.
Target rewindTarget(const std::vector<Bar> &bars, std::size_t historyBars, Position at, std::int64_t time,
    const TickLayout &layout = {});

} // namespace ReplayDates

} // namespace korvel::tester
