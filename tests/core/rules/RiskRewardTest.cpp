// SPDX-License-Identifier: MIT
#include "core/rules/RiskReward.h"

#include <gtest/gtest.h>

namespace {

// Checks the signed ratio of reward to risk and the caption built for it, each with a table of
// prices. TP above SL means a buy with a positive ratio, TP below SL a sell with a negative one.
// An entry outside the two levels gives NoRatio, whose sign still tells buy from sell.
TEST(RiskRewardRatioTest, SignedRatioOrMarker)
{
    const struct
    {
        // EXPECT_EQ compares doubles exactly, so the expected ratios are written as divisions:
        // rounding may keep (1.2 - 1.15) / (1.15 - 1.1) from being exactly 1.
        double entry, tp, sl, ratio;
    } cases[] = {
        { 1.15, 1.2, 1.1, (1.2 - 1.15) / (1.15 - 1.1) }, // buy geometry
        { 1.15, 1.1, 1.2, -((1.15 - 1.1) / (1.2 - 1.15)) }, // sell geometry
        { 1.25, 1.2, 1.1, NoRatio }, // entry above a buy's TP
        { 1.05, 1.2, 1.1, NoRatio }, // entry below a buy's SL
        { 1.1, 1.2, 1.1, NoRatio }, // entry on the SL
        { 1.25, 1.1, 1.2, -NoRatio }, { 1.2, 1.1, 1.2, -NoRatio }, { 1.15, 1.2, 0, NoRatio }, // no SL
        { 1.15, 1.2, 1.2, NoRatio }, // TP equal to SL
    };
    for (const auto &c : cases)
        EXPECT_EQ(RiskRewardRatio(c.entry, c.tp, c.sl), c.ratio) << c.entry << " " << c.tp << " " << c.sl;
}

TEST(RiskRewardCaptionTest, MarketAndPendingCaptions)
{
    const struct
    {
        bool market;
        double current, tp, sl, pd;
        const char *caption;
    } cases[] = {
        { true, 1.15, 1.2, 1.1, 0, "[BUY] 1.00:1" }, { true, 1.15, 1.1, 1.2, 0, "[SELL] 1.00:1" },
        { true, 1.125, 1.2, 1.1, 0, "[BUY] 3.00:1" }, { true, 1.25, 1.2, 1.1, 0, "[BUY] Error" },
        { true, 1.05, 1.1, 1.2, 0, "[SELL] Error" }, { true, 1.15, 1.2, 1.2, 0, "[BUY] Error" },
        { true, 0, 1.2, 1.1, 0, "---" }, { true, 1.15, 0, 1.1, 0, "---" }, { true, 1.15, 1.2, 0, 0, "---" },
        { false, 1.15, 1.2, 1.1, 1.16, "[BUY][Stop] 0.67:1" }, { false, 1.15, 1.2, 1.1, 1.14, "[BUY][Limit] 1.50:1" },
        { false, 1.15, 1.1, 1.2, 1.16, "[SELL][Limit] 1.50:1" }, { false, 1.15, 1.1, 1.2, 1.14, "[SELL][Stop] 0.67:1" },
        { false, 1.15, 1.2, 1.1, 1.15, "[BUY][Limit] 1.00:1" }, // PD at the current price
        { false, 1.15, 1.2, 1.1, 1.25, "[BUY][Stop] Error" }, { false, 1.15, 1.2, 1.1, 0, "---" },
        { false, 0, 1.2, 1.1, 1.15, "[BUY][Stop] 1.00:1" }, // pending entry needs no current price
    };
    for (const auto &c : cases)
        EXPECT_EQ(riskRewardCaption(c.market, c.current, c.tp, c.sl, c.pd), QString::fromLatin1(c.caption))
            << (c.market ? "market " : "pending ") << c.current << " " << c.tp << " " << c.sl << " " << c.pd;
}

} // namespace
