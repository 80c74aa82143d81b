// SPDX-License-Identifier: MIT
// The view's series, geometry, scrolling, zoom and price scale.
#include "window/chart/ChartView.h"

#include "data/TextFormat.h"
#include "window/chart/ChartLayer.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace {

constexpr double rightGapCandles = 4; // room after the newest candle while following
constexpr double maxCandleWidth = 48;

} // namespace

// The view only keeps a reference to the surface, which must outlive it. Aggregating no bars gives
// candles() a valid, empty result before a series is set.
ChartView::ChartView(const QWidget &surface)
    : m_surface(surface)
    , m_candles(ChartMath::aggregate({}, 60))
{ }

// Only the source changes here. The candles still come from the earlier series until
// setTimeframe() rebuilds them, so that call has to follow.
void ChartView::setSeries(std::shared_ptr<const std::vector<Bar>> bars, const QString &symbol, int digits)
{
    m_source = std::move(bars);
    m_symbol = symbol;
    m_digits = digits;
}

void ChartView::setTimeframe(std::int64_t seconds)
{
    m_candles = ChartMath::candlesOver(m_source, seconds);
    // Candle indexes mean other times in another timeframe, so the old scroll position is given
    // up. The flag must be set before refreshKnown(), which scrolls only while following.
    m_follow = true;
    refreshKnown();
}

bool ChartView::setReplay(const ChartMath::ReplayPoint &point, double bid, double ask)
{
    if (point == m_point && bid == m_bid && ask == m_ask)
        return false;
    m_point = point;
    m_bid = bid;
    m_ask = ask;
    refreshKnown();
    return true;
}

bool ChartView::setEnded(bool ended)
{
    // Stores the new state and compares the old one with it, so it returns true only on a change.
    return std::exchange(m_ended, ended) != ended;
}

const std::vector<Bar> &ChartView::source() const
{
    // Gives callers a reference that stays valid even when no series is set.
    static const std::vector<Bar> none;
    return m_source ? *m_source : none;
}

Bar ChartView::candle(std::size_t index) const
{
    return ChartMath::candleAt(m_candles, source(), index, m_point);
}

std::size_t ChartView::completeCandles() const
{
    // The newest candle counts only once all of its bars have been replayed: until then its
    // stored close is still in the future.
    if (m_known == 0)
        return 0;
    // The source index just past the newest known candle. If that candle covers bars 10 to 14, the
    // end is 15: with 13 bars replayed it does not count, with 15 and none forming it does.
    const std::size_t end = ChartMath::firstSourceOf(m_candles, m_known, source().size());
    return end <= m_point.replayed && !m_point.forming ? m_known : m_known - 1;
}

QString ChartView::priceText(double price) const
{
    return QString::fromStdString(TextFormat::fixed(price, m_digits));
}

QRectF ChartView::bounds() const
{
    return QRectF(0, 0, m_surface.width(), m_surface.height());
}

QRectF ChartView::plotRect() const
{
    // A surface of 500 by 300 gives a plot of 426 by 256. The minimum of 10 keeps the sizes
    // positive on a tiny widget, as the zoom and the scale need.
    return QRectF(0, headerHeight, std::max(10.0, m_surface.width() - axisWidth),
        std::max(10.0, m_surface.height() - headerHeight - timeAxisHeight));
}

QRectF ChartView::priceArea() const
{
    const QRectF plot = plotRect();
    // The first layer in paint order with a share decides, and later shares are ignored. A share
    // of 0.25 leaves 192 of 256 pixels to the prices.
    for (const ChartLayer *layer : m_layers)
        if (const double share = layer->paneShare(); share > 0)
            return plot.adjusted(0, 0, 0, -plot.height() * share);
    return plot;
}

std::pair<std::size_t, std::size_t> ChartView::inSight(const ChartMath::View &v) const
{
    const auto first = static_cast<std::size_t>(std::clamp(std::floor(v.firstCandle), 0.0, double(m_known)));
    // One candle more than fits, for the one cut by the right edge: from 10.4 with 50 visible the
    // range is 10 to 62, the end excluded, and never beyond the known candles.
    const auto last
        = static_cast<std::size_t>(std::clamp(std::ceil(v.firstCandle + v.visibleCandles()) + 1, 0.0, double(m_known)));
    return { first, last };
}

ChartMath::View ChartView::mapping() const
{
    ChartMath::View v;
    // Prices fill their own area; below it, an indicator pane has a scale of its own.
    const QRectF plot = plotRect();
    const QRectF prices = priceArea();
    v.left = plot.left();
    v.top = prices.top();
    v.width = plot.width();
    v.height = prices.height();
    v.firstCandle = m_firstCandle;
    v.candleWidth = m_candleWidth;
    // inSight() works from the horizontal fields, so they must be filled before this call.
    const auto [first, last] = inSight(v);
    // A range frozen for a drag comes before one set by hand, and that before the automatic one.
    const auto range = m_frozenRange ? *m_frozenRange : (m_manualRange ? *m_manualRange : autoRange(first, last));
    v.priceLow = range.first;
    v.priceHigh = range.second;
    return v;
}

