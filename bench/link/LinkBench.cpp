// Round trip and throughput of the link inside one process: the client sends to this
// process's own server over a real socket, the reader polls the slot as the panel does.
#include "korvel_link.h"

#include <benchmark/benchmark.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class LinkFixture : public benchmark::Fixture
{
public:
    void SetUp(const benchmark::State &) override
    {
        const std::int32_t id = 2000000000 - std::int32_t(getpid());
        ServerCreate(id);
        SetServerActive(1);
        CreateClient(id);
        m_buffer.resize(64 * 1024);
    }
    void TearDown(const benchmark::State &) override
    {
        ServerDestroy();
        DestroyClient();
    }

protected:
    // Waits for the oldest message of the slot, reads and removes it.
    std::int32_t take(std::int32_t slot)
    {
        std::int32_t size = 0;
        // Yielding keeps the reader from starving the library's receiving thread.
        while ((size = GetServerParamSizeString(slot)) <= 0)
            std::this_thread::yield();
        GetServerParamString(slot, m_buffer.data());
        ResetServerParamString(slot);
        return size;
    }

    std::vector<char> m_buffer;
};

// One 100-byte message: client send -> server slot -> read.
BENCHMARK_DEFINE_F(LinkFixture, RoundTrip100Bytes)(benchmark::State &state)
{
    const std::string text(100, 'r');
    for (auto _ : state) {
        ClientSendMessageString(0, text.c_str());
        benchmark::DoNotOptimize(take(0));
    }
}

// Messages of 1 KB sent back to back and read as they come.
BENCHMARK_DEFINE_F(LinkFixture, Throughput1KB)(benchmark::State &state)
{
    const std::string text(1024, 't');
    constexpr int kBatch = 64;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            ClientSendMessageString(1, text.c_str());
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(take(1));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * std::int64_t(text.size()));
}

// Wall-clock time: the work is split between this thread and the receiving thread.
BENCHMARK_REGISTER_F(LinkFixture, RoundTrip100Bytes)->UseRealTime();
BENCHMARK_REGISTER_F(LinkFixture, Throughput1KB)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
