// SPDX-License-Identifier: MIT
// The windows' three routines over the real library, with the korvel-link tool as the
// second process.
#include "core/terminal/LinkMessaging.h"
#include "support/LinkPeer.h"

#include "korvel_link.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Exercises sending and reading over the real link. The fixture runs a server in this process and
// aims the client at it, so SendMessageToTarget comes back to the test's own slots until a test
// aims the client elsewhere. Tests that need another endpoint use a LinkPeer or start the tool,
// and take an ID no one runs for the failing sends. Arrival is not immediate, so the reads wait
// while pumping events.
class LinkMessaging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServerCreate(m_serverId);
        SetServerActive(1);
        CreateClient(m_serverId);
    }
    void TearDown() override
    {
        ServerDestroy();
        DestroyClient();
    }

    // Waits for a message in the slot of this process's server.
    QString waitAndRead(int slot)
    {
        QElapsedTimer timer;
        timer.start();
        // Pumping events while waiting gives messages the chance to arrive. After 5 seconds the
        // loop gives up and the read below returns an empty string, so a lost message fails the
        // comparison instead of hanging the test.
        while (GetServerParamSizeString(slot) <= 0 && timer.elapsed() < 5000)
            pumpEvents(1);
        return ReadServerSlot(slot, true);
    }

    // Number 0 is the fixture's own server; the tests use 1 to 7 for their peers and absent
    // endpoints, so that IDs do not collide.
    const int m_serverId = uniqueEndpointId(0);
};

} // namespace

TEST_F(LinkMessaging, ReadServerSlotTakesMessagesInOrderOnlyWhenAskedToReset)
{
    EXPECT_EQ(ReadServerSlot(0, true), QString());
    ASSERT_TRUE(SendMessageToTarget(0, QStringLiteral("first")));
    ASSERT_TRUE(SendMessageToTarget(0, QStringLiteral("second")));
    // \xE9 is one byte in Latin-1 but would be two in UTF-8, so a change of encoding on either
    // side would show.
    ASSERT_TRUE(SendMessageToTarget(1, QString::fromLatin1("caf\xE9")));

    // Slots are read independently: taking the message from slot 1 leaves the two earlier ones in
    // slot 0.
    EXPECT_EQ(waitAndRead(1), QString::fromLatin1("caf\xE9")) << "one byte per character, both ways";
    // Waits like waitAndRead but passes false, so the message stays at the head of its slot and a
    // second peek sees it again.
    const auto peek = [] {
        QElapsedTimer timer;
        timer.start();
        while (GetServerParamSizeString(0) <= 0 && timer.elapsed() < 5000)
            pumpEvents(1);
        return ReadServerSlot(0, false);
    };
    EXPECT_EQ(peek(), QStringLiteral("first"));
    EXPECT_EQ(peek(), QStringLiteral("first"));
    EXPECT_EQ(ReadServerSlot(0, true), QStringLiteral("first"));
    EXPECT_EQ(ReadServerSlot(0, true), QStringLiteral("second"));
    EXPECT_EQ(ReadServerSlot(0, true), QString());
}

TEST_F(LinkMessaging, SendingToAnEndpointThatIsNotRunningSendsNothing)
{
    const int absent = uniqueEndpointId(1);
    SetClientID(absent);
    EXPECT_FALSE(SendMessageToTarget(0, QStringLiteral("dropped")));
    EXPECT_FALSE(SendMessageToID(absent, 0, QString()));
    // Aims the client back at this process. The marker being the first text in slot 0 shows that
    // nothing of the refused sends arrived there.
    SetClientID(m_serverId);
    ASSERT_TRUE(SendMessageToTarget(0, QStringLiteral("marker")));
    EXPECT_EQ(waitAndRead(0), QStringLiteral("marker"));
}

