// SPDX-License-Identifier: MIT
// An endpoint that listens but never accepts (suspended, in a debugger, its accept queue
// full) must cost the caller nothing: checks answer at once, sends return at once, and
// what it does not take is dropped after the send bound with one line on standard output.
#include "LinkTestHelpers.h"

#include "korvel_link.h"
#include "korvel_link_api.h"
#include "korvel_link_ext.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Far below the old one-second waits, far above a call that does not wait, even on a
// loaded machine under the sanitizers.
constexpr auto kAtOnce = 250ms;

template <typename Call> Clock::duration timed(const Call &call)
{
    const auto start = Clock::now();
    call();
    return Clock::now() - start;
}

// A listener that never accepts. With a full backlog a connect finds it busy (EAGAIN).
class NeverAccepting
{
public:
    NeverAccepting(std::int32_t id, bool fullBacklog)
        : m_listener(rawListen(getuid(), id))
    {
        if (!fullBacklog || m_listener < 0)
            return;
        const Address a = endpointAddress(getuid(), id);
        for (;;) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (connect(fd, reinterpret_cast<const sockaddr *>(&a.address), a.length) != 0) {
                m_full = errno == EAGAIN;
                close(fd);
                return;
            }
            m_queued.push_back(fd);
        }
    }
    ~NeverAccepting()
    {
        for (const int fd : m_queued)
            close(fd);
        if (m_listener >= 0)
            close(m_listener);
    }
    NeverAccepting(const NeverAccepting &) = delete;
    NeverAccepting &operator=(const NeverAccepting &) = delete;

    bool ready(bool fullBacklog) const { return m_listener >= 0 && m_full == fullBacklog; }

private:
    int m_listener = -1;
    bool m_full = false;
    std::vector<int> m_queued;
};

class BusyEndpoint : public ::testing::TestWithParam<bool>
{
protected:
    void TearDown() override
    {
        ServerDestroy();
        DestroyClient();
    }
};

std::string backlogName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "BacklogFull" : "BacklogWithRoom";
}

} // namespace

TEST_P(BusyEndpoint, RunningChecksAndSendsReturnAtOnce)
{
    const bool fullBacklog = GetParam();
    const std::int32_t busy = uniqueId(20);
    NeverAccepting endpoint(busy, fullBacklog);
    ASSERT_TRUE(endpoint.ready(fullBacklog));
    CreateClient(busy);

    // Far more than the socket buffers take, so the sender is left holding frames.
    const std::string big(4 * 1024 * 1024, 'b');
    for (int round = 0; round < 3; ++round) {
        int running = 0;
        EXPECT_LT(timed([&] { running = CheckTargetServerRunning_ID(busy); }), kAtOnce);
        EXPECT_EQ(running, 1) << "a listener that does not accept is running";
        EXPECT_LT(timed([&] { running = CheckTargetServerRunning(); }), kAtOnce);
        EXPECT_EQ(running, 1);
        EXPECT_LT(timed([&] { ClientSendMessageString(0, big.c_str()); }), kAtOnce);
        EXPECT_LT(timed([&] { ClientSendMessageString(0, "OP_Buy,0.10,0,0"); }), kAtOnce);
    }
    EXPECT_EQ(CheckTargetServerRunning_ID(uniqueId(21)), 0) << "nobody listens there";
}

TEST_P(BusyEndpoint, ItNeverDelaysMessagesToALiveEndpoint)
{
    const bool fullBacklog = GetParam();
    const std::int32_t busy = uniqueId(22); // say, the hook-time endpoint
    const std::int32_t live = uniqueId(23); // our own server stands in for the agent
    NeverAccepting endpoint(busy, fullBacklog);
    ASSERT_TRUE(endpoint.ready(fullBacklog));
    ServerCreate(live);
    SetServerActive(1);
    CreateClient(live);

    ::testing::internal::CaptureStdout();
    const std::string big(4 * 1024 * 1024, 'h');
    constexpr int kMessages = 40;
    for (int i = 0; i < kMessages; ++i) {
        SetClientID(busy);
        ClientSendMessageString(0, i == 0 ? big.c_str() : "09:30");
        SetClientID(live);
        ClientSendMessageString(i % 3, ("message " + std::to_string(i)).c_str());
    }
    // Handed over while the busy endpoint's frames still wait: its drop line, due once
    // they have waited a second, must not have come yet.
    const bool delivered = KorvelLinkClientSend(0, "marker", 6) == 1;
    const std::string saidBeforeTheBound = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(saidBeforeTheBound, "");

    for (int i = 0; i < kMessages; ++i) {
        const int slot = i % 3;
        EXPECT_EQ(takeMessage(slot), "message " + std::to_string(i)) << "slot " << slot;
    }
    EXPECT_EQ(takeMessage(0), "marker");
}

