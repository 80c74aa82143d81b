// SPDX-License-Identifier: MIT
#include "engine/drawings/Drawings.h"

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace Drawings {

namespace {

// Turns drawings anchored in time and price into pixel shapes, and pointer positions back into
// anchors. Times pass through candle positions both ways, by indexOfTime and timeOfIndex, so
// placing, anchoring and moving share one time scale. shapeOf builds the segments and handles that
// hitTest searches, and the two anchor numbers in a handle tell reshaped what to replace. The
// functions keep no state, and an edit returns a changed copy.
constexpr std::array<std::pair<Kind, std::string_view>, 4> names { {
    { Kind::HorizontalLine, "hline" },
    { Kind::TrendLine, "trend" },
    { Kind::Rectangle, "rectangle" },
    { Kind::Fibonacci, "fibonacci" },
} };

// The smallest price an anchor may take: one point of the symbol.
double onePoint(int digits)
{
    // 2 digits give 0.01, and 0 digits give 1.
    return std::pow(10.0, -digits);
}

Anchor &anchor(Drawing &drawing, int which)
{
    // Returns a reference, so a write through it changes the caller's drawing. Every number other
    // than 0 selects `to`.
    return which == 0 ? drawing.from : drawing.to;
}

} // namespace

std::string_view name(Kind kind)
{
    for (const auto &[k, n] : names)
        if (k == kind)
            return n;
    return {};
}

std::optional<Kind> kindOf(std::string_view name)
{
    for (const auto &[k, n] : names)
        if (n == name)
            return k;
    return std::nullopt;
}

double fibonacciPrice(const Drawing &drawing, double level)
{
    // Level 0 is the price of `to` and level 1 that of `from`: from 1.2000 to 1.1000, level 0.382
    // gives 1.1000 + 0.1000 * 0.382 = 1.1382.
    return drawing.to.price + (drawing.from.price - drawing.to.price) * level;
}

double indexOfTime(const ChartMath::Candles &candles, std::int64_t time)
{
    // The divisor in each branch below, so candles.seconds must not be 0.
    const auto seconds = static_cast<double>(candles.seconds);
    // With no candle to count from, positions count from time 0; timeOfIndex does the same, so the
    // two still undo each other.
    if (candles.bars.empty())
        return static_cast<double>(time) / seconds;
    const std::size_t last = candles.bars.size() - 1;
    // Negative positions: two hours before the first of hourly candles is -2.
    if (time < candles.bars.front().time)
        return static_cast<double>(time - candles.bars.front().time) / seconds;
    const std::size_t i = ChartMath::candleOfTime(candles, time);
    // The part of a candle length since that candle opened: half an hour into hourly candle 7
    // gives 7.5.
    const double into = static_cast<double>(time - candles.bars[i].time) / seconds;
    // Past the last candle the candles' pace goes on; a time in a gap between two candles
    // (a weekend) lies at the start of the next.
    return static_cast<double>(i) + (i == last ? into : std::min(into, 1.0));
}

std::int64_t timeOfIndex(const ChartMath::Candles &candles, double index)
{
    const auto seconds = static_cast<double>(candles.seconds);
    if (candles.bars.empty())
        return std::llround(index * seconds);
    const double last = static_cast<double>(candles.bars.size() - 1);
    // Handled apart because a negative position has no bar to index; it steps back from the first
    // candle.
    if (index < 0)
        return candles.bars.front().time + std::llround(index * seconds);
    // The cap keeps the bar index inside the list and leaves the excess to the remainder: with
    // last 99, position 101.5 gives the time of bar 99 plus 2.5 candle lengths.
    const double whole = std::min(std::floor(index), last);
    return candles.bars[static_cast<std::size_t>(whole)].time + std::llround((index - whole) * seconds);
}

Anchor anchorAt(double x, double y, const ChartMath::Candles &candles, const ChartMath::View &view, int digits)
{
    // A whole position makes the anchor fall on a candle's open time; 3.4 becomes 3.
    const double index = std::round(view.candleAtX(x));
    // A point low on the screen may read as zero or a negative price, which valid would refuse, so
    // one point is the floor.
    const double price = std::max(ChartMath::snapToPoint(view.priceAtY(y), digits), onePoint(digits));
    return { timeOfIndex(candles, index), price };
}

Shape shapeOf(const Drawing &drawing, const ChartMath::Candles &candles, const ChartMath::View &view)
{
    const auto place = [&](const Anchor &a) {
        return Point { view.xOfCandle(indexOfTime(candles, a.time)), view.yOfPrice(a.price) };
    };
    const Point from = place(drawing.from);
    const Point to = place(drawing.to);
    Shape shape;
    switch (drawing.kind) {
    case Kind::HorizontalLine: {
        // Across the whole plot; its handle where it was placed, kept in sight.
        const double y = from.y;
        shape.segments.push_back({ { view.left, y }, { view.left + view.width, y } });
        // The upper bound never drops below the lower one, as std::clamp requires: in a plot 20
        // wide, both are left + 12.
        const double x = std::clamp(from.x, view.left + 12, view.left + std::max(12.0, view.width - 12));
        shape.handles.push_back({ { x, y }, 0, 0 });
        break;
    }
    case Kind::TrendLine:
        shape.segments.push_back({ from, to });
        shape.handles.push_back({ from, 0, 0 });
        shape.handles.push_back({ to, 1, 1 });
        break;
    case Kind::Rectangle: {
        const Point fromTimeToPrice { from.x, to.y };
        const Point toTimeFromPrice { to.x, from.y };
        shape.segments = { { from, toTimeFromPrice }, { toTimeFromPrice, to }, { to, fromTimeToPrice },
            { fromTimeToPrice, from } };
        // A corner between the anchors takes its time from one and its price from the other, so
        // dragging it leaves the opposite corner in place.
        shape.handles = { { from, 0, 0 }, { toTimeFromPrice, 1, 0 }, { to, 1, 1 }, { fromTimeToPrice, 0, 1 } };
        // `from` can be any corner, so the extremes are sorted here; hitTest relies on that order.
        shape.area = std::array<Point, 2> { Point { std::min(from.x, to.x), std::min(from.y, to.y) },
            Point { std::max(from.x, to.x), std::max(from.y, to.y) } };
        break;
    }
    case Kind::Fibonacci: {
        // The move itself first, then one level a segment in the order of fibonacciLevels,
        // each spanning the move's time.
        shape.segments.push_back({ from, to });
        const double left = std::min(from.x, to.x), right = std::max(from.x, to.x);
        for (const double level : fibonacciLevels) {
            const double y = view.yOfPrice(fibonacciPrice(drawing, level));
            shape.segments.push_back({ { left, y }, { right, y } });
        }
        shape.handles.push_back({ from, 0, 0 });
        shape.handles.push_back({ to, 1, 1 });
        break;
    }
    }
    return shape;
}

double distanceToSegment(Point p, const Segment &s)
{
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double length2 = dx * dx + dy * dy;
    // The projection of p along the segment, 0 at a and 1 at b. A segment of no length would
    // divide by zero, so it counts as the point a.
    double t = length2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2 : 0;
    // Beyond an end, the distance is to that end: for (0,0) to (10,0) and p (13,4), t drops from
    // 1.3 to 1 and the result is 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

std::optional<Hit> hitTest(
    const std::vector<Shape> &shapes, std::optional<std::size_t> selected, Point at, double tolerance)
{
    // A selection past the end of the list is ignored. Handles reach one pixel further than
    // bodies.
    if (selected && *selected < shapes.size()) {
        const std::vector<Handle> &handles = shapes[*selected].handles;
        for (std::size_t k = 0; k < handles.size(); ++k)
            if (std::hypot(at.x - handles[k].at.x, at.y - handles[k].at.y) <= tolerance + 1)
                return Hit { *selected, k };
    }
    // Tests and then decrements, so the unsigned index runs from the last shape to 0 without
    // wrapping, and an empty list is skipped.
    for (std::size_t i = shapes.size(); i-- > 0;) {
        const Shape &shape = shapes[i];
        for (const Segment &segment : shape.segments)
            if (distanceToSegment(at, segment) <= tolerance)
                return Hit { i, std::nullopt };
        if (shape.area && selected == i) {
            const auto &[topLeft, bottomRight] = *shape.area;
            if (at.x >= topLeft.x && at.x <= bottomRight.x && at.y >= topLeft.y && at.y <= bottomRight.y)
                return Hit { i, std::nullopt };
        }
    }
    return std::nullopt;
}

Drawing moved(const Drawing &drawing, double candles, double priceShift, const ChartMath::Candles &chart, int digits)
{
    // Never below one point: a drawing dragged under the chart's bottom stops there.
    const bool oneAnchor = drawing.kind == Kind::HorizontalLine;
    const double lowest = oneAnchor ? drawing.from.price : std::min(drawing.from.price, drawing.to.price);
    // Both anchors get the same limited shift, so the drawing keeps its height: with 2 digits and
    // a lowest price of 0.50, a shift of -0.80 becomes -0.49.
    priceShift = std::max(priceShift, onePoint(digits) - lowest);
    Drawing result = drawing;
    for (Anchor *a : { &result.from, &result.to }) {
        if (oneAnchor && a == &result.to)
            break;
        // Shifts by candle positions rather than seconds, so a gap in the bars does not count as
        // candles.
        a->time = timeOfIndex(chart, indexOfTime(chart, a->time) + std::round(candles));
        a->price = std::max(ChartMath::snapToPoint(a->price + priceShift, digits), onePoint(digits));
    }
    return result;
}

Drawing reshaped(const Drawing &drawing, const Handle &handle, const Anchor &to)
{
    Drawing result = drawing;
    // The two numbers may name different anchors: a handle with 1 and 0 sets the time of `to` and
    // the price of `from`.
    anchor(result, handle.timeOf).time = to.time;
    anchor(result, handle.priceOf).price = to.price;
    return result;
}

bool valid(const Drawing &drawing)
{
    constexpr double timeLimit = 1e12; // some thirty thousand years either way
    const auto sound = [](const Anchor &a) {
        // The time becomes a double before std::abs, since the smallest 64-bit integer has no
        // positive counterpart.
        return std::isfinite(a.price) && a.price > 0 && a.price < 1e12 && std::abs(double(a.time)) < timeLimit;
    };
    return sound(drawing.from) && (drawing.kind == Kind::HorizontalLine || sound(drawing.to));
}

} // namespace Drawings

} // namespace korvel::tester
