// SPDX-License-Identifier: MIT
// The link controller over the real link: messages from a second process, the panel server's
// name held by another process.
#include "core/orders/OrderTableModel.h"
#include "core/session/TradeSession.h"
#include "core/terminal/LinkController.h"
#include "core/terminal/TradeCommands.h"
#include "support/LinkPeer.h"

#include "korvel_link.h"
#include "korvel_link_ext.h"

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

    TradeSession session;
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
    EXPECT_EQ(KorvelLinkServerListening(), 0);

    holder.reset();
    EXPECT_TRUE(waitFor([this] { return !session.panelServerNameTaken(); }, 5000));
    EXPECT_EQ(KorvelLinkServerListening(), 1);
    EXPECT_TRUE(LinkPeer::send(link.panelServerId(), 0, tradeInfo(50)));

    // Stopped, the name is given back and no longer retaken.
    link.toggleStarted();
    EXPECT_FALSE(session.panelServerNameTaken());
    EXPECT_EQ(KorvelLinkServerListening(), 0);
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
