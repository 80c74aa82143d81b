// SPDX-License-Identifier: MIT
// The link between two processes beside a raw persistent Unix stream socket, in the same
// run: a 100-byte message to an echo process and back. Each round trip is timed on its
// own, and the median and 99th percentile are reported as counters (microseconds).
//
// A second raw row waits with poll() before each read, as a reader of many sockets must.
// Each round trip also reports the CPU time both processes spent on it (cpu_us), and the
// one-way benchmarks stream messages of 100 B and 4 KiB to a reading process, beside the
// raw socket doing the same and, when it was found at configure time, ZeroMQ's PUSH to PULL
// over ipc:// (messages a second).
//
// Also: what a waiting reader costs its process while that streams and few answers come,
// what a caller pays for a send to an endpoint that does not accept, and how the slot store
// copes with a million distinct slots.
#include "SlotStore.h"
#include "korvel_link_api.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if KORVEL_BENCH_ZMQ
#include <zmq.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kText = 100;

void reportPercentiles(benchmark::State &state, std::vector<double> &micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The CPU time of this process and of the children it has waited for, both sides of a
// benchmark whose peer is a child.
struct CpuClock
{
    double start = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN);
    double elapsed() const { return cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN) - start; }
};

void reportCpu(benchmark::State &state, const CpuClock &cpu, std::size_t count)
{
    if (count > 0)
        state.counters["cpu_us"] = cpu.elapsed() * 1e6 / double(count);
}

