// SPDX-License-Identifier: MIT
#include "engine/ChartMath.h"

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace ChartMath {

// Turns price bars into chart candles and works out where prices, times and labels go. Candles
// either share the source bars, when each bar already is a candle, or are merged from them with an
// index to the first source bar of each; an empty index means one to one, and the lookups rely on
// that. Lows and highs kept per block of candles shorten range queries. A ReplayPoint limits what
// counts as known, so the newest candle is rebuilt from the bars replayed so far.
const std::array<Timeframe, 7> &timeframes()
{
    static const std::array<Timeframe, 7> list { { { "M1", 60 }, { "M5", 300 }, { "M15", 900 }, { "M30", 1800 },
        { "H1", 3600 }, { "H4", 14400 }, { "D1", 86400 } } };
    return list;
}

// Only an exact match has a name: 7200 seconds gives none, as the list has no two-hour entry.
std::optional<std::string_view> timeframeName(std::int64_t seconds)
{
    for (const Timeframe &tf : timeframes())
        if (tf.seconds == seconds)
            return tf.name;
    return std::nullopt;
}

namespace {

// `seconds` must be above zero; aggregate and candlesOver raise it to at least 1 before they call
// this.
std::int64_t bucketOf(std::int64_t time, std::int64_t seconds)
{
    const std::int64_t bucket = time / seconds * seconds;
    return bucket > time ? bucket - seconds : bucket; // times before 1970 round down too
}

// Time and open stay those of the first bar and close becomes that of `bar`, so bars must be added
// in time order.
void extend(Bar &candle, const Bar &bar)
{
    candle.high = std::max(candle.high, bar.high);
    candle.low = std::min(candle.low, bar.low);
    candle.close = bar.close;
    candle.volume += bar.volume;
}

} // namespace

CandleBars::CandleBars()
{
    // One empty vector is shared by all default instances, so m_bars points to a vector even when
    // there are no candles.
    static const auto none = std::make_shared<const std::vector<Bar>>();
    m_bars = none;
}

CandleBars::CandleBars(std::vector<Bar> own)
    : m_bars(std::make_shared<const std::vector<Bar>>(std::move(own)))
{ }

// A null pointer is replaced by the shared empty vector, which keeps m_bars from being null here
// too.
CandleBars::CandleBars(std::shared_ptr<const std::vector<Bar>> shared)
    : m_bars(shared ? std::move(shared) : CandleBars().m_bars)
{ }

std::size_t firstSourceOf(const Candles &candles, std::size_t index, std::size_t sourceSize)
{
    // Past the last candle the answer is the end of the source, so the source bars of candle i run
    // from its own first one up to that of i + 1, for the last candle as well.
    if (index >= candles.bars.size())
        return sourceSize;
    return candles.firstSource.empty() ? index : candles.firstSource[index];
}

namespace {

void addBlocks(Candles &candles)
{
    const std::size_t count = candles.bars.size();
    candles.blockLow.reserve(count / Candles::block + 1);
    candles.blockHigh.reserve(count / Candles::block + 1);
    for (std::size_t start = 0; start < count; start += Candles::block) {
        // The last block may be shorter than the others; lowHigh reads a block's values only when
        // the whole block lies in its range.
        const std::size_t end = std::min(start + Candles::block, count);
        double low = candles.bars[start].low, high = candles.bars[start].high;
        for (std::size_t i = start + 1; i < end; ++i) {
            low = std::min(low, candles.bars[i].low);
            high = std::max(high, candles.bars[i].high);
        }
        candles.blockLow.push_back(low);
        candles.blockHigh.push_back(high);
    }
}

} // namespace

// Merges bars into candles of `seconds` each. A bar is compared with the newest candle only, so
// the source should be sorted by time: a bar out of order starts another candle instead of joining
// its earlier one.
Candles aggregate(const std::vector<Bar> &source, std::int64_t seconds)
{
    Candles candles;
    candles.seconds = std::max<std::int64_t>(seconds, 1);
    std::vector<Bar> bars;
    // Room for the candles at most between the first and the last bar, once: a vector that
    // doubles as it grows would hold up to twice the bars.
    if (!source.empty() && source.back().time >= source.front().time) {
        const auto span = static_cast<std::uint64_t>(source.back().time - source.front().time);
        // The 2 covers a partial candle at either end: bars at 0:59 and 1:00 are one second apart,
        // 1 / 60 is 0, and yet they fall into two one-minute candles.
        const std::uint64_t most = span / static_cast<std::uint64_t>(candles.seconds) + 2;
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), most));
        bars.reserve(room);
        candles.firstSource.reserve(room);
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        const Bar &bar = source[i];
        const std::int64_t bucket = bucketOf(bar.time, candles.seconds);
        if (!bars.empty() && bars.back().time == bucket) {
            extend(bars.back(), bar);
            continue;
        }
        Bar candle = bar;
        // The candle carries the start of its span, not the time of its first bar; the comparison
        // above needs that to recognise the next bar of the same candle.
        candle.time = bucket;
        bars.push_back(candle);
        candles.firstSource.push_back(i);
    }
    candles.bars = CandleBars(std::move(bars));
    // Must come after the bars are in place, since the blocks are computed from candles.bars.
    addBlocks(candles);
    return candles;
}

