// SPDX-License-Identifier: MIT
// The replaying side of ReplaySession: the trader's inputs are logged as they are applied,
// and a replay plays the log again from the first tick on a fresh engine.
#include "replay/ReplaySession.h"

#include "protocol/CommandReader.h"

#include <algorithm>
#include <variant>

namespace korvel::tester {

namespace {

constexpr const char *lineHideMessages[] = { "SetTP_Line,Hide", "SetSL_Line,Hide", "SetPD_Line,Hide" };
constexpr const char *lineNames[] = { "TP", "SL", "PD" };

// Fetch requests change nothing and are not logged; everything else is, refusals included
// (for their journal lines).
bool isFetch(std::string_view message)
{
    const protocol::CommandRead read = protocol::readCommand(message);
    return read.command
        && (std::holds_alternative<protocol::FetchTradeInfo>(*read.command)
            || std::holds_alternative<protocol::FetchOrderList>(*read.command));
}

} // namespace

void ReplaySession::record(LoggedCommand command)
{
    if (m_recorder)
        m_recorder->recordCommand(command);
    m_log.append(std::move(command));
}

MessageResult ReplaySession::handleMessage(std::string_view message)
{
    if (!isFetch(message))
        record({ m_tickIndex, LoggedCommand::Source::Panel, std::string(message) });
    MessageResult result = AgentHost::handleMessage(m_engine, message);
    m_trades.noteStops(m_engine.openOrders());
    return result;
}

TraderTools ReplaySession::tools() const
{
    TraderTools tools;
    for (int i = 0; i < 3; ++i)
        tools.lines[i] = m_engine.line(static_cast<LineKind>(i));
    tools.speed = m_engine.speed();
    return tools;
}

std::string ReplaySession::restoreTools(const TraderTools &tools)
{
    std::string restored;
    for (int i = 0; i < 3; ++i) {
        const auto kind = static_cast<LineKind>(i);
        const TesterEngine::LineState &wanted = tools.lines[i];
        const TesterEngine::LineState now = m_engine.line(kind);
        if (wanted.shown == now.shown && (!wanted.shown || wanted.price == now.price))
            continue;
        if (wanted.shown) {
            record({ m_tickIndex, LoggedCommand::Source::Line,
                CommandLog::lineText(kind, wanted.price, m_symbol.digits) });
            m_engine.moveLine(kind, wanted.price, true);
        } else {
            handleMessage(lineHideMessages[i]);
        }
        restored += (restored.empty() ? "" : ", ") + std::string(lineNames[i]);
    }
    // The speed is the panel's knob as it stands now, not as it stood back then.
    if (m_engine.speed() != tools.speed)
        handleMessage("Speed," + std::to_string(tools.speed));
    return restored;
}

bool ReplaySession::moveLine(LineKind line, double price, bool quiet)
{
    const bool moved = m_engine.moveLine(line, price, quiet);
    m_trades.noteStops(m_engine.openOrders());
    // Each step of a drag is quiet; the release says where the line ended, which is all a
    // replay needs. A refused move is logged too, for its journal line.
    // A moved line is logged at the price it took (snapped to the symbol's point), so the
    // replay sets exactly that price.
    if (!quiet || !moved) {
        const double logged = moved ? m_engine.line(line).price : price;
        record({ m_tickIndex, LoggedCommand::Source::Line, CommandLog::lineText(line, logged, m_symbol.digits) });
    }
    return moved;
}

std::vector<std::string> ReplaySession::replay(CommandLog log, std::size_t tick, bool atTick)
{
    tick = std::clamp(tick, layout().firstOf(m_historyBars) + 1, totalTicks());
    log.truncate(tick, atTick);
    // The trades as they stood, for the notes of those the replay does not reach again.
    const std::vector<Order> openBefore = m_engine.openOrders();
    const std::vector<ClosedOrder> historyBefore = m_engine.history();
    m_trades.forgetStops();
    m_engine = TesterEngine(m_symbol, m_account);
    standBefore(m_historyBars);
    m_curve.clear();
    m_forming = Bar {};
    stepTick(); // the first price, as at the start
    const std::vector<LoggedCommand> &commands = log.commands();
    std::size_t next = 0;
    while (true) {
        for (; next < commands.size() && commands[next].tick <= m_tickIndex; ++next) {
            CommandLog::apply(m_engine, commands[next]);
            m_trades.noteStops(m_engine.openOrders());
        }
        if (m_tickIndex >= tick || finished())
            break;
        stepTick();
    }
    m_log = std::move(log);
    m_trades.afterReplay(openBefore, historyBefore, m_engine);
    ++m_generation;
    if (m_recorder)
        m_recorder->recordReplay(m_log, m_tickIndex);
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

} // namespace korvel::tester
