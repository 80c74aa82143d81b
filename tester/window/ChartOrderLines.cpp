// SPDX-License-Identifier: MIT
// Trading on the chart: an order's TP and SL lines dragged to modify it, the SL line's
// risk sizing, and the price axis dragged to scale and scrolled with the wheel.
#include "ChartWidget.h"

#include "RiskSizing.h"
#include "TextFormat.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double grabPixels = 5;

} // namespace

void ChartWidget::setRisk(double percent, double balance, const SymbolSpec &symbol)
{
    const SymbolSpec &was = m_symbolSpec;
    if (percent == m_riskPercent && balance == m_balance && symbol.name == was.name && symbol.digits == was.digits
        && symbol.spreadPoints == was.spreadPoints && symbol.contractSize == was.contractSize
        && symbol.conversion == was.conversion && symbol.conversionRate == was.conversionRate)
        return;
    m_riskPercent = percent;
    m_balance = balance;
    m_symbolSpec = symbol;
    update();
}

QString ChartWidget::riskText() const
{
    // The entry: the pending-open line when the panel shows it, else the market on the
    // side the stop protects (a stop below the bid is a buy's, opened at the ask).
    const TesterEngine::LineState &stop = m_lines[static_cast<std::size_t>(LineKind::StopLoss)];
    const TesterEngine::LineState &pending = m_lines[static_cast<std::size_t>(LineKind::PendingOpen)];
    const double entry = pending.shown ? pending.price : (stop.price < m_bid ? m_ask : m_bid);
    const auto lots = RiskSizing::lots(m_riskPercent, m_balance, entry, stop.price, m_symbolSpec);
    const QString percent = QString::number(m_riskPercent, 'g', 3);
    if (!lots)
        return tr("   risk %1 %: under 0.01 lots").arg(percent);
    return tr("   risk %1 % = %2 lots").arg(percent, QString::fromStdString(TextFormat::fixed(*lots, 2)));
}

std::optional<int> ChartWidget::orderLevelY(std::int64_t ticket, bool takeProfit) const
{
    for (const Order &order : m_orders) {
        const double price = takeProfit ? order.tp : order.sl;
        if (order.id != ticket || price <= 0)
            continue;
        const double y = view().yOfPrice(price);
        if (y < priceArea().top() || y > priceArea().bottom())
            return std::nullopt;
        return static_cast<int>(std::lround(y));
    }
    return std::nullopt;
}

std::optional<ChartWidget::OrderLevelDragTarget> ChartWidget::orderLevelAt(double y) const
{
    const ChartMath::View v = view();
    std::optional<OrderLevelDragTarget> nearest;
    double best = grabPixels + 1;
    for (const Order &order : m_orders) {
        for (const bool takeProfit : { true, false }) {
            const double price = takeProfit ? order.tp : order.sl;
            const double distance = std::abs(v.yOfPrice(price) - y);
            if (price > 0 && distance <= grabPixels && distance < best) {
                best = distance;
                nearest = OrderLevelDragTarget { order.id, takeProfit, price };
            }
        }
    }
    return nearest;
}

std::optional<std::int64_t> ChartWidget::orderAt(double y) const
{
    const ChartMath::View v = view();
    std::optional<std::int64_t> nearest;
    double best = grabPixels + 1;
    for (const Order &order : m_orders)
        for (const double price : { order.price, order.tp, order.sl }) {
            const double distance = std::abs(v.yOfPrice(price) - y);
            if (price > 0 && distance <= grabPixels && distance < best) {
                best = distance;
                nearest = order.id;
            }
        }
    return nearest;
}

bool ChartWidget::grabOrderLevel(QPointF at)
{
    if (!plotRect().contains(at))
        return false;
    const auto target = orderLevelAt(at.y());
    if (!target)
        return false;
    m_drag = Drag::OrderLevel;
    m_orderDrag = *target;
    const ChartMath::View v = view();
    m_frozenRange = std::make_pair(v.priceLow, v.priceHigh);
    return true;
}

bool ChartWidget::grabPriceAxis(QPointF at)
{
    const QRectF plot = priceArea();
    if (at.x() <= plot.right() || at.y() < plot.top() || at.y() > plot.bottom())
        return false;
    const ChartMath::View v = view();
    m_drag = Drag::PriceAxis;
    m_dragStartY = at.y();
    m_dragStartRange = { v.priceLow, v.priceHigh };
    return true;
}

void ChartWidget::dragTo(QPointF at)
{
    if (m_drag == Drag::OrderLevel) {
        const QRectF prices = priceArea();
        const double price
            = ChartMath::snapToPoint(view().priceAtY(std::clamp(at.y(), prices.top(), prices.bottom())), m_digits);
        if (price > 0)
            m_orderDrag.price = price;
        return;
    }
    // Down stretches the scale (more prices in sight), up shrinks it, around its middle.
    const auto [low, high] = m_dragStartRange;
    const double middle = (low + high) / 2;
    const double half = (high - low) / 2 * std::exp((at.y() - m_dragStartY) / 150.0);
    m_manualRange = std::make_pair(middle - half, middle + half);
}

void ChartWidget::releaseDrag()
{
    if (m_drag == Drag::OrderLevel) {
        m_frozenRange.reset();
        const double old = [&] {
            for (const Order &order : m_orders)
                if (order.id == m_orderDrag.ticket)
                    return m_orderDrag.takeProfit ? order.tp : order.sl;
            return 0.0;
        }();
        if (m_orderDrag.price != old)
            emit orderLevelMoved(m_orderDrag.ticket, m_orderDrag.takeProfit, m_orderDrag.price);
    }
}

bool ChartWidget::scrollPriceAxis(QWheelEvent *event)
{
    if (event->position().x() <= plotRect().right())
        return false;
    // Over the price axis the wheel moves the prices up and down by a tenth of the scale.
    const double steps = event->angleDelta().y() / 120.0;
    const ChartMath::View v = view();
    const double shift = (v.priceHigh - v.priceLow) * 0.1 * steps;
    m_manualRange = std::make_pair(v.priceLow + shift, v.priceHigh + shift);
    event->accept();
    update();
    return true;
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on the price axis gives the scale back to the candles.
    if (event->position().x() > plotRect().right() && m_manualRange) {
        m_manualRange.reset();
        update();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