// Shares the source without copying it when every bar already is a candle of this length, and
// leaves firstSource empty to say so. Otherwise, or without a source, the candles come from
// aggregate.
Candles candlesOver(std::shared_ptr<const std::vector<Bar>> source, std::int64_t seconds)
{
    static const std::vector<Bar> none;
    const std::int64_t step = std::max<std::int64_t>(seconds, 1);
    if (!source)
        return aggregate(none, step);
    const std::vector<Bar> &bars = *source;
    Candles candles;
    candles.seconds = step;
    candles.blockLow.reserve(bars.size() / Candles::block + 1);
    candles.blockHigh.reserve(bars.size() / Candles::block + 1);
    // One pass: each bar must start a candle of its own (its time the start of its candle,
    // later than the bar before), and the blocks' lows and highs are taken on the way.
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar &bar = bars[i];
        // The first bar that breaks the rule drops the work done so far and merges the source from
        // its beginning. The time check also catches duplicates and bars out of order.
        if (bucketOf(bar.time, step) != bar.time || (i > 0 && bar.time <= bars[i - 1].time))
            return aggregate(bars, step);
        if (i % Candles::block == 0) {
            candles.blockLow.push_back(bar.low);
            candles.blockHigh.push_back(bar.high);
        } else {
            candles.blockLow.back() = std::min(candles.blockLow.back(), bar.low);
            candles.blockHigh.back() = std::max(candles.blockHigh.back(), bar.high);
        }
    }
    // The vector itself stays where it is; only the ownership moves into the candles. `source` is
    // null from here on.
    candles.bars = CandleBars(std::move(source));
    return candles;
}

// Lowest low and highest high of the candles from `first` up to but not including `last`. `first`
// must be a valid index, as it is read before any check, and `last` at most the number of candles.
std::pair<double, double> lowHigh(const Candles &candles, std::size_t first, std::size_t last)
{
    double low = candles.bars[first].low, high = candles.bars[first].high;
    const auto take = [&](double l, double h) {
        low = std::min(low, l);
        high = std::max(high, h);
    };
    // Single candles up to a block border, whole blocks, then single candles again. If a block had
    // 64 candles, 70 to 300 would read candles 70 to 127, blocks 2 and 3, and candles 256 to 299.
    std::size_t i = first;
    for (; i < last && i % Candles::block != 0; ++i)
        take(candles.bars[i].low, candles.bars[i].high);
    for (; i + Candles::block <= last; i += Candles::block)
        take(candles.blockLow[i / Candles::block], candles.blockHigh[i / Candles::block]);
    for (; i < last; ++i)
        take(candles.bars[i].low, candles.bars[i].high);
    return { low, high };
}

bool operator==(const ReplayPoint &a, const ReplayPoint &b)
{
    if (a.replayed != b.replayed || a.forming.has_value() != b.forming.has_value())
        return false;
    if (!a.forming)
        return true;
    // Prices are compared exactly, without a tolerance, so any change in the forming bar makes the
    // points differ.
    const Bar &x = *a.forming;
    const Bar &y = *b.forming;
    return x.time == y.time && x.open == y.open && x.high == y.high && x.low == y.low && x.close == y.close
        && x.volume == y.volume;
}

