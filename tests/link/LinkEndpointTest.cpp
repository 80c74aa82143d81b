// SPDX-License-Identifier: MIT
// The link between real processes over real sockets, through the C functions.
#include "LinkTestHelpers.h"

#include "korvel_link.h"
#include "korvel_link_ext.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

// Runs a server and a client of this process through the C functions, with raw sockets and forked
// children as the other side. The usual path is ServerCreate, SetServerActive(1), CreateClient,
// then sendText into a slot and takeMessage out of it. Those functions take no handle, so server
// and client are shared by the whole process; the fixture destroys both after each test, and tests
// pass different numbers to uniqueId to keep their IDs apart. A child that needs the server is
// released after activation.
constexpr std::uint32_t kMaxText = 16u * 1024u * 1024u;

// Passes the length explicitly, so a text with a NUL inside or with no bytes at all still reaches
// the link as given. Needs a client created beforehand; any result other than 1 counts as a failed
// send.
bool sendText(std::int32_t slot, const std::string &text)
{
    return KorvelLinkClientSend(slot, text.data(), std::uint32_t(text.size())) == 1;
}

class LinkEndpoints : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so a test that stops halfway leaves no server or client
        // to the next one. Tests that destroyed or never created them rely on both calls being
        // allowed with nothing there.
        ServerDestroy();
        DestroyClient();
    }

    const unsigned m_uid = getuid();
};

} // namespace

TEST_F(LinkEndpoints, CallsWithoutServerOrClientAreHarmless)
{
    // The calls run twice: first with nothing created, then after the create and destroy that end
    // round one. The second round would show state left behind by the destroyed objects.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before creation" : "after destruction");
        SetServerID(uniqueId(0));
        SetServerActive(1);
        EXPECT_EQ(GetServerParamSizeString(0), 0);
        // Filled beforehand so that a NUL in the first byte shows the call wrote an empty text and
        // did not just leave the buffer alone.
        char buffer[4] = "##";
        GetServerParamString(0, buffer);
        EXPECT_EQ(buffer[0], '\0');
        GetServerParamString(0, nullptr);
        ResetServerParamString(0);
        SetClientID(uniqueId(0));
        EXPECT_EQ(CheckTargetServerRunning(), 0);
        EXPECT_EQ(CheckTargetServerRunning_ID(uniqueId(0)), 0);
        ClientSendMessageString(0, "lost");
        ClientSendMessageString(0, nullptr);
        ServerDestroy();
        DestroyClient();

        ServerCreate(uniqueId(0));
        CreateClient(uniqueId(0));
        ServerDestroy();
        DestroyClient();
    }
}

TEST_F(LinkEndpoints, MessagesFromAnotherProcessArriveInOrderOnEachSlot)
{
    const std::int32_t id = uniqueId(1);
    ForkedChild sender([id] {
        CreateClient(id);
        if (!CheckTargetServerRunning())
            return 2;
        // Each failed send adds one, so 0 from wait() means that all ten sends succeeded. A
        // missing server ends the child earlier with 2.
        int failures = 0;
        for (int i = 0; i < 7; ++i)
            failures += !sendText(0, "command " + std::to_string(i));
        failures += !sendText(1, "order list");
        failures += !sendText(2, "status");
        // Sent after slots 1 and 2 were used, yet it must still come out of slot 0 right behind
        // "command 6".
        failures += !sendText(0, "command 7");
        DestroyClient();
        return failures;
    });
    ServerCreate(id);
    SetServerActive(1);
    // Released once the server is active, because the child checks for a running server first and
    // gives up if there is none.
    sender.release();
    ASSERT_EQ(sender.wait(), 0);

    // Slots are read in the reverse of the order they were first written, which shows that a
    // message in one slot does not wait for those in another.
    EXPECT_EQ(takeMessage(2), "status");
    EXPECT_EQ(takeMessage(1), "order list");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(takeMessage(0), "command " + std::to_string(i));
    for (const int slot : { 0, 1, 2 })
        EXPECT_EQ(GetServerParamSizeString(slot), 0);
}

