// SPDX-License-Identifier: MIT
// The link controller over the real link: messages from a second process, the panel server's
// name held by another process.
#include "core/orders/OrderTableModel.h"
#include "core/session/TradeSession.h"
#include "core/terminal/LinkController.h"
#include "core/terminal/TradeCommands.h"
#include "support/LinkPeer.h"

#include "korvel_link_api.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        pumpEvents(10);
    }
    return true;
}

QString tradeInfo(int price)
{
    return QStringLiteral("1.%1,1,2,3,4,5,6,7,5,x,b%1,a%1,0,0,0,HT").arg(price);
}

class LinkControllerOverTheLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.setPanelServerId(uniqueEndpointId(0));
        session.setMt4ServerId(uniqueEndpointId(1));
        session.setHookTimeId(uniqueEndpointId(2));
        session.setFirstShowDone(true);
    }
    void TearDown() override { link.closeEndpoints(); }

    // Started, with the timers stopped so the test runs the ticks itself.
    void start()
    {
        link.openEndpoints();
        link.toggleStarted();
        link.statusTimer()->stop();
        link.hookTimer()->stop();
        link.fetchTimer()->stop();
    }

    // Whether an endpoint runs, as another program sees it.
    bool runs(int id)
    {
        probe.openClient();
        return probe.running(id);
    }

    TradeSession session;
    LinkEndpoint probe;
    LinkController link { session };
    TradeCommands commands { session, link }; // the terminal agent's start resets the panel there
};

// A burst of snapshots costs one tick: the newest trade information and order list apply at
// once, while every status message still applies in order.
TEST_F(LinkControllerOverTheLink, HookTickAppliesTheNewestSnapshotsAndEveryStatus)
{
    start();
    const int id = link.panelServerId();
    for (int price = 10; price < 40; ++price)
        ASSERT_TRUE(LinkPeer::send(id, 0, tradeInfo(price)));
    ASSERT_TRUE(LinkPeer::send(id, 1, QStringLiteral("1,Buy\n---\nnone")));
    ASSERT_TRUE(LinkPeer::send(id, 1, QStringLiteral("2,Sell\n3,Buy\n---\nnone")));
    session.setSpeedPosition(2);
    ASSERT_TRUE(LinkPeer::send(id, 2, QStringLiteral("MT4_Status,Running")));
    ASSERT_TRUE(LinkPeer::send(id, 2, QStringLiteral("MT4_Status,OnInit")));

    link.onHookTick();
    EXPECT_EQ(session.currentPrice(), 1.39);
    EXPECT_EQ(session.bidText(), QStringLiteral("b39"));
    EXPECT_EQ(session.openedOrders()->count(), 2);
    EXPECT_EQ(session.openedOrders()->row(0).ticket, QStringLiteral("002"));
    EXPECT_EQ(session.speedPosition(), 5) << "the OnInit behind another status was applied";

    // Nothing is left for the next tick.
    session.setSpeedPosition(2);
    link.onHookTick();
    EXPECT_EQ(session.speedPosition(), 2);
    EXPECT_EQ(session.currentPrice(), 1.39);
}

// A name held by another process at start is taken as soon as that process lets it go.
TEST_F(LinkControllerOverTheLink, StatusTickRetakesAPanelServerNameOnceItIsFree)
{
    auto holder = std::make_unique<LinkPeer>(link.panelServerId());
    start();
    link.statusTimer()->start();
    EXPECT_TRUE(session.panelServerNameTaken());

    holder.reset();
    EXPECT_TRUE(waitFor([this] { return !session.panelServerNameTaken(); }, 5000));
    EXPECT_TRUE(LinkPeer::send(link.panelServerId(), 0, tradeInfo(50)));

    // Stopped, the name is given back at once and no longer retaken.
    link.toggleStarted();
    EXPECT_FALSE(session.panelServerNameTaken());
    EXPECT_FALSE(runs(link.panelServerId()));
    pumpEvents(3 * LinkController::StatusInterval * LinkController::RetakeEveryTicks / 2);
    EXPECT_FALSE(runs(link.panelServerId()));
}

