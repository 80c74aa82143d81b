// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

namespace korvel::tester {

// Figures of a backtest, from the profits of its closed trades in the order they closed.
struct TradeStatistics
{
    int trades = 0;
    int wins = 0; // profit above 0
    int losses = 0; // profit below 0; a trade at exactly 0 is neither
    double netProfit = 0;
    double grossProfit = 0;
    double grossLoss = 0; // positive
    double averageWin = 0;
    double averageLoss = 0; // negative or 0
    double largestWin = 0;
    double largestLoss = 0; // negative or 0
    int longestWinStreak = 0;
    int longestLossStreak = 0;
    double maxDrawdown = 0; // money
    double maxDrawdownPercent = 0; // of the peak it fell from
    int openOrders = 0; // market orders still open when the figures were taken
    // The lowest the balance went. Below 0 only when a stop-out could not close in time:
    // through a price gap, or with the stop-out switched off.
    double lowestBalance = 0;
    bool negativeBalanceThroughGap = false;
    // The spread of the ticks played, in points: its mean and its widest (for bars, the fixed
    // spread).
    double averageSpread = 0;
    double widestSpread = 0;
    // Of the closed trades, booked in the net profit with their trades' own profits.
    double commission = 0; // 0 or below
    double swap = 0;

    bool operator==(const TradeStatistics &) const = default;

    // Percent of the trades that won; nullopt without trades.
    std::optional<double> winRate() const;
    // Gross profit over gross loss; nullopt when there is no loss.
    std::optional<double> profitFactor() const;
    // Net profit per trade; nullopt without trades.
    std::optional<double> expectancy() const;
};

// Everything but the drawdown, which depends on the equity between the trades.
TradeStatistics statisticsOf(const std::vector<double> &profits);

struct Drawdown
{
    double money = 0;
    double percent = 0;
};

// The deepest fall of a curve below its running peak, in money and as a percent of that
// peak. The curve starts at `start` (the peak before the first point).
Drawdown maxDrawdownOf(double start, const std::vector<double> &curve);

} // namespace korvel::tester