// SendMessageToID changes the client's target and does not put it back, so a later
// SendMessageToTarget goes to the same peer.
TEST_F(LinkMessaging, SendMessageToIdLeavesTheClientAimedThere)
{
    LinkPeer peer(uniqueEndpointId(2));
    const int absent = uniqueEndpointId(3);

    EXPECT_TRUE(SendMessageToID(peer.id(), 1, QStringLiteral("Fetch_MT4_Data,OrderList")));
    EXPECT_TRUE(SendMessageToTarget(0, QStringLiteral("still aimed at the peer")));
    for (const auto &[slot, text] :
        { std::pair { 1, "Fetch_MT4_Data,OrderList" }, std::pair { 0, "still aimed at the peer" } }) {
        const auto frame = peer.next();
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->slot, slot);
        EXPECT_EQ(frame->text, QString::fromLatin1(text));
    }

    // Even a refused send moves the aim: the target check that follows asks about the absent ID,
    // not about the peer.
    EXPECT_FALSE(SendMessageToID(absent, 0, QStringLiteral("not sent")));
    EXPECT_FALSE(CheckTargetServerRunning());
    SetServerID(absent); // our own server now runs under the ID the client was left at
    EXPECT_TRUE(CheckTargetServerRunning());
    // The peer got the two messages read above and nothing more.
    EXPECT_TRUE(peer.drain(100).isEmpty());
}

TEST_F(LinkMessaging, TheToolCarriesAnyTextBothWays)
{
    LinkPeer peer(uniqueEndpointId(4));
    // Backslash, line breaks, tab and comma are characters that a tool working with lines of text
    // could split or alter; they have to arrive unchanged in both directions.
    const QString awkward = QStringLiteral("back\\slash\nline\rreturn\ttab,end");
    EXPECT_TRUE(SendMessageToID(peer.id(), 3, awkward));
    const auto frame = peer.next();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->slot, 3);
    EXPECT_EQ(frame->text, awkward);

    EXPECT_TRUE(LinkPeer::send(m_serverId, 2, awkward));
    EXPECT_EQ(waitAndRead(2), awkward);
    EXPECT_FALSE(LinkPeer::send(uniqueEndpointId(5), 2, QStringLiteral("nobody there")));
}

TEST_F(LinkMessaging, TheToolReportsThroughItsExitCode)
{
    const auto run = [](const QStringList &arguments) {
        QProcess tool;
        tool.start(QStringLiteral(KORVEL_LINK_TOOL), arguments);
        tool.waitForFinished(10000);
        // A tool that crashed gives -1, which matches no expected code.
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    const QString running = QString::number(m_serverId);
    const QString absent = QString::number(uniqueEndpointId(6));
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    // Code 0 is success, 1 means the target is not running, and 2 means the command line is wrong:
    // a slot that is no number, a missing ID or an unknown command.
    const Case cases[] = {
        { { "ping", running }, 0 },
        { { "ping", absent }, 1 },
        { { "send", absent, "0", "x" }, 1 },
        { { "send", running, "zero", "x" }, 2 },
        { { "listen" }, 2 },
        { { "frobnicate" }, 2 },
        { { "--help" }, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.arguments), c.exitCode) << c.arguments.join(' ').toStdString();
}

TEST_F(LinkMessaging, TheListeningToolStopsCleanlyOnTerminate)
{
    QProcess tool;
    const QString id = QString::number(uniqueEndpointId(7));
    tool.start(QStringLiteral(KORVEL_LINK_TOOL), { QStringLiteral("listen"), id });
    // The tool prints its line once it listens, so waiting for that output keeps the check below
    // from running too early.
    ASSERT_TRUE(tool.waitForReadyRead(5000));
    EXPECT_EQ(tool.readLine().trimmed(), QByteArray("listening ") + id.toLatin1());
    EXPECT_TRUE(CheckTargetServerRunning_ID(id.toInt()));

    tool.terminate();
    ASSERT_TRUE(tool.waitForFinished(5000));
    // On Unix, terminate sends SIGTERM, and QProcess reports a process killed by a signal as
    // CrashExit. A normal exit with code 0 therefore means the tool handled the request and ended
    // by itself.
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    // The name has to be free again once the tool has ended.
    EXPECT_FALSE(CheckTargetServerRunning_ID(id.toInt()));
}
