// SPDX-License-Identifier: MIT
// The replaying side of ReplaySession: the trader's inputs are logged as they are applied,
// and a replay plays the log again from the first tick on a fresh engine.
#include "ReplaySession.h"

#include <algorithm>

MessageResult ReplaySession::handleMessage(std::string_view message)
{
    MessageResult result = AgentHost::handleMessage(m_engine, message);
    if (!result.reply) // a fetch request answered: nothing changed
        m_log.append({ m_tickIndex, LoggedCommand::Source::Panel, std::string(message) });
    return result;
}

bool ReplaySession::moveLine(LineKind line, double price, bool quiet)
{
    const bool moved = m_engine.moveLine(line, price, quiet);
    // Each step of a drag is quiet; the release says where the line ended, which is all a
    // replay needs. A refused move is logged too, for its journal line.
    // A moved line is logged at the price it took (snapped to the symbol's point), so the
    // replay sets exactly that price.
    if (!quiet || !moved) {
        const double logged = moved ? m_engine.line(line).price : price;
        m_log.append({ m_tickIndex, LoggedCommand::Source::Line, CommandLog::lineText(line, logged, m_symbol.digits) });
    }
    return moved;
}

std::vector<std::string> ReplaySession::replay(CommandLog log, std::size_t tick, bool atTick)
{
    tick = std::clamp(tick, m_historyBars * 4 + 1, totalTicks());
    log.truncate(tick, atTick);
    m_engine = TesterEngine(m_symbol, m_account);
    m_tickIndex = m_historyBars * 4;
    m_curve.clear();
    m_forming = Bar {};
    stepTick(); // the first price, as at the start
    const std::vector<LoggedCommand> &commands = log.commands();
    std::size_t next = 0;
    while (true) {
        for (; next < commands.size() && commands[next].tick <= m_tickIndex; ++next)
            CommandLog::apply(m_engine, commands[next]);
        if (m_tickIndex >= tick || finished())
            break;
        stepTick();
    }
    m_log = std::move(log);
    ++m_generation;
    // The replay's refusals, margin calls and stop-outs are history by now (the journal
    // keeps them); only the end of the data, when the replay reached it, still holds.
    for (Notice &notice : m_engine.takeNotices())
        if (notice.kind == Notice::EndOfData)
            m_engine.notify(notice.kind, std::move(notice.text));
    return m_engine.takeJournal();
}

std::optional<std::size_t> ReplaySession::barAtTime(std::int64_t time) const
{
    const auto after = std::upper_bound(
        m_bars->begin(), m_bars->end(), time, [](std::int64_t t, const Bar &bar) { return t < bar.time; });
    if (after == m_bars->begin())
        return std::nullopt;
    return static_cast<std::size_t>(after - m_bars->begin() - 1);
}
