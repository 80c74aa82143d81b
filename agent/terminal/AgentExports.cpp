// SPDX-License-Identifier: MIT
// The Agent functions of the terminal DLL over one session per process.
#include "agent/terminal/AgentExports.h"

#include "agent/terminal/AgentSession.h"
#include "agent/terminal/Utf16.h"
#include "agent/terminal/korvel_terminal.h"

#include <chrono>
#include <mutex>
#include <thread>

using namespace terminal;

namespace {

std::mutex g_mutex;
PortFactory g_factory;
std::unique_ptr<AgentSession> g_session;

// One session for every call; a call before AgentOpen works on a session without a port.
class NoPort : public MessagePort
{
public:
    bool listening() const override { return false; }
    std::optional<Received> take(int) override { return std::nullopt; }
    void send(int, std::string_view) override { }
};

AgentSession &session()
{
    if (!g_session)
        g_session = std::make_unique<AgentSession>(std::make_unique<NoPort>());
    return *g_session;
}

std::string utf8(const korvel_utf16 *text)
{
    return toUtf8(viewOf(text));
}

agent::Order orderOf(int ticket, int type, double lots, double openPrice, double stopLoss, double takeProfit,
    const korvel_utf16 *openTime, double profit)
{
    agent::Order order;
    order.ticket = ticket;
    order.type = agent::OrderType(type);
    order.lots = lots;
    order.openPrice = openPrice;
    order.stopLoss = stopLoss;
    order.takeProfit = takeProfit;
    order.openTime = utf8(openTime);
    order.profit = profit;
    return order;
}

bool isOrderType(int type)
{
    return type >= 0 && type <= 5;
}

constexpr const char16_t *LineNames[] = { u"KorvelTP", u"KorvelSL", u"KorvelPD" };

} // namespace

namespace terminal {
void setPortFactory(PortFactory factory)
{
    const std::lock_guard lock(g_mutex);
    g_factory = std::move(factory);
}
} // namespace terminal

extern "C" {

int KORVEL_STDCALL AgentOpen(int ownId, int panelId)
{
    const std::lock_guard lock(g_mutex);
    g_session.reset();
    std::unique_ptr<MessagePort> port = g_factory ? g_factory(ownId, panelId) : nullptr;
    g_session = std::make_unique<AgentSession>(port ? std::move(port) : std::make_unique<NoPort>());
    if (!g_session->listening()) {
        g_session->note("cannot open the agent's endpoint " + std::to_string(ownId)
            + ": another program holds this ID (is a second terminal running the agent?); choose another ID in "
              "the inputs, and the same as \"MT4 Server ID\" in the panel's connection window");
        return 0;
    }
    g_session->announceStart();
    return 1;
}

void KORVEL_STDCALL AgentClose(void)
{
    const std::lock_guard lock(g_mutex);
    g_session.reset();
}

void KORVEL_STDCALL AgentSetMarket(
    const korvel_utf16 *symbol, int digits, double bid, double ask, const korvel_utf16 *time)
{
    const std::lock_guard lock(g_mutex);
    session().agent().setMarket({ utf8(symbol), digits, bid, ask, utf8(time) });
}

void KORVEL_STDCALL AgentSetAccount(double balance, double equity, double margin, double freeMargin)
{
    const std::lock_guard lock(g_mutex);
    session().agent().setAccount({ balance, equity, margin, freeMargin });
}

void KORVEL_STDCALL AgentClearOrders(void)
{
    const std::lock_guard lock(g_mutex);
    session().clearOrders();
}

void KORVEL_STDCALL AgentAddOrder(int ticket, int type, double lots, double openPrice, double stopLoss,
    double takeProfit, const korvel_utf16 *openTime, double profit, const korvel_utf16 *symbol)
{
    if (!isOrderType(type))
        return;
    const std::lock_guard lock(g_mutex);
    agent::Order order = orderOf(ticket, type, lots, openPrice, stopLoss, takeProfit, openTime, profit);
    order.symbol = utf8(symbol);
    session().addOrder(order);
}

void KORVEL_STDCALL AgentAddClosedOrder(int ticket, int type, double lots, double openPrice, double stopLoss,
    double takeProfit, const korvel_utf16 *openTime, double profit, double closePrice, const korvel_utf16 *closeTime)
{
    if (!isOrderType(type))
        return;
    const std::lock_guard lock(g_mutex);
    session().addClosedOrder({ orderOf(ticket, type, lots, openPrice, stopLoss, takeProfit, openTime, profit),
        closePrice, utf8(closeTime) });
}

void KORVEL_STDCALL AgentSetLine(int line, int drawn, double price)
{
    if (line < 0 || line > 2)
        return;
    const std::lock_guard lock(g_mutex);
    session().agent().setLine(protocol::Line(line), { drawn != 0, price });
}

int KORVEL_STDCALL AgentLineName(int line, korvel_utf16 *buffer, int capacity)
{
    if (line < 0 || line > 2)
        return copyOut(u"", buffer, capacity);
    return copyOut(LineNames[line], buffer, capacity);
}

int KORVEL_STDCALL AgentPoll(void)
{
    const std::lock_guard lock(g_mutex);
    return session().poll();
}

int KORVEL_STDCALL AgentNextRequest(double *values, int count)
{
    const std::lock_guard lock(g_mutex);
    if (!values || count < AGENT_REQUEST_VALUES)
        return 0;
    const auto request = session().nextRequest();
    if (!request)
        return 0;
    values[0] = double(request->kind);
    values[1] = double(request->type);
    values[2] = double(request->ticket);
    values[3] = request->lots;
    values[4] = request->price;
    values[5] = request->stopLoss;
    values[6] = request->takeProfit;
    values[7] = double(request->line);
    return int(request->kind);
}

void KORVEL_STDCALL AgentRequestDone(int ok, int error, int ticket)
{
    const std::lock_guard lock(g_mutex);
    session().requestDone(ok != 0, error, ticket);
}

void KORVEL_STDCALL AgentAnswer(void)
{
    const std::lock_guard lock(g_mutex);
    session().answer();
}

int KORVEL_STDCALL AgentJournal(korvel_utf16 *buffer, int capacity)
{
    const std::lock_guard lock(g_mutex);
    const auto line = session().nextJournalLine();
    if (!line)
        return -1;
    return copyOut(toUtf16(*line), buffer, capacity);
}

int KORVEL_STDCALL AgentPauseMilliseconds(void)
{
    const std::lock_guard lock(g_mutex);
    return session().agent().pauseMilliseconds();
}

void KORVEL_STDCALL AgentPause(void)
{
    const int pause = AgentPauseMilliseconds();
    if (pause > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

} // extern "C"
