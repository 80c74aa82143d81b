// SPDX-License-Identifier: MIT
// The Agent functions only the MT5 Expert Advisor calls.
#include "agent/terminal/AgentExports.h"
#include "agent/terminal/AgentSession.h"
#include "agent/terminal/Mql5Rules.h"
#include "agent/terminal/Utf16.h"
#include "agent/terminal/korvel_terminal.h"

using namespace terminal;

namespace {

std::string utf8(const korvel_utf16 *text)
{
    return toUtf8(viewOf(text));
}

agent::Order orderOf(std::int64_t ticket, int type, double lots, double openPrice, double stopLoss, double takeProfit,
    const korvel_utf16 *openTime, const korvel_utf16 *symbol)
{
    agent::Order order = terminal::orderOf(ticket, type, lots, openPrice, stopLoss, takeProfit, openTime);
    order.symbol = utf8(symbol);
    return order;
}

} // namespace

extern "C" {

void KORVEL_STDCALL AgentSetAccountMode(int agent, int marginMode)
{
    withSession(agent, [&](AgentSession &session) { session.setNetting(mql5::netting(marginMode)); });
}

void KORVEL_STDCALL AgentSetSymbolTerms(
    int agent, double tickSize, double volumeMin, double volumeStep, double volumeMax)
{
    withSession(agent, [&](AgentSession &session) {
        session.setSymbolTerms({ tickSize, volumeMin, volumeStep, volumeMax });
    });
}

int KORVEL_STDCALL AgentFillingMode(int, int fillingFlags, int executionMode, int orderType)
{
    return mql5::fillingMode(fillingFlags, executionMode, orderType);
}

void KORVEL_STDCALL AgentAddDeal(int agent, int64_t position, int entry, int type, double volume, double price,
    const korvel_utf16 *time, double profit, double swap, double commission, double stopLoss, double takeProfit)
{
    const mql5::Deal deal { position, entry, type, volume, price, utf8(time), profit, swap, commission, stopLoss,
        takeProfit };
    withSession(agent, [&](AgentSession &session) { session.addDeal(deal); });
}

void KORVEL_STDCALL AgentAddPosition(int agent, int64_t ticket, int type, double lots, double openPrice,
    double stopLoss, double takeProfit, const korvel_utf16 *openTime, double profit, double swap,
    const korvel_utf16 *symbol)
{
    if (type != 0 && type != 1)
        return;
    agent::Order order = orderOf(ticket, type, lots, openPrice, stopLoss, takeProfit, openTime, symbol);
    order.profit = profit;
    order.swap = swap;
    withSession(agent, [&](AgentSession &session) { session.addPosition(std::move(order)); });
}

void KORVEL_STDCALL AgentAddPendingOrder(int agent, int64_t ticket, int type, double lots, double openPrice,
    double stopLoss, double takeProfit, const korvel_utf16 *openTime, const korvel_utf16 *symbol)
{
    if (type < 2 || type > 5)
        return;
    agent::Order order = orderOf(ticket, type, lots, openPrice, stopLoss, takeProfit, openTime, symbol);
    withSession(agent, [&](AgentSession &session) { session.addPendingOrder(std::move(order)); });
}

void KORVEL_STDCALL AgentTradeDone(int agent, int retcode, int lastError, int64_t ticket)
{
    const bool done = mql5::tradeDone(retcode);
    const int error = done ? 0 : mql5::tradeError(retcode, lastError);
    withSession(agent, [&](AgentSession &session) { session.requestDone(done, error, done ? ticket : 0); });
}

} // extern "C"
