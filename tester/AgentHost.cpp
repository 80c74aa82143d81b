// SPDX-License-Identifier: MIT
#include "AgentHost.h"

#include "TextFormat.h"

#include "protocol/CommandReader.h"
#include "protocol/TerminalMessages.h"

#include <type_traits>
#include <variant>

namespace AgentHost {
namespace {

agent::Order agentOrder(const Order &order, double profit, const std::string &symbol, bool withTimes)
{
    agent::Order out;
    out.ticket = order.id;
    out.type = order.type;
    out.lots = order.lots;
    out.openPrice = order.price;
    out.stopLoss = order.sl;
    out.takeProfit = order.tp;
    if (withTimes)
        out.openTime = TextFormat::dateTime(order.openTime);
    out.profit = profit;
    out.symbol = symbol;
    out.swap = order.swap;
    out.commission = order.commission;
    return out;
}

} // namespace

MessageResult execute(TesterEngine &engine, const protocol::Command &command, std::string_view asSent)
{
    return std::visit(
        [&](const auto &c) -> MessageResult {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, protocol::FetchTradeInfo>)
                return { true, Reply { protocol::TradeInfoSlot, tradeInformation(engine) } };
            else if constexpr (std::is_same_v<T, protocol::FetchOrderList>)
                return { true, Reply { protocol::OrderListSlot, orderList(engine) } };
            else if constexpr (std::is_same_v<T, protocol::MarketOrder>)
                return { engine.marketOrder(c, asSent).accepted, {} };
            else if constexpr (std::is_same_v<T, protocol::PendingOrder>)
                return { engine.pendingOrder(c, asSent).accepted, {} };
            else if constexpr (std::is_same_v<T, protocol::CloseOrder>)
                return { engine.closeOrder(c, asSent).accepted, {} };
            else if constexpr (std::is_same_v<T, protocol::ModifyOrder>)
                return { engine.modifyOrder(c, asSent).accepted, {} };
            else if constexpr (std::is_same_v<T, protocol::GroupClose>)
                return { engine.groupClose(c).accepted, {} };
            else if constexpr (std::is_same_v<T, protocol::GroupPendingClose>)
                return { engine.groupPendingClose(c).accepted, {} };
            else if constexpr (std::is_same_v<T, protocol::LineCommand>)
                return { engine.lineCommand(c, asSent).accepted, {} };
            else
                return { engine.setSpeed(c.speed, asSent).accepted, {} }; // Speed, ResetTradePanel
        },
        command);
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

agent::TerminalAgent &toldAgent(const TesterEngine &engine, bool withTimes)
{
    HostedAgent &hosted = engine.hostedAgent();
    agent::TerminalAgent &terminal = hosted.agent;
    const SymbolSpec &symbol = engine.symbol();
    terminal.setMarket({ symbol.name, symbol.digits, engine.bid(), engine.ask(), TextFormat::dateTime(engine.time()) });
    const double equity = engine.equity();
    terminal.setAccount({ engine.balance(), equity, engine.margin(), equity - engine.margin() });
    // An order without a symbol of its own is the market's: no name to copy per order.
    terminal.clearOpenOrders();
    for (const Order &order : engine.openOrders())
        terminal.addOpenOrder(agentOrder(order, engine.profitOf(order), {}, withTimes));
    // The engine's history only grows; a shorter one is another engine's, told afresh.
    const std::vector<ClosedOrder> &history = engine.history();
    if (history.size() < hosted.closedTold) {
        terminal.setOrders({}, {});
        hosted.closedTold = 0;
    }
    for (; hosted.closedTold < history.size(); ++hosted.closedTold) {
        const ClosedOrder &closed = history[hosted.closedTold];
        terminal.addClosedOrder({ agentOrder(closed.order, closed.profit, {}, true), closed.closePrice,
            TextFormat::dateTime(closed.closeTime) });
    }
    for (const LineKind kind : { LineKind::TakeProfit, LineKind::StopLoss, LineKind::PendingOpen }) {
        const TesterEngine::LineState line = engine.line(kind);
        terminal.setLine(static_cast<protocol::Line>(kind), { line.shown, line.price });
    }
    return terminal;
}

std::string tradeInformation(const TesterEngine &engine)
{
    return toldAgent(engine, false).tradeInformation();
}

std::string orderList(const TesterEngine &engine)
{
    return toldAgent(engine).orderList();
}

std::string startStatus()
{
    return agent::TerminalAgent::startStatus();
}

} // namespace AgentHost
