// SPDX-License-Identifier: MIT
// A reader that waits for a message reads the sockets itself, and the endpoint's thread
// takes them back when no reader waits: what can break where the two hand over. Peers
// that close right after sending, many slots in order, the largest frame, sync answers
// with no reader waiting, two readers at once, and a reader that waits on a streaming
// peer's socket alone.
#include "LinkTestHelpers.h"

#include "korvel_link.h"
#include "korvel_link_api.h"
#include "korvel_link_ext.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kLargest = 16u * 1024u * 1024u;

struct Endpoint
{
    Endpoint()
    {
        EXPECT_EQ(korvel_link_server_open(id, KORVEL_LINK_UNIX, nullptr, nullptr, &server), KORVEL_LINK_OK);
        EXPECT_EQ(korvel_link_client_open(KORVEL_LINK_UNIX, nullptr, nullptr, &client), KORVEL_LINK_OK);
    }
    ~Endpoint()
    {
        korvel_link_client_close(client);
        korvel_link_server_close(server);
    }
    const std::int32_t id = uniqueId(0);
    korvel_link_server *server = nullptr;
    korvel_link_client *client = nullptr;
};

struct Taken
{
    std::int32_t slot = 0;
    std::string text;
};

// Waits for and takes messages, oldest first over all slots, until `count` came or a
// wait found nothing for `quiet`.
std::vector<Taken> takeInOrder(korvel_link_server *server, std::size_t count, std::chrono::milliseconds quiet = 5s)
{
    std::vector<Taken> taken;
    std::vector<char> buffer(kLargest + 1);
    while (taken.size() < count) {
        std::int32_t slot = 0;
        if (korvel_link_server_wait(server, std::int32_t(quiet.count()), &slot) != 1)
            break;
        std::uint32_t length = 0;
        if (korvel_link_server_take(server, slot, buffer.data(), std::uint32_t(buffer.size()), &length)
            == KORVEL_LINK_OK)
            taken.push_back({ slot, std::string(buffer.data(), length) });
    }
    return taken;
}

std::string numbered(std::size_t n, std::size_t size)
{
    std::string text = std::to_string(n) + ":";
    text.resize(std::max(size, text.size()), 'x');
    return text;
}

struct CloseCase
{
    const char *name;
    std::size_t frames;
    std::size_t size;
    bool readerFirst; // a reader waits before the peer connects
};

class PeerThatCloses : public testing::TestWithParam<CloseCase>
{
};

// A peer writes its frames in one go and closes at once: every frame is taken, in order,
// whether the reader serves the socket or the endpoint's thread does.
TEST_P(PeerThatCloses, LosesNoFrame)
{
    const CloseCase c = GetParam();
    Endpoint e;
    std::string bytes;
    for (std::size_t i = 0; i < c.frames; ++i)
        bytes += rawFrame(1, std::uint32_t(numbered(i, c.size).size()), numbered(i, c.size));
    std::vector<Taken> taken;
    std::thread reader;
    if (c.readerFirst)
        reader = std::thread([&] { taken = takeInOrder(e.server, c.frames); });
    const int fd = rawConnect(0, e.id);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(writeAll(fd, bytes));
    close(fd);
    if (!c.readerFirst)
        taken = takeInOrder(e.server, c.frames);
    else
        reader.join();
    ASSERT_EQ(taken.size(), c.frames);
    for (std::size_t i = 0; i < c.frames; ++i)
        EXPECT_EQ(taken[i].text, numbered(i, c.size)) << i;
}

