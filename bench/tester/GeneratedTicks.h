// SPDX-License-Identifier: MIT
#pragma once

#include "data/TickSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

using namespace korvel::tester;

// A seeded series of EURUSD-like ticks, the same for the same seed: a random walk in whole
// points whose pace and volatility wander between quiet and busy stretches, a spread of
// 1 to a few points that widens around the daily rollover and in short bursts, and no
// ticks from Friday 22:00 to Sunday 22:00.
inline TickSeries generateTicks(std::uint64_t seed, std::size_t count, std::int64_t startMs)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr double point = 0.00001;
    TickSeries series;
    std::int64_t points = 108500; // the bid in points
    std::int64_t timeMs = startMs;
    double activity = 1.0; // ticks a second, wandering
    int burst = 0; // ticks left of a spread burst
    for (std::size_t i = 0; i < count; ++i) {
        activity = std::clamp(activity * std::exp(0.05 * (unit(random) - 0.5)), 0.2, 5.0);
        timeMs += 1 + static_cast<std::int64_t>(-std::log(1.0 - unit(random)) * 1000.0 / activity);
        const std::int64_t day = timeMs / 86400000;
        const int weekday = static_cast<int>((day + 4) % 7); // 0 = Sunday
        const std::int64_t msOfDay = timeMs % 86400000;
        if (weekday == 6 || (weekday == 5 && msOfDay >= 22 * 3600000LL) || (weekday == 0 && msOfDay < 22 * 3600000LL))
            timeMs = (day + (weekday == 6 ? 1 : weekday == 5 ? 2 : 0)) * 86400000 + 22 * 3600000LL;
        // A step of up to a few points, larger while the market is busy.
        const int reach = 1 + static_cast<int>(activity);
        points += static_cast<std::int64_t>(unit(random) * (2 * reach + 1)) - reach;
        const int hour = static_cast<int>((timeMs % 86400000) / 3600000);
        if (burst == 0 && unit(random) < 0.001)
            burst = 20 + static_cast<int>(unit(random) * 200);
        int spread = 1 + static_cast<int>(unit(random) * 3);
        if (hour == 22 || hour == 23)
            spread += 8 + static_cast<int>(unit(random) * 12); // the rollover's thin market
        if (burst > 0) {
            --burst;
            spread += 5 + static_cast<int>(unit(random) * 25);
        }
        series.add(
            QuoteTick { timeMs, static_cast<double>(points) * point, static_cast<double>(points + spread) * point });
    }
    return series;
}
