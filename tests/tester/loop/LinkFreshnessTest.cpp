// SPDX-License-Identifier: MIT
#include "loop/LinkFreshness.h"
#include "engine/SpeedText.h"
#include "engine/options/TesterOptions.h"

#include "agent/ReplaySpeed.h"

#include <gtest/gtest.h>

using namespace korvel::tester;

namespace {

using namespace std::chrono_literals;
using Clock = LinkFreshness::Clock;

TEST(LinkFreshness, CommandsReadAfterALongPauseMayBeStaleUntilTheLinkSettles)
{
    const Clock::time_point start {};
    LinkFreshness freshness(5s, 1s, start);
    // Read every 10 ms: nothing can be old.
    for (int i = 1; i <= 100; ++i) {
        freshness.onRead(start + i * 10ms);
        EXPECT_FALSE(freshness.possibleWait(start + i * 10ms));
    }
    // A pause just under the limit is still fine.
    freshness.onRead(start + 1s + 4900ms);
    EXPECT_FALSE(freshness.possibleWait(start + 1s + 4900ms));
    // Stopped for 20 s: whatever is read now, and in the settling second after, may be that old.
    const Clock::time_point resumed = start + 26s;
    freshness.onRead(resumed);
    const auto wait = freshness.possibleWait(resumed);
    ASSERT_TRUE(wait);
    EXPECT_GE(*wait, 20s);
    freshness.onRead(resumed + 10ms);
    EXPECT_TRUE(freshness.possibleWait(resumed + 500ms)) << "frames the link takes in after the pause";
    freshness.onRead(resumed + 1010ms);
    EXPECT_FALSE(freshness.possibleWait(resumed + 1010ms));
}

TEST(LinkFreshness, TradeCommandsAreTheOnesThatDependOnThePrice)
{
    for (const char *command : { "OP_Buy,0.10,0,0", "OP_SellStop,1.1,0.1,0,0", "Close_Order,3", "Modify_TP,3,1.2",
             "Modify_Both_TP_SL,3,1.2,1.1", "Group_Order,AllBuy,none,none,none",
             "Group_Pending_Order,none,none,none,none" })
        EXPECT_TRUE(isTradeCommand(command)) << command;
    for (const char *command : { "Fetch_MT4_Data,TradeInfo", "SetTP_Line,Show", "Speed,10", "ResetTradePanel,10", "" })
        EXPECT_FALSE(isTradeCommand(command)) << command;
}

TEST(Speed, TheFastestPositionStillShowsEveryBarAndTheKnobIsNamedByPosition)
{
    // Four ticks a bar: at most about 300 bars a second, so a day of M1 bars takes 5 s or more.
    const auto fastest = agent::tickPause(0);
    EXPECT_GE(fastest * 4 * 1440, 5s);
    EXPECT_LT(fastest, agent::tickPause(5));
    struct Case
    {
        int value;
        const char *text;
    };
    for (const Case c :
        { Case { 30, "1" }, Case { 10, "5" }, Case { 5, "6" }, Case { 0, "7 (fastest)" }, Case { 12, "4.6" } })
        EXPECT_EQ(SpeedText::text(c.value), c.text) << c.value;
    EXPECT_EQ(SpeedText::rateText(30), "1.0 bars/s");
    EXPECT_EQ(SpeedText::rateText(25), "2.5 bars/s");
    EXPECT_EQ(SpeedText::rateText(10), "40 bars/s");
    EXPECT_EQ(SpeedText::rateText(0), "250 bars/s");
}

} // namespace
