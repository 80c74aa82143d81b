// SPDX-License-Identifier: MIT
#pragma once

#include "ChartMath.h"
#include "TesterEngine.h"

#include <memory>
#include <vector>

// Balance and equity when a bar closed, for the curve under the chart.
struct CurvePoint
{
    std::int64_t time = 0;
    double balance = 0;
    double equity = 0;
};

// The replay of a series through the engine, tick by tick: four ticks a bar. No input or
// output and no clock; whoever owns it decides when the next tick is due.
class ReplaySession
{
public:
    ReplaySession(
        std::shared_ptr<const std::vector<Bar>> bars, const SymbolSpec &symbol, const AccountSettings &account);

    // Plays the next tick; after the last one the engine is told that the test has ended.
    void stepTick();
    // Plays ticks until the bar being formed is complete (a whole bar when none is).
    void stepBar();

    bool finished() const { return m_tickIndex >= totalTicks(); }
    std::size_t totalTicks() const { return m_bars->size() * 4; }
    std::size_t tickIndex() const { return m_tickIndex; }

    // How far the replay has come, for the chart.
    ChartMath::ReplayPoint point() const;

    const std::vector<Bar> &bars() const { return *m_bars; }
    const std::shared_ptr<const std::vector<Bar>> &sharedBars() const { return m_bars; }
    std::int64_t period() const { return m_period; }
    TesterEngine &engine() { return m_engine; }
    const TesterEngine &engine() const { return m_engine; }
    const std::vector<CurvePoint> &curve() const { return m_curve; }

private:
    std::shared_ptr<const std::vector<Bar>> m_bars;
    std::int64_t m_period;
    TesterEngine m_engine;
    Tick m_barTicks[4];
    std::size_t m_tickIndex = 0;
    Bar m_forming;
    std::vector<CurvePoint> m_curve;
};
