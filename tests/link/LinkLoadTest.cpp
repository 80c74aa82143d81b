// SPDX-License-Identifier: MIT
// An endpoint under load and abuse from other processes of the same user: a slot that is
// never read, refusals the sender hears of, and many idle connections.
#include "LinkTestHelpers.h"

#include "korvel_link_api.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

std::string takeFrom(korvel_link_server *server, std::int32_t slot, std::chrono::milliseconds wait = 5s)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::vector<char> buffer(64 * 1024);
    do {
        std::uint32_t length = 0;
        if (korvel_link_server_take(server, slot, buffer.data(), std::uint32_t(buffer.size()), &length)
            == KORVEL_LINK_OK)
            return std::string(buffer.data(), length);
        std::int32_t any = 0;
        korvel_link_server_wait(server, 5, &any);
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

std::int32_t sendTo(korvel_link_client *client, std::int32_t id, std::int32_t slot, const std::string &text)
{
    return korvel_link_client_send(client, id, slot, text.data(), std::uint32_t(text.size()));
}

// A non-blocking connect to the endpoint's socket file; -1 when it is not taken.
int idleConnection(std::int32_t id)
{
    const Address a = endpointAddress(0, id);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&a.address), a.length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

TEST(LinkLoad, MegabytesParkedInAnUnreadSlotLeaveTradeInformationFlowing)
{
    const std::int32_t id = uniqueId(30);
    constexpr int kTradeInfos = 200;
    // Another process of the user parks 64 MiB in slot 50, then sends trade information.
    ForkedChild peer([id] {
        const int fd = rawConnect(0, id);
        if (fd < 0)
            return 2;
        const std::string parked = rawFrame(50, 16u * 1024u * 1024u, std::string(16u * 1024u * 1024u, 'P'));
        for (int i = 0; i < 4; ++i)
            if (!writeAll(fd, parked))
                return 3;
        for (int i = 0; i < kTradeInfos; ++i) {
            const std::string info = "1.1000" + std::to_string(i) + ",1.1002,5";
            if (!writeAll(fd, rawFrame(0, std::uint32_t(info.size()), info)))
                return 4;
        }
        close(fd);
        return 0;
    });
    korvel_link_server *server = nullptr;
    ASSERT_EQ(korvel_link_server_open(id, 0, nullptr, nullptr, &server), KORVEL_LINK_OK);
    ASSERT_EQ(korvel_link_server_read_slots(server, 0, 2), KORVEL_LINK_OK);
    peer.release();
    for (int i = 0; i < kTradeInfos; ++i)
        ASSERT_EQ(takeFrom(server, 0, 20s), "1.1000" + std::to_string(i) + ",1.1002,5") << i;
    EXPECT_EQ(peer.wait(), 0);
    std::uint64_t refused = 0;
    korvel_link_server_counters(server, &refused, nullptr, nullptr);
    EXPECT_EQ(refused, 4u);
    EXPECT_EQ(takeFrom(server, 50, 0ms), "") << "nothing of the unread slot was kept";

    // A sender that asks hears of a refusal; so does the command-line tool.
    korvel_link_client *client = nullptr;
    korvel_link_client_open(0, nullptr, nullptr, &client);
    EXPECT_EQ(sendTo(client, id, 50, "parked"), KORVEL_LINK_E_REFUSED);
    EXPECT_EQ(sendTo(client, id, 2, "MT4_Status,OnInit"), KORVEL_LINK_OK);
    korvel_link_client_close(client);
    const std::string tool = std::string(KORVEL_LINK_TOOL) + " send " + std::to_string(id);
    EXPECT_NE(std::system((tool + " 50 refused 2>/dev/null").c_str()), 0);
    EXPECT_EQ(std::system((tool + " 1 taken").c_str()), 0);
    EXPECT_EQ(takeFrom(server, 1), "taken");
    korvel_link_server_close(server);
}

TEST(LinkLoad, ABurstToAFullSlotIsRefusedAndTheSenderCountsIt)
{
    // A slot holds a third of the store: 20,000 commands of 2 KiB do not all fit, and
    // every one the server did not keep is reported to the sender.
    const std::int32_t id = uniqueId(31);
    korvel_link_server *server = nullptr;
    ASSERT_EQ(korvel_link_server_open(id, 0, nullptr, nullptr, &server), KORVEL_LINK_OK);
    korvel_link_client *client = nullptr;
    korvel_link_client_open(0, nullptr, nullptr, &client);
    const std::string padding(2048, 'c');
    int taken = 0;
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::int32_t result = sendTo(client, id, 0, "OP_BuyStop," + std::to_string(i) + padding);
        taken += result == KORVEL_LINK_OK;
        refused += result == KORVEL_LINK_E_REFUSED;
    }
    EXPECT_EQ(taken + refused, 20000);
    EXPECT_GT(refused, 0);
    int stored = 0;
    while (!takeFrom(server, 0, 0ms).empty())
        ++stored;
    EXPECT_EQ(stored, taken) << "what the sender was told is what the server holds";
    korvel_link_client_close(client);
    korvel_link_server_close(server);
}

