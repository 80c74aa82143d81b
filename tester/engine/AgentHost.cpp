// SPDX-License-Identifier: MIT
#include "engine/AgentHost.h"

#include "data/TextFormat.h"
#include "engine/PlainWords.h"

#include "protocol/CommandReader.h"
#include "protocol/TerminalMessages.h"

#include <type_traits>
#include <variant>

namespace korvel::tester {

namespace AgentHost {
namespace {

// An order as the agent is told it; without a symbol of its own, it is the market's.
agent::Order agentOrder(const Order &order, double profit, bool withTimes, std::int64_t timeShift)
{
    agent::Order out;
    out.ticket = order.id;
    out.type = order.type;
    out.lots = order.lots;
    out.openPrice = order.price;
    out.stopLoss = order.sl;
    out.takeProfit = order.tp;
    if (withTimes)
        out.openTime = TextFormat::dateTime(order.openTime + timeShift);
    out.profit = profit;
    out.swap = order.swap;
    out.commission = order.commission;
    return out;
}

using agent::TradeRequest;

// Where a closed trade's history entry says it came from.
const char *closeReason(const protocol::Command &command)
{
    const bool group = std::holds_alternative<protocol::GroupClose>(command)
        || std::holds_alternative<protocol::GroupPendingClose>(command);
    return group ? "group close" : "by the panel";
}

LineKind lineKind(protocol::Line line)
{
    return static_cast<LineKind>(line); // TP, SL, PD in both
}

// One trade request of the agent, carried out by the engine's terminal operation.
TesterEngine::Operation carryOut(TesterEngine &engine, const TradeRequest &request, const char *reason)
{
    switch (request.kind) {
    case TradeRequest::Kind::Open:
        return engine.sendOrder(request.type, request.lots, request.price, request.takeProfit, request.stopLoss);
    case TradeRequest::Kind::Close: return engine.closeOrder(request.ticket, reason);
    case TradeRequest::Kind::Delete: return engine.deleteOrder(request.ticket, reason);
    case TradeRequest::Kind::Modify: return engine.modifyOrder(request.ticket, request.takeProfit, request.stopLoss);
    case TradeRequest::Kind::DrawLine: engine.drawLine(lineKind(request.line), request.price); return {};
    case TradeRequest::Kind::RemoveLine: engine.removeLine(lineKind(request.line)); return {};
    }
    return {};
}

void passOnJournal(TesterEngine &engine, agent::TerminalAgent &terminal, std::size_t from)
{
    engine.journalLines(terminal.takeJournal(), from);
}

// Carries out the agent's requests for the command `text` one after the other, tells the agent
// how each went and shows a failed one to the trader. True when all were done.
bool carryOutAll(TesterEngine &engine, agent::TerminalAgent &terminal, const std::vector<TradeRequest> &requests,
    const protocol::Command &command, const std::string &text)
{
    bool done = true;
    for (const TradeRequest &request : requests) {
        const std::size_t before = engine.journalLength();
        const TesterEngine::Operation operation = carryOut(engine, request, closeReason(command));
        terminal.requestDone(request, operation.done(), operation.error, operation.ticket);
        passOnJournal(engine, terminal, before);
        if (operation.done())
            continue;
        done = false;
        const std::string reason = operation.reason.empty() ? agent::tradeErrorText(operation.error) : operation.reason;
        engine.notify(
            Notice::Refusal, operation.plainWords.empty() ? PlainWords::refusal(text, reason) : operation.plainWords);
    }
    return done;
}

} // namespace

MessageResult execute(TesterEngine &engine, const protocol::Command &command, std::string_view asSent)
{
    const std::string text = asSent.empty() ? protocol::encode(command) : std::string(asSent);
    const bool orderList = std::holds_alternative<protocol::FetchOrderList>(command);
    agent::TerminalAgent &terminal = toldAgent(engine, orderList);
    agent::TerminalAgent::Outcome outcome = terminal.handleCommand(command, text);
    if (outcome.reply)
        return { true, std::move(outcome.reply) };
    if (outcome.refusal) {
        // The engine writes the same line the agent did, and shows it to the trader.
        terminal.takeJournal();
        engine.refuseCommand(text, *outcome.refusal);
        return {};
    }
    if (std::holds_alternative<protocol::SetSpeed>(command)
        || std::holds_alternative<protocol::ResetTradePanel>(command)) {
        // The replay plays at the agent's speed; the journal names it by the knob's position.
        terminal.takeJournal();
        return { engine.setSpeed(terminal.speed(), text).accepted, {} };
    }
    passOnJournal(engine, terminal, engine.journalLength());
    const bool done = carryOutAll(engine, terminal, outcome.requests, command, text);
    if (std::holds_alternative<protocol::LineCommand>(command))
        engine.tradeInfoDueNow();
    return { done, {} };
}

MessageResult handleMessage(TesterEngine &engine, std::string_view message)
{
    const protocol::CommandRead read = protocol::readCommand(message);
    if (!read.command) {
        engine.refuseCommand(message, read.error);
        return {};
    }
    return execute(engine, *read.command, message);
}

agent::TerminalAgent &toldAgent(const TesterEngine &engine, bool withTimes, std::optional<std::int64_t> timeShift)
{
    HostedAgent &hosted = engine.hostedAgent();
    agent::TerminalAgent &terminal = hosted.agent;
    const std::int64_t shift = timeShift.value_or(hosted.timeShift);
    const SymbolSpec &symbol = engine.symbol();
    terminal.setMarket(
        { symbol.name, symbol.digits, engine.bid(), engine.ask(), TextFormat::dateTime(engine.time() + shift) });
    const double equity = engine.equity();
    terminal.setAccount({ engine.balance(), equity, engine.margin(), equity - engine.margin() });
    // The engine's history only grows; a shorter one is another engine's, and another shift
    // other times: told afresh.
    const std::vector<ClosedOrder> &history = engine.history();
    if (history.size() < hosted.closedTold || shift != hosted.timeShift) {
        terminal.setOrders({}, {}); // before the open orders are told, or it empties them too
        hosted.closedTold = 0;
        hosted.timeShift = shift;
    }
    terminal.clearOpenOrders();
    for (const Order &order : engine.openOrders())
        terminal.addOpenOrder(agentOrder(order, engine.profitOf(order), withTimes, shift));
    for (; hosted.closedTold < history.size(); ++hosted.closedTold) {
        const ClosedOrder &closed = history[hosted.closedTold];
        terminal.addClosedOrder({ agentOrder(closed.order, closed.profit, true, shift), closed.closePrice,
            TextFormat::dateTime(closed.closeTime + shift) });
    }
    for (const LineKind kind : { LineKind::TakeProfit, LineKind::StopLoss, LineKind::PendingOpen }) {
        const TesterEngine::LineState line = engine.line(kind);
        terminal.setLine(static_cast<protocol::Line>(kind), { line.shown, line.price });
    }
    return terminal;
}

std::string tradeInformation(const TesterEngine &engine, std::int64_t timeShift)
{
    return toldAgent(engine, false, timeShift).tradeInformation();
}

std::string orderList(const TesterEngine &engine, std::int64_t timeShift)
{
    return toldAgent(engine, true, timeShift).orderList();
}

std::string startStatus()
{
    return agent::TerminalAgent::startStatus();
}

} // namespace AgentHost

} // namespace korvel::tester
