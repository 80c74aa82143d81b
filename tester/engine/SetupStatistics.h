// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Order.h"
#include "engine/TesterEngine.h"
#include "engine/TradingCosts.h"
#include "engine/journal/TradeJournal.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvel::tester {

// The statistics of the closed trades broken down by setup: by tag, by weekday, by hour
// of entry, by side. A trade's result is its profit with its commission and swap; its R
// is that result over its initial risk: the loss it would have taken at its first stop
// loss. A trade without a first stop loss on the losing side of its entry has no R.
namespace SetupStatistics {

enum class Breakdown
{
    Tag,
    Weekday,
    Hour,
    Side,
};
constexpr Breakdown breakdowns[] = { Breakdown::Tag, Breakdown::Weekday, Breakdown::Hour, Breakdown::Side };
// "tag", "weekday", "hour of entry", "side".
const char *name(Breakdown breakdown);

struct Row
{
    std::string key; // "breakout", "Monday", "09:00", "Buy"; "(no tag)" for untagged trades
    int trades = 0;
    int wins = 0; // result above 0
    double grossProfit = 0;
    double grossLoss = 0; // positive
    double netProfit = 0;
    int withR = 0; // trades that have an R
    double sumR = 0;

    std::optional<double> winRate() const; // percent; nullopt without trades
    std::optional<double> averageR() const; // nullopt when no trade has an R
    std::optional<double> profitFactor() const; // nullopt without a loss
    std::optional<double> expectancy() const; // net profit per trade
    bool operator==(const Row &) const = default;
};

// The loss at `firstSl` in the account currency; nullopt when the stop is not on the
// losing side of the entry.
std::optional<double> initialRisk(const Order &order, double firstSl, const SymbolSpec &symbol);
std::optional<double> rOf(
    const ClosedOrder &trade, const std::map<std::int64_t, double> &firstStops, const SymbolSpec &symbol);

// The rows of one breakdown, in their natural order (tags by name with untagged trades
// last, weekdays from Monday, hours from 00, Buy before Sell); only keys with trades.
std::vector<Row> breakdown(
    Breakdown by, const std::vector<ClosedOrder> &history, const TradeJournal &journal, const SymbolSpec &symbol);

} // namespace SetupStatistics

} // namespace korvel::tester
