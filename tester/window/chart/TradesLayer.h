// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Order.h"
#include "window/chart/ChartLayer.h"

#include <cstdint>
#include <memory>

namespace korvel::tester {

class ChartView;

// The closed trades: an arrow where each entered and one where it left, joined by a dotted
// line, and a mark at the fill of each stop-out.
class TradesLayer : public ChartLayer
{
    Q_OBJECT

public:
    explicit TradesLayer(const ChartView &view)
        : m_view(view)
    { }

    // Shared with whoever made the list, not copied.
    void setHistory(std::shared_ptr<const std::vector<ClosedOrder>> history);
    // Where the mark of a stop-out's fill is drawn: at the candle of its time and at its
    // price; nullopt when the order was not stopped out.
    std::optional<QPointF> stopOutMark(std::int64_t ticket) const;
    static QColor stopOutColour();

    void paint(QPainter &painter, const ChartMath::View &view) const override;

private:
    void paintTrades(QPainter &painter, const ChartMath::View &view) const;
    void paintStopOutMarks(QPainter &painter, const ChartMath::View &view) const;
    std::optional<QPointF> stopOutMark(std::int64_t ticket, const ChartMath::View &view) const;

    const ChartView &m_view;
    std::shared_ptr<const std::vector<ClosedOrder>> m_history = std::make_shared<const std::vector<ClosedOrder>>();
};

} // namespace korvel::tester
