// SPDX-License-Identifier: MIT
#include "window/chart/RewindLayer.h"

#include "window/chart/ChartView.h"

#include <algorithm>
#include <cmath>

namespace korvel::tester {

// Turns one click on a candle into a request to rewind, but only while picking is on. press maps
// the click to a candle, then to that candle's last source bar, and emits picked with its index.
// All ways of ending go through setPicking, which signals real changes only.
int RewindLayer::priority() const
{
    return ChartView::RewindPriority;
}

void RewindLayer::setPicking(bool picking)
{
    if (picking == m_picking)
        return;
    m_picking = picking;
    emit pickingChanged(picking);
    emit changed();
}

QString RewindLayer::hint() const
{
    return m_picking ? tr("Click a bar to rewind to its close (Esc cancels)") : QString();
}

ChartLayer::Press RewindLayer::press(QPointF at, Qt::MouseButton button)
{
    if (!m_picking)
        return Press::Ignored;
    if (button == Qt::RightButton) {
        setPicking(false);
        return Press::ClickNoMenu;
    }
    if (button != Qt::LeftButton || !m_view.plotRect().contains(at))
        return Press::Ignored;
    // Rounds to the nearest candle: 6.6 gives candle 7.
    const double index = std::round(m_view.mapping().candleAtX(at.x()));
    if (index < 0 || index >= double(m_view.known()))
        return Press::Click; // no candle there: keep picking
    // The candle's close is the close of its last source bar.
    const auto candle = static_cast<std::size_t>(index);
    // One past the candle's last source bar. With five bars to a candle, candle 2 gives 15 and
    // picked sends 14; with only 13 replayed it sends 12.
    std::size_t next = ChartMath::firstSourceOf(m_view.candles(), candle + 1, m_view.source().size());
    next = std::min(next, m_view.point().replayed); // the newest candle: to the last bar that closed
    setPicking(false);
    // With nothing replayed, next - 1 would wrap around.
    if (next > 0)
        emit picked(next - 1);
    return Press::Click;
}

std::optional<Qt::CursorShape> RewindLayer::hover(QPointF at)
{
    if (m_picking && m_view.plotRect().contains(at))
        return Qt::PointingHandCursor;
    return std::nullopt;
}

bool RewindLayer::key(int key)
{
    if (key != Qt::Key_Escape || !m_picking)
        return false;
    setPicking(false);
    return true;
}

} // namespace korvel::tester
