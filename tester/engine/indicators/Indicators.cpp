// SPDX-License-Identifier: MIT
#include "engine/indicators/Indicators.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace korvel::tester {

namespace Indicators {

namespace {

// Computes indicator lines from candles and translates indicator kinds to and from text. compute
// picks the function for the kind, and each function returns lines as long as the candle list,
// index for index, with NaN where history is too short. The functions carry running sums or
// averages forward, so candles must come oldest first. The text tables are indexed by the value of
// Kind and must keep its order.
constexpr double none = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view names[] = { "sma", "ema", "bollinger", "atr", "rsi" };

std::vector<double> sma(const std::vector<Bar> &c, std::size_t n)
{
    std::vector<double> out(c.size(), none);
    double sum = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        sum += c[i].close;
        // The close that leaves the window is taken off, so sum holds at most n closes: with n =
        // 3, closes 1, 2, 3, 4 give NaN, NaN, 2, 3.
        if (i >= n)
            sum -= c[i - n].close;
        if (i + 1 >= n)
            out[i] = sum / double(n);
    }
    return out;
}

std::vector<double> ema(const std::vector<Bar> &c, std::size_t n)
{
    // Only the value at n - 1 stays as the seed; the loop overwrites the later averages in order,
    // so out[i - 1] is already exponential. With n = 3 alpha is 0.5, and closes 1, 2, 3, 6 give 2
    // and then 4.
    std::vector<double> out = sma(c, n);
    const double alpha = 2.0 / (double(n) + 1.0);
    for (std::size_t i = n; i < c.size(); ++i)
        out[i] = out[i - 1] + alpha * (c[i].close - out[i - 1]);
    return out;
}

std::vector<std::vector<double>> bollinger(const std::vector<Bar> &c, std::size_t n, double k)
{
    std::vector<double> middle(c.size(), none), upper(c.size(), none), lower(c.size(), none);
    double sum = 0, squares = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        sum += c[i].close;
        squares += c[i].close * c[i].close;
        if (i >= n) {
            sum -= c[i - n].close;
            squares -= c[i - n].close * c[i - n].close;
        }
        if (i + 1 < n)
            continue;
        const double mean = sum / double(n);
        // The mean of the squares less the square of the mean. For equal closes rounding can make
        // this slightly negative, and the root would then be NaN, hence the floor at 0. Closes 1
        // and 3 give 5 - 4 = 1.
        const double deviation = std::sqrt(std::max(0.0, squares / double(n) - mean * mean));
        middle[i] = mean;
        upper[i] = mean + k * deviation;
        lower[i] = mean - k * deviation;
    }
    return { middle, upper, lower };
}

std::vector<double> atr(const std::vector<Bar> &c, std::size_t n)
{
    std::vector<double> out(c.size(), none);
    double sum = 0, average = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        double range = c[i].high - c[i].low;
        // Counts a jump from the previous close: after a close of 10, a candle from 12 to 13 has a
        // range of 3, not 1. The first candle has no previous close.
        if (i > 0)
            range = std::max({ range, std::abs(c[i].high - c[i - 1].close), std::abs(c[i].low - c[i - 1].close) });
        if (i < n) {
            sum += range;
            if (i + 1 == n)
                out[i] = average = sum / double(n);
            continue;
        }
        // The previous average weighs n - 1 parts and the new range one.
        out[i] = average = (average * double(n - 1) + range) / double(n);
    }
    return out;
}

std::vector<double> rsi(const std::vector<Bar> &c, std::size_t n)
{
    std::vector<double> out(c.size(), none);
    double gain = 0, loss = 0;
    // A change needs two candles, so the first value stands at index n, one candle later than for
    // the averages.
    for (std::size_t i = 1; i < c.size(); ++i) {
        const double change = c[i].close - c[i - 1].close;
        const double up = std::max(change, 0.0), down = std::max(-change, 0.0);
        if (i <= n) {
            // Each change is divided as it is added, so at i == n these are the means of the first
            // n changes.
            gain += up / double(n);
            loss += down / double(n);
            if (i < n)
                continue;
        } else {
            gain = (gain * double(n - 1) + up) / double(n);
            loss = (loss * double(n - 1) + down) / double(n);
        }
        // Without losses the ratio would divide by zero: the result is 100 after gains and 50 when
        // prices stood still. A gain of 3 against a loss of 1 gives 100 - 100 / 4 = 75.
        out[i] = loss == 0 ? (gain == 0 ? 50.0 : 100.0) : 100.0 - 100.0 / (1.0 + gain / loss);
    }
    return out;
}

} // namespace

Series compute(const Settings &settings, const std::vector<Bar> &candles)
{
    Series series;
    series.settings = settings;
    // A period below 1 is computed as 1, which keeps the divisions by n sound; series.settings
    // still holds the period as given.
    const auto n = static_cast<std::size_t>(std::max(1, settings.period));
    switch (settings.kind) {
    case Kind::Sma: series.lines = { sma(candles, n) }; break;
    case Kind::Ema: series.lines = { ema(candles, n) }; break;
    case Kind::Bollinger: series.lines = bollinger(candles, n, settings.deviations); break;
    case Kind::Atr: series.lines = { atr(candles, n) }; break;
    case Kind::Rsi: series.lines = { rsi(candles, n) }; break;
    }
    return series;
}

bool valid(const Settings &settings)
{
    // NaN deviations fail these comparisons and are refused.
    return settings.period >= 1 && settings.period <= maxPeriod && settings.deviations > 0
        && settings.deviations <= maxDeviations;
}

bool ownPane(Kind kind)
{
    return kind == Kind::Atr || kind == Kind::Rsi;
}

std::string_view name(Kind kind)
{
    return names[static_cast<int>(kind)];
}

std::optional<Kind> kindOf(std::string_view text)
{
    // The match is exact, case included, and its position in the table is the value of the kind.
    const auto found = std::find(std::begin(names), std::end(names), text);
    if (found == std::end(names))
        return std::nullopt;
    return static_cast<Kind>(found - std::begin(names));
}

std::string label(const Settings &settings)
{
    static constexpr const char *titles[] = { "SMA", "EMA", "Bollinger", "ATR", "RSI" };
    std::string text = std::string(titles[static_cast<int>(settings.kind)]) + " " + std::to_string(settings.period);
    if (settings.kind == Kind::Bollinger) {
        char deviations[32];
        // %g drops needless zeros: 2.0 reads "2" and 2.5 reads "2.5".
        std::snprintf(deviations, sizeof deviations, "%g", settings.deviations);
        text += std::string(", ") + deviations;
    }
    return text;
}

} // namespace Indicators

} // namespace korvel::tester
