// SPDX-License-Identifier: MIT
#include "engine/ReportCsv.h"

#include "data/TextFormat.h"

namespace korvel::tester {

namespace ReportCsv {

// Composes two CSV texts in memory, one from the list of closed trades and one from the summary
// figures, and returns each as a string, so saving it is left to the caller. Both append row after
// row to a single string that starts with a hand-written header, and take their decimals from
// TextFormat. They share no state and can be called in either order.
std::string trades(const std::vector<ClosedOrder> &history, int digits)
{
    std::string text
        = "ticket,type,lots,open time,open price,close time,close price,tp,sl,profit,swap,commission,closed by\n";
    for (const ClosedOrder &entry : history) {
        const Order &o = entry.order;
        // The thirteen fields follow the header's order, so a column added or moved here must
        // change there too. Prices take the given digits, lots and money two decimals; an unset tp
        // or sl is 0 and is written as a number, not left empty.
        text += std::to_string(o.id) + ',' + typeWord(o.type) + ',' + TextFormat::fixed(o.lots, 2) + ','
            + TextFormat::dateTime(o.openTime) + ',' + TextFormat::fixed(o.price, digits) + ','
            + TextFormat::dateTime(entry.closeTime) + ',' + TextFormat::fixed(entry.closePrice, digits) + ','
            + TextFormat::fixed(o.tp, digits) + ',' + TextFormat::fixed(o.sl, digits) + ','
            + TextFormat::fixed(entry.profit, 2) + ',' + TextFormat::fixed(o.swap, 2) + ','
            + TextFormat::fixed(o.commission, 2) + ',' + entry.reason + '\n';
    }
    return text;
}

std::string report(const TradeStatistics &s)
{
    const auto money = [](double v) { return TextFormat::fixed(v, 2); };
    const auto maybe = [](const std::optional<double> &v, int decimals) {
        // An absent value gives an empty text, so the row keeps its name and comma, as in "profit
        // factor,".
        return v ? TextFormat::fixed(*v, decimals) : std::string();
    };
    std::string text = "figure,value\n";
    text += "trades," + std::to_string(s.trades) + '\n';
    text += "net profit," + money(s.netProfit) + '\n';
    text += "commission," + money(s.commission) + '\n';
    text += "swap," + money(s.swap) + '\n';
    text += "gross profit," + money(s.grossProfit) + '\n';
    text += "gross loss," + money(s.grossLoss) + '\n';
    text += "win rate %," + maybe(s.winRate(), 2) + '\n';
    text += "profit factor," + maybe(s.profitFactor(), 2) + '\n';
    text += "expectancy," + maybe(s.expectancy(), 2) + '\n';
    text += "average win," + money(s.averageWin) + '\n';
    text += "average loss," + money(s.averageLoss) + '\n';
    text += "largest win," + money(s.largestWin) + '\n';
    text += "largest loss," + money(s.largestLoss) + '\n';
    text += "longest win streak," + std::to_string(s.longestWinStreak) + '\n';
    text += "longest loss streak," + std::to_string(s.longestLossStreak) + '\n';
    text += "maximum drawdown," + money(s.maxDrawdown) + '\n';
    // A percentage, not money: the helper is used only for its two decimals.
    text += "maximum drawdown %," + money(s.maxDrawdownPercent) + '\n';
    text += "open orders," + std::to_string(s.openOrders) + '\n';
    text += "lowest balance," + money(s.lowestBalance) + '\n';
    text += "below zero through a gap," + std::string(s.negativeBalanceThroughGap ? "yes" : "no") + '\n';
    text += "average spread points," + TextFormat::fixed(s.averageSpread, 1) + '\n';
    text += "widest spread points," + TextFormat::fixed(s.widestSpread, 0) + '\n';
    return text;
}

} // namespace ReportCsv

} // namespace korvel::tester
