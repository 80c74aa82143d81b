// SPDX-License-Identifier: MIT
// A data file of 1M, 5M and 10M one-minute bars loaded through the tester's own path (read
// in pieces, hashed on a second thread as they are read, the replay's bars selected and shared), beside a
// plain hand-written parser of the same file, with and without the hash: the floor.
// BM_TesterLoadWithChart adds the window's chart of M1 candles. Counters: bytes_per_bar, the
// held vectors' capacity in bytes over the bar count; in the ".../rss" runs, a child process
// loads once and reports its resident memory growth while it holds the bars (held_per_bar)
// and at its peak (peak_per_bar), both over the bar count.
#include "LoadBenchCommon.h"
#include "data/DataFile.h"
#include "data/PriceSeries.h"
#include "engine/ChartMath.h"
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

// The layout of the free data sets: a header, a tab between fields, five decimals.
std::string writeDataFile(std::size_t count)
{
    char name[] = "/tmp/korvel-load-bench-XXXXXX";
    const int fd = ::mkstemp(name);
    FILE *out = ::fdopen(fd, "w");
    std::fputs("Time\tOpen\tHigh\tLow\tClose\tVolume\n", out);
    std::uint64_t random = 88172645463325252u;
    int price = 110000;
    std::int64_t time = 1104537600; // 2005-01-01
    for (std::size_t i = 0; i < count; ++i) {
        random ^= random << 13, random ^= random >> 7, random ^= random << 17;
        const int move = int(random % 41) - 20;
        const int open = price, close = std::max(50000, price + move);
        const int high = std::max(open, close) + int(random >> 40) % 15;
        const int low = std::min(open, close) - int(random >> 50) % 15;
        price = close;
        const std::int64_t rest = time % 86400;
        const auto [y, m, d] = LoadBench::civilDate(time / 86400);
        std::fprintf(out, "%04d-%02d-%02d %02d:%02d:00\t%d.%05d\t%d.%05d\t%d.%05d\t%d.%05d\t%d\n", y, m, d,
            int(rest / 3600), int(rest / 60 % 60), open / 100000, open % 100000, high / 100000, high % 100000,
            low / 100000, low % 100000, close / 100000, close % 100000, int(random % 5000));
        time += 60;
    }
    std::fclose(out);
    return name;
}

const std::string &dataFile(std::size_t count)
{
    return LoadBench::file(count, writeDataFile);
}

// The tester's path from the file to the bars a replay plays, as its main program takes it.
ReplayBars testerLoad(const std::string &path, std::string &hex)
{
    Sha256 hash;
    PriceData data = loadPriceData(path, [&hash](std::string_view bytes) { hash.add(bytes); });
    hex = hash.hex();
    return replayBars(std::move(data.bars), 0, 0, 300);
}

// The floor: a parser written for this one layout, reading the file in 64 KiB pieces.
struct PlainParser
{
    // A price "1.23456": its digits as a whole number over a power of ten (exact).
    static double price(const char *&at)
    {
        static constexpr double powers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9 };
        std::int64_t digits = 0;
        int decimals = -1;
        for (; *at != '\t' && *at != '\n'; ++at) {
            if (*at == '.')
                decimals = 0;
            else
                digits = digits * 10 + (*at - '0'), decimals += decimals >= 0;
        }
        ++at;
        return double(digits) / powers[std::max(decimals, 0)];
    }

    static Bar line(const char *at)
    {
        using LoadBench::digitsOf;
        Bar bar;
        bar.time
            = LoadBench::daysFromCivil(digitsOf(at, 4), unsigned(digitsOf(at + 5, 2)), unsigned(digitsOf(at + 8, 2)))
                * 86400
            + digitsOf(at + 11, 2) * 3600 + digitsOf(at + 14, 2) * 60 + digitsOf(at + 17, 2);
        at += 20;
        bar.open = price(at), bar.high = price(at), bar.low = price(at), bar.close = price(at);
        for (; *at != '\n'; ++at)
            bar.volume = bar.volume * 10 + (*at - '0');
        return bar;
    }

    template <typename Sink> static std::vector<Bar> load(const std::string &path, Sink sink)
    {
        return LoadBench::plainLoad<Bar>(path, 40, line, sink);
    }
};

