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

agent::TerminalAgent agentFor(const TesterEngine &engine, bool withTimes)
{
    agent::TerminalAgent terminal;
    const SymbolSpec &symbol = engine.symbol();
    terminal.setMarket({ symbol.name, symbol.digits, engine.bid(), engine.ask(), TextFormat::dateTime(engine.time()) });
    const double equity = engine.equity();
    terminal.setAccount({ engine.balance(), equity, engine.margin(), equity - engine.margin() });
    std::vector<agent::Order> open;
    open.reserve(engine.openOrders().size());
    for (const Order &order : engine.openOrders())
        open.push_back(agentOrder(order, engine.profitOf(order), symbol.name, withTimes));
    std::vector<agent::ClosedOrder> history;
    history.reserve(engine.history().size());
    for (const ClosedOrder &closed : engine.history())
        history.push_back({ agentOrder(closed.order, closed.profit, symbol.name, withTimes), closed.closePrice,
            withTimes ? TextFormat::dateTime(closed.closeTime) : std::string() });
    terminal.setOrders(std::move(open), std::move(history));
    for (const LineKind kind : { LineKind::TakeProfit, LineKind::StopLoss, LineKind::PendingOpen }) {
        const TesterEngine::LineState line = engine.line(kind);
        terminal.setLine(static_cast<protocol::Line>(kind), { line.shown, line.price });
    }
    return terminal;
}

std::string tradeInformation(const TesterEngine &engine)
{
    return agentFor(engine, false).tradeInformation();
}

std::string orderList(const TesterEngine &engine)
{
    return agentFor(engine).orderList();
}

std::string startStatus()
{
    return agent::TerminalAgent::startStatus();
}

} // namespace AgentHost
