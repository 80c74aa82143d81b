// SPDX-License-Identifier: MIT
// Drawings on the chart: anchored in time across gaps and timeframes, placed on the screen,
// hit by a press (handles before bodies, the topmost first), moved and reshaped.
#include "engine/drawings/Drawings.h"
#include "data/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace korvel::tester;

namespace {

using Drawings::Anchor;
using Drawings::Drawing;
using Drawings::Kind;

const std::int64_t t0 = *TextFormat::toEpoch(2024, 1, 15, 0, 0);

Bar barAt(std::int64_t time)
{
    return { time, 1.1, 1.2, 1.0, 1.1, 1 };
}

// M1 candles at 0, 1 and 2 minutes, then (after a gap) at one hour and one hour one minute.
ChartMath::Candles gappedCandles()
{
    return ChartMath::aggregate({ barAt(t0), barAt(t0 + 60), barAt(t0 + 120), barAt(t0 + 3600), barAt(t0 + 3660) }, 60);
}

TEST(Drawings, TimesMapToCandlePositionsAcrossGapsAndPastTheEnds)
{
    const ChartMath::Candles candles = gappedCandles();
    const struct
    {
        std::int64_t time;
        double index;
    } cases[] = {
        { t0, 0 }, { t0 + 30, 0.5 }, { t0 + 120, 2 }, { t0 + 150, 2.5 },
        { t0 + 600, 3 }, // in the gap: at the start of the next candle
        { t0 + 3600, 3 }, { t0 + 3690, 4.5 }, { t0 + 3780, 6 }, // past the last candle, at the candles' pace
        { t0 - 120, -2 }, // before the first
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Drawings::indexOfTime(candles, c.time), c.index) << c.time - t0;
    // Whole positions are candle times and come back to the same position.
    for (int i = -3; i <= 8; ++i)
        EXPECT_DOUBLE_EQ(Drawings::indexOfTime(candles, Drawings::timeOfIndex(candles, i)), i) << i;
    EXPECT_EQ(Drawings::timeOfIndex(candles, 3), t0 + 3600);
    EXPECT_EQ(Drawings::timeOfIndex(candles, 2.5), t0 + 150);
}

TEST(Drawings, AnAnchorStaysInItsCandleOnAnyTimeframe)
{
    std::vector<Bar> source;
    for (int i = 0; i < 600; ++i)
        source.push_back(barAt(t0 + 60 * i));
    const ChartMath::Candles m1 = ChartMath::aggregate(source, 60);
    const ChartMath::Candles h1 = ChartMath::aggregate(source, 3600);
    const std::int64_t time = Drawings::timeOfIndex(m1, 150); // 02:30
    EXPECT_DOUBLE_EQ(Drawings::indexOfTime(m1, time), 150);
    EXPECT_DOUBLE_EQ(Drawings::indexOfTime(h1, time), 2.5) << "halfway through the 02:00 candle";
}

// A plot of 800 by 400 pixels, candles 10 pixels wide from the first, prices 1.0 to 1.4:
// candle i is centred at x = 10 i + 5, a price p lies at y = 1000 (1.4 - p).
ChartMath::View plot()
{
    ChartMath::View view;
    view.width = 800;
    view.height = 400;
    view.candleWidth = 10;
    view.priceLow = 1.0;
    view.priceHigh = 1.4;
    return view;
}

ChartMath::Candles minuteCandles()
{
    std::vector<Bar> source;
    for (int i = 0; i < 100; ++i)
        source.push_back(barAt(t0 + 60 * i));
    return ChartMath::aggregate(source, 60);
}

Anchor at(int candle, double price)
{
    return { t0 + 60 * candle, price };
}

TEST(Drawings, APressGrabsTheSelectedHandlesFirstThenTheTopmostBody)
{
    const ChartMath::Candles candles = minuteCandles();
    const std::vector<Drawing> drawings {
        { Kind::HorizontalLine, at(0, 1.2), {} }, // y 200
        { Kind::TrendLine, at(10, 1.3), at(30, 1.1) }, // (105, 100) to (305, 300)
        { Kind::Rectangle, at(50, 1.35), at(70, 1.25) }, // x 505 to 705, y 50 to 150
        { Kind::Fibonacci, at(75, 1.3), at(79, 1.1) }, // x 755 to 795; 61.8 % at y 176.4
    };
    std::vector<Drawings::Shape> shapes;
    for (const Drawing &drawing : drawings)
        shapes.push_back(Drawings::shapeOf(drawing, candles, plot()));
    const std::optional<std::size_t> none;
    const struct
    {
        Drawings::Point point;
        std::optional<std::size_t> selected;
        std::optional<std::size_t> index;
        std::optional<std::size_t> handle;
        const char *what;
    } cases[] = {
        { { 205, 203 }, none, 1, none, "on the trend line and the horizontal one: the later wins" },
        { { 400, 202 }, none, 0, none, "the horizontal line spans the plot" },
        { { 400, 210 }, none, none, none, "too far from anything" },
        { { 600, 52 }, none, 2, none, "the rectangle's edge" },
        { { 600, 100 }, none, none, none, "inside an unselected rectangle" },
        { { 600, 100 }, 2, 2, none, "inside the selected rectangle" },
        { { 506, 149 }, 2, 2, 3, "the selected rectangle's corner of its first time and second price" },
        { { 306, 301 }, 1, 1, 1, "the selected trend line's second end" },
        { { 306, 301 }, none, 1, none, "an unselected line's end is its body" },
        { { 760, 176 }, none, 3, none, "a retracement level" },
        { { 760, 240 }, none, none, none, "between retracement levels" },
    };
    for (const auto &c : cases) {
        const auto hit = Drawings::hitTest(shapes, c.selected, c.point, 5);
        ASSERT_EQ(hit.has_value(), c.index.has_value()) << c.what;
        if (!hit)
            continue;
        EXPECT_EQ(hit->index, *c.index) << c.what;
        EXPECT_EQ(hit->handle, c.handle) << c.what;
    }
    const Drawings::Handle corner = shapes[2].handles[3];
    EXPECT_EQ(corner.timeOf, 0);
    EXPECT_EQ(corner.priceOf, 1);
}

TEST(Drawings, RetracementLevelsRunFromTheMovesStartToItsEnd)
{
    const Drawing fib { Kind::Fibonacci, at(0, 1.3), at(10, 1.1) };
    EXPECT_DOUBLE_EQ(Drawings::fibonacciPrice(fib, 0), 1.1);
    EXPECT_DOUBLE_EQ(Drawings::fibonacciPrice(fib, 1), 1.3);
    EXPECT_NEAR(Drawings::fibonacciPrice(fib, 0.618), 1.2236, 1e-12);
    const Drawings::Shape shape = Drawings::shapeOf(fib, minuteCandles(), plot());
    ASSERT_EQ(shape.segments.size(), 1 + Drawings::fibonacciLevels.size());
    EXPECT_NEAR(shape.segments[5].a.y, 1000 * (1.4 - 1.2236), 1e-9) << "the 61.8 % level";
    EXPECT_DOUBLE_EQ(shape.segments[5].a.x, 5);
    EXPECT_DOUBLE_EQ(shape.segments[5].b.x, 105);
}

TEST(Drawings, MovingAndReshapingKeepCandlesAndPoints)
{
    const ChartMath::Candles candles = minuteCandles();
    const Drawing trend { Kind::TrendLine, at(10, 1.3), at(30, 1.1) };

    const Drawing moved = Drawings::moved(trend, 3.4, 0.000123, candles, 5);
    EXPECT_EQ(moved.from, at(13, 1.30012)) << "whole candles, the price on the point";
    EXPECT_EQ(moved.to, at(33, 1.10012));

    // Dragged far below zero it stops at one point, keeping its shape.
    const Drawing sunk = Drawings::moved(trend, 0, -5, candles, 5);
    EXPECT_DOUBLE_EQ(sunk.to.price, 0.00001);
    EXPECT_NEAR(sunk.from.price - sunk.to.price, 0.2, 1e-9);

    const Drawing line { Kind::HorizontalLine, at(5, 1.2), {} };
    EXPECT_EQ(Drawings::moved(line, 2, 0.01, candles, 5), (Drawing { Kind::HorizontalLine, at(7, 1.21), {} }));

    // A rectangle's corner of the first time and the second price sets just those.
    const Drawing box { Kind::Rectangle, at(50, 1.35), at(70, 1.25) };
    const Drawing reshaped = Drawings::reshaped(box, { {}, 0, 1 }, at(45, 1.2));
    EXPECT_EQ(reshaped.from, at(45, 1.35));
    EXPECT_EQ(reshaped.to, at(70, 1.2));

    // A point on the screen: the candle under it and the price on the point, never below one.
    EXPECT_EQ(Drawings::anchorAt(207, 123.456, candles, plot(), 5), at(20, 1.27654));
    EXPECT_EQ(Drawings::anchorAt(207, 1500, candles, plot(), 5).price, 0.00001);
}

TEST(Drawings, OnlySoundDrawingsAreValid)
{
    const double nan = std::nan("");
    const struct
    {
        Drawing drawing;
        bool valid;
    } cases[] = {
        { { Kind::TrendLine, at(0, 1.1), at(5, 1.2) }, true },
        { { Kind::HorizontalLine, at(0, 1.1), {} }, true },
        { { Kind::TrendLine, at(0, 1.1), {} }, false },
        { { Kind::Rectangle, at(0, nan), at(5, 1.2) }, false },
        { { Kind::Fibonacci, at(0, 1.1), { std::int64_t(1e13), 1.2 } }, false },
        { { Kind::HorizontalLine, at(0, 0), {} }, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Drawings::valid(c.drawing), c.valid) << int(c.drawing.kind);
}

} // namespace
