// SPDX-License-Identifier: MIT
#include "engine/ChartMath.h"
#include "data/TextFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace korvel::tester;

namespace {

using namespace ChartMath;

// Tests the arithmetic behind the chart: grouping bars into timeframe candles, showing them at a
// replay point, mapping prices and candles to pixels, and placing axis labels and tags. The candle
// tests aggregate source bars once, then ask for candles as known at a replay point, which must
// never reveal a later price. Small cases use hand-worked numbers, while larger ones compare the
// result with a plain scan or a fresh aggregation of the past. The view and axis tests need no
// bars.
Bar bar(std::int64_t time, double open, double high, double low, double close)
{
    // With a volume of 1 for each bar, a candle's volume equals the number of bars merged into it.
    return Bar { time, open, high, low, close, 1 };
}

// Six one-minute bars from 09:58: two in the 09:55 bucket of M5, four in the 10:00 one.
std::vector<Bar> sixMinutes()
{
    // 09:58 is not a multiple of five minutes, so the first M5 candle is made of just two bars and
    // opens before the data does.
    const std::int64_t t = *TextFormat::toEpoch(2024, 1, 15, 9, 58);
    return { bar(t, 1.0, 1.2, 0.9, 1.1), bar(t + 60, 1.1, 1.3, 1.0, 1.2), bar(t + 120, 1.2, 1.5, 1.1, 1.4),
        bar(t + 180, 1.4, 1.4, 0.8, 0.9), bar(t + 240, 0.9, 1.0, 0.85, 1.0), bar(t + 300, 1.0, 1.9, 1.0, 1.8) };
}

TEST(ChartCandles, ATimeframeIsNamedByItsSecondsAndNoneElseIs)
{
    const std::pair<std::int64_t, const char *> cases[]
        = { { 60, "M1" }, { 900, "M15" }, { 14400, "H4" }, { 86400, "D1" } };
    // The string_view makes this a comparison of the text, not of pointers.
    for (const auto &[seconds, name] : cases)
        EXPECT_EQ(timeframeName(seconds), std::string_view(name)) << seconds;
    // Two minutes and a week are whole spans of time but not timeframes here, so they get no name.
    for (const std::int64_t seconds : { 0, 120, 604800 })
        EXPECT_FALSE(timeframeName(seconds)) << seconds;
}

TEST(ChartCandles, AggregateAlignsToTheTimeframe)
{
    const auto source = sixMinutes();
    const Candles m5 = aggregate(source, 300);
    ASSERT_EQ(m5.bars.size(), 2u);
    EXPECT_EQ(m5.bars[0].time, *TextFormat::toEpoch(2024, 1, 15, 9, 55));
    EXPECT_EQ(m5.bars[1].time, *TextFormat::toEpoch(2024, 1, 15, 10, 0));
    // For each candle, the index of its first source bar: the 10:00 candle starts at bar 2, after
    // 09:58 and 09:59.
    EXPECT_EQ(m5.firstSource, (std::vector<std::size_t> { 0, 2 }));
    // 10:00 to 10:03: open of the first, extremes of all, close of the last.
    EXPECT_DOUBLE_EQ(m5.bars[1].open, 1.2);
    EXPECT_DOUBLE_EQ(m5.bars[1].high, 1.9);
    EXPECT_DOUBLE_EQ(m5.bars[1].low, 0.8);
    EXPECT_DOUBLE_EQ(m5.bars[1].close, 1.8);
    EXPECT_EQ(m5.bars[1].volume, 4);

    // A day candle is stamped with midnight, though its first bar is at 09:58.
    const Candles d1 = aggregate(source, 86400);
    ASSERT_EQ(d1.bars.size(), 1u);
    EXPECT_EQ(d1.bars[0].time, *TextFormat::toEpoch(2024, 1, 15, 0, 0));
}

TEST(ChartCandles, NewestCandleHoldsOnlyWhatWasReplayed)
{
    const auto source = sixMinutes();
    const Candles m5 = aggregate(source, 300);
    struct Case
    {
        // Bars fully replayed. A forming bar, if there is one, is the source bar at this very
        // index.
        std::size_t replayed;
        std::optional<Bar> forming;
        std::size_t known;
        double high, low, close; // of the newest candle
    };
    // The finished 10:01 bar falls to 0.8 and closes at 0.9. This half-done one has reached 1.3
    // and stands at 1.35, so a look into the future would show in the low and the close.
    const Bar formingFourth = bar(source[3].time, 1.4, 1.4, 1.3, 1.35); // two ticks into 10:01
    const Case cases[] = {
        { 0, std::nullopt, 0, 0, 0, 0 },
        { 1, std::nullopt, 1, 1.2, 0.9, 1.1 },
        { 2, std::nullopt, 1, 1.3, 0.9, 1.2 }, // the 10:00 candle has not begun
        { 3, formingFourth, 2, 1.5, 1.1, 1.35 }, // 10:00 done, 10:01 forming: not its 0.8 low yet
        { 6, std::nullopt, 2, 1.9, 0.8, 1.8 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.replayed);
        const ReplayPoint point { c.replayed, c.forming };
        ASSERT_EQ(knownCandles(m5, point), c.known);
        // With no known candle, c.known - 1 below would wrap round to a huge index.
        if (c.known == 0)
            continue;
        const Bar newest = candleAt(m5, source, c.known - 1, point);
        EXPECT_DOUBLE_EQ(newest.high, c.high);
        EXPECT_DOUBLE_EQ(newest.low, c.low);
        EXPECT_DOUBLE_EQ(newest.close, c.close);
        // A candle still forming already carries the start of its bucket as its time.
        EXPECT_EQ(newest.time, m5.bars[c.known - 1].time);
    }
}

// At any point of the replay, every candle of every timeframe is the candle of the bars
// replayed and the bar forming alone, as if the data ended there: the newest still forming,
// with none of its later high, low or close.
TEST(ChartCandles, EveryTimeframeShowsOnlyThePastAtEveryPoint)
{
    // 25 hours from 21:37 start inside an H4 bucket and cross midnight, so the day timeframe has
    // two candles, both partial.
    const auto source = std::make_shared<const std::vector<Bar>>(
        generateBars(7, 1500, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 21, 37)));
    for (const Timeframe &tf : timeframes()) {
        SCOPED_TRACE(tf.name);
        const Candles candles = candlesOver(source, tf.seconds);
        // A step of 7 shares no factor with 60, so the stops fall on changing minutes of the hour.
        // The last stop is 1498 of 1500, so a next bar exists for the forming case.
        for (std::size_t replayed = 0; replayed < source->size(); replayed += 7) {
            for (const bool forming : { false, true }) {
                ReplayPoint point { replayed, std::nullopt };
                std::vector<Bar> past(source->begin(), source->begin() + std::ptrdiff_t(replayed));
                if (forming) { // halfway from the bar's open to its close
                    const Bar &next = (*source)[replayed];
                    const double now = (next.open + next.close) / 2;
                    // The extremes cover just the open and the current price, since the bar's
                    // final high and low are not known yet.
                    point.forming = bar(next.time, next.open, std::max(next.open, now), std::min(next.open, now), now);
                    past.push_back(*point.forming);
                }
                // The reference is built from the past alone, so it cannot hold a later price. At
                // replayed 0 with nothing forming it is empty, and no candle may be known.
                const Candles wanted = aggregate(past, tf.seconds);
                ASSERT_EQ(knownCandles(candles, point), wanted.bars.size()) << replayed << (forming ? " forming" : "");
                for (std::size_t i = 0; i < wanted.bars.size(); ++i) {
                    const Bar shown = candleAt(candles, *source, i, point);
                    const Bar &w = wanted.bars[i];
                    // Prices are compared exactly; volume is not compared.
                    ASSERT_TRUE(shown.time == w.time && shown.open == w.open && shown.high == w.high
                        && shown.low == w.low && shown.close == w.close)
                        << replayed << (forming ? " forming" : "") << ", candle " << i << " of " << wanted.bars.size();
                }
            }
        }
    }
}

