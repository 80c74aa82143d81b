// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::tester {

// Chart indicators over candles. Each is computed once, in one pass from the oldest candle:
// a candle's value uses that candle and the ones before it only, never a later one. A
// candle without enough history has no value (NaN).
namespace Indicators {

enum class Kind
{
    Sma, // simple moving average of the closes
    Ema, // exponential moving average of the closes, seeded with their SMA
    Bollinger, // SMA with bands at `deviations` standard deviations (of the population)
    Atr, // average true range, Wilder's smoothing seeded with the mean of the first ranges
    Rsi, // relative strength index, Wilder's smoothing of the gains and losses
};

struct Settings
{
    Kind kind = Kind::Sma;
    int period = 14;
    double deviations = 2; // Bollinger only

    bool operator==(const Settings &) const = default;
};

// Lines of one indicator, each one value a candle: one line, three for Bollinger
// (middle, upper, lower).
struct Series
{
    Settings settings;
    std::vector<std::vector<double>> lines;
};

Series compute(const Settings &settings, const std::vector<Bar> &candles);

// The settings a chart takes: a period of 1 to maxPeriod candles, and deviations above 0 and
// at most maxDeviations.
constexpr int maxPeriod = 1000;
constexpr double maxDeviations = 10;
bool valid(const Settings &settings);

// ATR and RSI are drawn in a pane of their own under the prices.
bool ownPane(Kind kind);
std::string_view name(Kind kind); // "sma", "ema", "bollinger", "atr", "rsi"
std::optional<Kind> kindOf(std::string_view name);
std::string label(const Settings &settings); // "SMA 20", "Bollinger 20, 2"

} // namespace Indicators

} // namespace korvel::tester
