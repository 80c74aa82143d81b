// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"
#include "data/TextFormat.h"
#include "window/ChartWidget.h"

#include <gtest/gtest.h>

using namespace korvel::tester;

// A chart of 300 one-minute bars replayed to bar 200, with one open buy (#7, 0.3 lots) whose
// TP and SL lie 8 points above and below the bid.
struct ChartWithOrder : ::testing::Test
{
    ChartWithOrder()
    {
        bars = std::make_shared<const std::vector<Bar>>(
            generateBars(5, 300, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
        chart.resize(800, 400);
        chart.setSeries(bars, QStringLiteral("EURUSD"), 5);
        chart.setTimeframe(60);
        ChartMath::ReplayPoint point;
        point.replayed = 200;
        bid = (*bars)[199].close;
        chart.setReplay(point, bid, bid + 0.0001);
        Order buy;
        buy.id = 7;
        buy.price = bid + 0.0001;
        buy.tp = tp = ChartMath::snapToPoint(bid + 0.0008, 5);
        buy.sl = ChartMath::snapToPoint(bid - 0.0008, 5);
        buy.lots = 0.3;
        chart.setOrders({ buy }, {});
        chart.show();
    }

    std::shared_ptr<const std::vector<Bar>> bars;
    ChartWidget chart;
    double bid = 0;
    double tp = 0;
};