TEST(ChartCandles, LowHighOfAnyRangeMatchesAScan)
{
    // Over a thousand candles, ranges that start and end inside, on and across block edges.
    const std::vector<Bar> source = generateBars(7, 1000, 1.1, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0));
    // At 60 seconds each candle is one source bar, so the same indices serve the candles and the
    // scan below.
    const Candles m1 = aggregate(source, 60);
    // Ranges are half-open and gather around multiples of 256: { 255, 257 } straddles one, { 256,
    // 512 } runs from one to the next, and { 999, 1000 } is the last candle alone.
    const std::pair<std::size_t, std::size_t> ranges[]
        = { { 0, 1 }, { 0, 1000 }, { 3, 255 }, { 255, 257 }, { 256, 512 }, { 100, 900 }, { 511, 768 }, { 999, 1000 } };
    for (const auto &[first, last] : ranges) {
        double low = source[first].low, high = source[first].high;
        for (std::size_t i = first; i < last; ++i) {
            low = std::min(low, source[i].low);
            high = std::max(high, source[i].high);
        }
        const auto [l, h] = lowHigh(m1, first, last);
        // Exact equality holds because a minimum or maximum is one of the inputs, never a computed
        // value.
        EXPECT_EQ(l, low) << first << ".." << last;
        EXPECT_EQ(h, high) << first << ".." << last;
    }
}

