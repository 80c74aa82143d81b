// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ChartMath.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace korvel::tester {

// The trader's drawings on the tester's chart: horizontal lines, trend lines, rectangles
// and Fibonacci retracements. Each is anchored in time and price, so it stays on its bars
// whatever the chart shows; these functions place it on the screen, find what a press hits
// and move or reshape it. No Qt, no I/O.
namespace Drawings {

enum class Kind
{
    HorizontalLine,
    TrendLine,
    Rectangle,
    Fibonacci,
};

// The names a saved session uses: "hline", "trend", "rectangle", "fibonacci".
std::string_view name(Kind kind);
std::optional<Kind> kindOf(std::string_view name);

struct Anchor
{
    std::int64_t time = 0; // the open time of the candle it sits on (UTC seconds)
    double price = 0;

    bool operator==(const Anchor &) const = default;
};

// A horizontal line uses only the price of `from`. A retracement runs from `from` (100 %)
// to `to` (0 %): the levels measure how far the move from `from` to `to` gives back.
struct Drawing
{
    Kind kind = Kind::TrendLine;
    Anchor from;
    Anchor to;

    bool operator==(const Drawing &) const = default;
};

// The retracement levels, as fractions.
constexpr std::array<double, 7> fibonacciLevels { 0, 0.236, 0.382, 0.5, 0.618, 0.786, 1 };
// The price of a level of a retracement.
double fibonacciPrice(const Drawing &drawing, double level);

// Candle positions of times, fractional in between. A time inside a candle lies between
// its index and the next; times before the first candle or after the last go on at the
// candles' pace. timeOfIndex is its inverse at whole indices.
double indexOfTime(const ChartMath::Candles &candles, std::int64_t time);
std::int64_t timeOfIndex(const ChartMath::Candles &candles, double index);

// The anchor for a point on the screen: the candle under it, the price snapped to the
// symbol's point.
Anchor anchorAt(double x, double y, const ChartMath::Candles &candles, const ChartMath::View &view, int digits);

struct Point
{
    double x = 0;
    double y = 0;
};

struct Segment
{
    Point a;
    Point b;
};

// A handle sets the time of one anchor and the price of one anchor (0 `from`, 1 `to`):
// the two ends of a line, or any corner of a rectangle.
struct Handle
{
    Point at;
    int timeOf = 0;
    int priceOf = 0;
};

// Where a drawing lies on the screen: the segments drawn (and hit), its handles, and for
// a rectangle the area it encloses.
struct Shape
{
    std::vector<Segment> segments;
    std::vector<Handle> handles;
    std::optional<std::array<Point, 2>> area; // top left, bottom right
};

Shape shapeOf(const Drawing &drawing, const ChartMath::Candles &candles, const ChartMath::View &view);

double distanceToSegment(Point p, const Segment &segment);

// What a press at a point grabs: a handle of the selected drawing first, then the body of
// the topmost drawing (the last drawn) within `tolerance` pixels. The inside of a
// rectangle counts only when it is selected, so a press inside an unselected one still
// scrolls the chart.
struct Hit
{
    std::size_t index = 0;
    std::optional<std::size_t> handle; // into its shape's handles; none for the body
};
std::optional<Hit> hitTest(
    const std::vector<Shape> &shapes, std::optional<std::size_t> selected, Point at, double tolerance);

// The drawing moved by whole candles and a price difference, and a handle of it dragged to
// an anchor. Prices are snapped to the symbol's point.
Drawing moved(const Drawing &drawing, double candles, double priceShift, const ChartMath::Candles &chart, int digits);
Drawing reshaped(const Drawing &drawing, const Handle &handle, const Anchor &to);

// Whether a saved drawing is sound: prices positive and finite, times within the years a
// chart can show.
bool valid(const Drawing &drawing);

} // namespace Drawings

} // namespace korvel::tester