class IdleConnections : public ::testing::TestWithParam<int>
{
};

TEST_P(IdleConnections, DoNotStopTheEndpointAndAreClosedAfterAWhile)
{
    const std::int32_t id = uniqueId(32);
    const std::int32_t other = uniqueId(33);
    korvel_link_server *server = nullptr;
    korvel_link_server *elsewhere = nullptr;
    ASSERT_EQ(korvel_link_server_open(id, 0, nullptr, nullptr, &server), KORVEL_LINK_OK);
    ASSERT_EQ(korvel_link_server_open(other, 0, nullptr, nullptr, &elsewhere), KORVEL_LINK_OK);

    // As fast as the server accepts them: a full backlog is tried again a little later.
    std::vector<int> idle;
    const auto until = std::chrono::steady_clock::now() + 10s;
    for (int i = 0; i < GetParam() && std::chrono::steady_clock::now() < until;) {
        if (const int fd = idleConnection(id); fd >= 0) {
            idle.push_back(fd);
            ++i;
        } else
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_GE(idle.size(), 500u);

    // No spinning while they wait, and the endpoint still takes messages from new peers.
    const double before = cpuSeconds();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(cpuSeconds() - before, 0.5);
    korvel_link_client *client = nullptr;
    korvel_link_client_open(0, nullptr, nullptr, &client);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sendTo(client, id, 0, "OP_Buy,0.10,0,0"), KORVEL_LINK_OK);
    EXPECT_EQ(sendTo(client, other, 1, "Fetch_MT4_Data,OrderList"), KORVEL_LINK_OK) << "this process's own sends";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(takeFrom(server, 0), "OP_Buy,0.10,0,0");
    EXPECT_EQ(takeFrom(elsewhere, 1), "Fetch_MT4_Data,OrderList");

    // Connections that never sent a frame are closed within a few seconds.
    std::uint64_t connections = 0;
    for (int i = 0; i < 100; ++i) {
        korvel_link_server_counters(server, nullptr, nullptr, &connections);
        if (connections <= 1)
            break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_LE(connections, 1u) << "only the client that sent a frame stays";
    for (const int fd : idle)
        close(fd);
    EXPECT_EQ(sendTo(client, id, 0, "after"), KORVEL_LINK_OK);
    korvel_link_client_close(client);
    korvel_link_server_close(elsewhere);
    korvel_link_server_close(server);
}

INSTANTIATE_TEST_SUITE_P(Link, IdleConnections, ::testing::Values(1100, 5000));

TEST(LinkLoad, OutOfFileDescriptorsTheEndpointWaitsInsteadOfSpinning)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime needs descriptors of its own to check a type or report: with
    // the endpoint's process held to 64 it fails in their place. The normal build runs this.
    GTEST_SKIP() << "needs a process without the sanitizers' runtime";
#endif
    const std::int32_t id = uniqueId(34);
    const std::int32_t sink = uniqueId(35);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The endpoint runs in a process that may open 64 files only.
    ForkedChild endpoint([=] {
        const rlimit limit { 64, 64 };
        setrlimit(RLIMIT_NOFILE, &limit);
        korvel_link_server *server = nullptr;
        korvel_link_client *client = nullptr;
        if (korvel_link_server_open(id, KORVEL_LINK_UNIX, nullptr, nullptr, &server) != KORVEL_LINK_OK)
            return 2;
        korvel_link_client_open(KORVEL_LINK_UNIX, nullptr, nullptr, &client);
        if (sendTo(client, sink, 0, "first") != KORVEL_LINK_OK)
            return 3;
        [[maybe_unused]] const ssize_t told = write(ready[1], "r", 1);
        std::this_thread::sleep_for(1500ms); // the flood arrives meanwhile
        const double before = cpuSeconds();
        std::this_thread::sleep_for(1s);
        if (cpuSeconds() - before > 0.3)
            return 4;
        // Its own connection stays, so its sends go on.
        if (sendTo(client, sink, 0, "second") != KORVEL_LINK_OK)
            return 5;
        korvel_link_client_close(client);
        korvel_link_server_close(server);
        return 0;
    });
    korvel_link_server *server = nullptr;
    ASSERT_EQ(korvel_link_server_open(sink, KORVEL_LINK_UNIX, nullptr, nullptr, &server), KORVEL_LINK_OK);
    endpoint.release();
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    std::vector<int> flood;
    for (int i = 0; i < 300; ++i)
        if (const int fd = idleConnection(id); fd >= 0)
            flood.push_back(fd);
    EXPECT_EQ(endpoint.wait(), 0);
    EXPECT_EQ(takeFrom(server, 0), "first");
    EXPECT_EQ(takeFrom(server, 0), "second");
    for (const int fd : flood)
        close(fd);
    close(ready[0]);
    close(ready[1]);
    korvel_link_server_close(server);
}