TEST_P(BusyEndpoint, WhatItDoesNotTakeWithinTheBoundIsDroppedWithOneLine)
{
    const bool fullBacklog = GetParam();
    const std::int32_t busy = uniqueId(24);
    NeverAccepting endpoint(busy, fullBacklog);
    ASSERT_TRUE(endpoint.ready(fullBacklog));
    CreateClient(busy);

    ::testing::internal::CaptureStdout();
    // Each far more than a socket buffer takes, so none goes through, even on a fresh
    // connection after the one holding a partly written frame was given up.
    const std::string big(4 * 1024 * 1024, 'd');
    for (int i = 0; i < 5; ++i)
        ClientSendMessageString(0, big.c_str());
    // Queued behind the others, so its answer comes after they were dropped.
    const auto start = Clock::now();
    const int delivered = KorvelLinkClientSend(0, big.data(), std::uint32_t(big.size()));
    const auto waited = Clock::now() - start;
    const std::string said = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(delivered, 0);
    EXPECT_LT(waited, 3s) << "the bound is one second; the margin is for a loaded machine";
    const std::string prefix = "Link: dropped ";
    const std::string suffix = " to endpoint " + std::to_string(busy) + ": not taken within one second\n";
    EXPECT_EQ(said.rfind(prefix, 0), 0u) << said;
    EXPECT_TRUE(said.ends_with(suffix)) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one line for the whole run:\n" << said;
}

INSTANTIATE_TEST_SUITE_P(Link, BusyEndpoint, ::testing::Bool(), backlogName);

// A target that takes nothing while messages keep coming: once the 64 MiB send queue is
// full, every further post is refused at once with an error, through the handle API and
// the default client alike, and every message given up on (at once, or later when its
// second is up) is counted.
TEST(LinkClient, ASendQueueThatIsFullRefusesPostsAndCountsEveryDrop)
{
    const std::int32_t busy = uniqueId(41);
    NeverAccepting endpoint(busy, false);
    ASSERT_TRUE(endpoint.ready(false));
    const std::string big(4 * 1024 * 1024, 'q');
    constexpr int kPosts = 24; // 96 MiB: more than the queue holds

    korvel_link_client *client = nullptr;
    ASSERT_EQ(korvel_link_client_open(KORVEL_LINK_UNIX, nullptr, nullptr, &client), KORVEL_LINK_OK);
    int queued = 0, refused = 0;
    for (int i = 0; i < kPosts; ++i) {
        const std::int32_t result = korvel_link_client_post(client, busy, 0, big.data(), std::uint32_t(big.size()));
        EXPECT_TRUE(result == KORVEL_LINK_OK || result == KORVEL_LINK_E_DROPPED) << result;
        (result == KORVEL_LINK_OK ? queued : refused) += 1;
    }
    EXPECT_GE(queued, 10) << "the queue holds 64 MiB";
    EXPECT_GT(refused, 0) << "a post beyond the full queue said OK";
    std::uint64_t dropped = 0;
    ASSERT_EQ(korvel_link_client_dropped(client, &dropped), KORVEL_LINK_OK);
    EXPECT_GE(dropped, std::uint64_t(refused));
    // What waited in the queue is dropped once its second is up, and counted too.
    const auto deadline = Clock::now() + 5s;
    while (dropped <= std::uint64_t(refused) && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        korvel_link_client_dropped(client, &dropped);
    }
    EXPECT_GT(dropped, std::uint64_t(refused)) << "messages dropped after the send bound were not counted";
    EXPECT_EQ(korvel_link_client_dropped(client, nullptr), KORVEL_LINK_E_ARGUMENT);
    korvel_link_client_close(client);

    // The default client: KorvelLinkClientPost says 0 for a post it dropped.
    ::testing::internal::CaptureStdout();
    CreateClient(busy);
    int defaultRefused = 0;
    for (int i = 0; i < kPosts; ++i)
        defaultRefused += KorvelLinkClientPost(0, big.data(), std::uint32_t(big.size())) == 0 ? 1 : 0;
    EXPECT_GT(defaultRefused, 0);
    EXPECT_GE(KorvelLinkClientDropped(), std::uint64_t(defaultRefused));
    DestroyClient();
    EXPECT_EQ(KorvelLinkClientDropped(), 0u) << "no client, nothing counted";
    EXPECT_EQ(KorvelLinkClientPost(0, "x", 1), 0) << "no client: nothing queued";
    ::testing::internal::GetCapturedStdout();
}

TEST(LinkClient, QueuedMessagesAreDeliveredBeforeTheClientGoes)
{
    const std::int32_t id = uniqueId(25);
    ServerCreate(id);
    SetServerActive(1);
    CreateClient(id);
    for (int i = 0; i < 50; ++i)
        ClientSendMessageString(1, ("queued " + std::to_string(i)).c_str());
    DestroyClient();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(takeMessage(1), "queued " + std::to_string(i));
    ServerDestroy();
}

TEST(LinkClient, ATextLongerThanAFrameMayHoldIsDroppedAndTheNextOnesArrive)
{
    const std::int32_t id = uniqueId(26);
    ServerCreate(id);
    SetServerActive(1);
    CreateClient(id);
    const std::string tooLong(16 * 1024 * 1024 + 1, 't');
    ::testing::internal::CaptureStdout();
    ClientSendMessageString(0, "before");
    ClientSendMessageString(0, tooLong.c_str());
    const int tooLongSent = KorvelLinkClientSend(0, tooLong.data(), std::uint32_t(tooLong.size()));
    ClientSendMessageString(0, "after");
    EXPECT_EQ(takeMessage(0), "before");
    EXPECT_EQ(takeMessage(0), "after");
    DestroyClient();
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(tooLongSent, 0);
    EXPECT_NE(said.find(" to endpoint " + std::to_string(id) + ": longer than 16 MiB"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    ServerDestroy();
}