bool readExactly(int fd, char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Waits for the socket to become readable (poll), then reads what came without blocking, as
// any reader must that watches more than one socket.
bool pollThenRead(int fd, char *data, std::size_t size)
{
    while (size > 0) {
        pollfd watched { fd, POLLIN, 0 };
        if (poll(&watched, 1, -1) < 0)
            return false;
        const ssize_t n = recv(fd, data, size, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (n > 0) {
            data += n;
            size -= std::size_t(n);
        }
    }
    return true;
}

// The raw socket: one persistent stream, the same frame layout, echoed by a child; both sides
// read with `Read`.
template <bool (*Read)(int, char *, std::size_t)> void rawRoundTrip(benchmark::State &state)
{
    const CpuClock cpu;
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    const pid_t child = fork();
    if (child == 0) {
        close(pair[0]);
        char frame[8 + kText];
        while (Read(pair[1], frame, sizeof frame))
            if (write(pair[1], frame, sizeof frame) != ssize_t(sizeof frame))
                break;
        _exit(0);
    }
    close(pair[1]);
    char frame[8 + kText] = {};
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = Clock::now();
        [[maybe_unused]] const ssize_t sent = write(pair[0], frame, sizeof frame);
        Read(pair[0], frame, sizeof frame);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    close(pair[0]);
    waitpid(child, nullptr, 0);
    reportPercentiles(state, micros);
    reportCpu(state, cpu, micros.size());
}

void RawUnixStreamRoundTrip(benchmark::State &state)
{
    rawRoundTrip<readExactly>(state);
}

// The same raw socket, each side polling before it reads: the floor of a waiter that also
// hears new connections and its other peers.
void RawUnixStreamPolledRoundTrip(benchmark::State &state)
{
    rawRoundTrip<pollThenRead>(state);
}

// Waits for the next message and takes it into buffer: its length.
std::uint32_t takeInto(korvel_link_server *server, std::vector<char> &buffer)
{
    std::int32_t slot = 0;
    while (korvel_link_server_wait(server, 1000, &slot) != 1) { }
    std::uint32_t length = 0;
    korvel_link_server_take(server, slot, buffer.data(), std::uint32_t(buffer.size()), &length);
    return length;
}

std::string takeAny(korvel_link_server *server, std::vector<char> &buffer)
{
    const std::uint32_t length = takeInto(server, buffer);
    return std::string(buffer.data(), length);
}

// One process's end of a link benchmark: its server, on `id`, and a client.
struct Side
{
    korvel_link_server *server = nullptr;
    korvel_link_client *client = nullptr;
};

Side openSide(std::int32_t id, std::uint32_t transports)
{
    Side side;
    korvel_link_server_open(id, transports, nullptr, nullptr, &side.server);
    korvel_link_client_open(transports, nullptr, nullptr, &side.client);
    return side;
}

void awaitRunning(const Side &side, std::int32_t peer)
{
    while (korvel_link_client_running(side.client, peer) != 1)
        usleep(1000);
}

void closeSide(const Side &side)
{
    korvel_link_client_close(side.client);
    korvel_link_server_close(side.server);
}

// The link: this process's client posts to the echo process's server, whose client posts
// the text back to this process's server. Over the socket files, as on Linux.
void LinkRoundTrip(benchmark::State &state)
{
    const auto transports = std::uint32_t(state.range(0));
    const CpuClock cpu;
    const std::int32_t here = 2000000000 - std::int32_t(getpid()) * 4;
    const std::int32_t there = here + 1;
    const pid_t child = fork();
    if (child == 0) {
        const Side echo = openSide(there, transports);
        std::vector<char> buffer(4096);
        for (;;) {
            const std::string text = takeAny(echo.server, buffer);
            if (text == "quit")
                break;
            korvel_link_client_post(echo.client, here, 0, text.data(), std::uint32_t(text.size()));
        }
        closeSide(echo);
        _exit(0);
    }
    const Side side = openSide(here, transports);
    korvel_link_server *server = side.server;
    korvel_link_client *client = side.client;
    awaitRunning(side, there);
    const std::string text(kText, 'r');
    std::vector<char> buffer(4096);
    std::vector<double> micros;
    for (int warm = 0; warm < 100; ++warm) {
        korvel_link_client_post(client, there, 0, text.data(), std::uint32_t(text.size()));
        takeAny(server, buffer);
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        korvel_link_client_post(client, there, 0, text.data(), std::uint32_t(text.size()));
        benchmark::DoNotOptimize(takeAny(server, buffer));
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    korvel_link_client_post(client, there, 0, "quit", 4);
    korvel_link_client_close(client);
    waitpid(child, nullptr, 0);
    korvel_link_server_close(server);
    reportPercentiles(state, micros);
    reportCpu(state, cpu, micros.size());
}

void reportRate(benchmark::State &state, std::size_t delivered, Clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    state.counters["msgs_per_s"] = seconds > 0 ? double(delivered) / seconds : 0;
    state.counters["delivered"] = double(delivered);
}

// The raw socket one way: this process writes every frame (header and text) with a write
// of its own, a child reads them as they come and answers the count once the stream ends.
void RawUnixStreamOneWay(benchmark::State &state)
{
    const auto size = std::size_t(state.range(0));
    const CpuClock cpu;
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    const pid_t child = fork();
    if (child == 0) {
        close(pair[0]);
        std::vector<char> frame(8 + size);
        std::uint64_t count = 0;
        while (readExactly(pair[1], frame.data(), frame.size()))
            ++count;
        [[maybe_unused]] const ssize_t sent = write(pair[1], &count, sizeof count);
        _exit(0);
    }
    close(pair[1]);
    std::vector<char> frame(8 + size, 'w');
    std::size_t posted = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        [[maybe_unused]] const ssize_t sent = write(pair[0], frame.data(), frame.size());
        ++posted;
    }
    shutdown(pair[0], SHUT_WR);
    std::uint64_t count = 0;
    readExactly(pair[0], reinterpret_cast<char *>(&count), sizeof count);
    const auto elapsed = Clock::now() - start;
    close(pair[0]);
    waitpid(child, nullptr, 0);
    reportRate(state, std::size_t(count), elapsed);
    reportCpu(state, cpu, posted);
}

#if KORVEL_BENCH_ZMQ
// ZeroMQ one way: this process pushes every message to a child that pulls them over an
// ipc:// socket file, and at the last one writes back, on a pipe, how many it took.
void ZeroMqOneWay(benchmark::State &state)
{
    const auto size = std::size_t(state.range(0));
    const CpuClock cpu;
    const std::string address
        = std::string("ipc://") + std::getenv("XDG_RUNTIME_DIR") + "/zmq-" + std::to_string(getpid()) + ".ipc";
    int answer[2];
    if (pipe(answer) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        void *context = zmq_ctx_new();
        void *pull = zmq_socket(context, ZMQ_PULL);
        zmq_bind(pull, address.c_str());
        [[maybe_unused]] const ssize_t ready = write(answer[1], "r", 1);
        std::vector<char> buffer(size + 16);
        std::uint64_t count = 0;
        for (;;) {
            const int n = zmq_recv(pull, buffer.data(), buffer.size(), 0);
            if (n == 3 && std::memcmp(buffer.data(), "end", 3) == 0)
                break;
            if (n >= 0)
                ++count;
        }
        [[maybe_unused]] const ssize_t sent = write(answer[1], &count, sizeof count);
        zmq_close(pull);
        zmq_ctx_term(context);
        _exit(0);
    }
    close(answer[1]);
    char ready = 0;
    readExactly(answer[0], &ready, 1);
    void *context = zmq_ctx_new();
    void *push = zmq_socket(context, ZMQ_PUSH);
    zmq_connect(push, address.c_str());
    const std::string text(size, 'z');
    std::size_t posted = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        zmq_send(push, text.data(), text.size(), 0);
        ++posted;
    }
    zmq_send(push, "end", 3, 0);
    std::uint64_t count = 0;
    readExactly(answer[0], reinterpret_cast<char *>(&count), sizeof count);
    const auto elapsed = Clock::now() - start;
    close(answer[0]);
    zmq_close(push);
    zmq_ctx_term(context);
    waitpid(child, nullptr, 0);
    reportRate(state, std::size_t(count), elapsed);
    reportCpu(state, cpu, posted);
}
#endif

// The link one way: this process posts every message to a child's server, which takes
// them in turn and, at the last one, posts back how many it took.
void LinkOneWay(benchmark::State &state)
{
    const auto size = std::size_t(state.range(0));
    const CpuClock cpu;
    const std::int32_t here = 2000000000 - std::int32_t(getpid()) * 4;
    const std::int32_t there = here + 1;
    const pid_t child = fork();
    if (child == 0) {
        const Side reader = openSide(there, KORVEL_LINK_UNIX);
        std::vector<char> buffer(size + 16);
        // Read into one buffer, as the raw reader does, with no copy of its own.
        std::uint64_t count = 0;
        while (takeInto(reader.server, buffer) != 3 || std::memcmp(buffer.data(), "end", 3) != 0)
            ++count;
        const std::string answer = std::to_string(count);
        korvel_link_client_post(reader.client, here, 0, answer.data(), std::uint32_t(answer.size()));
        closeSide(reader);
        _exit(0);
    }
    const Side side = openSide(here, KORVEL_LINK_UNIX);
    korvel_link_server *server = side.server;
    korvel_link_client *client = side.client;
    awaitRunning(side, there);
    const std::string text(size, 'w');
    std::vector<char> buffer(64);
    std::size_t posted = 0;
    std::size_t refused = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        // A post the link drops (its send queue full) is an error to the caller, where a raw
        // socket would block it: the message is posted again after a pause, so every one
        // arrives and the rate counts what was delivered.
        while (korvel_link_client_post(client, there, 0, text.data(), std::uint32_t(text.size())) != KORVEL_LINK_OK) {
            ++refused;
            usleep(50);
        }
        ++posted;
    }
    korvel_link_client_post(client, there, 0, "end", 3);
    const std::string answer = takeAny(server, buffer);
    const auto elapsed = Clock::now() - start;
    // What the link gave up on: the refused posts above, and any frame not taken in time.
    std::uint64_t lost = 0;
    korvel_link_client_dropped(client, &lost);
    korvel_link_client_close(client);
    waitpid(child, nullptr, 0);
    korvel_link_server_close(server);
    reportRate(state, std::size_t(std::stoull(answer)), elapsed);
    reportCpu(state, cpu, posted);
    state.counters["refused_posts"] = double(refused);
    state.counters["lost_later"] = double(lost - refused);
}

