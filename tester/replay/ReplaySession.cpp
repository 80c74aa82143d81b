// SPDX-License-Identifier: MIT
#include "replay/ReplaySession.h"

#include "data/DateTimeText.h"

#include <algorithm>
#include <cmath>

namespace korvel::tester {

// Plays bars or recorded ticks into the engine one at a time, building the forming candle and a
// curve point per closed bar. The position is a count of played ticks plus the current bar's tick
// range, which standBefore sets and stepTick moves on. The bars and ticks must be in place before
// the total and the period are worked out from them.
ReplaySession::ReplaySession(std::shared_ptr<const std::vector<Bar>> bars, const SymbolSpec &symbol,
    const AccountSettings &account, std::size_t historyBars, std::shared_ptr<const ReplayTicks> ticks)
    : m_bars(std::move(bars))
    , m_ticks(std::move(ticks))
    , m_totalTicks(layout().firstOf(m_bars->size()))
    , m_period(barPeriod(*m_bars))
    , m_symbol(symbol)
    , m_account(account)
    , m_engine(symbol, account)
    , m_scale(std::pow(10.0, symbol.digits))
{
    // Leaves at least one bar to play: 300 history bars asked of 200 become 199.
    m_historyBars = std::min(historyBars, m_bars->empty() ? 0 : m_bars->size() - 1);
    standBefore(m_historyBars);
    m_curve.reserve(m_bars->size());
    stepTick(); // the first price is known before the run starts
}

void ReplaySession::standBefore(std::size_t bar)
{
    m_bar = bar;
    m_tickIndex = m_barFirst = layout().firstOf(bar);
    // Past the last bar the range is empty.
    m_barEnd = bar < m_bars->size() ? layout().firstOf(bar + 1) : m_barFirst;
}

Tick ReplaySession::nextTick(bool opensBar)
{
    if (m_ticks) {
        const QuoteTick &quote = (*m_ticks->series)[m_ticks->first + m_tickIndex];
        // Rounded as the bars of the bids are, so the forming candle ends as its bar.
        return Tick { DateTimeText::floorDivide(quote.timeMs, 1000), roundToScale(quote.bid, m_scale), true,
            roundToScale(quote.ask, m_scale) };
    }
    // The bar's ticks are made once, at its open, and the later calls index into them, so a bar
    // has to be entered at its first tick.
    if (opensBar)
        barTicks((*m_bars)[m_bar], m_period, m_barTicks);
    return m_barTicks[m_tickIndex - m_barFirst];
}

void ReplaySession::stepTick()
{
    if (finished()) {
        m_engine.endTest();
        m_dates.reveal();
        return;
    }
    const bool opensBar = m_tickIndex == m_barFirst;
    const Tick tick = nextTick(opensBar);
    m_engine.onTick(tick);
    if (opensBar) {
        m_forming = (*m_bars)[m_bar];
        // Starting from the first bid keeps the bar's final high, low and close from showing
        // before they are played.
        m_forming.open = m_forming.high = m_forming.low = m_forming.close = tick.bid;
        m_forming.volume = 0;
    } else {
        m_forming.high = std::max(m_forming.high, tick.bid);
        m_forming.low = std::min(m_forming.low, tick.bid);
        m_forming.close = tick.bid;
    }
    if (m_ticks)
        ++m_forming.volume; // a tick file's bars count their ticks
    ++m_tickIndex;
    // With four ticks a bar, bar 2 spans ticks 8 to 11; at 12 it closes and bar 3 takes over with
    // 12 to 16 as its bounds.
    if (m_tickIndex == m_barEnd) {
        // Taken after the engine has handled the closing tick, so its effects are in the figures.
        m_curve.push_back(CurvePoint { tick.time, m_engine.balance(), m_engine.equity() });
        ++m_bar;
        m_barFirst = m_barEnd;
        if (m_bar < m_bars->size())
            m_barEnd = layout().firstOf(m_bar + 1);
    }
    if (finished()) {
        m_engine.endTest();
        m_dates.reveal(); // the session has ended: nothing is left to hide
    }
}

void ReplaySession::stepBar()
{
    // Steps before testing, so a call at a bar boundary plays the whole next bar, while one in
    // mid-bar only finishes it: from 9 to 12, then from 12 to 16.
    do
        stepTick();
    while (!finished() && m_tickIndex != m_barFirst);
}

ChartMath::ReplayPoint ReplaySession::point() const
{
    ChartMath::ReplayPoint point;
    point.replayed = m_bar;
    // At a boundary the last candle already counts among the replayed bars.
    if (m_tickIndex != m_barFirst)
        point.forming = m_forming;
    return point;
}

} // namespace korvel::tester