void BM_TesterLoad(benchmark::State &state)
{
    const std::string &path = dataFile(std::size_t(state.range(0)));
    std::size_t count = 0, held = 0;
    for (auto _ : state) {
        std::string hex;
        const ReplayBars replay = testerLoad(path, hex);
        benchmark::DoNotOptimize(hex);
        count = replay.bars->size();
        held = replay.bars->capacity() * sizeof(Bar);
    }
    LoadBench::setLoadCounters(state, "bar", count, held);
}

// As the window starts: the loaded bars and the chart's candles of its first timeframe, M1,
// over the shared bars (the bytes of its own that the chart adds are counted).
void BM_TesterLoadWithChart(benchmark::State &state)
{
    const std::string &path = dataFile(std::size_t(state.range(0)));
    std::size_t count = 0, held = 0;
    for (auto _ : state) {
        std::string hex;
        const ReplayBars replay = testerLoad(path, hex);
        const ChartMath::Candles candles = ChartMath::candlesOver(replay.bars, 60);
        count = replay.bars->size();
        const bool shared = candles.bars.data() == replay.bars->data();
        held = replay.bars->capacity() * sizeof(Bar) + (shared ? 0 : candles.bars.capacity() * sizeof(Bar))
            + candles.firstSource.capacity() * sizeof(std::size_t)
            + (candles.blockLow.capacity() + candles.blockHigh.capacity()) * sizeof(double);
    }
    LoadBench::setLoadCounters(state, "bar", count, held);
}

void BM_PlainParser(benchmark::State &state)
{
    LoadBench::plainParserBench<PlainParser>(state, dataFile(std::size_t(state.range(0))), "bar", false);
}

void BM_PlainParserHashed(benchmark::State &state)
{
    LoadBench::plainParserBench<PlainParser>(state, dataFile(std::size_t(state.range(0))), "bar", true);
}

// A child process loads once and writes its memory growth back; the parent reports it.
void BM_TesterLoadRss(benchmark::State &state)
{
    const std::string &path = dataFile(std::size_t(state.range(0)));
    LoadBench::childMemory(state, "bar", [&path](auto measure) {
        std::string hex;
        const ReplayBars replay = testerLoad(path, hex);
        measure();
        return replay.bars->size();
    });
}

void BM_TesterLoadWithChartRss(benchmark::State &state)
{
    const std::string &path = dataFile(std::size_t(state.range(0)));
    LoadBench::childMemory(state, "bar", [&path](auto measure) {
        std::string hex;
        const ReplayBars replay = testerLoad(path, hex);
        const ChartMath::Candles candles = ChartMath::candlesOver(replay.bars, 60);
        measure();
        return candles.bars.size();
    });
}

void sizes(benchmark::internal::Benchmark *bench)
{
    // 7.5M: twenty years of one-minute bars.
    bench->Arg(1'000'000)->Arg(5'000'000)->Arg(7'500'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
    // The wall time, as the load hashes on a second thread; CPU is that of every thread.
    bench->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK(BM_TesterLoad)->Apply(sizes);
BENCHMARK(BM_TesterLoadWithChart)->Apply(sizes);
BENCHMARK(BM_PlainParser)->Apply(sizes);
BENCHMARK(BM_PlainParserHashed)->Apply(sizes);
BENCHMARK(BM_TesterLoadRss)->Apply(sizes)->Iterations(1)->Name("BM_TesterLoad/rss");
BENCHMARK(BM_TesterLoadWithChartRss)->Apply(sizes)->Iterations(1)->Name("BM_TesterLoadWithChart/rss");

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LoadBench::removeFiles();
    return 0;
}
