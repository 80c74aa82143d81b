// SPDX-License-Identifier: MIT
// A reader's wait wakes when a peer takes a frame one of the process's clients sent (its
// answer usually follows), only while the reader asks for it, and only for the client
// connections still held; and the rule that stops a reader looking for answers that do
// not come.
#include "PeerWait.h"
#include "AnswerSpin.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace korvel::link;
using namespace std::chrono_literals;

namespace {

// Two connected ends of a local stream, non-blocking.
struct Pair
{
    Pair()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        near = net::UniqueSocket(fds[0]);
        far = net::UniqueSocket(fds[1]);
    }
    net::UniqueSocket near;
    net::UniqueSocket far;
};

void send(net::Socket s, const char *text)
{
    ASSERT_EQ(::send(s, text, 1, MSG_NOSIGNAL), 1);
}

void take(net::Socket s)
{
    char c = 0;
    ASSERT_EQ(::recv(s, &c, 1, 0), 1);
}

// A reader with its peer, and one client connection of the process; the wake a socket
// gives as it enters a set (it is writable) is had already.
struct Reader
{
    Reader()
    {
        sent.reset(std::move(client.near));
        EXPECT_TRUE(wait.valid());
        EXPECT_TRUE(wait.watch(peer.near.get()));
        wait.wait(0, true);
        EXPECT_FALSE(wait.wait(0, true));
    }
    Pair peer;
    Pair client;
    SentSocket sent;
    PeerWait wait;
};

} // namespace

TEST(PeerWait, WakesOnceForEachFrameItsPeerTakesWhileAsked)
{
    Reader r;
    send(r.sent.get(), "a");
    EXPECT_FALSE(r.wait.wait(0, true)) << "sending wakes nobody";
    take(r.client.far.get());
    EXPECT_TRUE(r.wait.wait(0, true)) << "the frame was taken";
    EXPECT_FALSE(r.wait.wait(0, true)) << "once per take";

    send(r.sent.get(), "b");
    take(r.client.far.get());
    EXPECT_FALSE(r.wait.wait(0, false)) << "a reader that rests is not woken by a take";
}

TEST(PeerWait, WakesForThePeersBytesAndItsEndEitherWay)
{
    for (const bool hearTaken : { false, true }) {
        Reader r;
        send(r.peer.far.get(), "x");
        EXPECT_TRUE(r.wait.wait(0, hearTaken));
        take(r.peer.near.get());
        EXPECT_FALSE(r.wait.wait(0, hearTaken));
        r.peer.far.reset();
        EXPECT_TRUE(r.wait.wait(1000, hearTaken)) << "the end of the peer's stream";
    }
}

TEST(PeerWait, HearsEveryHeldClientConnectionAndNoneGivenUp)
{
    Reader r;
    PeerWait later; // a second reader, made after the connection
    later.watch(r.peer.near.get());
    later.wait(0, true);
    send(r.sent.get(), "a");
    take(r.client.far.get());
    EXPECT_TRUE(r.wait.wait(0, true));
    EXPECT_TRUE(later.wait(0, true));

    Pair other;
    r.sent.reset(std::move(other.near)); // gives up the first connection for another
    r.wait.wait(0, true);
    send(r.sent.get(), "b");
    take(other.far.get());
    EXPECT_TRUE(r.wait.wait(0, true)) << "the connection now held";

    // A connection given up leaves no trace: a socket that gets its number next, and is
    // writable at once, is not heard by a reader made afterwards.
    const net::Socket number = r.sent.get();
    r.sent.reset();
    Pair reused;
    ASSERT_TRUE(reused.near.get() == number || reused.far.get() == number);
    PeerWait fresh;
    EXPECT_FALSE(fresh.wait(0, true));
}

TEST(AnswerSpin, RestsAfterThreeLooksInARowFoundNothing)
{
    using Clock = AnswerSpin::Clock;
    const Clock::time_point t0 = Clock::now();
    struct Case
    {
        const char *looks; // m: found nothing, c: caught an answer
        bool lookingAfter;
    };
    const Case cases[] = {
        { "", true },
        { "mm", true },
        { "mmm", false },
        { "mmcmm", true },
        { "mmcmmm", false },
        { "mmmmm", false },
    };
    for (const Case &c : cases) {
        AnswerSpin spin;
        for (const char *look = c.looks; *look != '\0'; ++look)
            *look == 'm' ? spin.missed(t0) : spin.caught();
        EXPECT_EQ(spin.looking(t0), c.lookingAfter) << c.looks;
        EXPECT_TRUE(spin.looking(t0 + AnswerSpin::kRest)) << c.looks << ": a rest ends";
    }
    AnswerSpin spin;
    for (int i = 0; i < 3; ++i)
        spin.missed(t0);
    spin.missed(t0 + AnswerSpin::kRest);
    EXPECT_TRUE(spin.looking(t0 + AnswerSpin::kRest)) << "the misses start again after a rest";
}
