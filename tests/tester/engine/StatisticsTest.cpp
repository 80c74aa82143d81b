// SPDX-License-Identifier: MIT
#include "engine/Statistics.h"

#include <gtest/gtest.h>

using namespace korvel::tester;

namespace {

// Worked by hand: +120 | -40 -60 | 0 | +80 +30 +50 | -20.
TEST(Statistics, FiguresOfAWorkedSequence)
{
    // The break-even trade counts in the total but is neither win nor loss: 4 + 3 of 8. It still
    // weighs on the win rate (4 / 8) and the expectancy (160 / 8).
    const TradeStatistics s = statisticsOf({ 120, -40, -60, 0, 80, 30, 50, -20 });
    EXPECT_EQ(s.trades, 8);
    EXPECT_EQ(s.wins, 4);
    EXPECT_EQ(s.losses, 3);
    EXPECT_DOUBLE_EQ(s.netProfit, 160);
    EXPECT_DOUBLE_EQ(s.grossProfit, 280);
    EXPECT_DOUBLE_EQ(s.grossLoss, 120);
    EXPECT_DOUBLE_EQ(*s.winRate(), 50);
    EXPECT_DOUBLE_EQ(*s.profitFactor(), 280.0 / 120.0);
    EXPECT_DOUBLE_EQ(*s.expectancy(), 20);
    EXPECT_DOUBLE_EQ(s.averageWin, 70);
    // The average and largest loss keep their minus sign (-120 / 3), while grossLoss above is a
    // positive amount.
    EXPECT_DOUBLE_EQ(s.averageLoss, -40);
    EXPECT_DOUBLE_EQ(s.largestWin, 120);
    EXPECT_DOUBLE_EQ(s.largestLoss, -60);
    EXPECT_EQ(s.longestWinStreak, 3); // the break-even trade ends a streak
    EXPECT_EQ(s.longestLossStreak, 2);
}

TEST(Statistics, FiguresThatDoNotApply)
{
    const TradeStatistics none = statisticsOf({});
    // Ratios without a divisor are empty optionals, whereas averages and extremes are plain
    // numbers that stay 0.
    EXPECT_FALSE(none.winRate());
    EXPECT_FALSE(none.expectancy());
    EXPECT_FALSE(none.profitFactor());
    EXPECT_EQ(none.averageWin, 0);

    const TradeStatistics onlyWins = statisticsOf({ 10, 30 });
    EXPECT_FALSE(onlyWins.profitFactor()); // no loss to divide by
    EXPECT_DOUBLE_EQ(*onlyWins.winRate(), 100);
    EXPECT_EQ(onlyWins.longestLossStreak, 0);
    EXPECT_EQ(onlyWins.largestLoss, 0);
}

TEST(Statistics, MaximumDrawdownOfACurve)
{
    struct Case
    {
        // The starting balance is the first peak. A curve of 900, 800, 850 from 1000 has therefore
        // fallen by 200, not by the 100 between its own points.
        double start;
        std::vector<double> curve;
        double money;
        // Measured against the peak before the fall, not against the start: 300 from 10200 is
        // about 2.94 %, where 10000 would give 3 %.
        double percent;
    };
    const Case cases[] = {
        // Peaks 10100, 10200, 10300; the deepest fall is 10200 to 9900.
        { 10000, { 10100, 10050, 10200, 9900, 10000, 10300, 10250 }, 300, 300.0 / 10200 * 100 },
        { 1000, { 900, 800, 850 }, 200, 20 }, // falling from the start
        { 1000, { 1100, 1200 }, 0, 0 }, // never falls
        { 1000, {}, 0, 0 },
    };
    for (const Case &c : cases) {
        const Drawdown d = maxDrawdownOf(c.start, c.curve);
        EXPECT_DOUBLE_EQ(d.money, c.money);
        EXPECT_DOUBLE_EQ(d.percent, c.percent);
    }
}

} // namespace