INSTANTIATE_TEST_SUITE_P(Link, PeerThatCloses,
    testing::Values(CloseCase { "OneFrameReaderWaiting", 1, 100, true },
        CloseCase { "ABurstReaderWaiting", 2000, 100, true }, CloseCase { "ABurstNobodyWaiting", 2000, 100, false },
        CloseCase { "LargeFramesReaderWaiting", 8, 3u * 1024u * 1024u, true }),
    [](const testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

class ManySlots : public testing::TestWithParam<bool>
{
};

// Messages over a thousand slots come out oldest first, as they were sent, whether they
// come from a raw peer one frame at a time or from the library's client, which writes what
// waits in one call.
TEST_P(ManySlots, ComeOutInTheOrderTheyWereSent)
{
    constexpr std::size_t kMessages = 5000;
    constexpr std::int32_t kSlots = 1000;
    constexpr std::size_t kSize = 700; // more than the socket buffers hold: writes are cut
    const bool fromTheClient = GetParam();
    Endpoint e;
    std::vector<Taken> taken;
    std::thread reader([&] { taken = takeInOrder(e.server, kMessages); });
    if (fromTheClient) {
        for (std::size_t i = 0; i < kMessages; ++i) {
            const std::string text = numbered(i, kSize);
            ASSERT_EQ(korvel_link_client_post(
                          e.client, e.id, std::int32_t(i % kSlots), text.data(), std::uint32_t(text.size())),
                KORVEL_LINK_OK);
        }
    } else {
        const int fd = rawConnect(0, e.id);
        ASSERT_GE(fd, 0);
        for (std::size_t i = 0; i < kMessages; ++i) {
            const std::string text = numbered(i, kSize);
            ASSERT_TRUE(writeAll(fd, rawFrame(std::int32_t(i % kSlots), std::uint32_t(text.size()), text)));
        }
        close(fd);
    }
    reader.join();
    ASSERT_EQ(taken.size(), kMessages);
    for (std::size_t i = 0; i < kMessages; ++i) {
        EXPECT_EQ(taken[i].slot, std::int32_t(i % kSlots)) << i;
        EXPECT_EQ(taken[i].text, numbered(i, kSize)) << i;
    }
    std::uint64_t dropped = 0;
    korvel_link_client_dropped(e.client, &dropped);
    EXPECT_EQ(dropped, 0u);
}

INSTANTIATE_TEST_SUITE_P(Link, ManySlots, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "FromTheClient" : "FromARawPeer"; });

// The largest frame a peer may send reaches a waiting reader whole, and the sender hears
// that it was taken.
TEST(LinkReaderServes, TakesTheLargestFrameWhole)
{
    Endpoint e;
    std::string text(kLargest, 'L');
    text.front() = 'F';
    text.back() = 'E';
    std::vector<Taken> taken;
    std::thread reader([&] { taken = takeInOrder(e.server, 1); });
    EXPECT_EQ(korvel_link_client_send(e.client, e.id, 2, text.data(), std::uint32_t(text.size())), KORVEL_LINK_OK);
    reader.join();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].slot, 2);
    EXPECT_TRUE(taken[0].text == text);
}

// A sender that waits for the verdict hears it whether a reader waits (it answers) or none
// does (the endpoint's thread takes the sockets back after a reader left), again and
// again as readers come and go.
TEST(LinkReaderServes, AnswersSyncRequestsWhetherOrNotAReaderWaits)
{
    Endpoint e;
    for (int round = 0; round < 20; ++round) {
        const std::string text = "round " + std::to_string(round);
        // Nobody waits: the reader of the round before has just left.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(korvel_link_client_send(e.client, e.id, 0, text.data(), std::uint32_t(text.size())), KORVEL_LINK_OK);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << round;
        // A reader takes it, and waits a little longer for nothing.
        const std::vector<Taken> taken = takeInOrder(e.server, 2, 3ms);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].text, text);
    }
    // A reader waits for long while a sender asks for the verdict: the reader answers it.
    std::vector<Taken> taken;
    std::thread reader([&] { taken = takeInOrder(e.server, 1, 3s); });
    EXPECT_EQ(korvel_link_client_send(e.client, e.id, 0, "last", 4), KORVEL_LINK_OK);
    reader.join();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, "last");
}

// Two readers wait at once (one serves the sockets, the other waits for what it stores):
// between them they take every message once.
TEST(LinkReaderServes, TwoReadersTakeEveryMessageOnce)
{
    constexpr std::size_t kMessages = 4000;
    Endpoint e;
    std::atomic<std::size_t> left { kMessages };
    std::vector<Taken> first, second;
    const auto read = [&](std::vector<Taken> &mine) {
        std::vector<char> buffer(256);
        while (left.load() > 0) {
            std::int32_t slot = 0;
            if (korvel_link_server_wait(e.server, 2000, &slot) != 1)
                return;
            std::uint32_t length = 0;
            if (korvel_link_server_take(e.server, slot, buffer.data(), std::uint32_t(buffer.size()), &length)
                == KORVEL_LINK_OK) {
                mine.push_back({ slot, std::string(buffer.data(), length) });
                --left;
            }
        }
    };
    std::thread one([&] { read(first); });
    std::thread two([&] { read(second); });
    for (std::size_t i = 0; i < kMessages; ++i) {
        const std::string text = numbered(i, 20);
        ASSERT_EQ(korvel_link_client_post(e.client, e.id, std::int32_t(i % 3), text.data(), std::uint32_t(text.size())),
            KORVEL_LINK_OK);
    }
    one.join();
    two.join();
    std::set<std::string> seen;
    for (const auto *mine : { &first, &second })
        for (const Taken &t : *mine)
            EXPECT_TRUE(seen.insert(t.text).second) << t.text;
    EXPECT_EQ(seen.size(), kMessages);
}

