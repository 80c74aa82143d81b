// SPDX-License-Identifier: MIT
// The programs' endpoint over the real library, with the korvel-link tool as the second
// process.
#include "core/terminal/LinkEndpoint.h"
#include "support/LinkPeer.h"

#include "korvel_link_api.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

class EndpointOverTheLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(endpoint.listen(m_serverId, 0, 2).ok());
        endpoint.openClient();
    }

    // Waits for a message in a slot of the endpoint's server and takes it.
    std::optional<std::string> waitAndTake(int slot)
    {
        QElapsedTimer timer;
        timer.start();
        std::optional<std::string> taken;
        while (!(taken = endpoint.take(slot)) && timer.elapsed() < 5000)
            pumpEvents(1);
        return taken;
    }

    const int m_serverId = uniqueEndpointId(0);
    LinkEndpoint endpoint;
};

// Each slot is a queue of its own, taken oldest first.
TEST_F(EndpointOverTheLink, TakesTheMessagesOfEachSlotInOrder)
{
    EXPECT_EQ(endpoint.take(0), std::nullopt);
    const std::pair<int, std::string> sent[]
        = { { 0, "first" }, { 0, "second" }, { 1, "caf\xE9" }, { 2, "status" }, { 0, "third" } };
    for (const auto &[slot, text] : sent)
        ASSERT_TRUE(endpoint.post(m_serverId, slot, text).ok()) << text;

    EXPECT_EQ(waitAndTake(1), "caf\xE9"s) << "one byte per character, both ways";
    for (const auto &[slot, text] : sent) {
        if (slot != 1) {
            EXPECT_EQ(waitAndTake(slot), text) << slot;
        }
    }
    for (int slot = 0; slot <= 2; ++slot)
        EXPECT_EQ(endpoint.take(slot), std::nullopt) << slot;
}

// A message longer than the room take starts with comes whole; a NUL ends a text.
TEST_F(EndpointOverTheLink, TakesALongMessageWholeAndTextsEndAtTheirFirstNul)
{
    const std::string longText(200 * 1024, 'x');
    ASSERT_TRUE(endpoint.post(m_serverId, 0, longText).ok());
    ASSERT_TRUE(endpoint.post(m_serverId, 0, "kept\0cut"s).ok());
    EXPECT_EQ(waitAndTake(0), longText);
    EXPECT_EQ(waitAndTake(0), "kept"s);
}

// Every send names its peer: sends to two endpoints in turn each reach their own, in order.
TEST_F(EndpointOverTheLink, EachSendNamesItsPeer)
{
    LinkPeer peer(uniqueEndpointId(2));
    EXPECT_TRUE(endpoint.post(peer.id(), 1, "Fetch_MT4_Data,OrderList").ok());
    EXPECT_TRUE(endpoint.post(m_serverId, 0, "to this one").ok());
    EXPECT_TRUE(endpoint.post(peer.id(), 0, "to the peer again").ok());
    for (const auto &[slot, text] :
        { std::pair { 1, "Fetch_MT4_Data,OrderList" }, std::pair { 0, "to the peer again" } }) {
        const auto frame = peer.next();
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->slot, slot);
        EXPECT_EQ(frame->text, QString::fromLatin1(text));
    }
    EXPECT_EQ(waitAndTake(0), "to this one"s);
    EXPECT_TRUE(peer.drain(100).isEmpty());
}

// A failed send says why; nothing is queued for an endpoint that is not running, while a
// frame the link drops at once is counted.
TEST_F(EndpointOverTheLink, AFailedSendGivesItsCodeAndText)
{
    const int absent = uniqueEndpointId(1);
    const LinkResult notRunning = endpoint.post(absent, 0, "dropped");
    EXPECT_TRUE(notRunning.notRunning());
    EXPECT_EQ(notRunning.text(), "the endpoint is not running");
    EXPECT_EQ(endpoint.dropped(), 0u) << "nothing was queued";

    const LinkResult tooLong = endpoint.post(m_serverId, 0, std::string(16 * 1024 * 1024 + 1, 'x'));
    EXPECT_EQ(tooLong.code, KORVEL_LINK_E_DROPPED);
    EXPECT_FALSE(tooLong.ok());
    EXPECT_FALSE(tooLong.notRunning());
    EXPECT_EQ(tooLong.text(), "the message was not handed over in time");
    EXPECT_EQ(endpoint.dropped(), 1u);

    ASSERT_TRUE(endpoint.post(m_serverId, 0, "marker").ok());
    EXPECT_EQ(waitAndTake(0), "marker"s);

    LinkEndpoint closed;
    EXPECT_TRUE(closed.post(m_serverId, 0, "no client").notRunning());
    EXPECT_FALSE(closed.running(m_serverId));
}

