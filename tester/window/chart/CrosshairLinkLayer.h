// SPDX-License-Identifier: MIT
#pragma once

#include "window/chart/ChartLayer.h"

#include <cstdint>
#include <optional>

namespace korvel::tester {

class ChartView;

// Charts kept in step: the open time of the candle under this chart's crosshair, told to
// the other charts, and theirs drawn here as a dashed line with its time at the candle
// holding it, never past the candles begun so far.
class CrosshairLinkLayer : public ChartLayer
{
    Q_OBJECT

public:
    explicit CrosshairLinkLayer(const ChartView &view)
        : m_view(view)
    { }

    // The time under the crosshair; nullopt when the mouse is off the candles.
    std::optional<std::int64_t> crosshairTime() const;
    // Whether the time under the crosshair changed since it was last taken.
    bool crosshairMoved();

    void setLinkedTime(std::optional<std::int64_t> time);
    std::optional<std::int64_t> linkedTime() const { return m_linkedTime; }
    // Where the candle holding a time is drawn; nullopt when it has not begun yet or lies
    // off the plot.
    std::optional<int> xOfTime(std::int64_t time) const;

    void paintOverAxes(QPainter &painter, const ChartMath::View &view) const override;

private:
    const ChartView &m_view;
    std::optional<std::int64_t> m_linkedTime; // another chart's crosshair time
    std::optional<std::int64_t> m_sentTime; // this chart's, as last taken
};

} // namespace korvel::tester
