// SPDX-License-Identifier: MIT
#include "window/chart/CandlesLayer.h"

#include "window/chart/ChartView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace {

// Draws the price candles of a chart and hands out the bid and ask levels. paint takes the candles
// in sight and chooses by their width: from 3 pixels a candle it draws wicks and bodies, below
// that one vertical line per pixel column. Both ways take complete candles from the stored bars
// and the newest one from m_view.candle, since it is replayed only in part.
const QColor upColour(38, 166, 154);
const QColor downColour(239, 83, 80);
const QColor overviewColour(120, 144, 180);
const QColor bidColour(100, 181, 246);
const QColor askColour(239, 154, 154);

} // namespace

void CandlesLayer::paint(QPainter &painter, const ChartMath::View &v) const
{
    const auto [first, last] = m_view.inSight(v);
    if (v.candleWidth >= 3)
        paintCandles(painter, v, first, last);
    else
        paintOverview(painter, v, first, last);
}

void CandlesLayer::addLevels(std::vector<ChartLevel> &levels) const
{
    // A bid of 0 means there is no price yet, so neither level is added.
    if (m_view.bid() > 0) {
        levels.push_back({ m_view.ask(), askColour, Qt::DotLine, QString(), true });
        levels.push_back({ m_view.bid(), bidColour, Qt::SolidLine, QString(), true });
    }
}

void CandlesLayer::paintCandles(QPainter &painter, const ChartMath::View &v, std::size_t first, std::size_t last) const
{
    const ChartMath::Candles &candles = m_view.candles();
    const std::size_t known = m_view.known();
    std::vector<QLineF> upWicks, downWicks;
    std::vector<QRectF> upBodies, downBodies;
    // A 10 pixel candle gets a body of 7 pixels, a 3 pixel one floor(2.1) = 2.
    const double body = std::max(1.0, std::floor(v.candleWidth * 0.7));
    for (std::size_t i = first; i < last; ++i) {
        const Bar bar = i + 1 == known ? m_view.candle(i) : candles.bars[i];
        // The half pixel puts a one pixel line on the middle of a column rather than between two.
        const double x = std::round(v.xOfCandle(double(i))) + 0.5;
        const bool up = bar.close >= bar.open;
        (up ? upWicks : downWicks).emplace_back(x, v.yOfPrice(bar.high), x, v.yOfPrice(bar.low));
        const double top = v.yOfPrice(std::max(bar.open, bar.close));
        // Equal open and close would give a height of 0, so at least one pixel is kept visible.
        const double height = std::max(1.0, v.yOfPrice(std::min(bar.open, bar.close)) - top);
        (up ? upBodies : downBodies).emplace_back(x - body / 2, top, body, height);
    }
    painter.setPen(QPen(upColour, 1));
    painter.drawLines(upWicks.data(), static_cast<int>(upWicks.size()));
    painter.setPen(QPen(downColour, 1));
    painter.drawLines(downWicks.data(), static_cast<int>(downWicks.size()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(upColour);
    painter.drawRects(upBodies.data(), static_cast<int>(upBodies.size()));
    painter.setBrush(downColour);
    painter.drawRects(downBodies.data(), static_cast<int>(downBodies.size()));
}

void CandlesLayer::paintOverview(QPainter &painter, const ChartMath::View &v, std::size_t first, std::size_t last) const
{
    // More candles than pixels: one line a pixel column from its lowest low to its highest high.
    const std::size_t known = m_view.known();
    std::vector<QLineF> columns;
    columns.reserve(static_cast<std::size_t>(v.width) + 2);
    // Stops before the newest candle; the test on known keeps 0 - 1 from wrapping around.
    const std::size_t complete = std::min(last, known > 0 ? known - 1 : 0);
    // The first candle whose centre lies at or right of pixel x.
    const auto firstAt = [&](double x) {
        // With left 0, candleWidth 0.25 and firstCandle 100, x = 10 gives 139.5 and so candle 140,
        // and x = 11 gives 144: the column holds 140 to 143.
        const double index = std::ceil((x - v.left) / v.candleWidth + v.firstCandle - 0.5);
        return static_cast<std::size_t>(std::clamp(index, double(first), double(complete)));
    };
    for (double x = std::floor(v.left); x < v.left + v.width; ++x) {
        // The end of one column is the start of the next, so no candle falls into two.
        const std::size_t from = firstAt(x), to = firstAt(x + 1);
        if (from >= to)
            continue;
        const auto [low, high] = ChartMath::lowHigh(m_view.candles(), from, to);
        // The extra pixel keeps a column visible when low and high are equal.
        columns.emplace_back(x + 0.5, v.yOfPrice(high), x + 0.5, v.yOfPrice(low) + 1);
    }
    if (complete < last) { // the newest candle, as replayed so far
        const Bar newest = m_view.candle(complete);
        const double x = std::floor(v.xOfCandle(double(complete))) + 0.5;
        columns.emplace_back(x, v.yOfPrice(newest.high), x, v.yOfPrice(newest.low) + 1);
    }
    painter.setPen(QPen(overviewColour, 1));
    painter.drawLines(columns.data(), static_cast<int>(columns.size()));
}

} // namespace korvel::tester
