// SPDX-License-Identifier: MIT
// Rewind by a click on the chart.
#include "ChartWidget.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

void ChartWidget::setRewindPicking(bool picking)
{
    if (picking == m_rewindPicking)
        return;
    if (picking)
        cancelDrawingTool();
    m_rewindPicking = picking;
    setCursor(picking ? Qt::PointingHandCursor : Qt::CrossCursor);
    if (picking)
        setFocus();
    emit rewindPickingChanged(picking);
    update();
}

bool ChartWidget::pickRewind(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        setRewindPicking(false);
        return true;
    }
    if (event->button() != Qt::LeftButton || !plotRect().contains(event->position()))
        return false;
    const double index = std::round(view().candleAtX(event->position().x()));
    if (index < 0 || index >= double(m_known))
        return true; // no candle there: keep picking
    // The candle's close is the close of its last source bar.
    const auto candle = static_cast<std::size_t>(index);
    std::size_t next = ChartMath::firstSourceOf(m_candles, candle + 1, m_source ? m_source->size() : 0);
    next = std::min(next, m_point.replayed); // the newest candle: to the last bar that closed
    setRewindPicking(false);
    if (next > 0)
        emit rewindPicked(next - 1);
    return true;
}
