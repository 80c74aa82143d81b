// SPDX-License-Identifier: MIT
#include "window/chart/CrosshairLinkLayer.h"
#include "window/chart/ChartFrame.h"
#include "window/chart/ChartView.h"

#include <QPainter>

#include <cmath>

namespace korvel::tester {

namespace {

// Turns the mouse position into a candle's open time, and draws a time handed in from outside at
// the candle holding it. The outgoing time is remembered in m_sentTime and the incoming one in
// m_linkedTime, and neither overwrites the other.
constexpr double linkedTagHeight = 19;
const QColor linkedColour(206, 147, 216);

} // namespace

std::optional<std::int64_t> CrosshairLinkLayer::crosshairTime() const
{
    const auto mouse = m_view.mouse();
    if (!mouse || !m_view.plotRect().contains(*mouse))
        return std::nullopt;
    // Takes the nearest candle: 41.6 gives 42, -0.3 gives 0, and -0.6 gives -1, which is refused
    // before the cast to an unsigned index.
    const double index = std::round(m_view.mapping().candleAtX(mouse->x()));
    if (index < 0 || index >= double(m_view.known()))
        return std::nullopt;
    return m_view.candles().bars[std::size_t(index)].time;
}

bool CrosshairLinkLayer::crosshairMoved()
{
    const auto time = crosshairTime();
    if (time == m_sentTime)
        return false;
    // Asking takes the change: a second call with the mouse still returns false. Leaving the
    // candles counts as a change too, from a time to nullopt.
    m_sentTime = time;
    return true;
}

void CrosshairLinkLayer::setLinkedTime(std::optional<std::int64_t> time)
{
    if (time == m_linkedTime)
        return;
    m_linkedTime = time;
    emit changed();
}

std::optional<int> CrosshairLinkLayer::xOfTime(std::int64_t time) const
{
    const ChartMath::Candles &candles = m_view.candles();
    // known() is tested first, so front() is not reached when no candle has begun.
    if (m_view.known() == 0 || time < candles.bars.front().time)
        return std::nullopt;
    const std::size_t index = ChartMath::candleOfTime(candles, time);
    if (index >= m_view.known())
        return std::nullopt; // a candle not begun yet: nothing of the future is shown
    const double x = m_view.mapping().xOfCandle(double(index));
    const QRectF plot = m_view.plotRect();
    if (x < plot.left() || x > plot.right())
        return std::nullopt;
    return static_cast<int>(std::lround(x));
}

void CrosshairLinkLayer::paintOverAxes(QPainter &painter, const ChartMath::View &) const
{
    // This chart's own crosshair takes the place of another's while the mouse is here.
    const auto mouse = m_view.mouse();
    if (!m_linkedTime || (mouse && m_view.plotRect().contains(*mouse)))
        return;
    const auto x = xOfTime(*m_linkedTime);
    if (!x)
        return;
    const QRectF plot = m_view.plotRect();
    painter.setPen(QPen(linkedColour, 1, Qt::DashLine));
    painter.drawLine(QPointF(*x, plot.top()), QPointF(*x, plot.bottom()));
    // Centred on the line: at x 300 the tag runs from 240 to 360.
    const QRectF tag(*x - 60, plot.bottom() + 2, 120, linkedTagHeight);
    painter.fillRect(tag, QColor(74, 20, 140));
    painter.setPen(Qt::white);
    painter.drawText(tag, Qt::AlignCenter, ChartFrame::crosshairTimeText(m_view, *m_linkedTime));
}

} // namespace korvel::tester
