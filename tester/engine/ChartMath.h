// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"
#include "engine/TesterEngine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace korvel::tester {

// The plain arithmetic of the tester's chart: timeframes, the candles known so far,
// prices and times to pixels and back, line hit tests and axis steps. No Qt.
namespace ChartMath {

struct Timeframe
{
    std::string_view name;
    std::int64_t seconds;
};

// M1, M5, M15, M30, H1, H4, D1.
const std::array<Timeframe, 7> &timeframes();
// The name of the timeframe of `seconds` ("H4"); nullopt when it is none of them.
std::optional<std::string_view> timeframeName(std::int64_t seconds);

// The bars of candles: their own, or the shared source bars themselves where each source bar
// is a candle of its own (one-minute candles of one-minute data), so the chart never holds
// a second copy of them. Read like a vector.
class CandleBars
{
public:
    CandleBars();
    explicit CandleBars(std::vector<Bar> own);
    explicit CandleBars(std::shared_ptr<const std::vector<Bar>> shared);

    const Bar &operator[](std::size_t index) const { return (*m_bars)[index]; }
    std::size_t size() const { return m_bars->size(); }
    bool empty() const { return m_bars->empty(); }
    const Bar &front() const { return m_bars->front(); }
    const Bar &back() const { return m_bars->back(); }
    std::vector<Bar>::const_iterator begin() const { return m_bars->begin(); }
    std::vector<Bar>::const_iterator end() const { return m_bars->end(); }
    const Bar *data() const { return m_bars->data(); }
    // The room of the vector read: for a view, the shared source's.
    std::size_t capacity() const { return m_bars->capacity(); }
    operator const std::vector<Bar> &() const { return *m_bars; }

private:
    std::shared_ptr<const std::vector<Bar>> m_bars;
};

// Candles of one timeframe built from the source bars, each starting at a whole multiple
// of the timeframe (days start at midnight), with the index of its first source bar.
struct Candles
{
    static constexpr std::size_t block = 256;

    std::int64_t seconds = 60;
    CandleBars bars;
    // Empty when the candles are the source bars one to one (see candlesOver).
    std::vector<std::size_t> firstSource;
    // The lowest low and highest high of each run of `block` candles, so the range of a
    // million candles costs a few thousand steps.
    std::vector<double> blockLow;
    std::vector<double> blockHigh;
};

// The index of candle `index`'s first source bar; `sourceSize` past the last candle.
std::size_t firstSourceOf(const Candles &candles, std::size_t index, std::size_t sourceSize);

// The lowest low and highest high of candles [first, last), first < last <= bars.size().
// Callers keep the newest candle out: its stored values hold bars not replayed yet.
std::pair<double, double> lowHigh(const Candles &candles, std::size_t first, std::size_t last);

// Candles of their own, aggregated from a copy of what they need of `source`.
Candles aggregate(const std::vector<Bar> &source, std::int64_t seconds);
// The same candles; where every source bar starts a candle of its own, they are a view of
// the shared source bars themselves, held no second time.
Candles candlesOver(std::shared_ptr<const std::vector<Bar>> source, std::int64_t seconds);

// How far the replay has come: `replayed` whole source bars, and the bar being formed by
// the ticks played since (high and low so far, close at the last tick), if any.
struct ReplayPoint
{
    std::size_t replayed = 0;
    std::optional<Bar> forming;
};

// The same bars replayed and the same bar forming, to the last field.
bool operator==(const ReplayPoint &a, const ReplayPoint &b);

// The number of candles that have begun at this point: never one from the future.
std::size_t knownCandles(const Candles &candles, const ReplayPoint &point);

// Candle `index` (below knownCandles) as it stands at this point: the last one is built only
// from the replayed source bars and the forming bar.
Bar candleAt(const Candles &candles, const std::vector<Bar> &source, std::size_t index, const ReplayPoint &point);

// The index of the candle holding a time: the last one that starts at or before it, 0 before
// the first.
std::size_t candleOfTime(const Candles &candles, std::int64_t time);

// The plot area and what it shows.
struct View
{
    double left = 0;
    double top = 0;
    double width = 1;
    double height = 1;
    double firstCandle = 0; // candle index at the left edge (fractional while scrolling)
    double candleWidth = 8; // pixels a candle takes, gap included
    double priceLow = 0;
    double priceHigh = 1;

    double xOfCandle(double index) const { return left + (index - firstCandle + 0.5) * candleWidth; }
    double candleAtX(double x) const { return firstCandle + (x - left) / candleWidth - 0.5; }
    double yOfPrice(double price) const { return top + (priceHigh - price) / (priceHigh - priceLow) * height; }
    double priceAtY(double y) const { return priceHigh - (y - top) / height * (priceHigh - priceLow); }
    double visibleCandles() const { return width / candleWidth; }
};

// The price rounded to the symbol's point.
double snapToPoint(double price, int digits);

// The price scale for prices between low and high: 8% of room above and below, and a
// little room around a single price so the scale never collapses.
std::pair<double, double> paddedRange(double low, double high);

// The low and high of candles [first, last), widened by a margin so candles never touch the
// edges; a flat range is opened around its price.
std::pair<double, double> priceRange(const std::vector<Bar> &candles, std::size_t first, std::size_t last);

struct ShownLine
{
    LineKind line;
    double price;
};

// The line a press at height y grabs: the nearest shown line within `tolerance` pixels.
std::optional<LineKind> hitLine(const std::vector<ShownLine> &lines, const View &view, double y, double tolerance = 4);

// A round step (1, 2 or 5 times a power of ten) between axis labels so that the labels of a
// range spread over `pixels` lie at least `minimumGap` pixels apart.
double axisStep(double range, double pixels, double minimumGap);

// Places tags `height` pixels tall, each wanted centred at a height, so that none overlap:
// a run of tags that would touch is stacked around the mean of its wanted places, and kept
// inside [top, bottom] when there is room. Returns the centres in the order given.
std::vector<double> spreadTags(const std::vector<double> &wanted, double height, double top, double bottom);

// The number of candles between time labels, a round number of hours or days where one fits.
std::size_t timeLabelEvery(std::int64_t candleSeconds, double candleWidth, double minimumGap);

} // namespace ChartMath

} // namespace korvel::tester
