// SPDX-License-Identifier: MIT
#pragma once

#include "window/chart/ChartLayer.h"

namespace korvel::tester {

class ChartView;

// The candles of the bars replayed so far (one line a pixel column when zoomed out past a
// candle a pixel), and the bid and ask lines tagged on the price axis.
class CandlesLayer : public ChartLayer
{
    Q_OBJECT

public:
    explicit CandlesLayer(const ChartView &view)
        : m_view(view)
    { }

    void paint(QPainter &painter, const ChartMath::View &view) const override;
    void addLevels(std::vector<ChartLevel> &levels) const override;

private:
    void paintCandles(QPainter &painter, const ChartMath::View &view, std::size_t first, std::size_t last) const;
    void paintOverview(QPainter &painter, const ChartMath::View &view, std::size_t first, std::size_t last) const;

    const ChartView &m_view;
};

} // namespace korvel::tester
