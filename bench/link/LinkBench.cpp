// SPDX-License-Identifier: MIT
// Round trip and throughput of the link inside one process: the client sends to this
// process's own server over a real socket, the reader polls the slot as the panel does.
#include "korvel_link.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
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

// An endpoint that listens but never accepts, as an agent that is suspended or stuck in a
// debugger. Argument 1: its backlog is full, so a connect finds it busy.
class BusyEndpointFixture : public benchmark::Fixture
{
public:
    void SetUp(const benchmark::State &state) override
    {
        m_id = 2000000000 - 64 - std::int32_t(getpid());
        const std::string name = "korvel-link/" + std::to_string(getuid()) + "/" + std::to_string(m_id);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bind(m_listener, reinterpret_cast<const sockaddr *>(&address), length);
        listen(m_listener, 4);
        while (state.range(0) != 0) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (connect(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
                close(fd);
                break;
            }
            m_queued.push_back(fd);
        }
        CreateClient(m_id);
    }
    void TearDown(const benchmark::State &) override
    {
        DestroyClient(); // gives up what is still queued within the send bound
        for (const int fd : m_queued)
            close(fd);
        m_queued.clear();
        close(m_listener);
    }

protected:
    std::int32_t m_id = 0;
    int m_listener = -1;
    std::vector<int> m_queued;
};

// The panel's status tick asks this every 100 ms.
BENCHMARK_DEFINE_F(BusyEndpointFixture, RunningCheck)(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckTargetServerRunning());
}

// A 100-byte command: the caller only queues it.
BENCHMARK_DEFINE_F(BusyEndpointFixture, Send100Bytes)(benchmark::State &state)
{
    const std::string text(100, 's');
    for (auto _ : state)
        ClientSendMessageString(0, text.c_str());
}

BENCHMARK_REGISTER_F(BusyEndpointFixture, RunningCheck)->ArgName("backlogFull")->Arg(0)->Arg(1);
BENCHMARK_REGISTER_F(BusyEndpointFixture, Send100Bytes)->ArgName("backlogFull")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
