// SPDX-License-Identifier: MIT
// Rewinding a week of one-minute bars (seven days, 10080 bars, 40320 ticks) with 200
// logged commands: the replay of the log up to a bar near the end. And a year of them
// (525,600 bars, 2.1M ticks) with 500 positions and pending orders open all the way, whose
// levels lie far from the market.
#include "data/TextFormat.h"
#include "replay/ReplaySession.h"

#include <benchmark/benchmark.h>

using namespace korvel::tester;

namespace {

void rewindWeekWith200Commands(benchmark::State &state)
{
    const auto bars = std::make_shared<const std::vector<Bar>>(
        generateBars(20240115, 7 * 1440, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
    ReplaySession session(bars, SymbolSpec {}, AccountSettings {});
    // 200 commands spread over the week: orders, modifies, closes and line moves.
    const std::size_t every = session.totalTicks() / 210;
    for (int i = 0; session.log().size() < 200; ++i) {
        for (std::size_t t = 0; t < every; ++t)
            session.stepTick();
        const double bid = session.engine().bid();
        switch (i % 4) {
        case 0: session.handleMessage("OP_Buy,0.10,0," + TextFormat::fixed(bid - 0.0030, 5)); break;
        case 1:
            session.handleMessage("Modify_TP," + std::to_string(i / 4 + 1) + "," + TextFormat::fixed(bid + 0.0040, 5));
            break;
        case 2: session.moveLine(LineKind::StopLoss, bid - 0.0010); break;
        case 3: session.handleMessage("Group_Order,AllBuy,none,none,none"); break;
        }
    }
    const CommandLog log = session.log();
    const std::size_t target = session.tickIndex() - 4 * 60;
    for (auto _ : state) {
        session.replay(log, target, false);
        benchmark::DoNotOptimize(session.engine().balance());
    }
    state.counters["ticks"] = double(target);
    state.counters["commands"] = double(session.log().size());
}

BENCHMARK(rewindWeekWith200Commands)->Unit(benchmark::kMillisecond);

void rewindYearWith500OpenOrders(benchmark::State &state)
{
    const auto bars = std::make_shared<const std::vector<Bar>>(
        generateBars(20240101, 365 * 1440, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 1, 0, 0)));
    ReplaySession session(bars, SymbolSpec {}, AccountSettings { 1000000, 100 });
    session.stepTick();
    static constexpr const char *commands[] = {
        "OP_Buy,0.10,9.00000,0.10000",
        "OP_Sell,0.10,0.10000,9.00000",
        "OP_BuyStop,9.50000,0.10,9.90000,9.00000",
        "OP_SellStop,0.05000,0.10,0.01000,0.08000",
    };
    for (int i = 0; i < 500; ++i)
        session.handleMessage(commands[i % 4]);
    const CommandLog log = session.log();
    const std::size_t target = session.totalTicks() - 4 * 60;
    for (auto _ : state) {
        session.replay(log, target, false);
        benchmark::DoNotOptimize(session.engine().balance());
    }
    if (session.engine().openOrders().size() != 500)
        state.SkipWithError("an order closed or was refused during the replay");
    state.counters["ticks"] = double(target);
}

BENCHMARK(rewindYearWith500OpenOrders)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
