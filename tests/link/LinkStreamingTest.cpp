// SPDX-License-Identifier: MIT
// A caller that posts frame after frame has them written together by the sender thread; a
// lone frame is written before its post returns. Either way the bytes a raw peer reads are
// the frames as posted, whole and in order.
#include "LinkTestHelpers.h"

#include "korvel_link_api.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// A raw peer: listens on the endpoint's socket file and reads what one client sends.
class RawReader
{
public:
    explicit RawReader(std::int32_t id)
        : m_listener(rawListen(getuid(), id))
    { }
    ~RawReader()
    {
        if (m_peer >= 0)
            close(m_peer);
        if (m_listener >= 0)
            close(m_listener);
    }
    RawReader(const RawReader &) = delete;
    RawReader &operator=(const RawReader &) = delete;

    bool listening() const { return m_listener >= 0; }

    // Reads until `size` bytes came in all, within the time; what came.
    const std::string &readUntil(std::size_t size, std::chrono::milliseconds within)
    {
        const auto deadline = Clock::now() + within;
        while (m_bytes.size() < size && Clock::now() < deadline) {
            const int fd = m_peer >= 0 ? m_peer : m_listener;
            pollfd p { fd, POLLIN, 0 };
            if (poll(&p, 1, 20) <= 0)
                continue;
            if (m_peer < 0) {
                m_peer = accept(m_listener, nullptr, nullptr);
                continue;
            }
            if (!readNow())
                break;
        }
        return m_bytes;
    }

    // What the peer's socket holds now, without waiting.
    const std::string &readWaiting()
    {
        if (m_peer >= 0)
            while (readNow()) { }
        return m_bytes;
    }

private:
    bool readNow()
    {
        char buffer[65536];
        const ssize_t n = recv(m_peer, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            return false;
        m_bytes.append(buffer, std::size_t(n));
        return true;
    }

    int m_listener = -1;
    int m_peer = -1;
    std::string m_bytes;
};

// A numbered text of the given length, so a frame out of place or cut shows in the bytes.
std::string numbered(int number, std::size_t length)
{
    std::string text = "#" + std::to_string(number) + ":";
    text.resize(std::max(length, text.size()), char('a' + number % 26));
    return text;
}

struct Client
{
    Client() { korvel_link_client_open(KORVEL_LINK_UNIX, nullptr, nullptr, &handle); }
    ~Client() { korvel_link_client_close(handle); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;
    korvel_link_client *handle = nullptr;
};

// Posts a text and adds its frame, as the wire layout builds it, to what the peer must read.
void post(Client &client, std::int32_t id, std::int32_t slot, const std::string &text, std::string &expected)
{
    ASSERT_EQ(
        korvel_link_client_post(client.handle, id, slot, text.data(), std::uint32_t(text.size())), KORVEL_LINK_OK);
    expected += rawFrame(slot, std::uint32_t(text.size()), text);
}

} // namespace

TEST(LinkStreaming, BurstsAndLoneFramesReachThePeerWholeAndInOrder)
{
    const std::int32_t id = uniqueId(50);
    RawReader reader(id);
    ASSERT_TRUE(reader.listening());
    Client client;
    ASSERT_NE(client.handle, nullptr);

    // Bursts of small and large frames (more than a socket buffer holds at once), each
    // followed by a lone frame; the peer reads only after a burst was posted whole.
    struct Burst
    {
        int frames;
        std::size_t length;
    };
    const Burst bursts[] = { { 1, 100 }, { 500, 100 }, { 3, 0 }, { 300, 4096 }, { 200, 37 }, { 40, 70000 } };
    std::string expected;
    int number = 0;
    for (const Burst &burst : bursts) {
        for (int i = 0; i < burst.frames; ++i)
            post(client, id, number % 3, burst.length == 0 ? std::string() : numbered(number, burst.length), expected);
        ++number;
        post(client, id, 7, numbered(number++, 12), expected);
        const std::string &got = reader.readUntil(expected.size(), 10s);
        ASSERT_EQ(got.size(), expected.size())
            << "after a burst of " << burst.frames << " frames of " << burst.length << " bytes";
        ASSERT_TRUE(got == expected) << "the frames reached the peer out of order or changed";
    }
    std::uint64_t dropped = 0;
    korvel_link_client_dropped(client.handle, &dropped);
    EXPECT_EQ(dropped, 0u);
}

TEST(LinkStreaming, ALoneFrameIsWrittenBeforeItsPostReturns)
{
    const std::int32_t id = uniqueId(51);
    RawReader reader(id);
    ASSERT_TRUE(reader.listening());
    Client client;
    ASSERT_NE(client.handle, nullptr);
    std::string expected;
    // The first frame also makes the connection, through the sender thread.
    post(client, id, 0, "hello", expected);
    ASSERT_EQ(reader.readUntil(expected.size(), 5s), expected);
    for (int i = 0; i < 20; ++i) {
        // A pause in posting, far longer than a caller takes between frames of a stream:
        // the next frame is a lone one (this sets the case up, it proves nothing).
        std::this_thread::sleep_for(2ms);
        post(client, id, 1, numbered(i, 100), expected);
        ASSERT_EQ(reader.readWaiting(), expected) << "lone frame " << i << " was not in the socket when post returned";
    }
}
