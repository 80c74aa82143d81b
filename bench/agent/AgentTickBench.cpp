// SPDX-License-Identifier: MIT
// One tick of the Expert Advisor through the terminal DLL's agent functions, with 10,000
// closed and 200 open orders: the market, the account, the lines and the open orders told,
// no closed order new, one fetch of the panel read and answered (the panel alternates the
// trade information and the order list). The port is a queue in memory.
#include "agent/terminal/AgentExports.h"
#include "agent/terminal/korvel_terminal.h"
#include "protocol/Commands.h"
#include "protocol/TerminalMessages.h"

#include <benchmark/benchmark.h>
#include <deque>
#include <string>

namespace {

struct Queues
{
    std::deque<std::string> fetches;
    std::size_t sentBytes = 0;
};
Queues g_queues;

class QueuePort : public terminal::MessagePort
{
public:
    bool listening() const override { return true; }
    std::optional<terminal::Received> take(int slot) override
    {
        if (slot != protocol::FetchSlot || g_queues.fetches.empty())
            return std::nullopt;
        terminal::Received received { std::move(g_queues.fetches.front()), {} };
        g_queues.fetches.pop_front();
        return received;
    }
    void send(int, std::string_view text) override { g_queues.sentBytes += text.size(); }
};

constexpr int ClosedOrders = 10000;
constexpr int OpenOrders = 200;

int openAgent()
{
    terminal::setPortFactory([](int, int) { return std::make_unique<QueuePort>(); });
    const int agent = AgentOpen(100, 200);
    AgentSetMarket(agent, u"EURUSD", 5, 1.1, 1.1001, u"2026.01.02 10:00:00");
    for (int i = 0; i < ClosedOrders; ++i)
        AgentAddClosedOrder(agent, 1 + i, i % 2, 0.1, 1.1 + (i % 50) * 0.0001, 0, 1.105, u"2026.01.01 10:00:00",
            (i % 97) - 40.5, 0, 0, 1.1002, u"2026.01.01 11:00:00");
    return agent;
}

void tick(int agent, const char *fetch)
{
    AgentSetMarket(agent, u"EURUSD", 5, 1.1, 1.1001, u"2026.01.02 10:00:00");
    AgentSetAccount(agent, 10000, 9990, 110.01, 9879.99);
    AgentClearOpenOrders(agent);
    for (int i = 0; i < OpenOrders; ++i)
        AgentAddOrder(agent, 20000 + i, i % 2, 0.1, 1.1011, 0, 1.105, u"2026.01.02 09:00:00", -11 + i, 0, 0, u"EURUSD");
    for (int line = 0; line < 3; ++line)
        AgentSetLine(agent, line, line == 0, 1.102);
    g_queues.fetches.emplace_back(fetch);
    AgentPoll(agent);
    AgentAnswer(agent);
    char16_t text[1024];
    while (AgentJournal(agent, text, 1024) >= 0) { }
}

void BM_TickWithFetch(benchmark::State &state, const char *fetch)
{
    const int agent = openAgent();
    tick(agent, fetch); // the history's lines are composed once, on the first order list
    tick(agent, "Fetch_MT4_Data,OrderList");
    for (auto _ : state)
        tick(agent, fetch);
    benchmark::DoNotOptimize(g_queues.sentBytes);
    AgentClose(agent);
}

void BM_TickAnsweringTradeInfo(benchmark::State &state)
{
    BM_TickWithFetch(state, "Fetch_MT4_Data,TradeInfo");
}
void BM_TickAnsweringOrderList(benchmark::State &state)
{
    BM_TickWithFetch(state, "Fetch_MT4_Data,OrderList");
}

// A closed order more on every tick: the history grows while the test runs.
void BM_TickWithANewClosedOrder(benchmark::State &state)
{
    const int agent = openAgent();
    int ticket = ClosedOrders;
    tick(agent, "Fetch_MT4_Data,OrderList");
    for (auto _ : state) {
        ++ticket;
        AgentAddClosedOrder(
            agent, ticket, 0, 0.1, 1.1, 0, 0, u"2026.01.01 10:00:00", 1.5, 0, 0, 1.1002, u"2026.01.01 11:00:00");
        tick(agent, (ticket % 2) ? "Fetch_MT4_Data,OrderList" : "Fetch_MT4_Data,TradeInfo");
    }
    AgentClose(agent);
}

} // namespace

BENCHMARK(BM_TickAnsweringTradeInfo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickAnsweringOrderList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickWithANewClosedOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