TEST(ChartCandles, CandleOfTime)
{
    const Candles m5 = aggregate(sixMinutes(), 300);
    const std::int64_t ten = *TextFormat::toEpoch(2024, 1, 15, 10, 0);
    EXPECT_EQ(candleOfTime(m5, ten - 1), 0u);
    EXPECT_EQ(candleOfTime(m5, ten), 1u);
    // Times past the end give the last candle, and times before the first give candle 0.
    EXPECT_EQ(candleOfTime(m5, ten + 100000), 1u);
    EXPECT_EQ(candleOfTime(m5, 0), 0u);
}

TEST(ChartView, PricesTimesAndPixelsRoundTrip)
{
    View v;
    v.left = 10;
    v.top = 20;
    v.width = 800;
    v.height = 400;
    v.firstCandle = 100;
    v.candleWidth = 8;
    v.priceLow = 1.08;
    v.priceHigh = 1.10;
    // Pixels grow downward: the high price sits at top, 20, and the low one at 20 + 400.
    EXPECT_DOUBLE_EQ(v.yOfPrice(1.10), 20);
    EXPECT_DOUBLE_EQ(v.yOfPrice(1.08), 420);
    EXPECT_NEAR(v.yOfPrice(1.09), 220, 1e-9);
    EXPECT_NEAR(v.priceAtY(v.yOfPrice(1.08437)), 1.08437, 1e-12);
    // 10 for the left edge plus half of the 8-pixel candle. Candle 137 is 37 further, at 14 + 37 *
    // 8 = 310.
    EXPECT_DOUBLE_EQ(v.xOfCandle(100), 14); // centre of the first visible candle
    EXPECT_DOUBLE_EQ(v.candleAtX(v.xOfCandle(137)), 137);
    EXPECT_DOUBLE_EQ(v.visibleCandles(), 100);

    EXPECT_DOUBLE_EQ(snapToPoint(1.0843749, 5), 1.08437);
    // Rounds to the nearest point instead of cutting off: 145.23456 goes up to 145.235.
    EXPECT_DOUBLE_EQ(snapToPoint(145.23456, 3), 145.235);
    EXPECT_DOUBLE_EQ(snapToPoint(2012.6, 0), 2013);
}

