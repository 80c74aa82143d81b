// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace korvel::tester {

struct Bar
{
    std::int64_t time = 0; // seconds since 1970-01-01 UTC, start of the bar
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    std::int64_t volume = 0;
};

// One price update. `gap` marks a tick that did not move continuously from the previous
// one (the first tick of a bar): a level it jumped over is filled at the tick's price.
// A tick of a tick file brings its own ask; a generated tick of a bar leaves it 0 and the
// ask is the bid plus the symbol's fixed spread. A tick with its own ask is always a jump
// from the last quote: a broker fills at the first quote at or beyond a level.
struct Tick
{
    std::int64_t time = 0;
    double bid = 0;
    bool gap = false;
    double ask = 0;
};

// A deterministic series of one-minute bars of a currency pair: a random walk whose
// volatility changes slowly, so quiet and busy stretches alternate. Same seed, same bars.
std::vector<Bar> generateBars(
    std::uint64_t seed, std::size_t count, double startPrice, int digits, std::int64_t startTime);

// Keeps the bars whose time lies in [from, to) (either bound 0 = open).
std::vector<Bar> selectRange(const std::vector<Bar> &bars, std::int64_t from, std::int64_t to);

// The bars a replay plays, held once and shared by the engine and the chart: those before
// `to` (0 = open), from at most `maxHistory` bars before `from` on; `historyBars` of them
// lie before `from` and are shown as history.
struct ReplayBars
{
    std::shared_ptr<const std::vector<Bar>> bars;
    std::size_t historyBars = 0;
};
ReplayBars replayBars(std::vector<Bar> all, std::int64_t from, std::int64_t to, std::size_t maxHistory);

// The four ticks of a bar, in this order: open, the extreme nearer to the open, the other
// extreme, close. Tick times are spread over the bar's period. The open tick is a gap.
void barTicks(const Bar &bar, std::int64_t period, Tick out[4]);

// The period of the series: the smallest step between consecutive bars, 60 s when unknown,
// a day at most.
std::int64_t barPeriod(const std::vector<Bar> &bars);

} // namespace korvel::tester