// The server reads only its slots, gives its ID back when it stops, and cannot take an ID
// another process holds.
TEST_F(EndpointOverTheLink, ListensOnlyOnItsSlotsAndUnderAFreeId)
{
    EXPECT_FALSE(LinkPeer::send(m_serverId, 3, QStringLiteral("outside the slots")));
    EXPECT_TRUE(LinkPeer::send(m_serverId, 2, QStringLiteral("inside")));
    EXPECT_EQ(endpoint.waitForMessage(2000), LinkEndpoint::Wait::Arrived);
    EXPECT_EQ(endpoint.take(2), "inside"s);
    EXPECT_EQ(endpoint.take(3), std::nullopt);
    EXPECT_EQ(endpoint.waitForMessage(10), LinkEndpoint::Wait::Quiet);

    endpoint.stopListening();
    EXPECT_FALSE(endpoint.listening());
    EXPECT_FALSE(endpoint.running(m_serverId));
    EXPECT_EQ(endpoint.waitForMessage(60000), LinkEndpoint::Wait::NoServer) << "returns at once";
    EXPECT_EQ(endpoint.take(0), std::nullopt);

    LinkPeer holder(uniqueEndpointId(3));
    const LinkResult taken = endpoint.listen(holder.id(), 0, 2);
    EXPECT_EQ(taken.code, KORVEL_LINK_E_NAME_TAKEN);
    EXPECT_FALSE(endpoint.listening());
    EXPECT_TRUE(endpoint.listen(m_serverId, 0, 2).ok());
    EXPECT_TRUE(endpoint.running(m_serverId));
}

TEST_F(EndpointOverTheLink, TheToolCarriesAnyTextBothWays)
{
    LinkPeer peer(uniqueEndpointId(4));
    const std::string awkward = "back\\slash\nline\rreturn\ttab,end";
    EXPECT_TRUE(endpoint.post(peer.id(), 3, awkward).ok());
    const auto frame = peer.next();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->slot, 3);
    EXPECT_EQ(frame->text, QString::fromStdString(awkward));

    EXPECT_TRUE(LinkPeer::send(m_serverId, 2, QString::fromStdString(awkward)));
    EXPECT_EQ(waitAndTake(2), awkward);
    EXPECT_FALSE(LinkPeer::send(uniqueEndpointId(5), 2, QStringLiteral("nobody there")));
}

TEST_F(EndpointOverTheLink, TheToolReportsThroughItsExitCode)
{
    const auto run = [](const QStringList &arguments) {
        QProcess tool;
        tool.start(QStringLiteral(KORVEL_LINK_TOOL), arguments);
        tool.waitForFinished(10000);
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    const QString running = QString::number(m_serverId);
    const QString absent = QString::number(uniqueEndpointId(6));
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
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

TEST_F(EndpointOverTheLink, TheListeningToolStopsCleanlyOnTerminate)
{
    QProcess tool;
    const QString id = QString::number(uniqueEndpointId(7));
    tool.start(QStringLiteral(KORVEL_LINK_TOOL), { QStringLiteral("listen"), id });
    ASSERT_TRUE(tool.waitForReadyRead(5000));
    EXPECT_EQ(tool.readLine().trimmed(), QByteArray("listening ") + id.toLatin1());
    EXPECT_TRUE(endpoint.running(id.toInt()));

    tool.terminate();
    ASSERT_TRUE(tool.waitForFinished(5000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_FALSE(endpoint.running(id.toInt()));
}

} // namespace