TEST(ChartView, LineHitTestTakesTheNearestWithinTolerance)
{
    View v;
    v.height = 100;
    v.priceLow = 0;
    v.priceHigh = 100; // one pixel a unit, y = 100 - price
    // The lines lie at y 40, 43 and 80. The first two are closer together than the tolerance of 4,
    // so both can be in reach and the distance decides, not the order in the list.
    const std::vector<ShownLine> lines
        = { { LineKind::TakeProfit, 60 }, { LineKind::StopLoss, 57 }, { LineKind::PendingOpen, 20 } };
    struct Case
    {
        double y;
        std::optional<LineKind> hit;
    };
    // The tolerance is inclusive: 47 is exactly 4 from the stop loss at 43 and still hits.
    const Case cases[] = {
        { 40, LineKind::TakeProfit },
        { 41, LineKind::TakeProfit },
        { 42.5, LineKind::StopLoss }, // 2.5 from TP, 0.5 from SL
        { 43, LineKind::StopLoss },
        { 47, LineKind::StopLoss },
        { 48, std::nullopt }, // 5 from SL: outside
        { 80, LineKind::PendingOpen },
        { 10, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(hitLine(lines, v, c.y, 4), c.hit);
    }
    EXPECT_EQ(hitLine({}, v, 40, 4), std::nullopt);
}

TEST(ChartAxes, StepsAreRoundAndKeepTheirGap)
{
    struct Case
    {
        double range, pixels, gap, step;
    };
    // The rough step, range * gap / pixels, goes up to the next 1, 2 or 5 times a power of ten,
    // not to the nearest. For 0.000104 a step of 0.0001 would leave about 38 pixels, less than the
    // 40 asked, so it is 0.0002. A rough step that is already round, as in the last case, stays.
    const Case cases[] = {
        { 0.02, 400, 40, 0.002 }, // rough 0.002
        { 0.02, 400, 50, 0.005 }, // rough 0.0025
        { 0.0013, 500, 40, 0.0002 }, // rough 0.000104
        { 1500, 300, 30, 200 }, // rough 150
        { 7, 700, 100, 1 },
    };
    for (const Case &c : cases)
        EXPECT_NEAR(axisStep(c.range, c.pixels, c.gap), c.step, c.step * 1e-9) << c.range << " " << c.gap;

    // The result counts candles, not seconds. 110 pixels at 8 a candle are 13.75, so at least 14,
    // and 15 is the next count that falls on round times.
    EXPECT_EQ(timeLabelEvery(60, 8, 110), 15u); // 14 candles needed: a quarter hour
    EXPECT_EQ(timeLabelEvery(60, 0.5, 110), 240u); // 220 needed: four hours
    EXPECT_EQ(timeLabelEvery(86400, 8, 110), 14u); // two weeks
    EXPECT_EQ(timeLabelEvery(300, 20, 110), 6u); // half an hour
}

TEST(ChartAxes, TagsSpreadAroundTheirWantedPlacesWithoutOverlap)
{
    struct Case
    {
        const char *what;
        std::vector<double> wanted;
        // Centres of the tags, in the order of wanted and not sorted by place.
        std::vector<double> placed;
    };
    // Tags 18 pixels tall in a band from 0 to 200.
    const Case cases[] = {
        { "apart: unchanged", { 50, 10 }, { 50, 10 } },
        { "bid and ask a spread apart: stacked around their middle", { 100, 108 }, { 95, 113 } },
        { "same, given the other way round", { 108, 100 }, { 113, 95 } },
        { "a chain of three", { 100, 110, 120 }, { 92, 110, 128 } },
        { "a pair that touches a single one merges with it", { 100, 125, 120 }, { 97, 133, 115 } },
        { "at the bottom edge: pushed up", { 195, 198 }, { 173, 191 } },
        { "at the top edge: pushed down", { 2, 30 }, { 9, 30 } },
        { "no room for all: the top wins", { 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100 },
            { 9, 27, 45, 63, 81, 99, 117, 135, 153, 171, 189, 207 } },
    };
    for (const Case &c : cases) {
        // Centres must lie from 9 to 191, half a tag inside the band. In the merging case 120 and
        // 125 first spread to 113.5 and 131.5, which comes too close to 100, so all three spread
        // around their mean of 115: 97, 115 and 133. Twelve tags need 216 pixels, so the last ones
        // run past the bottom.
        const std::vector<double> placed = spreadTags(c.wanted, 18, 0, 200);
        ASSERT_EQ(placed.size(), c.placed.size()) << c.what;
        for (std::size_t i = 0; i < placed.size(); ++i)
            EXPECT_NEAR(placed[i], c.placed[i], 1e-9) << c.what << ", tag " << i;
    }

    // Any set that fits: no two overlap and all stay in the band.
    std::mt19937 random(5);
    // The generator's fixed seed gives the same sets on each run, so a failure can be repeated.
    for (int round = 0; round < 200; ++round) {
        // One to eight tags: eight take 144 of the 200 pixels, so each set fits.
        std::vector<double> wanted(1 + random() % 8);
        // Wanted places run from -30 to 229, so some lie outside the band and have to be pulled
        // in.
        for (double &y : wanted)
            y = double(random() % 260) - 30;
        std::vector<double> placed = spreadTags(wanted, 18, 0, 200);
        // Sorted so that neighbours in the list are neighbours on the axis, which the gap check
        // below relies on.
        std::sort(placed.begin(), placed.end());
        EXPECT_GE(placed.front(), 9 - 1e-9);
        EXPECT_LE(placed.back(), 191 + 1e-9);
        for (std::size_t i = 1; i < placed.size(); ++i)
            EXPECT_GE(placed[i] - placed[i - 1], 18 - 1e-9);
    }
}

} // namespace