std::pair<double, double> ChartView::autoRange(std::size_t first, std::size_t last) const
{
    double low = 0, high = 0;
    bool any = false;
    // The first price taken replaces the starting zeros; otherwise the scale would always reach
    // down to 0.
    const auto take = [&](double l, double h) {
        low = any ? std::min(low, l) : l;
        high = any ? std::max(high, h) : h;
        any = true;
    };
    // Every candle but the newest is complete; the newest is built from the replay so far.
    const std::size_t complete = std::min(last, m_known > 0 ? m_known - 1 : 0);
    if (first < complete) {
        const auto [l, h] = ChartMath::lowHigh(m_candles, first, complete);
        take(l, h);
    }
    // The newest candle goes through candle(), as its stored high and low could give away bars not
    // yet replayed.
    if (last == m_known && m_known > 0 && first < m_known) {
        const Bar newest = candle(m_known - 1);
        take(newest.low, newest.high);
    }
    // The quote counts only with the newest candle in sight, so the scale of older candles is not
    // stretched to reach today's price.
    if (m_bid > 0 && last == m_known)
        take(m_bid, m_ask);
    // What the layers keep in sight, such as the panel's lines so they can be grabbed.
    std::vector<double> kept;
    for (const ChartLayer *layer : m_layers)
        layer->keepInSight(kept);
    for (const double price : kept)
        take(price, price);
    // Nothing to show still needs a range with some height, since prices are scaled by it.
    if (!any)
        return { 0, 1 };
    return ChartMath::paddedRange(low, high);
}

void ChartView::setCandleWidth(double pixels)
{
    // The width at which all known candles fit: 4000 on 800 pixels give 0.2, which becomes the
    // smallest. With 100 candles it would be 8, so the limit is 2 instead.
    const double fitAll = plotRect().width() / std::max<double>(1.0, static_cast<double>(m_known));
    m_candleWidth = std::clamp(pixels, std::min(fitAll, 2.0), maxCandleWidth);
    if (m_follow)
        followNewest();
    clampScroll();
}

void ChartView::zoomOutFully()
{
    m_follow = true;
    // Zero is below the lower limit, so the clamp turns it into the smallest width.
    setCandleWidth(0);
}

void ChartView::zoomBy(double steps, double anchorX)
{
    const double left = plotRect().left();
    const double anchor = m_follow ? plotRect().right() : anchorX;
    // Remembers which candle is under the anchor to put it back there after the zoom. From candle
    // 100 at 8 pixels, x 400 (left edge 0) is candle 150; one step makes the width 10, and the
    // first candle becomes 110.
    const double anchorCandle = m_firstCandle + (anchor - left) / m_candleWidth;
    const bool follow = m_follow;
    setCandleWidth(m_candleWidth * std::pow(1.25, steps));
    if (!follow) {
        m_firstCandle = anchorCandle - (anchor - left) / m_candleWidth;
        clampScroll();
    }
}

void ChartView::refreshKnown()
{
    m_known = ChartMath::knownCandles(m_candles, m_point);
    if (m_follow)
        followNewest();
}

void ChartView::followNewest()
{
    m_follow = true;
    const double gap = m_candleWidth >= 3 ? rightGapCandles : 0;
    // Puts the newest candle and its gap at the right edge: 1000 candles at 8 pixels on an
    // 800-pixel plot start at 904. Below 3 pixels a candle the gap is dropped.
    m_firstCandle = static_cast<double>(m_known) + gap - plotRect().width() / m_candleWidth;
}

void ChartView::scrollToStart()
{
    m_follow = false;
    m_firstCandle = 0;
    clampScroll();
}

void ChartView::clampScroll()
{
    const double visible = plotRect().width() / m_candleWidth;
    const double last = static_cast<double>(m_known) + rightGapCandles - visible;
    // With 1000 candles and 100 visible, the first may go from -50 to 904. With only 20, the last
    // position is -76, and the inner min and max keep the limits in order, at -76 and 0.
    m_firstCandle = std::clamp(m_firstCandle, std::min(-visible / 2, last), std::max(last, 0.0));
}

void ChartView::startScroll(double x)
{
    m_scrolling = true;
    m_scrollStartX = x;
    m_scrollStartFirst = m_firstCandle;
}

void ChartView::scrollTo(double x)
{
    // Measured from where the drag began, so moving back to that point restores the position even
    // after a clamp. Dragging 40 pixels right at a width of 8 goes 5 candles back.
    m_firstCandle = m_scrollStartFirst - (x - m_scrollStartX) / m_candleWidth;
    m_follow = false;
    clampScroll();
}

void ChartView::endScroll()
{
    // Scrolled to the newest candle: follow it again.
    m_scrolling = false;
    const double visible = plotRect().width() / m_candleWidth;
    m_follow = m_firstCandle + visible >= static_cast<double>(m_known);
}

void ChartView::resized()
{
    if (m_follow)
        followNewest();
}

void ChartView::freezePrices()
{
    // Read before it is stored: on a second call mapping() returns the range already frozen, so
    // the scale does not jump.
    const ChartMath::View v = mapping();
    m_frozenRange = std::make_pair(v.priceLow, v.priceHigh);
}

void ChartView::thawPrices()
{
    m_frozenRange.reset();
}

} // namespace korvel::tester