// Closed, the panel's server is gone at once; opened again while started, it listens again.
TEST_F(LinkControllerOverTheLink, ClosingTakesTheServerDownAtOnceAndOpeningBringsItBack)
{
    start();
    ASSERT_TRUE(runs(link.panelServerId()));
    link.closeEndpoints();
    EXPECT_FALSE(runs(link.panelServerId()));
    EXPECT_FALSE(link.sendCommand(QStringLiteral("no client")));
    link.openEndpoints();
    EXPECT_TRUE(runs(link.panelServerId()));
    EXPECT_TRUE(LinkPeer::send(link.panelServerId(), 0, tradeInfo(70)));
    link.onHookTick();
    EXPECT_EQ(session.currentPrice(), 1.70);
}

// Every send names its peer: the hook-time relay in the middle of applying a trade
// information goes to the hook-time endpoint, the commands before and after it to the MT4
// server, in order; a send that fails with its peer running is put in the session until a
// send works again, while a peer that is not running fails silently.
TEST_F(LinkControllerOverTheLink, SendsGoToTheirPeerAndAFailedSendIsShown)
{
    LinkPeer mt4(link.mt4ServerId());
    LinkPeer hook(link.hookTimeId());
    start();
    EXPECT_TRUE(link.sendCommand(QStringLiteral("before")));
    link.applyTradeInfo(tradeInfo(80));
    EXPECT_TRUE(link.sendCommand(QStringLiteral("after")));
    const auto relayed = hook.next(3000);
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->text, QStringLiteral("HT"));
    const auto frames = mt4.framesBefore(QStringLiteral("after"));
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 1u);
    EXPECT_EQ(frames->front().text, QStringLiteral("before"));
    EXPECT_TRUE(session.sendFailure().isEmpty());

    EXPECT_FALSE(link.sendCommand(QString(16 * 1024 * 1024 + 1, QLatin1Char('x'))));
    EXPECT_EQ(session.sendFailure(), QStringLiteral("MT4 server: the message was not handed over in time"));
    EXPECT_EQ(session.droppedMessages(), 1u) << "counted at once, not at the next status tick";
    EXPECT_TRUE(link.sendCommand(QStringLiteral("works again")));
    EXPECT_TRUE(session.sendFailure().isEmpty());

    session.setMt4ServerId(uniqueEndpointId(3));
    EXPECT_FALSE(link.sendCommand(QStringLiteral("to nobody")));
    EXPECT_TRUE(session.sendFailure().isEmpty()) << "a peer not running is shown by its state label";
    EXPECT_EQ(session.droppedMessages(), 1u);
}

// A trade information is applied as soon as it arrives, not at the next hook tick: with a
// hook interval of a minute, only the arrival can bring it in time. With the hook timer
// stopped, nothing is read early.
TEST_F(LinkControllerOverTheLink, AnArrivingMessageIsAppliedWithoutWaitingForTheHookTick)
{
    start();
    link.hookTimer()->start(60000);
    link.onHookTick(); // the slots are read: the next arrival is told
    ASSERT_TRUE(LinkPeer::send(link.panelServerId(), 0, tradeInfo(61)));
    EXPECT_TRUE(waitFor([this] { return session.currentPrice() == 1.61; }, 2000)) << session.currentPrice();
    ASSERT_TRUE(LinkPeer::send(link.panelServerId(), 0, tradeInfo(62)));
    EXPECT_TRUE(waitFor([this] { return session.currentPrice() == 1.62; }, 2000)) << session.currentPrice();

    link.hookTimer()->stop();
    ASSERT_TRUE(LinkPeer::send(link.panelServerId(), 0, tradeInfo(63)));
    pumpEvents(200);
    EXPECT_EQ(session.currentPrice(), 1.62);
    link.onHookTick();
    EXPECT_EQ(session.currentPrice(), 1.63);
}

} // namespace
