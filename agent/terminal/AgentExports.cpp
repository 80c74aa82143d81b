// SPDX-License-Identifier: MIT
// The Agent functions of the terminal DLL: one session per open agent, by handle.
#include "agent/terminal/AgentExports.h"

#include "agent/terminal/AgentSession.h"
#include "agent/terminal/Utf16.h"
#include "agent/terminal/korvel_terminal.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

using namespace terminal;

namespace {

// A session without a port: the journal of refused opens, and where a call with a handle that
// is not open lands (it reads and sends nothing).
class NoPort : public MessagePort
{
public:
    bool listening() const override { return false; }
    std::optional<Received> take(int) override { return std::nullopt; }
    void send(int, std::string_view) override { }
};

struct OpenAgent
{
    int ownId = 0;
    std::unique_ptr<AgentSession> session;
};

// The agents of every chart of the terminal, by handle.
struct Agents
{
    std::mutex mutex;
    PortFactory factory;
    std::map<int, OpenAgent> open;
    AgentSession none { std::make_unique<NoPort>() };
    int lastHandle = 0;

    AgentSession &session(int handle)
    {
        const auto found = open.find(handle);
        return found == open.end() ? none : *found->second.session;
    }
    bool ownIdTaken(int ownId) const
    {
        return std::any_of(
            open.begin(), open.end(), [ownId](const auto &entry) { return entry.second.ownId == ownId; });
    }
    int newHandle()
    {
        do
            lastHandle = lastHandle == std::numeric_limits<int>::max() ? 1 : lastHandle + 1;
        while (open.count(lastHandle));
        return lastHandle;
    }
};

// Never destroyed: the DLL's unload runs the destructors of its statics under the loader lock,
// where stopping a link thread (waiting for it) deadlocks. An agent not closed is left to the
// process's end; its port keeps the DLL loaded meanwhile.
Agents &agents()
{
    static Agents &all = *new Agents;
    return all;
}

std::string utf8(const korvel_utf16 *text)
{
    return toUtf8(viewOf(text));
}

// The MQL4 exports' orders: profit, swap and commission apart, as OrderProfit(), OrderSwap()
// and OrderCommission() give them.
agent::Order orderWithResult(int ticket, int type, double lots, double openPrice, double stopLoss, double takeProfit,
    const korvel_utf16 *openTime, double profit, double swap, double commission)
{
    agent::Order order = terminal::orderOf(ticket, type, lots, openPrice, stopLoss, takeProfit, openTime);
    order.profit = profit;
    order.swap = swap;
    order.commission = commission;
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
    const std::lock_guard lock(agents().mutex);
    agents().factory = std::move(factory);
}

void withSession(int handle, const std::function<void(AgentSession &)> &f)
{
    const std::lock_guard lock(agents().mutex);
    f(agents().session(handle));
}

agent::Order orderOf(std::int64_t ticket, int type, double lots, double openPrice, double stopLoss, double takeProfit,
    const korvel_utf16 *openTime)
{
    agent::Order order;
    order.ticket = ticket;
    order.type = agent::OrderType(type);
    order.lots = lots;
    order.openPrice = openPrice;
    order.stopLoss = stopLoss;
    order.takeProfit = takeProfit;
    order.openTime = utf8(openTime);
    return order;
}
} // namespace terminal