TEST_F(LinkEndpoints, TextEndsAtItsFirstNulAndEmptyTextsAreSkipped)
{
    const std::int32_t id = uniqueId(2);
    ServerCreate(id);
    SetServerActive(1);
    CreateClient(id);
    // The explicit 15 counts 8 bytes of "Status,1", the NUL and 6 of "hidden"; without it
    // std::string would stop at the NUL and the test would send nothing hidden.
    ASSERT_TRUE(sendText(0, std::string("Status,1\0hidden", 15)));
    // The send succeeds although nothing is stored: the second take below gets "next", not an
    // empty text.
    ASSERT_TRUE(sendText(0, ""));
    ASSERT_TRUE(sendText(0, "next"));
    EXPECT_EQ(takeMessage(0), "Status,1");
    EXPECT_EQ(takeMessage(0), "next");
}

TEST_F(LinkEndpoints, RunningFollowsActivationAndTheServerId)
{
    const std::int32_t id = uniqueId(3);
    const std::int32_t other = uniqueId(4);
    // The client keeps this ID through all steps, so the check without an argument must agree with
    // idRuns even while the server answers under the other ID.
    CreateClient(id);
    struct Step
    {
        const char *what;
        std::function<void()> action;
        bool idRuns;
        bool otherRuns;
    };
    // Each step acts on the state the previous ones left, so the order matters. "active again",
    // for example, expects the other ID because the server was moved two steps earlier.
    const Step steps[] = {
        { "no server", [] {}, false, false },
        { "created, inactive", [&] { ServerCreate(id); }, false, false },
        { "active", [] { SetServerActive(1); }, true, false },
        { "moved while active", [&] { SetServerID(other); }, false, true },
        { "inactive", [] { SetServerActive(0); }, false, false },
        { "active again", [] { SetServerActive(1); }, false, true },
        { "destroyed", [] { ServerDestroy(); }, false, false },
    };
    for (const Step &step : steps) {
        step.action();
        EXPECT_EQ(CheckTargetServerRunning_ID(id) != 0, step.idRuns) << step.what;
        EXPECT_EQ(CheckTargetServerRunning() != 0, step.idRuns) << step.what;
        EXPECT_EQ(CheckTargetServerRunning_ID(other) != 0, step.otherRuns) << step.what;
    }
}

TEST_F(LinkEndpoints, NewIdBetweenStopAndStartMovesTheSameServer)
{
    const std::int32_t before = uniqueId(5);
    const std::int32_t after = uniqueId(6);
    ServerCreate(before);
    SetServerActive(1);
    CreateClient(before);
    // Stays unread during the move; taking it at the end shows that stored messages survive both
    // the deactivation and the change of ID.
    ASSERT_TRUE(sendText(0, "under the old ID"));
    SetServerActive(0);
    SetServerID(after);
    SetServerActive(1);

    EXPECT_EQ(CheckTargetServerRunning_ID(before), 0);
    EXPECT_FALSE(sendText(0, "to the old ID")) << "the kept connection must not reach the moved server";
    // Moving the server does not move the client: its sends fail until it is given the new ID as
    // well.
    SetClientID(after);
    ASSERT_TRUE(sendText(0, "under the new ID"));
    EXPECT_EQ(takeMessage(0), "under the old ID");
    EXPECT_EQ(takeMessage(0), "under the new ID");
}

TEST_F(LinkEndpoints, AnInactiveServerStoresNothing)
{
    const std::int32_t id = uniqueId(7);
    ServerCreate(id);
    SetServerActive(1);
    CreateClient(id);
    ASSERT_TRUE(sendText(0, "one"));
    EXPECT_EQ(takeMessage(0), "one");
    const int opened = rawConnect(m_uid, id);
    ASSERT_GE(opened, 0);

    SetServerActive(0);
    EXPECT_FALSE(sendText(0, "two"));
    // The result is ignored because the server may have closed the connection already, and then
    // the write fails. What counts is the close, and that "two" is not stored.
    writeAll(opened, rawFrame(0, 3, "two"));
    EXPECT_TRUE(closedByPeer(opened, 3s)) << "connections are dropped on deactivation";
    close(opened);

    SetServerActive(1);
    ASSERT_TRUE(sendText(0, "three"));
    EXPECT_EQ(takeMessage(0), "three") << "nothing from the inactive time comes first";
}