// How many candles have begun at this point of the replay, the newest perhaps unfinished.
std::size_t knownCandles(const Candles &candles, const ReplayPoint &point)
{
    const std::size_t current = point.replayed + (point.forming ? 1 : 0); // source bars begun
    if (candles.firstSource.empty())
        return std::min(current, candles.bars.size());
    // A candle has begun when its first source bar has. With first bars 0, 5 and 10, five replayed
    // bars give 1 candle; a forming sixth bar makes it 2.
    const auto begun = std::lower_bound(candles.firstSource.begin(), candles.firstSource.end(), current);
    return static_cast<std::size_t>(begun - candles.firstSource.begin());
}

Bar candleAt(const Candles &candles, const std::vector<Bar> &source, std::size_t index, const ReplayPoint &point)
{
    // Candles before the newest known one are complete, so their stored values hold nothing from
    // the future.
    if (index + 1 < knownCandles(candles, point))
        return candles.bars[index];
    // The newest candle: only what has been replayed of it.
    const std::size_t first = firstSourceOf(candles, index, source.size());
    std::optional<Bar> candle;
    for (std::size_t i = first; i < point.replayed && i < source.size(); ++i) {
        if (!candle)
            candle = source[i];
        else
            extend(*candle, source[i]);
    }
    // The forming bar comes last, after the replayed ones, because extend takes the close from the
    // bar added last.
    if (point.forming) {
        if (!candle)
            candle = *point.forming;
        else
            extend(*candle, *point.forming);
    }
    // With nothing replayed of it and no forming bar there is nothing to build from, and the
    // stored candle is used.
    Bar result = candle.value_or(candles.bars[index]);
    // The first source bar can be later than the candle's start, say 10:02 in a candle of 10:00,
    // so the time is set back to the start.
    result.time = candles.bars[index].time;
    return result;
}

// The last candle that starts at or before `time`, so a time in a gap belongs to the candle before
// it. Times before the first candle give 0, and so does an empty list, where 0 is no valid index.
std::size_t candleOfTime(const Candles &candles, std::int64_t time)
{
    const auto after = std::upper_bound(
        candles.bars.begin(), candles.bars.end(), time, [](std::int64_t t, const Bar &bar) { return t < bar.time; });
    return after == candles.bars.begin() ? 0 : static_cast<std::size_t>(after - candles.bars.begin()) - 1;
}

double snapToPoint(double price, int digits)
{
    const double scale = std::pow(10.0, digits);
    // With 5 digits, 1.234567 becomes 123456.7, is rounded to 123457 and gives 1.23457.
    return std::round(price * scale) / scale;
}

std::pair<double, double> paddedRange(double low, double high)
{
    double margin = (high - low) * 0.08;
    // A flat range still needs some height: a thousandth of the price, or 1e-9 when the price is
    // about zero.
    if (margin <= 0)
        margin = std::max(std::abs(high) * 0.001, 1e-9);
    return { low - margin, high + margin };
}

std::pair<double, double> priceRange(const std::vector<Bar> &candles, std::size_t first, std::size_t last)
{
    double low = 0, high = 0;
    bool any = false;
    for (std::size_t i = first; i < last && i < candles.size(); ++i) {
        low = any ? std::min(low, candles[i].low) : candles[i].low;
        high = any ? std::max(high, candles[i].high) : candles[i].high;
        any = true;
    }
    // An empty or wholly outside range gives 0 to 1, so a caller still gets a range with height.
    if (!any)
        return { 0, 1 };
    return paddedRange(low, high);
}

std::optional<LineKind> hitLine(const std::vector<ShownLine> &lines, const View &view, double y, double tolerance)
{
    std::optional<LineKind> best;
    double bestDistance = tolerance;
    for (const ShownLine &shown : lines) {
        const double distance = std::abs(view.yOfPrice(shown.price) - y);
        // A line exactly at the tolerance counts, and of two equally near lines the later in the
        // list wins.
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = shown.line;
        }
    }
    return best;
}

