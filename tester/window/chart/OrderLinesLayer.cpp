// SPDX-License-Identifier: MIT
#include "window/chart/OrderLinesLayer.h"

#include "data/TextFormat.h"
#include "window/chart/ChartFrame.h"
#include "window/chart/ChartView.h"

#include <QMenu>

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace {

// Turns the open orders into chart lines and lets the mouse drag their TP and SL. press stores the
// grabbed level in m_dragged, move changes only that copy, and release empties it and emits
// orderLevelMoved. m_orders is left alone by a drag; it changes when setOrders brings a new list.
// A price of 0 stands for a level the order does not have, which is why the code tests for prices
// above 0.
constexpr double grabPixels = 5;

QString chipName(const Order &order)
{
    const QString lots = QString::fromStdString(TextFormat::fixed(order.lots, 2));
    return QStringLiteral("#%1 %2 %3").arg(order.id).arg(typeWord(order.type), lots);
}

// Both the text drawn on the chip and the key by which grabbedLevel finds the order again, so the
// two uses have to go through this function. The order's id in the name keeps equal orders apart.
QString levelChip(const QString &name, bool takeProfit)
{
    return name + (takeProfit ? QStringLiteral(" TP") : QStringLiteral(" SL"));
}

} // namespace

int OrderLinesLayer::priority() const
{
    return ChartView::OrderLinePriority;
}

bool OrderLinesLayer::setOrders(const std::vector<Order> &orders)
{
    // An unchanged list causes no signal, so the same orders can be set again and again at little
    // cost.
    if (orders == m_orders)
        return false;
    m_orders = orders;
    emit changed();
    return true;
}

void OrderLinesLayer::addLevels(std::vector<ChartLevel> &levels) const
{
    for (const Order &order : m_orders) {
        const QColor colour = isBuySide(order.type) ? ChartFrame::buyColour : ChartFrame::sellColour;
        const QString name = chipName(order);
        levels.push_back({ order.price, colour, isPending(order.type) ? Qt::DashDotLine : Qt::SolidLine, name, false });
        const bool dragged = m_dragged && m_dragged->ticket == order.id;
        // While a level is dragged its line follows the mouse; the order's other level stays at
        // its own price.
        const double tp = dragged && m_dragged->takeProfit ? m_dragged->price : order.tp;
        const double sl = dragged && !m_dragged->takeProfit ? m_dragged->price : order.sl;
        if (tp > 0)
            levels.push_back(
                { tp, ChartFrame::takeProfitColour.darker(130), Qt::DotLine, levelChip(name, true), false });
        if (sl > 0)
            levels.push_back(
                { sl, ChartFrame::stopLossColour.darker(130), Qt::DotLine, levelChip(name, false), false });
    }
}

std::optional<int> OrderLinesLayer::orderLevelY(std::int64_t ticket, bool takeProfit) const
{
    for (const Order &order : m_orders) {
        const double price = takeProfit ? order.tp : order.sl;
        if (order.id != ticket || price <= 0)
            continue;
        const double y = m_view.mapping().yOfPrice(price);
        const QRectF prices = m_view.priceArea();
        if (y < prices.top() || y > prices.bottom())
            return std::nullopt;
        return static_cast<int>(std::lround(y));
    }
    return std::nullopt;
}

std::optional<OrderLinesLayer::Target> OrderLinesLayer::levelAt(double y) const
{
    const ChartMath::View v = m_view.mapping();
    std::optional<Target> nearest;
    // One more than the reach, so that a line exactly 5 pixels away still passes the strict
    // comparison below. On equal distances the first one found stays: the earlier order, and TP
    // before SL.
    double best = grabPixels + 1;
    for (const Order &order : m_orders) {
        for (const bool takeProfit : { true, false }) {
            const double price = takeProfit ? order.tp : order.sl;
            const double distance = std::abs(v.yOfPrice(price) - y);
            if (price > 0 && distance <= grabPixels && distance < best) {
                best = distance;
                nearest = Target { order.id, takeProfit, price };
            }
        }
    }
    return nearest;
}

std::optional<OrderLinesLayer::Target> OrderLinesLayer::grabbedLevel(QPointF at) const
{
    // On the chip of an order's TP or SL line, that line, whatever else lies nearer.
    if (const auto chip = m_view.chipAt(at); chip && chip->layer == this)
        for (const Order &order : m_orders)
            for (const bool takeProfit : { true, false })
                if (chip->level.chip == levelChip(chipName(order), takeProfit))
                    return Target { order.id, takeProfit, takeProfit ? order.tp : order.sl };
    // Also reached from the chip of an entry line, which has no TP or SL ending and so matches
    // nothing above.
    return levelAt(at.y());
}

std::optional<std::int64_t> OrderLinesLayer::orderAt(double y) const
{
    const ChartMath::View v = m_view.mapping();
    std::optional<std::int64_t> nearest;
    double best = grabPixels + 1;
    // Unlike levelAt this counts the entry too, as the menu is about the whole order and not about
    // a level to move.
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

ChartLayer::Press OrderLinesLayer::press(QPointF at, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || !m_view.plotRect().contains(at))
        return Press::Ignored;
    // Starts with the level's present price, so a press let go without a move changes nothing.
    m_dragged = grabbedLevel(at);
    if (!m_dragged)
        return Press::Ignored;
    // Held until release calls thawPrices; the two have to stay paired.
    m_view.freezePrices();
    return Press::Drag;
}

void OrderLinesLayer::move(QPointF at)
{
    if (!m_dragged)
        return;
    const QRectF prices = m_view.priceArea();
    // The clamp keeps the level within the prices in sight, even when the mouse leaves the chart.
    const double price = ChartMath::snapToPoint(
        m_view.mapping().priceAtY(std::clamp(at.y(), prices.top(), prices.bottom())), m_view.digits());
    // A price of 0 would read as no level, so the last valid price stays.
    if (price > 0)
        m_dragged->price = price;
}

void OrderLinesLayer::release(QPointF)
{
    if (!m_dragged)
        return;
    // Emptied before the signal goes out, so whoever handles it finds the drag over and the line
    // back at the order's own price until new orders are set.
    const Target let = *std::exchange(m_dragged, std::nullopt);
    m_view.thawPrices();
    const auto order
        = std::find_if(m_orders.begin(), m_orders.end(), [&](const Order &o) { return o.id == let.ticket; });
    // Looked up now, as setOrders may have replaced the list during the drag. A line let go at the
    // price the order already has asks for nothing.
    const double old = order == m_orders.end() ? 0.0 : (let.takeProfit ? order->tp : order->sl);
    if (let.price != old)
        emit orderLevelMoved(let.ticket, let.takeProfit, let.price);
}

std::optional<Qt::CursorShape> OrderLinesLayer::hover(QPointF at)
{
    if (m_view.plotRect().contains(at) && grabbedLevel(at))
        return Qt::SizeVerCursor;
    return std::nullopt;
}

bool OrderLinesLayer::menu(QPointF at, QMenu &menu)
{
    const auto ticket = orderAt(at.y());
    if (!ticket)
        return false;
    // The ticket is copied into the lambda because the action runs after this method has returned,
    // when the list of orders may be another one.
    menu.addAction(
        tr("Note and tags on #%1…").arg(*ticket), this, [this, ticket = *ticket] { emit tradeNoteRequested(ticket); });
    return true;
}

} // namespace korvel::tester
