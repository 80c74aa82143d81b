// SPDX-License-Identifier: MIT
#pragma once

#include "window/chart/ChartLayer.h"

#include <utility>

namespace korvel::tester {

class ChartView;

// The price axis as a handle on the view's price scale: a drag scales the prices, the wheel
// moves them up and down, a double click gives the scale back to the candles.
class PriceAxisLayer : public ChartLayer
{
    Q_OBJECT

public:
    explicit PriceAxisLayer(ChartView &view)
        : m_view(view)
    { }

    int priority() const override;
    Press press(QPointF at, Qt::MouseButton button) override;
    void move(QPointF at) override;
    std::optional<Qt::CursorShape> hover(QPointF at) override;
    bool wheel(QPointF at, double steps) override;
    bool doubleClick(QPointF at) override;

private:
    ChartView &m_view;
    double m_startY = 0;
    std::pair<double, double> m_startRange;
};

} // namespace korvel::tester
