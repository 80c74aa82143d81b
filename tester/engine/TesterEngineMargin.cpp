// SPDX-License-Identifier: MIT
// The engine's price path between two ticks, and the broker's margin rules: a margin call
// warns, a stop-out closes the most losing position first until the margin level is above
// the stop-out level again.
#include "data/TextFormat.h"
#include "engine/PlainWords.h"
#include "engine/TesterEngine.h"

#include <cmath>

namespace korvel::tester {

void TesterEngine::setBid(double bid)
{
    m_bid = bid;
    m_ask = normalize(bid + m_symbol.spreadPoints * point());
}

double TesterEngine::marginLevel() const
{
    return m_margin > 0 ? equity() / m_margin * 100.0 : 0.0;
}

double TesterEngine::equityAtBid(double bid) const
{
    const double ask = normalize(bid + m_symbol.spreadPoints * point());
    return m_balance + m_openCosts + toAccount(bid * m_buyVolume - m_buyCost, bid)
        + toAccount(m_sellCost - ask * m_sellVolume, ask);
}

std::optional<double> TesterEngine::nextLevelOnTheWay(double from, double to) const
{
    // Every trigger in bid terms: buy-side triggers and sell exits watch the ask.
    return levels().nextOnTheWay(from, to);
}

std::optional<double> TesterEngine::marginLevelOnTheWay(double from, double to, double percent) const
{
    if (m_margin <= 0)
        return std::nullopt;
    const double limit = percent / 100.0 * m_margin;
    if (equityAtBid(to) > limit)
        return std::nullopt;
    if (equityAtBid(from) <= limit)
        return from;
    // The first price on the point grid, walking from `from`, at which the level is reached.
    const double points = std::abs(to - from) / point();
    if (!(points < 1e15))
        return to; // no path to walk: closed where the price is, as after a gap
    const double step = point() * (to > from ? 1 : -1);
    long long good = 0;
    auto bad = std::llround(points);
    while (bad - good > 1) {
        const long long middle = good + (bad - good) / 2;
        if (equityAtBid(normalize(from + static_cast<double>(middle) * step)) <= limit)
            bad = middle;
        else
            good = middle;
    }
    return normalize(from + static_cast<double>(bad) * step);
}

void TesterEngine::sweepTo(double bid)
{
    double from = m_bid;
    for (int guard = 0; guard < 100000 && from != bid; ++guard) {
        const std::optional<double> level = nextLevelOnTheWay(from, bid);
        const double end = level.value_or(bid);
        // The margin call is told where its level was crossed, before any stop-out.
        if (const auto call
            = m_marginCallArmed ? marginLevelOnTheWay(from, end, m_settings.marginCallLevel) : std::nullopt) {
            setBid(*call);
            warnMarginCall();
            from = *call;
            continue;
        }
        const auto stopOut
            = m_settings.stopOutLevel > 0 ? marginLevelOnTheWay(from, end, m_settings.stopOutLevel) : std::nullopt;
        if (stopOut) {
            setBid(*stopOut);
            enforceMargin(false);
            if (*stopOut == from && m_margin > 0)
                break; // nothing more to close here
            from = *stopOut;
            continue;
        }
        if (!level)
            break;
        setBid(*level);
        runTriggers(false);
        enforceMargin(false);
        from = *level;
    }
}

void TesterEngine::warnMarginCall()
{
    if (m_margin <= 0 || !m_marginCallArmed)
        return;
    const double level = marginLevel();
    if (level > m_settings.marginCallLevel)
        return;
    journal("margin call: margin level " + TextFormat::fixed(level, 2) + " % at or below "
        + TextFormat::fixed(m_settings.marginCallLevel, 0) + " %");
    notify(Notice::Warning,
        "Margin call: margin level " + TextFormat::fixed(level, 2) + " %. "
            + (m_settings.stopOutLevel > 0 ? "Positions are closed at " + TextFormat::fixed(m_settings.stopOutLevel, 0)
                        + " %, the most losing first"
                                           : std::string("The stop-out is off")));
    m_marginCallArmed = false;
}

void TesterEngine::stopOut(double level)
{
    // One move can cross both levels: the trader is warned first, as the price passed the
    // margin-call level on its way to the stop-out.
    warnMarginCall();
    journal("stop out: margin level " + TextFormat::fixed(level, 2) + " % at or below the stop-out level of "
        + TextFormat::fixed(m_settings.stopOutLevel, 0) + " %");
    constexpr int listed = 3; // fills named in the notice, which is for the eye
    std::string fills;
    int closed = 0;
    const double before = m_balance;
    while (m_margin > 0 && marginLevel() <= m_settings.stopOutLevel) {
        std::size_t worst = m_orders.size();
        for (std::size_t i = 0; i < m_orders.size(); ++i)
            if (!isPending(m_orders[i].type)
                && (worst == m_orders.size() || resultOf(m_orders[i]) < resultOf(m_orders[worst])))
                worst = i;
        if (worst == m_orders.size())
            break;
        const Order &order = m_orders[worst];
        const bool buy = order.type == OrderType::Buy;
        // The fill is where the market stood when the level was reached; the quote is the
        // tick's, which the chart shows (the same price after a gap).
        if (++closed <= listed) {
            if (!fills.empty())
                fills += "; ";
            fills += '#';
            fills += std::to_string(order.id);
            fills += " closed at " + price(buy ? m_bid : m_ask) + ", quote " + price(buy ? m_tickBid : m_tickAsk);
        }
        closeOrderAt(worst, buy ? m_bid : m_ask, "stop out");
    }
    if (closed > listed)
        fills += "; " + std::to_string(closed - listed) + " more";
    notify(Notice::Warning,
        "Stop out at margin level " + TextFormat::fixed(level, 2) + " %: " + fills + " (" + std::to_string(closed)
            + (closed == 1 ? " position" : " positions") + ", the most losing first, "
            + PlainWords::money(m_balance - before) + ")");
}

void TesterEngine::enforceMargin(bool gap)
{
    if (m_margin > 0) {
        if (const double level = marginLevel(); m_settings.stopOutLevel > 0 && level <= m_settings.stopOutLevel)
            stopOut(level);
        else
            warnMarginCall();
    }
    // Warned again only once the level has recovered above the margin-call level (or no
    // position is left), not on every tick it stays below, nor right after a stop-out.
    if (m_margin <= 0 || marginLevel() > m_settings.marginCallLevel)
        m_marginCallArmed = true;
    if (m_balance < 0 && gap)
        m_negativeThroughGap = true;
}

} // namespace korvel::tester