double axisStep(double range, double pixels, double minimumGap)
{
    // Written as negations so that NaN is caught as well as zero and negative values.
    if (!(range > 0) || !(pixels > 0))
        return 1;
    const double rough = range * minimumGap / pixels; // the smallest step that keeps the gap
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Takes the first of 1, 2, 5 or 10 times the power of ten that keeps the gap. A range of 0.01
    // over 400 pixels with a gap of 50 needs 0.00125, so the step is 0.002, or 80 pixels. The tiny
    // allowance keeps rounding errors from skipping a step that fits exactly.
    for (const double factor : { 1.0, 2.0, 5.0, 10.0 })
        if (factor * power >= rough * (1 - 1e-9))
            return factor * power;
    return 10 * power;
}

std::size_t timeLabelEvery(std::int64_t candleSeconds, double candleWidth, double minimumGap)
{
    const double rough = minimumGap / std::max(candleWidth, 1e-9); // candles between labels at least
    static constexpr std::int64_t roundSpans[] = { 60, 300, 900, 1800, 3600, 7200, 14400, 21600, 43200, 86400, 172800,
        604800, 1209600, 2592000, 7776000, 31536000 };
    for (const std::int64_t span : roundSpans) {
        // Only a whole number of candles can lie between two labels. `candleSeconds` must not be
        // zero.
        if (span < candleSeconds || span % candleSeconds != 0)
            continue;
        const auto every = static_cast<std::size_t>(span / candleSeconds);
        // One-hour candles 8 pixels wide with a gap of 100 need 12.5 candles: 12 hours are too
        // few, so a label comes every 24.
        if (static_cast<double>(every) >= rough)
            return every;
    }
    // When no listed span is long enough, the bare count is used, rounded up to keep the gap.
    return static_cast<std::size_t>(std::ceil(rough));
}

std::vector<double> spreadTags(const std::vector<double> &wanted, double height, double top, double bottom)
{
    std::vector<std::size_t> order(wanted.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so tags wanting the same place keep the order in which they were given.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });

    // Runs of touching tags, top to bottom. A run of n tags starting at `first` (in sorted
    // order) whose top tag is centred at c puts tag k at c + k * height; the c nearest to all
    // wanted places is the mean of wanted[k] - k * height.
    struct Run
    {
        std::size_t first;
        std::size_t count;
        double sum; // of wanted[k] - k * height over the run
        double centre() const { return sum / double(count); }
        // Where the centre of the next tag would be if it just touched this run.
        double end(double height) const { return centre() + double(count) * height; }
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < order.size(); ++i) {
        runs.push_back(Run { i, 1, wanted[order[i]] });
        // A merged run has a new centre and may now reach the run above it, so merging goes on
        // until there is a gap or one run is left. Wanted 100 and 105 at height 20 merge to the
        // sum 100 + 105 - 20 = 185, centre 92.5, and stand at 92.5 and 112.5.
        while (runs.size() > 1) {
            Run &above = runs[runs.size() - 2];
            const Run &below = runs.back();
            if (above.end(height) <= below.centre())
                break;
            // Tag k of the lower run becomes tag above.count + k of the merged one.
            above.sum += below.sum - double(above.count) * height * double(below.count);
            above.count += below.count;
            runs.pop_back();
        }
    }

    // Centres in sorted order; then pushed up from the bottom edge and down from the top
    // edge, where the top wins when there is not room for all.
    std::vector<double> sorted;
    sorted.reserve(order.size());
    for (const Run &run : runs)
        for (std::size_t k = 0; k < run.count; ++k)
            sorted.push_back(run.centre() + double(k) * height);
    const double half = height / 2;
    // From the last tag upward, as each limit depends on the tag below, which must be settled
    // first.
    for (std::size_t i = sorted.size(); i-- > 0;)
        sorted[i] = std::min(sorted[i], i + 1 < sorted.size() ? sorted[i + 1] - height : bottom - half);
    // Runs second, which is why the top edge wins: tags without room are pushed past the bottom.
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = std::max(sorted[i], i > 0 ? sorted[i - 1] + height : top + half);

    // Back from sorted order to the order of `wanted`, so result i belongs to tag i.
    std::vector<double> placed(wanted.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        placed[order[i]] = sorted[i];
    return placed;
}

} // namespace ChartMath

} // namespace korvel::tester
