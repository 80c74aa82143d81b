// SPDX-License-Identifier: MIT
// The tick store: its ticks in order across its fixed blocks, and the memory it holds.
#include "data/TickSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

using namespace korvel::tester;

namespace {

// Five-decimal quotes as a file's text gives them: the nearest double to each decimal.
QuoteTick tickAt(std::size_t i)
{
    return QuoteTick { std::int64_t(i) * 7, double(100000 + i) / 1e5, double(100002 + i) / 1e5 };
}

// Counts around the block boundaries: every tick is found by its index and by the walk, in
// the order it was added, bit for bit, and the store holds 20 bytes a tick plus at most one
// part-filled block and its small table of blocks. An empty store holds nothing.
TEST(TickSeries, HoldsItsTicksInOrderAcrossBlocksInTwentyBytesATickPlusOneBlock)
{
    constexpr std::size_t block = TickSeries::blockTicks;
    for (const std::size_t count : { std::size_t(0), std::size_t(1), block - 1, block, block + 1, 3 * block + 5 }) {
        TickSeries series;
        for (std::size_t i = 0; i < count; ++i)
            series.add(tickAt(i));
        ASSERT_EQ(series.size(), count);
        EXPECT_EQ(series.empty(), count == 0);
        std::size_t mismatches = 0;
        EXPECT_EQ(series.asksApart(), 0u);
        for (std::size_t i = 0; i < count; ++i) {
            const QuoteTick tick = series[i];
            mismatches += tick.timeMs != tickAt(i).timeMs || tick.bid != tickAt(i).bid || tick.ask != tickAt(i).ask;
        }
        EXPECT_EQ(mismatches, 0u) << count;
        std::size_t walked = 0;
        for (const QuoteTick &tick : series)
            mismatches += tick.timeMs != tickAt(walked).timeMs || tick.ask != tickAt(walked).ask, ++walked;
        EXPECT_EQ(walked, count);
        EXPECT_EQ(mismatches, 0u) << count;
        if (count > 0) {
            EXPECT_EQ(series.front().timeMs, 0);
            EXPECT_EQ(series.back().timeMs, tickAt(count - 1).timeMs);
        }
        const std::size_t ticksBytes = count * 20;
        EXPECT_GE(series.bytesHeld(), ticksBytes) << count;
        EXPECT_LT(series.bytesHeld(), ticksBytes + TickSeries::blockBytes + 256) << count;
        if (count == 0) {
            EXPECT_EQ(series.bytesHeld(), 0u);
        }
    }
}

// A moved store hands over its blocks and its asks kept apart; the source is left empty.
TEST(TickSeries, AMoveHandsOverTheBlocksAndTheAsksKeptApart)
{
    TickSeries series;
    for (std::size_t i = 0; i < TickSeries::blockTicks + 3; ++i)
        series.add(tickAt(i));
    series.add(QuoteTick { 1, 1.1, 1000.0 });
    const std::size_t held = series.bytesHeld();
    const TickSeries moved = std::move(series);
    EXPECT_EQ(moved.size(), TickSeries::blockTicks + 4);
    EXPECT_EQ(moved.bytesHeld(), held);
    EXPECT_EQ(moved[TickSeries::blockTicks + 2].ask, tickAt(TickSeries::blockTicks + 2).ask);
    EXPECT_EQ(moved.back().ask, 1000.0);
    EXPECT_TRUE(series.empty()); // NOLINT(bugprone-use-after-move): a moved store is left empty
    EXPECT_EQ(series.bytesHeld(), 0u);
    EXPECT_EQ(series.asksApart(), 0u);
}

double roundedTo8(double price)
{
    return std::round(price * 1e8) / 1e8;
}

// An ask is held as its offset from the bid in units of 1e-8 where that gives it back within
// 1e-12 (relative): bit for bit with at most 8 decimals, else as it rounds to 8 decimals.
// An ask whose offset does not fit, or that lies off a whole number of 1e-8, is kept apart
// and comes back bit for bit, and is counted in the bytes held.
TEST(TickSeries, KeepsEveryAskExactOrWithinItsEighthDecimal)
{
    struct Case
    {
        const char *name;
        double bid, ask;
        bool apart;
    };
    const Case cases[] = {
        { "five decimals", 1.07226, 1.07228, false },
        { "eight decimals", 1.23456789, 1.23456798, false },
        { "three decimals", 151.337, 151.351, false },
        { "no spread", 1.1, 1.1, false },
        { "a crossed quote", 1.10010, 1.10000, false },
        { "a big price", 65432.12345678, 65433.87654321, false },
        { "float noise of an export", 1.10000000000001, 1.10012000000002, false },
        { "the widest offset that fits", 1.0, 1.0 + 2147483647e-8, false },
        { "a spread just too wide", 1.0, 1.0 + 2147483648e-8, true },
        { "a huge spread", 1.1, 1000.0, true },
        { "a huge negative spread", 1000.0, 1.1, true },
        { "a ten-decimal ask", 1.1, 1.1000000001, true },
        { "a ten-decimal bid beside a five-decimal ask", 1.1234567891, 1.12346, false },
        { "a price beyond whole units", 9e7, 9e7 + 1, true },
    };
    TickSeries series;
    for (const Case &c : cases)
        series.add(QuoteTick { 5, c.bid, c.ask });
    std::size_t apart = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const QuoteTick tick = series[i];
        EXPECT_EQ(tick.bid, c.bid) << c.name;
        EXPECT_EQ(tick.timeMs, 5) << c.name;
        EXPECT_NEAR(tick.ask, c.ask, 1e-8) << c.name;
        EXPECT_EQ(tick.ask, c.apart ? c.ask : roundedTo8(c.ask)) << c.name;
        apart += c.apart;
    }
    EXPECT_EQ(series.asksApart(), apart);
    EXPECT_EQ(series.bytesHeld(), TickSeries::blockBytes + sizeof(void *) + apart * TickSeries::bytesPerAskApart);
    std::size_t walked = 0;
    for (const QuoteTick &tick : series)
        walked += tick.ask == series[walked].ask;
    EXPECT_EQ(walked, std::size(cases));
}

