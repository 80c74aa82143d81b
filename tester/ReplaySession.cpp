// SPDX-License-Identifier: MIT
#include "ReplaySession.h"

#include <algorithm>

ReplaySession::ReplaySession(std::shared_ptr<const std::vector<Bar>> bars, const SymbolSpec &symbol,
    const AccountSettings &account, std::size_t historyBars)
    : m_bars(std::move(bars))
    , m_period(barPeriod(*m_bars))
    , m_symbol(symbol)
    , m_account(account)
    , m_engine(symbol, account)
{
    m_historyBars = std::min(historyBars, m_bars->empty() ? 0 : m_bars->size() - 1);
    m_tickIndex = m_historyBars * 4;
    m_curve.reserve(m_bars->size());
    stepTick(); // the first price is known before the run starts
}

void ReplaySession::stepTick()
{
    if (finished()) {
        m_engine.endTest();
        return;
    }
    const std::size_t bar = m_tickIndex / 4;
    const std::size_t within = m_tickIndex % 4;
    if (within == 0)
        barTicks((*m_bars)[bar], m_period, m_barTicks);
    const Tick &tick = m_barTicks[within];
    m_engine.onTick(tick);
    if (within == 0) {
        m_forming = (*m_bars)[bar];
        m_forming.high = m_forming.low = m_forming.close = tick.bid;
        m_forming.volume = 0;
    } else {
        m_forming.high = std::max(m_forming.high, tick.bid);
        m_forming.low = std::min(m_forming.low, tick.bid);
        m_forming.close = tick.bid;
    }
    ++m_tickIndex;
    if (within == 3)
        m_curve.push_back(CurvePoint { tick.time, m_engine.balance(), m_engine.equity() });
    if (finished())
        m_engine.endTest();
}

void ReplaySession::stepBar()
{
    do
        stepTick();
    while (!finished() && m_tickIndex % 4 != 0);
}

ChartMath::ReplayPoint ReplaySession::point() const
{
    ChartMath::ReplayPoint point;
    point.replayed = m_tickIndex / 4;
    if (m_tickIndex % 4 != 0)
        point.forming = m_forming;
    return point;
}
