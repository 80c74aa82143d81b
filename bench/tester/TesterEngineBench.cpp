// SPDX-License-Identifier: MIT
// Replay speed of the tester engine at speed 0: ticks per second with open orders whose
// TP and SL (and pending prices) are checked on every tick but lie far from the market; and
// the cost of answering the panel's fetches with a long history.
#include "data/PriceSeries.h"
#include "data/TextFormat.h"
#include "engine/AgentHost.h"
#include "engine/TesterEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace korvel::tester;

namespace {

std::vector<Tick> dayOfTicks()
{
    const auto bars = generateBars(20240115, 1440, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0));
    std::vector<Tick> ticks(bars.size() * 4);
    for (std::size_t i = 0; i < bars.size(); ++i)
        barTicks(bars[i], 60, &ticks[i * 4]);
    return ticks;
}

void replayTicks(benchmark::State &state)
{
    const std::vector<Tick> ticks = dayOfTicks();
    TesterEngine engine(SymbolSpec {}, AccountSettings { 1000000, 100 }, 0);
    engine.onTick(ticks[0]);
    const int orders = static_cast<int>(state.range(0));
    for (int i = 0; i < orders; ++i) {
        const char *command = nullptr;
        switch (i % 4) {
        case 0: command = "OP_Buy,0.10,1.50000,0.50000"; break;
        case 1: command = "OP_Sell,0.10,0.50000,1.50000"; break;
        case 2: command = "OP_BuyStop,1.60000,0.10,1.70000,1.50000"; break;
        default: command = "OP_SellStop,0.60000,0.10,0.50000,0.70000"; break;
        }
        if (!AgentHost::handleMessage(engine, command).accepted)
            state.SkipWithError("order refused");
    }
    std::size_t next = 0;
    for (auto _ : state) {
        engine.onTick(ticks[next]);
        if (++next == ticks.size())
            next = 0;
    }
    if (engine.openOrders().size() != static_cast<std::size_t>(orders))
        state.SkipWithError("an order closed during the replay");
    benchmark::DoNotOptimize(engine.equity());
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(replayTicks)->Arg(0)->Arg(50)->Arg(500);

// The panel's two fetches answered from an engine with a long history: 50 open orders and
// `state.range(0)` closed ones, with the market moving a tick between the fetches as it
// does in a replay.
void answerFetches(benchmark::State &state)
{
    const std::vector<Tick> ticks = dayOfTicks();
    TesterEngine engine(SymbolSpec {}, AccountSettings { 1000000, 100 }, 0);
    engine.onTick(ticks[0]);
    const auto closed = static_cast<std::int64_t>(state.range(0));
    for (std::int64_t ticket = 1; ticket <= closed; ++ticket) {
        if (!AgentHost::handleMessage(engine, "OP_Buy,0.01,0,0").accepted
            || !AgentHost::handleMessage(engine, "Close_Order," + std::to_string(ticket)).accepted)
            state.SkipWithError("a trade was refused");
    }
    for (int i = 0; i < 50; ++i)
        AgentHost::handleMessage(engine, i % 2 ? "OP_Sell,0.10,0.50000,1.50000" : "OP_Buy,0.10,1.50000,0.50000");
    engine.takeJournal();
    std::size_t next = 1;
    std::size_t bytes = 0;
    for (auto _ : state) {
        engine.onTick(ticks[next]);
        if (++next == ticks.size())
            next = 1;
        const std::string info = AgentHost::tradeInformation(engine);
        const std::string list = AgentHost::orderList(engine);
        bytes += info.size() + list.size();
        benchmark::DoNotOptimize(list.data());
    }
    if (engine.openOrders().size() != 50 || engine.history().size() != static_cast<std::size_t>(closed))
        state.SkipWithError("the orders are not as set up");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(answerFetches)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