extern "C" {

int KORVEL_STDCALL AgentOpen(int ownId, int panelId)
{
    Agents &all = agents();
    PortFactory factory;
    {
        const std::lock_guard lock(all.mutex);
        if (all.ownIdTaken(ownId)) {
            all.none.note("cannot open the agent's endpoint " + std::to_string(ownId)
                + ": another chart of this terminal runs the agent under this ID; give each chart its own "
                  "ID in the inputs, and the panel that trades it the same as \"MT4 Server ID\"");
            return 0;
        }
        factory = all.factory;
    }
    // The port's threads start and stop outside the lock, so other charts' calls go on.
    std::unique_ptr<MessagePort> port = factory ? factory(ownId, panelId) : nullptr;
    if (!port || !port->listening()) {
        port.reset();
        const std::lock_guard lock(all.mutex);
        all.none.note("cannot open the agent's endpoint " + std::to_string(ownId)
            + ": another program holds this ID (is a second terminal running the agent?); choose another ID in "
              "the inputs, and the same as \"MT4 Server ID\" in the panel's connection window");
        return 0;
    }
    auto session = std::make_unique<AgentSession>(std::move(port));
    session->announceStart();
    const std::lock_guard lock(all.mutex);
    const int handle = all.newHandle();
    all.open[handle] = { ownId, std::move(session) };
    return handle;
}

void KORVEL_STDCALL AgentClose(int agent)
{
    std::unique_ptr<AgentSession> closing;
    {
        const std::lock_guard lock(agents().mutex);
        const auto found = agents().open.find(agent);
        if (found == agents().open.end())
            return;
        closing = std::move(found->second.session);
        agents().open.erase(found);
    }
    closing.reset(); // stops the link threads, outside the lock
}

void KORVEL_STDCALL AgentSetMarket(
    int agent, const korvel_utf16 *symbol, int digits, double bid, double ask, const korvel_utf16 *time)
{
    const std::lock_guard lock(agents().mutex);
    agents().session(agent).agent().setMarket({ utf8(symbol), digits, bid, ask, utf8(time) });
}

void KORVEL_STDCALL AgentSetAccount(int agent, double balance, double equity, double margin, double freeMargin)
{
    const std::lock_guard lock(agents().mutex);
    agents().session(agent).agent().setAccount({ balance, equity, margin, freeMargin });
}

void KORVEL_STDCALL AgentClearOpenOrders(int agent)
{
    const std::lock_guard lock(agents().mutex);
    agents().session(agent).clearOpenOrders();
}

void KORVEL_STDCALL AgentAddOrder(int agent, int ticket, int type, double lots, double openPrice, double stopLoss,
    double takeProfit, const korvel_utf16 *openTime, double profit, double swap, double commission,
    const korvel_utf16 *symbol)
{
    if (!isOrderType(type))
        return;
    const std::lock_guard lock(agents().mutex);
    agent::Order order
        = orderWithResult(ticket, type, lots, openPrice, stopLoss, takeProfit, openTime, profit, swap, commission);
    order.symbol = utf8(symbol);
    agents().session(agent).addOrder(std::move(order));
}

void KORVEL_STDCALL AgentAddClosedOrder(int agent, int ticket, int type, double lots, double openPrice, double stopLoss,
    double takeProfit, const korvel_utf16 *openTime, double profit, double swap, double commission, double closePrice,
    const korvel_utf16 *closeTime)
{
    if (!isOrderType(type))
        return;
    const std::lock_guard lock(agents().mutex);
    agents().session(agent).addClosedOrder(
        { orderWithResult(ticket, type, lots, openPrice, stopLoss, takeProfit, openTime, profit, swap, commission),
            closePrice, utf8(closeTime) });
}

void KORVEL_STDCALL AgentSetLine(int agent, int line, int drawn, double price)
{
    if (line < 0 || line > 2)
        return;
    const std::lock_guard lock(agents().mutex);
    agents().session(agent).agent().setLine(protocol::Line(line), { drawn != 0, price });
}

int KORVEL_STDCALL AgentLineName(int, int line, korvel_utf16 *buffer, int capacity)
{
    if (line < 0 || line > 2)
        return copyOut(u"", buffer, capacity);
    return copyOut(LineNames[line], buffer, capacity);
}

int KORVEL_STDCALL AgentPoll(int agent)
{
    const std::lock_guard lock(agents().mutex);
    return agents().session(agent).poll();
}

int KORVEL_STDCALL AgentNextRequest(int agent, double *values, int count)
{
    const std::lock_guard lock(agents().mutex);
    if (!values || count < AGENT_REQUEST_VALUES)
        return 0;
    const auto request = agents().session(agent).nextRequest();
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

void KORVEL_STDCALL AgentRequestDone(int agent, int ok, int error, int ticket)
{
    const std::lock_guard lock(agents().mutex);
    agents().session(agent).requestDone(ok != 0, error, ticket);
}

void KORVEL_STDCALL AgentAnswer(int agent)
{
    const std::lock_guard lock(agents().mutex);
    agents().session(agent).answer();
}

int KORVEL_STDCALL AgentJournal(int agent, korvel_utf16 *buffer, int capacity)
{
    const std::lock_guard lock(agents().mutex);
    const auto line = agents().session(agent).nextJournalLine();
    if (!line)
        return -1;
    return copyOut(toUtf16(*line), buffer, capacity);
}

int KORVEL_STDCALL AgentPauseMilliseconds(int agent)
{
    const std::lock_guard lock(agents().mutex);
    return agents().session(agent).agent().pauseMilliseconds();
}

void KORVEL_STDCALL AgentPause(int agent)
{
    const int pause = AgentPauseMilliseconds(agent);
    if (pause > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

} // extern "C"