TEST_F(LinkEndpoints, BrokenPeersDoNotStopDeliveriesFromOthers)
{
    const std::int32_t id = uniqueId(8);
    ServerCreate(id);
    SetServerActive(1);

    // All five connections stay open on this side until the end, so the server has to serve the
    // client while it still holds the silent and the unfinished one.
    const int silent = rawConnect(m_uid, id);
    const int unfinished = rawConnect(m_uid, id);
    const int oversized = rawConnect(m_uid, id);
    const int garbage = rawConnect(m_uid, id);
    const int largest = rawConnect(m_uid, id);
    ASSERT_TRUE(silent >= 0 && unfinished >= 0 && oversized >= 0 && garbage >= 0 && largest >= 0);

    // Announces 10 bytes and delivers 3, which leaves the server waiting for the other 7.
    writeAll(unfinished, rawFrame(0, 10, "abc"));
    // One byte over the limit, 16,777,217. Only four bytes follow, so the close expected below
    // cannot depend on the whole text arriving.
    writeAll(oversized, rawFrame(0, kMaxText + 1, "tail"));
    writeAll(garbage, std::string(8, '\xFF') + "garbage");
    EXPECT_TRUE(closedByPeer(oversized, 3s));
    EXPECT_TRUE(closedByPeer(garbage, 3s));

    CreateClient(id);
    ASSERT_TRUE(sendText(0, "still served"));
    EXPECT_EQ(takeMessage(0), "still served");

    // Written from a second thread because 16 MiB do not fit in the socket buffers: the write
    // blocks until the server has read most of it, while this thread polls for the stored size.
    std::thread writer([&] { writeAll(largest, rawFrame(1, kMaxText, std::string(kMaxText, 'L'))); });
    std::int32_t size = 0;
    for (int i = 0; i < 10000 && size <= 0; ++i) {
        size = GetServerParamSizeString(1);
        std::this_thread::sleep_for(1ms);
    }
    writer.join();
    EXPECT_EQ(size, std::int32_t(kMaxText)) << "a frame of exactly the largest size is stored";

    for (const int fd : { silent, unfinished, oversized, garbage, largest })
        close(fd);
}

TEST_F(LinkEndpoints, ATargetThatDoesNotReadReleasesTheSenderWithinASecond)
{
    const std::int32_t id = uniqueId(9);
    const int listener = rawListen(m_uid, id); // never accepts, never reads
    ASSERT_GE(listener, 0);
    CreateClient(id);
    // The kernel completes the connection from the listener's backlog, so the target counts as
    // running although nobody accepts.
    ASSERT_EQ(CheckTargetServerRunning(), 1);

    // Far more than the socket buffers take in.
    const std::string big(4 * 1024 * 1024, 'b');
    const auto timed = [](const auto &send) {
        const auto start = std::chrono::steady_clock::now();
        send();
        return std::chrono::steady_clock::now() - start;
    };
    // The bound is one second; the margin is for a loaded machine or a sanitizer build.
    EXPECT_LT(timed([&] { EXPECT_FALSE(sendText(0, big)); }), 3s);
    // This call returns no result, so just its duration can be checked.
    EXPECT_LT(timed([&] { ClientSendMessageString(0, big.c_str()); }), 3s);
    close(listener);
}

TEST_F(LinkEndpoints, AnotherUserCanNeitherReachNorTakeOurNames)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user";
    constexpr uid_t kNobody = 65534;
    // A local copy, so the child's lambda captures the number and not the fixture. The child must
    // look for the names of this user, not those of the one it becomes.
    const unsigned uid = m_uid;
    const std::int32_t id = uniqueId(10);
    const std::int32_t squatted = uniqueId(11);

    // Another user's process can neither connect to our server nor bind one of our names:
    // they are files in a folder only we may enter.
    ForkedChild intruder([=] {
        // The group goes first: once the user ID is no longer root, the process may not change its
        // group. Setting the real, effective and saved IDs together leaves no way back.
        if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0)
            return 2;
        if (rawConnect(uid, id) >= 0)
            return 3;
        return rawListen(uid, squatted) < 0 ? 0 : 4;
    });

    ServerCreate(id);
    SetServerActive(1);
    // The server is listening by now, so the child's failed connect cannot be explained by a
    // missing server.
    intruder.release();
    EXPECT_EQ(intruder.wait(), 0);
    CreateClient(id);
    ASSERT_TRUE(sendText(0, "from our own user"));
    EXPECT_EQ(takeMessage(0), "from our own user");
    EXPECT_EQ(CheckTargetServerRunning_ID(squatted), 0);
}

