// SPDX-License-Identifier: MIT
#include "window/chart/PriceAxisLayer.h"

#include "window/chart/ChartView.h"

#include <cmath>

namespace korvel::tester {

int PriceAxisLayer::priority() const
{
    return ChartView::PriceAxisPriority;
}

ChartLayer::Press PriceAxisLayer::press(QPointF at, Qt::MouseButton button)
{
    const QRectF prices = m_view.priceArea();
    if (button != Qt::LeftButton || at.x() <= prices.right() || at.y() < prices.top() || at.y() > prices.bottom())
        return Press::Ignored;
    const ChartMath::View v = m_view.mapping();
    m_startY = at.y();
    m_startRange = { v.priceLow, v.priceHigh };
    return Press::Drag;
}

void PriceAxisLayer::move(QPointF at)
{
    // Down stretches the scale (more prices in sight), up shrinks it, around its middle.
    const auto [low, high] = m_startRange;
    const double middle = (low + high) / 2;
    const double half = (high - low) / 2 * std::exp((at.y() - m_startY) / 150.0);
    m_view.setManualRange(std::make_pair(middle - half, middle + half));
}

std::optional<Qt::CursorShape> PriceAxisLayer::hover(QPointF at)
{
    if (at.x() > m_view.plotRect().right())
        return Qt::SizeVerCursor;
    return std::nullopt;
}

bool PriceAxisLayer::wheel(QPointF at, double steps)
{
    if (at.x() <= m_view.plotRect().right())
        return false;
    // Over the price axis the wheel moves the prices up and down by a tenth of the scale.
    const ChartMath::View v = m_view.mapping();
    const double shift = (v.priceHigh - v.priceLow) * 0.1 * steps;
    m_view.setManualRange(std::make_pair(v.priceLow + shift, v.priceHigh + shift));
    return true;
}

bool PriceAxisLayer::doubleClick(QPointF at)
{
    if (at.x() <= m_view.plotRect().right() || !m_view.manualRange())
        return false;
    m_view.setManualRange(std::nullopt);
    return true;
}

} // namespace korvel::tester
