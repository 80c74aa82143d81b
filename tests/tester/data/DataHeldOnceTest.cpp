// SPDX-License-Identifier: MIT
// The quick price reader gives the general reader's very doubles, and the bars a replay
// plays are reserved from the file and selected without a copy.
#include "data/CsvReader.h"
#include "data/PlainDecimal.h"
#include "data/PriceDigits.h"
#include "data/PriceSeries.h"
#include "data/TextFormat.h"
#include "data/TickSeries.h"
#include "engine/ChartMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <random>
#include <string>

using namespace korvel::tester;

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

// A tick file is held in 20 bytes a tick plus at most one part-filled block, whatever its
// lines foretold of its length (no estimate, so no spare and no growth); its minute bars
// take room for the minutes only.
TEST(ReplayBars, TicksAreHeldInTwentyBytesATickPlusOneBlock)
{
    struct Case
    {
        const char *name;
        std::size_t longLines; // the first lines carry a long volume
    };
    constexpr std::size_t count = 150'000;
    const Case cases[] = { { "lines of one length", 0 }, { "shorter lines later", 70'000 } };
    for (const Case &c : cases) {
        std::string text = "Local time,Ask,Bid,AskVolume,BidVolume\n";
        for (std::size_t i = 0; i < count; ++i)
            text += TextFormat::dateTime(1704067200 + std::int64_t(i) * 5) + ".250 GMT+0200,1.10010,1.10000,"
                + (i < c.longLines ? "12345.6789,12345.6789\n" : "1,1\n");
        CsvResult read = parseCsvBars(text);
        ASSERT_EQ(read.error, "") << c.name;
        ASSERT_EQ(read.ticks.size(), count) << c.name;
        EXPECT_EQ(read.ticks.asksApart(), 0u) << c.name;
        EXPECT_GE(read.ticks.bytesHeld(), count * 20) << c.name;
        EXPECT_LT(read.ticks.bytesHeld(), count * 20 + TickSeries::blockBytes + 256) << c.name;
        const std::vector<Bar> bars = minuteBarsOfBids(read.ticks, 5);
        EXPECT_EQ(bars.size(), count / 12) << c.name;
        EXPECT_EQ(bars.capacity(), bars.size()) << c.name;
    }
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

// The window's candles over the shared bars: where each bar is a candle of its own they are
// the very store the replay holds, with no second copy; otherwise candles of their own. Either
// way they read as the copied candles do, candle for candle, at every point of a replay.
TEST(ReplayBars, TheWindowsCandlesViewTheSharedBarsAndReadAsCopiedCandles)
{
    const std::int64_t start = *TextFormat::toEpoch(2024, 1, 15, 0, 0);
    std::vector<Bar> gapped = generateBars(7, 3000, 1.1, 5, start);
    gapped.erase(gapped.begin() + 1000, gapped.begin() + 1700); // a weekend-like gap
    std::vector<Bar> offMinute = generateBars(8, 500, 1.1, 5, start + 30); // bars at hh:mm:30
    struct Case
    {
        const char *name;
        const std::vector<Bar> &bars;
        std::int64_t seconds;
        bool shared;
    };
    const Case cases[] = {
        { "M1 of minute bars", gapped, 60, true },
        { "M5 of minute bars", gapped, 300, false },
        { "D1 of minute bars", gapped, 86400, false },
        { "M1 of bars off the minute", offMinute, 60, false },
    };
    for (const Case &c : cases) {
        const auto source = std::make_shared<const std::vector<Bar>>(c.bars);
        const ChartMath::Candles view = ChartMath::candlesOver(source, c.seconds);
        const ChartMath::Candles copied = ChartMath::aggregate(*source, c.seconds);
        EXPECT_EQ(view.bars.data() == source->data(), c.shared) << c.name;
        ASSERT_EQ(view.bars.size(), copied.bars.size()) << c.name;
        EXPECT_EQ(view.blockLow, copied.blockLow) << c.name;
        EXPECT_EQ(view.blockHigh, copied.blockHigh) << c.name;
        for (std::size_t i = 0; i <= copied.bars.size(); ++i)
            ASSERT_EQ(
                ChartMath::firstSourceOf(view, i, source->size()), ChartMath::firstSourceOf(copied, i, source->size()))
                << c.name << " candle " << i;
        for (std::size_t replayed = 0; replayed <= source->size(); replayed += 97) {
            ChartMath::ReplayPoint point { replayed, std::nullopt };
            if (replayed < source->size()) {
                Bar forming = (*source)[replayed];
                forming.close = forming.low; // a bar half formed
                point.forming = forming;
            }
            const std::size_t known = ChartMath::knownCandles(copied, point);
            ASSERT_EQ(ChartMath::knownCandles(view, point), known) << c.name << " at " << replayed;
            for (std::size_t i = known > 3 ? known - 3 : 0; i < known; ++i) {
                const Bar a = ChartMath::candleAt(view, *source, i, point);
                const Bar b = ChartMath::candleAt(copied, *source, i, point);
                ASSERT_TRUE(a.time == b.time && a.open == b.open && a.high == b.high && a.low == b.low
                    && a.close == b.close && a.volume == b.volume)
                    << c.name << " candle " << i << " at " << replayed;
            }
        }
    }
}

} // namespace
