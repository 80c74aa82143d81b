// SPDX-License-Identifier: MIT
#include "agent/ReplaySpeed.h"

#include <algorithm>
#include <cmath>

namespace agent {
namespace {
constexpr double SlowestBarsPerSecond = 1;
constexpr double FastestBarsPerSecond = 250;
constexpr int TicksPerBar = 4;
} // namespace

double barsPerSecond(int speed)
{
    // Speed 10 gives (30 - 10) / 30 = 0.667, and 250^0.667 is about 39.7 bars a second.
    const double towardsFastest = double(SlowestSpeed - std::clamp(speed, FastestSpeed, SlowestSpeed)) / SlowestSpeed;
    return SlowestBarsPerSecond * std::pow(FastestBarsPerSecond / SlowestBarsPerSecond, towardsFastest);
}

std::chrono::microseconds tickPause(int speed)
{
    // In microseconds: 1e6 / (4 * 250) = 1000 a tick at the fastest speed.
    return std::chrono::microseconds(std::llround(1e6 / (TicksPerBar * barsPerSecond(speed))));
}

} // namespace agent
