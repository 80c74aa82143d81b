// SPDX-License-Identifier: MIT
// The session's change signals: one per real change, none for a value set again.
#include "core/session/TradeSession.h"
#include "core/orders/OrderTableModel.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using protocol::Line;

// Drives the session's setters through one table, where each row pairs a connection to a change
// signal with a call of the matching setter. Every row gets the same sequence of values 0, 0, 1, 1
// and must signal on the first and third call only. The later tests look at the ratio caption and
// at the state of a session that has received nothing.
TEST(TradeSessionTest, EachSetterSignalsOnlyARealChange)
{
    struct Case
    {
        const char *name;
        // Connects the row's signal to the counter, which is passed by reference and so has to
        // outlive the last setter call.
        std::function<QMetaObject::Connection(TradeSession &, int &)> watch;
        std::function<void(TradeSession &, int)> set; // sets value 0 or 1
    };
    // Builds the slot for a counter. The watch lambdas capture this helper by reference, so it has
    // to be declared before the table and live as long as the loop.
    const auto count = [](int &n) { return [&n] { ++n; }; };
    // Value 0 must differ from what a new session holds, or the first call would not signal. That
    // is why the boolean rows pass v == 0, which sets true first and false second. The quote and
    // totals rows vary only one of their two texts, so a change in one part has to be enough.
    const Case cases[] = {
        { "current price",
            [&](TradeSession &s, int &n) { return QObject::connect(&s, &TradeSession::currentPriceChanged, count(n)); },
            [](TradeSession &s, int v) { s.setCurrentPrice(1.1 + v); } },
        { "digits",
            [&](TradeSession &s, int &n) { return QObject::connect(&s, &TradeSession::priceDigitsChanged, count(n)); },
            [](TradeSession &s, int v) { s.setPriceDigits(3 + v); } },
        { "quote", [&](TradeSession &s, int &n) { return QObject::connect(&s, &TradeSession::quoteChanged, count(n)); },
            [](TradeSession &s, int v) { s.setQuote(QString::number(v), QStringLiteral("1.2")); } },
        { "lots", [&](TradeSession &s, int &n) { return QObject::connect(&s, &TradeSession::lotsChanged, count(n)); },
            [](TradeSession &s, int v) { s.setLots(0.5 + v); } },
        { "level", [&](TradeSession &s, int &n) { return QObject::connect(&s, &TradeSession::levelChanged, count(n)); },
            [](TradeSession &s, int v) { s.setLevel(Line::SL, 1.2 + v); } },
        { "follows line",
            [&](TradeSession &s, int &n) { return QObject::connect(&s, &TradeSession::followsLineChanged, count(n)); },
            [](TradeSession &s, int v) { s.setFollowsLine(Line::PD, v == 0); } },
        { "mode",
            [&](TradeSession &s, int &n) { return QObject::connect(&s, &TradeSession::orderModeChanged, count(n)); },
            [](TradeSession &s, int v) { s.setOrderMode(v ? OrderMode::Market : OrderMode::Pending); } },
        { "speed",
            [&](TradeSession &s, int &n) {
                return QObject::connect(&s, &TradeSession::speedPositionChanged, count(n));
            },
            [](TradeSession &s, int v) { s.setSpeedPosition(2 + v); } },
        { "group box",
            [&](TradeSession &s, int &n) { return QObject::connect(&s, &TradeSession::groupBoxChanged, count(n)); },
            [](TradeSession &s, int v) { s.setGroupBoxTicked(GroupBox::AllSellLimit, v == 0); } },
        { "link",
            [&](TradeSession &s, int &n) { return QObject::connect(&s, &TradeSession::linkStateChanged, count(n)); },
            [](TradeSession &s, int v) { s.setMt4ServerRunning(v == 0); } },
        { "totals",
            [&](TradeSession &s, int &n) { return QObject::connect(&s, &TradeSession::totalsChanged, count(n)); },
            [](TradeSession &s, int v) { s.setOpenedTotals(QString::number(v), QStringLiteral("3")); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each row keeps values set by one row from hiding a change in the next.
        TradeSession session;
        int changes = 0;
        c.watch(session, changes);
        c.set(session, 0);
        c.set(session, 0);
        EXPECT_EQ(changes, 1);
        c.set(session, 1);
        c.set(session, 1);
        // The count runs on from the first pair of calls: 1 after value 0 was set twice, 2 after
        // value 1 was set twice.
        EXPECT_EQ(changes, 2);
    }
}

TEST(TradeSessionTest, RatioFollowsTheLevelsNotTheMode)
{
    TradeSession session;
    session.setCurrentPrice(1.1);
    session.setLevel(Line::TP, 1.13);
    session.setLevel(Line::SL, 1.09);
    // The reward is 1.13 - 1.1 = 0.03 and the risk 1.1 - 1.09 = 0.01, hence 3.00.
    EXPECT_EQ(session.ratioCaption(), QStringLiteral("[BUY] 3.00:1"));
    // A mode change alone keeps the caption until a level changes.
    session.setOrderMode(OrderMode::Pending);
    // Worked out anew, a pending entry without a PD would read "---", so the old text shows that
    // the mode change did not touch the caption.
    EXPECT_EQ(session.ratioCaption(), QStringLiteral("[BUY] 3.00:1"));
}

// The session holds values only: what the windows show before the first messages (the
// placeholder rows, the design's totals, "Bid" and "Ask") is theirs.
TEST(TradeSessionTest, StartsWithNothingReceived)
{
    TradeSession session;
    EXPECT_EQ(session.openedOrders()->count(), 0);
    EXPECT_EQ(session.historyOrders()->count(), 0);
    EXPECT_EQ(session.openedTotalsCount(), QString());
    EXPECT_EQ(session.bidText(), QString());
    EXPECT_TRUE(session.accountValues().isEmpty());
    // The column layouts are there before any order arrives; history rows have two columns more
    // than opened ones.
    EXPECT_EQ(session.openedOrders()->columnCount(), 8);
    EXPECT_EQ(session.historyOrders()->columnCount(), 10);
    // The three endpoint IDs differ by default, so the panel server, the terminal's server and the
    // hook time do not share a name.
    EXPECT_EQ(session.panelServerId(), 200);
    EXPECT_EQ(session.mt4ServerId(), 100);
    EXPECT_EQ(session.hookTimeId(), 300);
    EXPECT_EQ(session.fetchInterval(), 200);
    EXPECT_FALSE(session.linkUp());
}

} // namespace