// A raw peer that writes numbered frames to slot 1, one every few microseconds, until
// stopped: a reader that takes them waits on this peer's socket alone.
class StreamingPeer
{
public:
    explicit StreamingPeer(std::int32_t id)
        : m_fd(rawConnect(0, id))
    {
        m_thread = std::thread([this] {
            for (std::size_t i = 0; !m_stop.load() && m_fd >= 0; ++i) {
                if (!writeAll(m_fd, rawFrame(1, std::uint32_t(numbered(i, 40).size()), numbered(i, 40))))
                    return;
                ++m_sent;
                std::this_thread::sleep_for(20us); // a pace the reader keeps up with
                if (m_pauseAfter.load() == m_sent.load())
                    while (!m_stop.load() && m_pauseAfter.load() == m_sent.load())
                        std::this_thread::sleep_for(1ms);
            }
        });
    }
    ~StreamingPeer()
    {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    bool connected() const { return m_fd >= 0; }
    std::size_t sent() const { return m_sent.load(); }
    // Stops writing, keeping the connection, once `count` frames were written.
    void pauseAfter(std::size_t count) { m_pauseAfter = count; }

private:
    int m_fd = -1;
    std::atomic<bool> m_stop { false };
    std::atomic<std::size_t> m_sent { 0 };
    std::atomic<std::size_t> m_pauseAfter { 0 };
    std::thread m_thread;
};

// While a reader takes a peer's stream, a second peer connects and sends one frame: it is
// taken within a bound, with the stream still flowing.
TEST(LinkReaderServes, AReaderOnAStreamStillHearsANewcomer)
{
    Endpoint e;
    StreamingPeer streaming(e.id);
    ASSERT_TRUE(streaming.connected());
    int newcomer = -1;
    bool heard = false;
    std::vector<char> buffer(256);
    const auto start = std::chrono::steady_clock::now();
    while (!heard && std::chrono::steady_clock::now() - start < 3s) {
        std::int32_t slot = 0;
        if (korvel_link_server_wait(e.server, 100, &slot) != 1)
            continue;
        std::uint32_t length = 0;
        ASSERT_EQ(korvel_link_server_take(e.server, slot, buffer.data(), std::uint32_t(buffer.size()), &length),
            KORVEL_LINK_OK);
        heard = slot == 2;
        // The newcomer connects once the stream has run for a while.
        if (newcomer < 0 && streaming.sent() >= 200) {
            newcomer = rawConnect(0, e.id);
            ASSERT_GE(newcomer, 0);
            ASSERT_TRUE(writeAll(newcomer, rawFrame(2, 8, "newcomer")));
        }
    }
    EXPECT_TRUE(heard) << "the newcomer's frame never came while the stream flowed";
    // The stream still flows after it: the reader serves both peers. (Its count is taken
    // with a bound, not at once: on a busy machine the streaming thread may not have run yet.)
    const std::size_t sentThen = streaming.sent();
    const auto flowing = std::chrono::steady_clock::now();
    while (streaming.sent() <= sentThen && std::chrono::steady_clock::now() - flowing < 3s) {
        std::int32_t slot = 0;
        std::uint32_t length = 0;
        if (korvel_link_server_wait(e.server, 100, &slot) == 1)
            korvel_link_server_take(e.server, slot, buffer.data(), std::uint32_t(buffer.size()), &length);
    }
    EXPECT_GT(streaming.sent(), sentThen) << "the stream stopped once the newcomer was heard";
    if (newcomer >= 0)
        close(newcomer);
}

// A reader waits on its streaming peer's socket when the stream pauses; stopping the
// server from another thread does not wait for that peer to send again.
TEST(LinkReaderServes, StoppingTheServerDoesNotWaitForAPausedStream)
{
    constexpr std::size_t kFrames = 300;
    const std::int32_t id = uniqueId(50);
    ServerCreate(id);
    SetServerActive(1);
    {
        StreamingPeer streaming(id);
        ASSERT_TRUE(streaming.connected());
        streaming.pauseAfter(kFrames);
        std::atomic<std::size_t> taken { 0 };
        std::atomic<bool> done { false };
        std::thread reader([&] {
            std::vector<char> buffer(256);
            while (!done.load()) {
                std::int32_t slot = 0;
                if (KorvelLinkWaitMessage(2000, &slot) == 1 && GetServerParamSizeString(slot) > 0) {
                    GetServerParamString(slot, buffer.data());
                    ResetServerParamString(slot);
                    ++taken;
                }
            }
        });
        const auto start = std::chrono::steady_clock::now();
        while (taken.load() < kFrames && std::chrono::steady_clock::now() - start < 10s)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(taken.load(), kFrames);
        // The reader now waits for the paused stream, for up to two seconds.
        const auto stopping = std::chrono::steady_clock::now();
        SetServerActive(0);
        const auto stopped = std::chrono::steady_clock::now() - stopping;
        EXPECT_LT(stopped, 500ms);
        done = true;
        ServerDestroy();
        reader.join();
    }
}

} // namespace
