// SPDX-License-Identifier: MIT
#include "engine/ReportText.h"

#include "data/TextFormat.h"

#include <algorithm>

namespace korvel::tester {

namespace {

// Lays out a finished trade report as plain text, one name and value per row under a heading. Each
// row goes through one helper that aligns the values, and ratios that may not exist are replaced
// by words instead of a number. The rows for open orders and for a negative balance appear only
// when there is something to tell.
std::string orNotAvailable(const std::optional<double> &value, int decimals, const char *unit = "")
{
    return value ? TextFormat::fixed(*value, decimals) + unit : std::string("n/a");
}

} // namespace

std::string formatReport(const TradeReport &report)
{
    const auto row = [](const char *name, const std::string &value) {
        std::string line = "  ";
        line += name;
        // Values start after 24 characters: "  trades:" has 9 and gets 15 spaces. A name too long
        // for that still gets one space before its value.
        line.resize(std::max<std::size_t>(line.size() + 1, 24), ' ');
        return line + value + "\n";
    };
    std::string text = "Report\n";
    text += row("trades:", std::to_string(report.trades));
    text += row("net profit:", TextFormat::fixed(report.netProfit, 2));
    text += row("commission:", TextFormat::fixed(report.commission, 2));
    text += row("swap:", TextFormat::fixed(report.swap, 2));
    text += row("win rate:", orNotAvailable(report.winRate(), 1, " %"));
    // A missing factor has two readings, profit with no loss to divide by or no profit either, so
    // gross profit picks the words.
    text += row("profit factor:",
        report.profitFactor() ? TextFormat::fixed(*report.profitFactor(), 2)
                              : std::string(report.grossProfit > 0 ? "no losing trade" : "n/a"));
    text += row("expectancy:", orNotAvailable(report.expectancy(), 2));
    text += row("average win:", TextFormat::fixed(report.averageWin, 2));
    text += row("average loss:", TextFormat::fixed(report.averageLoss, 2));
    text += row("largest win:", TextFormat::fixed(report.largestWin, 2));
    text += row("largest loss:", TextFormat::fixed(report.largestLoss, 2));
    text += row("longest win streak:", std::to_string(report.longestWinStreak));
    text += row("longest loss streak:", std::to_string(report.longestLossStreak));
    text += row("maximum drawdown:",
        TextFormat::fixed(report.maxDrawdown, 2) + " (" + TextFormat::fixed(report.maxDrawdownPercent, 2) + " %)");
    text += row("spread:",
        "average " + TextFormat::fixed(report.averageSpread, 1) + ", widest "
            + TextFormat::fixed(report.widestSpread, 0) + " points");
    if (report.openOrders > 0)
        text += row("still open:", std::to_string(report.openOrders) + " orders");
    // The lowest balance is shown only if it fell below zero; exactly zero adds no row.
    if (report.lowestBalance < 0)
        text += row("lowest balance:",
            TextFormat::fixed(report.lowestBalance, 2)
                + (report.negativeBalanceThroughGap ? " (below zero through a price gap the stop-out could not close)"
                                                    : " (below zero: the stop-out is off)"));
    return text;
}

} // namespace korvel::tester
