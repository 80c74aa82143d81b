// SPDX-License-Identifier: MIT
// The tick store: its ticks in order across its fixed blocks, and the memory it holds.
#include "data/TickSeries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

QuoteTick tickAt(std::size_t i)
{
    return QuoteTick { std::int64_t(i) * 7, 1.0 + double(i) * 1e-5, 1.0 + double(i) * 1e-5 + 2e-5 };
}

// Counts around the block boundaries: every tick is found by its index and by the walk, in
// the order it was added, and the store holds 24 bytes a tick plus at most one part-filled
// block and its small table of blocks. An empty store holds nothing.
TEST(TickSeries, HoldsItsTicksInOrderAcrossBlocksInTwentyFourBytesATickPlusOneBlock)
{
    constexpr std::size_t block = TickSeries::blockTicks;
    for (const std::size_t count : { std::size_t(0), std::size_t(1), block - 1, block, block + 1, 3 * block + 5 }) {
        TickSeries series;
        for (std::size_t i = 0; i < count; ++i)
            series.add(tickAt(i));
        ASSERT_EQ(series.size(), count);
        EXPECT_EQ(series.empty(), count == 0);
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const QuoteTick &tick = series[i];
            mismatches += tick.timeMs != tickAt(i).timeMs || tick.bid != tickAt(i).bid || tick.ask != tickAt(i).ask;
        }
        EXPECT_EQ(mismatches, 0u) << count;
        std::size_t walked = 0;
        for (const QuoteTick &tick : series)
            mismatches += tick.timeMs != tickAt(walked++).timeMs;
        EXPECT_EQ(walked, count);
        EXPECT_EQ(mismatches, 0u) << count;
        if (count > 0) {
            EXPECT_EQ(series.front().timeMs, 0);
            EXPECT_EQ(series.back().timeMs, tickAt(count - 1).timeMs);
        }
        const std::size_t ticksBytes = count * sizeof(QuoteTick);
        EXPECT_GE(series.bytesHeld(), ticksBytes) << count;
        EXPECT_LT(series.bytesHeld(), ticksBytes + TickSeries::blockBytes + 256) << count;
        if (count == 0) {
            EXPECT_EQ(series.bytesHeld(), 0u);
        }
    }
}

// A moved store hands over its blocks: the ticks stay where they are, the source is empty.
TEST(TickSeries, AMoveHandsOverTheBlocksWithoutACopy)
{
    TickSeries series;
    for (std::size_t i = 0; i < TickSeries::blockTicks + 3; ++i)
        series.add(tickAt(i));
    const QuoteTick *last = &series.back();
    const TickSeries moved = std::move(series);
    EXPECT_EQ(&moved.back(), last);
    EXPECT_EQ(moved.size(), TickSeries::blockTicks + 3);
    EXPECT_TRUE(series.empty()); // NOLINT(bugprone-use-after-move): a moved store is left empty
    EXPECT_EQ(series.bytesHeld(), 0u);
}

} // namespace