// What a reader costs while its process sends and few answers come: this process streams
// 100-byte messages (unpaced, or one every `gap_us`) to a child that takes them and answers
// every `answer_every`-th (or none: 0), while a thread of its own waits on its server. A
// frame the child takes may wake that reader, which looks briefly for an answer;
// reader_cpu_us is that thread's CPU time per message sent.
void LinkOneWayWhileAReaderWaits(benchmark::State &state)
{
    const auto gap = std::chrono::microseconds(state.range(0));
    const auto answerEvery = std::uint64_t(state.range(1));
    const std::int32_t here = 2000000000 - std::int32_t(getpid()) * 4;
    const std::int32_t there = here + 1;
    const pid_t child = fork();
    if (child == 0) {
        const Side taker = openSide(there, KORVEL_LINK_UNIX);
        awaitRunning(taker, here);
        korvel_link_client_post(taker.client, here, 0, "hello", 5);
        std::vector<char> buffer(4096);
        for (std::uint64_t taken = 1; takeInto(taker.server, buffer) != 3 || std::memcmp(buffer.data(), "end", 3) != 0;
             ++taken)
            if (answerEvery > 0 && taken % answerEvery == 0)
                korvel_link_client_post(taker.client, here, 0, "ack", 3);
        korvel_link_client_post(taker.client, here, 0, "done", 4);
        closeSide(taker);
        _exit(0);
    }
    const Side side = openSide(here, KORVEL_LINK_UNIX);
    korvel_link_server *server = side.server;
    korvel_link_client *client = side.client;
    awaitRunning(side, there);
    std::atomic<double> readerCpu { 0 };
    std::thread reader([&] {
        std::vector<char> buffer(64);
        while (takeAny(server, buffer) != "done") { }
        readerCpu = cpuSeconds(RUSAGE_THREAD);
    });
    const std::string text(kText, 'w');
    std::size_t posted = 0;
    for (auto _ : state) {
        const auto next = Clock::now() + gap;
        while (korvel_link_client_post(client, there, 0, text.data(), std::uint32_t(text.size())) != KORVEL_LINK_OK)
            usleep(50);
        ++posted;
        while (Clock::now() < next) { }
    }
    korvel_link_client_post(client, there, 0, "end", 3);
    reader.join();
    korvel_link_client_close(client);
    waitpid(child, nullptr, 0);
    korvel_link_server_close(server);
    state.counters["reader_cpu_us"] = readerCpu * 1e6 / double(std::max<std::size_t>(posted, 1));
}

