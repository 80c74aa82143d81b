// SPDX-License-Identifier: MIT
// A tick file of 10M ticks, in the layout most traders download (a header, the local time
// with its zone, ask, bid and both volumes), loaded through the tester's own path (read in
// pieces, hashed on a second thread as they are read, the one-minute bars of the bids built) beside a plain
// hand-written parser of the same file, with and without the hash: the floor. Counters:
// bytes_per_tick, the bytes held (the tick store's, with any asks it keeps apart, and the
// bars' capacity) over the tick count, and asks_apart, the asks the store could not hold as
// an offset from the bid (none in this file's five-decimal quotes); in the ".../rss" runs, a child process loads once
// and reports its resident memory growth while it holds the ticks (held_per_tick) and at its peak (peak_per_tick).
#include "LoadBenchCommon.h"
#include "data/DataFile.h"
#include "session/Sha256.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

using namespace korvel::tester;

namespace {

// Ticks a fraction of a second to a few seconds apart, Monday to Friday, a price that walks
// by a point or two, a spread of 1 to 3 points, volumes in millions with two decimals.
std::string writeTickFile(std::size_t count)
{
    char name[] = "/tmp/korvel-tick-bench-XXXXXX";
    const int fd = ::mkstemp(name);
    FILE *out = ::fdopen(fd, "w");
    std::fputs("Local time,Ask,Bid,AskVolume,BidVolume\n", out);
    std::uint64_t random = 88172645463325252u;
    const auto next = [&random] {
        random ^= random << 13, random ^= random >> 7, random ^= random << 17;
        return random;
    };
    int bid = 107000;
    std::int64_t local = 1672617600000; // 2023-01-02 00:00, a Monday, in the file's zone
    for (std::size_t i = 0; i < count; ++i) {
        local += 20 + std::int64_t(next() % 3000);
        const std::int64_t days = local / 86400000;
        if ((days + 3) % 7 >= 5) // Saturday and Sunday: on to Monday
            local = (days + 7 - (days + 3) % 7) * 86400000;
        bid = std::max(50000, bid + int(next() % 5) - 2);
        const int ask = bid + 1 + int(next() % 3);
        const LoadBench::CivilDate date = LoadBench::civilDate(local / 86400000);
        const std::int64_t ms = local % 86400000;
        std::fprintf(out, "%02d.%02d.%04d %02d:%02d:%02d.%03d GMT+0200,%d.%05d,%d.%05d,%d.%02d,%d.%02d\n", date.day,
            date.month, date.year, int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000),
            ask / 100000, ask % 100000, bid / 100000, bid % 100000, int(next() % 4), int(next() % 100), int(next() % 4),
            int(next() % 100));
    }
    std::fclose(out);
    return name;
}

const std::string &tickFile(std::size_t count)
{
    return LoadBench::file(count, writeTickFile);
}

// The tester's path from the file to its ticks and their minute bars, as its main program takes it.
PriceData testerLoad(const std::string &path, std::string &hex)
{
    Sha256 hash;
    PriceData data = loadPriceData(path, [&hash](std::string_view bytes) { hash.add(bytes); });
    hex = hash.hex();
    return data;
}

std::size_t heldBytes(const PriceData &data)
{
    return data.ticks.bytesHeld() + data.bars.capacity() * sizeof(Bar);
}

// The floor: a parser written for this one layout, reading the file in 64 KiB pieces.
struct PlainTickParser
{
    // A price "1.07226" up to the comma after it: its digits over a power of ten (exact).
    static double price(const char *&at)
    {
        static constexpr double powers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9 };
        std::int64_t digits = 0;
        int decimals = -1;
        for (; *at != ','; ++at) {
            if (*at == '.')
                decimals = 0;
            else
                digits = digits * 10 + (*at - '0'), decimals += decimals >= 0;
        }
        ++at;
        return double(digits) / powers[std::max(decimals, 0)];
    }

    // "dd.mm.yyyy hh:mm:ss.fff GMT+hhmm,ask,bid,..."
    static QuoteTick line(const char *at)
    {
        using LoadBench::digitsOf;
        const std::int64_t day
            = LoadBench::daysFromCivil(digitsOf(at + 6, 4), unsigned(digitsOf(at + 3, 2)), unsigned(digitsOf(at, 2)));
        const std::int64_t zone = (at[27] == '-' ? -1 : 1) * (digitsOf(at + 28, 2) * 3600 + digitsOf(at + 30, 2) * 60);
        QuoteTick tick;
        tick.timeMs
            = (day * 86400 + digitsOf(at + 11, 2) * 3600 + digitsOf(at + 14, 2) * 60 + digitsOf(at + 17, 2) - zone)
                * 1000
            + digitsOf(at + 20, 3);
        at += 33;
        tick.ask = price(at);
        tick.bid = price(at);
        return tick;
    }

    template <typename Sink> static std::vector<QuoteTick> load(const std::string &path, Sink sink)
    {
        return LoadBench::plainLoad<QuoteTick>(path, 48, line, sink);
    }
};

void BM_TesterTickLoad(benchmark::State &state)
{
    const std::string &path = tickFile(std::size_t(state.range(0)));
    std::size_t count = 0, held = 0, apart = 0;
    for (auto _ : state) {
        std::string hex;
        const PriceData data = testerLoad(path, hex);
        benchmark::DoNotOptimize(hex);
        if (!data.error.empty()) {
            state.SkipWithError(data.error.c_str());
            return;
        }
        count = data.ticks.size();
        held = heldBytes(data);
        apart = data.ticks.asksApart();
    }
    LoadBench::setLoadCounters(state, "tick", count, held);
    state.counters["asks_apart"] = double(apart);
}

void BM_PlainTickParser(benchmark::State &state)
{
    LoadBench::plainParserBench<PlainTickParser>(state, tickFile(std::size_t(state.range(0))), "tick", false);
}

void BM_PlainTickParserHashed(benchmark::State &state)
{
    LoadBench::plainParserBench<PlainTickParser>(state, tickFile(std::size_t(state.range(0))), "tick", true);
}

void BM_TesterTickLoadRss(benchmark::State &state)
{
    const std::string &path = tickFile(std::size_t(state.range(0)));
    LoadBench::childMemory(state, "tick", [&path](auto measure) {
        std::string hex;
        const PriceData data = testerLoad(path, hex);
        measure();
        return data.ticks.size();
    });
}

void sizes(benchmark::internal::Benchmark *bench)
{
    bench->Arg(10'000'000)->Unit(benchmark::kMillisecond);
    // The wall time, as the load hashes on a second thread; CPU is that of every thread.
    bench->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK(BM_TesterTickLoad)->Apply(sizes);
BENCHMARK(BM_PlainTickParser)->Apply(sizes);
BENCHMARK(BM_PlainTickParserHashed)->Apply(sizes);
BENCHMARK(BM_TesterTickLoadRss)->Apply(sizes)->Iterations(1)->Name("BM_TesterTickLoad/rss");

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LoadBench::removeFiles();
    return 0;
}