TEST_F(LinkEndpoints, ANameTakenByAnotherProcessIsReportedAndRetriedOnTheNextStart)
{
    const std::int32_t id = uniqueId(12);
    const int holder = rawListen(m_uid, id);
    ASSERT_GE(holder, 0);
    ServerCreate(id);
    ::testing::internal::CaptureStdout();
    // Activation returns nothing; the failure shows in KorvelLinkServerListening and in the
    // printed line.
    SetServerActive(1);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(KorvelLinkServerListening(), 0);
    EXPECT_EQ(said,
        "Link: server ID " + std::to_string(id) + " is not listening: the name is already taken by another process\n");

    close(holder);
    // No deactivation is needed in between: activating again repeats the attempt that failed.
    SetServerActive(1);
    EXPECT_EQ(KorvelLinkServerListening(), 1);
    CreateClient(id);
    ASSERT_TRUE(sendText(0, "after the name was freed"));
    EXPECT_EQ(takeMessage(0), "after the name was freed");
}

TEST_F(LinkEndpoints, FramesBeyondTheStoreBoundAreRefusedWithOneLine)
{
    const std::int32_t id = uniqueId(13);
    ServerCreate(id);
    SetServerActive(1);
    const int peer = rawConnect(m_uid, id);
    ASSERT_GE(peer, 0);

    // Largest frames to slots nobody reads: one slot holds one of them at most (its
    // share), and three fit in 64 MiB; the others are refused, each run in one line.
    ::testing::internal::CaptureStdout();
    const auto largest = [](std::int32_t slot) { return rawFrame(slot, kMaxText, std::string(kMaxText, 'J')); };
    // Six frames of 16 MiB are far more than the socket takes in, so they are written beside the
    // takes below. The second frame for slot 7 would bring it to 32 MiB, above its third of 64
    // MiB.
    std::thread writer([&] {
        for (const std::int32_t slot : { 7, 7 })
            writeAll(peer, largest(slot));
        writeAll(peer, rawFrame(0, 6, "marker")); // small: still fits
        // Slots 8 and 9 are filled; 10 and 11 are refused as one run. The line for slot 10
        // therefore says 2 refused so far, and the third refusal, for slot 11, prints nothing.
        for (const std::int32_t slot : { 8, 9, 10, 11 })
            writeAll(peer, largest(slot));
        writeAll(peer, rawFrame(1, 6, "marker")); // small: still fits
    });
    const std::string marker = takeMessage(0, 60s);
    // Sent last on the same connection, so its arrival means the server has dealt with all earlier
    // frames and the captured output is complete.
    const std::string second = takeMessage(1, 60s);
    writer.join();
    const std::string said = ::testing::internal::GetCapturedStdout();
    close(peer);

    EXPECT_EQ(marker, "marker") << "the server goes on serving";
    EXPECT_EQ(second, "marker");
    const std::string server = "Link: server ID " + std::to_string(id);
    EXPECT_EQ(said,
        server + " refuses messages for slot 7 that holds its full share of unread messages (1 refused so far)\n"
            + server + " refuses messages for slot 10; it holds 64 MiB of unread messages (2 refused so far)\n");
    for (const std::int32_t slot : { 7, 8, 9 })
        EXPECT_EQ(takeMessage(slot, 0ms).size(), kMaxText) << slot;
    for (const std::int32_t slot : { 7, 10, 11 })
        EXPECT_EQ(GetServerParamSizeString(slot), 0) << slot;
}
