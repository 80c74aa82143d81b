// SPDX-License-Identifier: MIT
// The quick price reader gives the general reader's very doubles, and the bars a replay
// plays are reserved from the file and selected without a copy.
#include "ChartMath.h"
#include "PriceSeries.h"
#include "TextFormat.h"
#include "data/CsvReader.h"
#include "data/PlainDecimal.h"
#include "data/PriceDigits.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>

namespace {

// Random plain decimals of 1 to 15 digits, with leading zeros and trailing zeros: the quick
// reader must give the general one's double bit for bit, and the decimals written.
TEST(PlainDecimal, ReadsTheGeneralReadersDoubleBitForBit)
{
    std::mt19937_64 random(31);
    for (int n = 0; n < 200'000; ++n) {
        const int digits = 1 + int(random() % 15);
        std::string text;
        for (int i = 0; i < digits; ++i)
            text += char('0' + random() % 10);
        const int decimals = int(random() % std::uint64_t(digits));
        if (decimals > 0)
            text.insert(text.size() - std::size_t(decimals), 1, '.');
        const auto quick = PlainDecimal::read(text);
        const auto general = TextFormat::parseDecimal(text);
        ASSERT_TRUE(quick && general) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(quick->value), std::bit_cast<std::uint64_t>(*general)) << text;
        ASSERT_EQ(quick->decimals, PriceDigits::decimalsOf(text)) << text;
    }
}

// What it leaves to the general reader: the file's values then read as before.
TEST(PlainDecimal, LeavesAnyOtherTextToTheGeneralReader)
{
    for (const char *text : { "", ".", ".5", "5.", "-1.5", "+1", "1e5", "1.2.3", "1,5", " 1", "1 ", "0x1",
             "1234567890123456", "1.234567890123456", "4515.664000000001" })
        EXPECT_FALSE(PlainDecimal::read(text)) << text;
    const auto longest = PlainDecimal::read("12345.6789012345");
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->value, 12345.6789012345);
    EXPECT_EQ(longest->decimals, 10);
}

// The bars a replay plays are those the selection by dates gives, with at most the history
// asked for before the start.
TEST(ReplayBars, SelectsAsTheDateRangeDoesWithTheHistoryBefore)
{
    const std::int64_t start = *TextFormat::toEpoch(2024, 1, 15, 0, 0);
    const std::vector<Bar> bars = generateBars(3, 3000, 1.1, 5, start);
    struct Case
    {
        std::int64_t from, to;
        std::size_t history, firstIndex, count;
    };
    const std::int64_t minute = 60;
    const Case cases[] = {
        { 0, 0, 0, 0, 3000 }, // the whole file
        { start + 1000 * minute, 0, 300, 700, 2300 },
        { start + 100 * minute, 0, 100, 0, 3000 }, // fewer bars before the start than asked
        { start + 1000 * minute, start + 2000 * minute, 300, 700, 1300 }, { 0, start + 10 * minute, 0, 0, 10 },
        { start + 5000 * minute, 0, 300, 2700, 300 }, // a start after the last bar
    };
    for (const Case &c : cases) {
        const ReplayBars replay = replayBars(bars, c.from, c.to, 300);
        ASSERT_EQ(replay.historyBars, c.history) << c.from << " " << c.to;
        ASSERT_EQ(replay.bars->size(), c.count) << c.from << " " << c.to;
        EXPECT_EQ(replay.bars->front().time, bars[c.firstIndex].time);
        EXPECT_EQ(replay.bars->back().time, bars[c.firstIndex + c.count - 1].time);
        EXPECT_LE(replay.bars->capacity(), c.count + c.count / 8) << "a short range gives back its room";
    }
}

// The loaded bars are moved, not copied: the replay holds the very store the reader filled.
TEST(ReplayBars, TheWholeFileIsHeldOnceWithRoomForItsLinesOnly)
{
    std::string text = "Time\tOpen\tHigh\tLow\tClose\tVolume\n";
    constexpr std::size_t count = 200'000;
    for (std::size_t i = 0; i < count; ++i)
        text += TextFormat::dateTime(1704067200 + 60 * std::int64_t(i)) + "\t1.10000\t1.10020\t1.09990\t1.10010\t"
            + std::to_string(100 + i % 900) + "\n";
    CsvResult read = parseCsvBars(text);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.bars.size(), count);
    EXPECT_LE(read.bars.capacity(), count + count / 50) << "reserved from the length of the lines";
    const Bar *store = read.bars.data();
    const ReplayBars replay = replayBars(std::move(read.bars), 0, 0, 300);
    EXPECT_EQ(replay.bars->data(), store);
    EXPECT_EQ(replay.bars->size(), count);
}

// The chart's candles take room for the candles they hold, not the doubling of a growing
// vector: on one-minute bars its M1 candles take exactly one candle a bar.
TEST(ReplayBars, TheChartsCandlesTakeRoomForTheirCandlesOnly)
{
    const std::vector<Bar> bars = generateBars(5, 10'000, 1.1, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0));
    for (const std::int64_t seconds : { 60, 300, 3600, 86400 }) {
        const ChartMath::Candles candles = ChartMath::aggregate(bars, seconds);
        EXPECT_LE(candles.bars.capacity(), candles.bars.size() + 2) << seconds;
        EXPECT_LE(candles.firstSource.capacity(), candles.bars.size() + 2) << seconds;
    }
    EXPECT_EQ(ChartMath::aggregate(bars, 60).bars.capacity(), bars.size());
}

} // namespace
