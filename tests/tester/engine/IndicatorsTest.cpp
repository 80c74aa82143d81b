// SPDX-License-Identifier: MIT
// Indicators against values worked out by hand, and never a value from a later candle.
#include "engine/indicators/Indicators.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace korvel::tester;

namespace {

// Each bar has open, high, low and close all equal, so its range is zero and only the change
// between closes matters. The size is read before the push, which stamps the bars 0, 60, 120 and
// so on.
std::vector<Bar> closes(std::initializer_list<double> values)
{
    std::vector<Bar> bars;
    for (const double close : values)
        bars.push_back({ std::int64_t(bars.size()) * 60, close, close, close, close, 1 });
    return bars;
}

// A NaN in wanted demands a NaN in the line; it needs its own branch because NaN is not near
// anything, itself included. The size assertion leaves only this helper when it fails, which keeps
// line[i] in range, and the calling test goes on.
void expectLine(const std::vector<double> &line, std::initializer_list<double> wanted)
{
    ASSERT_EQ(line.size(), wanted.size());
    std::size_t i = 0;
    for (const double value : wanted) {
        if (std::isnan(value))
            EXPECT_TRUE(std::isnan(line[i])) << "candle " << i << " has too little history";
        else
            EXPECT_NEAR(line[i], value, 1e-9) << "candle " << i;
        ++i;
    }
}

constexpr double none = NAN;

TEST(Indicators, HandWorkedValues)
{
    using Indicators::Kind;
    // SMA 3 of 1 2 3 4 8: (1+2+3)/3, (2+3+4)/3, (3+4+8)/3.
    expectLine(Indicators::compute({ Kind::Sma, 3 }, closes({ 1, 2, 3, 4, 8 })).lines[0], { none, none, 2, 3, 5 });
    // EMA 3 seeded with that SMA, alpha 2/(3+1) = 0.5: 2 + 0.5 (4 - 2) = 3, 3 + 0.5 (8 - 3) = 5.5.
    expectLine(Indicators::compute({ Kind::Ema, 3 }, closes({ 1, 2, 3, 4, 8 })).lines[0], { none, none, 2, 3, 5.5 });
    // Bollinger 3, 2 of 1 2 3: mean 2, variance (1 + 0 + 1) / 3, bands 2 -/+ 2 sqrt(2/3).
    const auto bands = Indicators::compute({ Kind::Bollinger, 3, 2 }, closes({ 1, 2, 3 })).lines;
    // Guards the three indices below; the lines come as middle, upper, lower.
    ASSERT_EQ(bands.size(), 3u);
    expectLine(bands[0], { none, none, 2 });
    expectLine(bands[1], { none, none, 2 + 2 * std::sqrt(2.0 / 3.0) });
    expectLine(bands[2], { none, none, 2 - 2 * std::sqrt(2.0 / 3.0) });
    // ATR 2: true ranges 2 (high - low), 2 (high - previous close), 0.2; mean of the first
    // two, then (2 * 1 + 0.2) / 2.
    const std::vector<Bar> ranges { { 0, 2, 3, 1, 2, 1 }, { 60, 3, 4, 3, 3.5, 1 }, { 120, 3.5, 3.6, 3.4, 3.5, 1 } };
    // Candle 0 has no previous close, so its true range is 3 - 1 = 2. The last value is (2 * 1 +
    // 0.2) / 2 = 1.1.
    expectLine(Indicators::compute({ Kind::Atr, 2 }, ranges).lines[0], { none, 2, 1.1 });
    // RSI 2 of 1 2 1.5 2.5: changes +1 -0.5 +1. Averages after two: gain 0.5, loss 0.25, RSI
    // 100 - 100 / 3; then gain (0.5 + 1) / 2, loss 0.25 / 2: RS 6, RSI 100 - 100 / 7.
    expectLine(Indicators::compute({ Kind::Rsi, 2 }, closes({ 1, 2, 1.5, 2.5 })).lines[0],
        { none, none, 100 - 100.0 / 3, 100 - 100.0 / 7 });
    // Only rises: 100; flat: 50.
    expectLine(Indicators::compute({ Kind::Rsi, 2 }, closes({ 1, 2, 3 })).lines[0], { none, none, 100 });
    // With neither gains nor losses the ratio would be 0 / 0, so the expected middle value pins
    // that case.
    expectLine(Indicators::compute({ Kind::Rsi, 2 }, closes({ 1, 1, 1 })).lines[0], { none, none, 50 });
}

// Computes each kind over all the bars and again over the first 250 alone. If a formula looked
// ahead, values near the end of the prefix would differ.
TEST(Indicators, ACandlesValueNeverDependsOnLaterCandles)
{
    std::vector<Bar> bars = generateBars(3, 400, 1.08500, 5, 1705276800);
    for (const Indicators::Kind kind : { Indicators::Kind::Sma, Indicators::Kind::Ema, Indicators::Kind::Bollinger,
             Indicators::Kind::Atr, Indicators::Kind::Rsi }) {
        const Indicators::Series whole = Indicators::compute({ kind, 14, 2 }, bars);
        const Indicators::Series prefix
            = Indicators::compute({ kind, 14, 2 }, std::vector<Bar>(bars.begin(), bars.begin() + 250));
        // Starts at candle 14 because RSI 14 needs 14 changes, and so 15 closes, before its first
        // value; an earlier NaN would fail the comparison.
        for (std::size_t line = 0; line < whole.lines.size(); ++line)
            for (std::size_t i = 14; i < 250; ++i)
                ASSERT_DOUBLE_EQ(prefix.lines[line][i], whole.lines[line][i])
                    << Indicators::label(whole.settings) << " candle " << i;
    }
}

// A kind's name must lead back to the same kind, while an unknown name gives no kind instead of a
// default.
TEST(Indicators, NamesReadBack)
{
    for (const auto kind : { Indicators::Kind::Sma, Indicators::Kind::Rsi })
        EXPECT_EQ(Indicators::kindOf(Indicators::name(kind)), kind);
    EXPECT_FALSE(Indicators::kindOf("macd"));
    EXPECT_EQ(Indicators::label({ Indicators::Kind::Bollinger, 20, 2.5 }), "Bollinger 20, 2.5");
}

} // namespace
