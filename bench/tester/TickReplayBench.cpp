// SPDX-License-Identifier: MIT
// The replay of a tick file's own ticks, headless: ticks a second through ReplaySession
// over 10 million generated ticks, with 0 or 50 open orders. Of the 50, most have TP, SL
// and pending levels far from the market; ten lie close and trigger now and then, and are
// placed again near the price, so about 50 stay open throughout.
#include "GeneratedTicks.h"
#include "data/TextFormat.h"
#include "engine/AgentHost.h"
#include "replay/ReplaySession.h"
#include "replay/TickLayout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace korvel::tester;

namespace {

constexpr std::size_t tickCount = 10'000'000;

struct TickData
{
    TickData()
    {
        auto ticks = std::make_shared<const TickSeries>(
            generateTicks(20240115, tickCount, *TextFormat::toEpoch(2024, 1, 15, 0, 0) * 1000));
        bars = std::make_shared<const std::vector<Bar>>(minuteBarsOfBids(*ticks, 5));
        replay = replayTicks(ticks, *bars);
    }
    std::shared_ptr<const std::vector<Bar>> bars;
    std::shared_ptr<const ReplayTicks> replay;
};

const TickData &data()
{
    static const TickData held;
    return held;
}

std::string priced(const char *kind, double price, double tp, double sl)
{
    return std::string(kind) + "," + TextFormat::fixed(price, 5) + ",0.01," + TextFormat::fixed(tp, 5) + ","
        + TextFormat::fixed(sl, 5);
}

// Forty orders whose levels lie 5000 points away (ten of each: buys and sells with TP and SL,
// buy stops and sell limits above, sell stops and buy limits below).
void placeFar(TesterEngine &engine)
{
    const double bid = engine.bid();
    const double far = 0.05;
    for (int i = 0; i < 10; ++i) {
        const double step = i * 0.0001;
        AgentHost::handleMessage(engine,
            "OP_Buy,0.01," + TextFormat::fixed(bid + far + step, 5) + "," + TextFormat::fixed(bid - far - step, 5));
        AgentHost::handleMessage(engine,
            "OP_Sell,0.01," + TextFormat::fixed(bid - far - step, 5) + "," + TextFormat::fixed(bid + far + step, 5));
        AgentHost::handleMessage(engine, priced("OP_BuyStop", bid + far + step, bid + 2 * far, bid + far / 2));
        AgentHost::handleMessage(engine, priced("OP_SellStop", bid - far - step, bid - 2 * far, bid - far / 2));
    }
}

// Orders 30 to 60 points from the market until there are `wanted`: they trigger, fill and
// close as the price walks.
void topUpNear(TesterEngine &engine, std::size_t wanted)
{
    for (int i = 0; engine.openOrders().size() < wanted && i < 200; ++i) {
        const double bid = engine.bid();
        const double near = 0.0003 + (i % 4) * 0.0001;
        switch (i % 4) {
        case 0:
            AgentHost::handleMessage(
                engine, "OP_Buy,0.01," + TextFormat::fixed(bid + near, 5) + "," + TextFormat::fixed(bid - near, 5));
            break;
        case 1:
            AgentHost::handleMessage(
                engine, "OP_Sell,0.01," + TextFormat::fixed(bid - near, 5) + "," + TextFormat::fixed(bid + near, 5));
            break;
        case 2: AgentHost::handleMessage(engine, priced("OP_BuyStop", engine.ask() + near, 0, 0)); break;
        default: AgentHost::handleMessage(engine, priced("OP_SellStop", bid - near, 0, 0)); break;
        }
    }
}

void tickReplay(benchmark::State &state)
{
    const TickData &ticks = data();
    const std::size_t orders = static_cast<std::size_t>(state.range(0));
    std::size_t played = 0;
    std::size_t trades = 0;
    for (auto _ : state) {
        ReplaySession session(ticks.bars, SymbolSpec {}, AccountSettings { 1000000, 100 }, 0, ticks.replay);
        TesterEngine &engine = session.engine();
        if (orders > 0) {
            placeFar(engine);
            topUpNear(engine, orders);
        }
        const std::size_t start = session.tickIndex();
        while (!session.finished()) {
            session.stepTick();
            // Now and then the near orders that were done with are placed again.
            if (orders > 0 && (session.tickIndex() & 4095) == 0) {
                topUpNear(engine, orders);
                engine.takeJournal(); // as the headless front end prints it
            }
        }
        played += session.tickIndex() - start;
        trades += engine.history().size();
        benchmark::DoNotOptimize(engine.equity());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(played));
    state.counters["trades"]
        = benchmark::Counter(static_cast<double>(trades) / static_cast<double>(state.iterations()));
    state.counters["ticks"] = static_cast<double>(ticks.replay->layout.firstOf(ticks.bars->size()));
}

BENCHMARK(tickReplay)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
