// SPDX-License-Identifier: MIT
#include "data/PriceSeries.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace korvel::tester {

namespace {

double gaussian(std::mt19937_64 &random)
{
    // Box-Muller on the engine's raw output, so the series is the same with every
    // standard library (std::normal_distribution is not specified bit for bit).
    constexpr double scale = 1.0 / 18446744073709551616.0;
    const double u1 = (static_cast<double>(random() >> 11) + 0.5) * (scale * 2048.0);
    const double u2 = static_cast<double>(random() >> 11) * (scale * 2048.0);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double roundTo(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

} // namespace

std::vector<Bar> generateBars(
    std::uint64_t seed, std::size_t count, double startPrice, int digits, std::int64_t startTime)
{
    constexpr int stepsPerBar = 12;
    std::mt19937_64 random(seed);
    std::vector<Bar> bars;
    bars.reserve(count);
    double price = startPrice;
    double logVolatility = std::log(0.00004); // per step, relative
    for (std::size_t i = 0; i < count; ++i) {
        Bar bar;
        bar.time = startTime + static_cast<std::int64_t>(i) * 60;
        bar.open = roundTo(price, digits);
        bar.high = bar.low = bar.open;
        for (int step = 0; step < stepsPerBar; ++step) {
            // Volatility itself wanders around its mean, giving calm and busy stretches.
            logVolatility += 0.02 * (std::log(0.00004) - logVolatility) + 0.05 * gaussian(random);
            price *= 1.0 + std::exp(logVolatility) * gaussian(random);
            const double quoted = roundTo(price, digits);
            bar.high = std::max(bar.high, quoted);
            bar.low = std::min(bar.low, quoted);
        }
        bar.close = roundTo(price, digits);
        bar.volume = 20 + static_cast<std::int64_t>(random() % 200);
        bars.push_back(bar);
    }
    return bars;
}

std::vector<Bar> selectRange(const std::vector<Bar> &bars, std::int64_t from, std::int64_t to)
{
    std::vector<Bar> selected;
    for (const Bar &bar : bars)
        if ((from == 0 || bar.time >= from) && (to == 0 || bar.time < to))
            selected.push_back(bar);
    return selected;
}

ReplayBars replayBars(std::vector<Bar> all, std::int64_t from, std::int64_t to, std::size_t maxHistory)
{
    // Selected in place, as selectRange would: the bars are held once, never copied whole.
    if (to != 0)
        all.erase(std::remove_if(all.begin(), all.end(), [to](const Bar &bar) { return bar.time >= to; }), all.end());
    const auto start = std::lower_bound(
        all.begin(), all.end(), from, [](const Bar &bar, std::int64_t time) { return bar.time < time; });
    const std::size_t historyBars = std::min<std::size_t>(static_cast<std::size_t>(start - all.begin()), maxHistory);
    all.erase(all.begin(), start - static_cast<std::ptrdiff_t>(historyBars));
    // A range much shorter than the file gives back the room of the bars left out.
    if (all.capacity() - all.size() > all.size() / 8)
        all.shrink_to_fit();
    return ReplayBars { std::make_shared<const std::vector<Bar>>(std::move(all)), historyBars };
}

void barTicks(const Bar &bar, std::int64_t period, Tick out[4])
{
    const bool highFirst = bar.high - bar.open < bar.open - bar.low;
    const double first = highFirst ? bar.high : bar.low;
    const double second = highFirst ? bar.low : bar.high;
    const std::int64_t step = std::max<std::int64_t>(period / 4, 0);
    out[0] = Tick { bar.time, bar.open, true };
    out[1] = Tick { bar.time + step, first, false };
    out[2] = Tick { bar.time + 2 * step, second, false };
    out[3] = Tick { bar.time + std::max<std::int64_t>(period - 1, 0), bar.close, false };
}

std::int64_t barPeriod(const std::vector<Bar> &bars)
{
    std::int64_t period = 0;
    for (std::size_t i = 1; i < bars.size(); ++i) {
        const std::int64_t step = bars[i].time - bars[i - 1].time;
        if (step > 0 && (period == 0 || step < period))
            period = step;
    }
    // Bars far apart (two bars years apart) are not that long: a bar lasts a day at most.
    return period > 0 ? std::min<std::int64_t>(period, 86400) : 60;
}

} // namespace korvel::tester
