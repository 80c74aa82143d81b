// SPDX-License-Identifier: MIT
// The chart's side of charts kept in step: the time under its crosshair, told to the other
// charts, and theirs drawn here; the newest candle as shown.
#include "ChartWidget.h"
#include "TextFormat.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double linkedTagHeight = 19;
const QColor linkedColour(206, 147, 216);

} // namespace

std::optional<std::int64_t> ChartWidget::crosshairTime() const
{
    if (!m_mouse || !plotRect().contains(*m_mouse))
        return std::nullopt;
    const double index = std::round(view().candleAtX(m_mouse->x()));
    if (index < 0 || index >= double(m_known))
        return std::nullopt;
    return m_candles.bars[std::size_t(index)].time;
}

void ChartWidget::emitCrosshairTime()
{
    const auto time = crosshairTime();
    if (time == m_sentTime)
        return;
    m_sentTime = time;
    emit crosshairTimeChanged(time);
}

void ChartWidget::setLinkedCrosshairTime(std::optional<std::int64_t> time)
{
    if (time == m_linkedTime)
        return;
    m_linkedTime = time;
    update();
}

std::optional<int> ChartWidget::xOfTime(std::int64_t time) const
{
    if (m_known == 0 || time < m_candles.bars.front().time)
        return std::nullopt;
    const std::size_t index = ChartMath::candleOfTime(m_candles, time);
    if (index >= m_known)
        return std::nullopt; // a candle not begun yet: nothing of the future is shown
    const double x = view().xOfCandle(double(index));
    const QRectF plot = plotRect();
    if (x < plot.left() || x > plot.right())
        return std::nullopt;
    return static_cast<int>(std::lround(x));
}

std::optional<Bar> ChartWidget::newestCandle() const
{
    if (m_known == 0)
        return std::nullopt;
    return candle(m_known - 1);
}

void ChartWidget::paintLinkedCrosshair(QPainter &painter, const ChartMath::View &) const
{
    // This chart's own crosshair takes the place of another's while the mouse is here.
    if (!m_linkedTime || (m_mouse && plotRect().contains(*m_mouse)))
        return;
    const auto x = xOfTime(*m_linkedTime);
    if (!x)
        return;
    const QRectF plot = plotRect();
    painter.setPen(QPen(linkedColour, 1, Qt::DashLine));
    painter.drawLine(QPointF(*x, plot.top()), QPointF(*x, plot.bottom()));
    const QRectF tag(*x - 60, plot.bottom() + 2, 120, linkedTagHeight);
    painter.fillRect(tag, QColor(74, 20, 140));
    painter.setPen(Qt::white);
    painter.drawText(tag, Qt::AlignCenter, QString::fromStdString(TextFormat::dateTime(*m_linkedTime)).left(16));
}
