// SPDX-License-Identifier: MIT
#pragma once

#include "engine/indicators/Indicators.h"
#include "window/chart/ChartLayer.h"

#include <QJsonArray>

#include <optional>

namespace korvel::tester {

class ChartView;

// Indicators over the candles, drawn up to the last complete candle: those of a price
// scale over the candles, ATR and RSI in a pane of their own under the prices.
class IndicatorsLayer : public ChartLayer
{
    Q_OBJECT

public:
    explicit IndicatorsLayer(const ChartView &view)
        : m_view(view)
    { }

    void add(const Indicators::Settings &settings);
    // Changes the settings of indicator `index` (in the order added); nothing when out of range.
    void set(std::size_t index, const Indicators::Settings &settings);
    void clear();
    const std::vector<Indicators::Settings> &settings() const { return m_settings; }
    // After the candles changed (another timeframe).
    void recompute();

    // The indicators as a saved session keeps them, and back: an entry this version does
    // not know, or out of range, is left out.
    QJsonArray json() const;
    void restore(const QJsonArray &saved);
    // The value of line `line` (0, or the bands' 1 and 2) of indicator `index` at the newest
    // complete candle, the last one drawn; nullopt when there is none.
    std::optional<double> newestValue(std::size_t index, std::size_t line = 0) const;

    void paint(QPainter &painter, const ChartMath::View &view) const override;
    double paneShare() const override;

private:
    const ChartView &m_view;
    std::vector<Indicators::Settings> m_settings;
    std::vector<Indicators::Series> m_series;
};

} // namespace korvel::tester