// A 100-byte send to an endpoint that listens but never accepts (a suspended agent): the
// caller only hands the frame over.
void SendToANeverAcceptingEndpoint(benchmark::State &state)
{
    const std::int32_t id = 2000000000 - std::int32_t(getpid()) * 4 + 2;
    const std::string folder = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/korvel-link";
    mkdir(folder.c_str(), 0700);
    korvel_link_client *client = nullptr;
    korvel_link_client_open(KORVEL_LINK_UNIX, nullptr, nullptr, &client);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string path = folder + "/" + std::to_string(id) + ".sock";
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(listener, 4);
    const std::string text(kText, 's');
    for (auto _ : state)
        korvel_link_client_post(client, id, 0, text.data(), std::uint32_t(text.size()));
    korvel_link_client_close(client); // gives up what is still queued within the send bound
    close(listener);
    unlink(path.c_str());
}

// A million messages, each in a slot of its own, stored and read in the order they came,
// as `korvel-link listen` does: 50,000 slots waiting at a time (what the store's bound
// lets through when every one costs a slot), twenty times over.
void MillionDistinctSlots(benchmark::State &state)
{
    constexpr std::int32_t kWaiting = 50000;
    for (auto _ : state) {
        korvel::link::SlotStore store;
        std::size_t read = 0;
        for (std::int32_t first = 0; first < 1000000; first += kWaiting) {
            for (std::int32_t slot = first; slot < first + kWaiting; ++slot)
                if (store.push(slot, "x") != korvel::link::SlotStore::PushResult::Stored)
                    state.SkipWithError("refused");
            std::int32_t slot = 0;
            while (store.waitForMessage(std::chrono::milliseconds(0), slot)) {
                benchmark::DoNotOptimize(store.takeHead(slot));
                ++read;
            }
        }
        if (read != 1000000)
            state.SkipWithError("messages missing");
    }
}

} // namespace

// Five runs of each, their median reported beside every run.
BENCHMARK(RawUnixStreamRoundTrip)->UseRealTime()->Iterations(20000)->Repetitions(5);
BENCHMARK(RawUnixStreamPolledRoundTrip)->UseRealTime()->Iterations(20000)->Repetitions(5);
BENCHMARK(LinkRoundTrip)
    ->UseRealTime()
    ->Iterations(20000)
    ->Repetitions(5)
    ->ArgName("transports")
    ->Arg(KORVEL_LINK_UNIX)
    ->Arg(KORVEL_LINK_TCP);
BENCHMARK(LinkOneWayWhileAReaderWaits)
    ->UseRealTime()
    ->Iterations(100000)
    ->ArgNames({ "gap_us", "answer_every" })
    ->Args({ 0, 0 })
    ->Args({ 20, 0 })
    ->Args({ 20, 10 })
    ->Args({ 0, 10 });
BENCHMARK(RawUnixStreamOneWay)->UseRealTime()->ArgName("bytes")->Args({ 100 })->Iterations(200000)->Repetitions(5);
BENCHMARK(RawUnixStreamOneWay)->UseRealTime()->ArgName("bytes")->Args({ 4096 })->Iterations(50000)->Repetitions(5);
#if KORVEL_BENCH_ZMQ
BENCHMARK(ZeroMqOneWay)->UseRealTime()->ArgName("bytes")->Args({ 100 })->Iterations(200000)->Repetitions(5);
BENCHMARK(ZeroMqOneWay)->UseRealTime()->ArgName("bytes")->Args({ 4096 })->Iterations(50000)->Repetitions(5);
#endif
BENCHMARK(LinkOneWay)->UseRealTime()->ArgName("bytes")->Args({ 100 })->Iterations(200000)->Repetitions(5);
BENCHMARK(LinkOneWay)->UseRealTime()->ArgName("bytes")->Args({ 4096 })->Iterations(50000)->Repetitions(5);
BENCHMARK(SendToANeverAcceptingEndpoint)->UseRealTime();
BENCHMARK(MillionDistinctSlots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    // The endpoints of a run live in a runtime folder of its own.
    char runtime[] = "/tmp/korvel-link-bench-XXXXXX";
    if (mkdtemp(runtime))
        setenv("XDG_RUNTIME_DIR", runtime, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system((std::string("rm -rf ") + runtime).c_str());
    return 0;
}
