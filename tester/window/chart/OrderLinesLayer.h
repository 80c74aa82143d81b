// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Order.h"
#include "window/chart/ChartLayer.h"

#include <cstdint>

namespace korvel::tester {

class ChartView;

// The open orders' lines: each order's entry, TP and SL, named on their chips. A TP or SL
// line dragged and let go asks to modify the order; a right click on a line asks for the
// order's note and tags.
class OrderLinesLayer : public ChartLayer
{
    Q_OBJECT

public:
    explicit OrderLinesLayer(ChartView &view)
        : m_view(view)
    { }

    // False when they are the orders shown already.
    bool setOrders(const std::vector<Order> &orders);
    // Where an order's TP or SL line is drawn; nullopt when it has none or it is off the chart.
    std::optional<int> orderLevelY(std::int64_t ticket, bool takeProfit) const;

    int priority() const override;
    void addLevels(std::vector<ChartLevel> &levels) const override;
    Press press(QPointF at, Qt::MouseButton button) override;
    void move(QPointF at) override;
    void release(QPointF at) override;
    std::optional<Qt::CursorShape> hover(QPointF at) override;
    bool menu(QPointF at, QMenu &menu) override;

signals:
    // An order's TP or SL line dragged and let go at a price snapped to the symbol's point.
    void orderLevelMoved(std::int64_t ticket, bool takeProfit, double price);
    void tradeNoteRequested(std::int64_t ticket);

private:
    struct Target
    {
        std::int64_t ticket = 0;
        bool takeProfit = true;
        double price = 0;
    };

    // The order's TP or SL line at `y`, the nearest one.
    std::optional<Target> levelAt(double y) const;
    // The line a press at the point grabs: the line whose chip it is on, else the nearest.
    std::optional<Target> grabbedLevel(QPointF at) const;
    // The open order whose entry, TP or SL line lies at `y`, the nearest one.
    std::optional<std::int64_t> orderAt(double y) const;

    ChartView &m_view;
    std::vector<Order> m_orders;
    std::optional<Target> m_dragged;
};

} // namespace korvel::tester