// The fast walk gives each tick as the index does, across blocks and with asks kept apart;
// the minute bars built from it are those of every bid rounded one by one, and the average
// spread is the plain sum's, over bids with float noise, several digits and a part block.
TEST(TickSeries, TheBlockWalkGivesTheMinuteBarsAndSpreadOfEveryTickRoundedAlone)
{
    std::mt19937_64 random(29);
    TickSeries series;
    std::int64_t timeMs = -90'000; // before 1970 too: minutes are floored
    for (std::size_t i = 0; i < 2 * TickSeries::blockTicks + 77; ++i) {
        timeMs += std::int64_t(random() % 9000);
        const double noise = double(std::int64_t(random() % 7) - 3) * 1e-14;
        const double bid = double(100000 + random() % 300) / 1e5 + noise;
        const double ask = i % 5000 == 1 ? bid + 30.0 : bid + double(random() % 4) / 1e5;
        series.add(QuoteTick { timeMs, bid, ask });
    }
    ASSERT_GT(series.asksApart(), 0u);
    std::size_t at = 0, mismatches = 0;
    series.forEach([&](const QuoteTick &tick) {
        const QuoteTick indexed = series[at++];
        mismatches += tick.timeMs != indexed.timeMs || tick.bid != indexed.bid || tick.ask != indexed.ask;
    });
    EXPECT_EQ(at, series.size());
    EXPECT_EQ(mismatches, 0u);

    for (const int digits : { 0, 3, 5, 8 }) {
        SCOPED_TRACE(digits);
        const double scale = std::pow(10.0, digits);
        std::vector<Bar> expected;
        for (std::size_t i = 0; i < series.size(); ++i) {
            const QuoteTick tick = series[i];
            const std::int64_t minute = (tick.timeMs >= 0 ? tick.timeMs / 60000 : (tick.timeMs - 59999) / 60000) * 60;
            const double bid = std::round(tick.bid * scale) / scale;
            if (expected.empty() || expected.back().time != minute) {
                expected.push_back(Bar { minute, bid, bid, bid, bid, 1 });
                continue;
            }
            Bar &bar = expected.back();
            bar.high = std::max(bar.high, bid), bar.low = std::min(bar.low, bid), bar.close = bid, ++bar.volume;
        }
        const std::vector<Bar> bars = minuteBarsOfBids(series, digits);
        ASSERT_EQ(bars.size(), expected.size());
        EXPECT_EQ(bars.capacity(), bars.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < bars.size(); ++i)
            differ += bars[i].time != expected[i].time || bars[i].open != expected[i].open
                || bars[i].high != expected[i].high || bars[i].low != expected[i].low
                || bars[i].close != expected[i].close || bars[i].volume != expected[i].volume;
        EXPECT_EQ(differ, 0u);
    }
    double sum = 0;
    for (std::size_t i = 0; i < series.size(); ++i)
        sum += series[i].ask - series[i].bid;
    EXPECT_EQ(averageSpread(series), sum / double(series.size()));
}

} // namespace
