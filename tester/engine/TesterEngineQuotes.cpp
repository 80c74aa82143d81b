// SPDX-License-Identifier: MIT
// The quotes of a tick: a tick file's own bid and ask, or for the generated ticks of bars
// the bid and the symbol's fixed spread; and the spread figures of the ticks played.
#include "engine/TesterEngine.h"

#include <algorithm>
#include <cmath>

namespace korvel::tester {

double TesterEngine::askOf(const Tick &tick) const
{
    return tick.ask != 0 ? normalize(tick.ask) : normalize(tick.bid + m_symbol.spreadPoints * point());
}

void TesterEngine::setQuote(double bid, double ask)
{
    m_bid = bid;
    m_ask = ask;
}

void TesterEngine::noteSpread()
{
    // Both quotes lie on the point grid: the spread is a whole number of points.
    m_spreadNow = std::round((m_tickAsk - m_tickBid) * m_scale);
    m_spreadSum += m_spreadNow;
    m_spreadWidest = m_spreadTicks == 0 ? m_spreadNow : std::max(m_spreadWidest, m_spreadNow);
    ++m_spreadTicks;
}

TesterEngine::SpreadFigures TesterEngine::spread() const
{
    if (m_spreadTicks == 0)
        return SpreadFigures {};
    return SpreadFigures { m_spreadNow, m_spreadSum / static_cast<double>(m_spreadTicks), m_spreadWidest };
}

} // namespace korvel::tester
