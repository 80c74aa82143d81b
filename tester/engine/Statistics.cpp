// SPDX-License-Identifier: MIT
#include "engine/Statistics.h"

#include <algorithm>

namespace korvel::tester {

// Works out a backtest's trade figures in one pass over the profits, and the deepest drawdown in
// one pass over a curve. The ratios are derived on demand from the finished sums, and return
// nullopt where there is nothing to divide by.
std::optional<double> TradeStatistics::winRate() const
{
    if (trades == 0)
        return std::nullopt;
    return 100.0 * wins / trades;
}

std::optional<double> TradeStatistics::profitFactor() const
{
    if (grossLoss <= 0)
        return std::nullopt;
    return grossProfit / grossLoss;
}

std::optional<double> TradeStatistics::expectancy() const
{
    if (trades == 0)
        return std::nullopt;
    return netProfit / trades;
}

TradeStatistics statisticsOf(const std::vector<double> &profits)
{
    TradeStatistics s;
    int winRun = 0, lossRun = 0;
    for (const double profit : profits) {
        ++s.trades;
        s.netProfit += profit;
        if (profit > 0) {
            ++s.wins;
            s.grossProfit += profit;
            s.largestWin = std::max(s.largestWin, profit);
            ++winRun;
            lossRun = 0;
        } else if (profit < 0) {
            ++s.losses;
            s.grossLoss -= profit;
            s.largestLoss = std::min(s.largestLoss, profit);
            ++lossRun;
            winRun = 0;
        } else {
            winRun = lossRun = 0; // a break-even trade ends both streaks
        }
        // Taken after every trade, so a streak still running at the last one counts too.
        s.longestWinStreak = std::max(s.longestWinStreak, winRun);
        s.longestLossStreak = std::max(s.longestLossStreak, lossRun);
    }
    s.averageWin = s.wins > 0 ? s.grossProfit / s.wins : 0;
    s.averageLoss = s.losses > 0 ? -s.grossLoss / s.losses : 0;
    return s;
}

Drawdown maxDrawdownOf(double start, const std::vector<double> &curve)
{
    Drawdown worst;
    double peak = start;
    for (const double value : curve) {
        if (value > peak) {
            peak = value;
            continue;
        }
        const double fall = peak - value;
        // Only a strictly deeper fall replaces the worst, so of two equal falls the first keeps
        // its percent. Starting at 100, the curve 120, 90, 130, 100 gives 30 in money and 25
        // percent, measured from 120.
        if (fall > worst.money) {
            worst.money = fall;
            worst.percent = peak > 0 ? fall / peak * 100.0 : 0.0;
        }
    }
    return worst;
}

} // namespace korvel::tester
