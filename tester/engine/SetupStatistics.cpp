// SPDX-License-Identifier: MIT
#include "engine/SetupStatistics.h"

#include <cmath>
#include <cstdio>

namespace korvel::tester {

namespace SetupStatistics {

namespace {

// Groups closed trades by tag, or by weekday, hour or side of entry, and sums up each group. For
// each trade, breakdown works out its R, the booked result divided by the risk at its first stop,
// asks keysOf which groups it belongs to, and adds it to those rows. The rows hold only counts and
// sums; rates and averages are computed from them on request and are nullopt when the divisor
// would be zero.
constexpr const char *weekdays[] = { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday" };
constexpr const char *untagged = "(no tag)";

// 0 for Monday; the epoch began on a Thursday.
int weekdayOf(std::int64_t time)
{
    // Rounds down before the epoch too: second -1 gives day -1, where plain division would give
    // day 0.
    const std::int64_t days = time >= 0 ? time / 86400 : (time - 86399) / 86400;
    return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

int hourOf(std::int64_t time)
{
    // Adding a day before the second modulo handles negative remainders: -1 becomes 86399, hour
    // 23.
    return static_cast<int>(((time % 86400) + 86400) % 86400 / 3600);
}

std::string hourText(int hour)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", hour);
    return text;
}

// A result of exactly zero counts as a trade but as neither a win nor a loss. Gross loss is kept
// positive, so -50 adds 50, and a trade without R leaves the R average alone.
void add(Row &row, const ClosedOrder &trade, std::optional<double> r)
{
    const double result = bookedResult(trade);
    ++row.trades;
    row.netProfit += result;
    if (result > 0) {
        ++row.wins;
        row.grossProfit += result;
    } else if (result < 0) {
        row.grossLoss -= result;
    }
    if (r) {
        ++row.withR;
        row.sumR += *r;
    }
}

// The keys a trade counts under: its tags, or its weekday, hour or side (sort order first).
std::vector<std::pair<std::string, std::string>> keysOf(
    Breakdown by, const ClosedOrder &trade, const TradeJournal &journal)
{
    const std::int64_t time = trade.order.openTime;
    switch (by) {
    case Breakdown::Tag: {
        const TradeNote *note = journal.find(trade.order.id);
        if (!note || note->tags.empty())
            return { { "\xff", untagged } }; // after every tag: no UTF-8 text starts with 0xff
        // A trade with two tags is added to both rows, so the rows can sum to more than the
        // history.
        std::vector<std::pair<std::string, std::string>> keys;
        for (const std::string &tag : note->tags)
            keys.emplace_back(tag, tag);
        return keys;
    }
    // The digit keeps Monday first; sorting by name would start with Friday.
    case Breakdown::Weekday: return { { std::to_string(weekdayOf(time)), weekdays[weekdayOf(time)] } };
    case Breakdown::Hour: return { { hourText(hourOf(time)), hourText(hourOf(time)) } };
    case Breakdown::Side: {
        const bool buy = isBuySide(trade.order.type);
        return { { buy ? "0" : "1", buy ? "Buy" : "Sell" } };
    }
    }
    return {};
}

} // namespace

const char *name(Breakdown breakdown)
{
    switch (breakdown) {
    case Breakdown::Tag: return "tag";
    case Breakdown::Weekday: return "weekday";
    case Breakdown::Hour: return "hour of entry";
    case Breakdown::Side: return "side";
    }
    return "?";
}

std::optional<double> Row::winRate() const
{
    return trades > 0 ? std::optional<double>(100.0 * wins / trades) : std::nullopt;
}

std::optional<double> Row::averageR() const
{
    return withR > 0 ? std::optional<double>(sumR / withR) : std::nullopt;
}

std::optional<double> Row::profitFactor() const
{
    return grossLoss > 0 ? std::optional<double>(grossProfit / grossLoss) : std::nullopt;
}

std::optional<double> Row::expectancy() const
{
    return trades > 0 ? std::optional<double>(netProfit / trades) : std::nullopt;
}

std::optional<double> initialRisk(const Order &order, double firstSl, const SymbolSpec &symbol)
{
    // The sign matters: a buy at 1.1000 with its stop at 1.0950 risks 0.0050, while a stop on the
    // profit side gives a negative distance and no risk.
    const double distance = isBuySide(order.type) ? order.price - firstSl : firstSl - order.price;
    if (!(distance > 0) || firstSl <= 0)
        return std::nullopt;
    const double risk = toAccountCurrency(symbol, distance * order.lots * symbol.contractSize, firstSl);
    return risk > 0 ? std::optional<double>(risk) : std::nullopt;
}

std::optional<double> rOf(
    const ClosedOrder &trade, const std::map<std::int64_t, double> &firstStops, const SymbolSpec &symbol)
{
    const auto stop = firstStops.find(trade.order.id);
    if (stop == firstStops.end())
        return std::nullopt;
    const auto risk = initialRisk(trade.order, stop->second, symbol);
    // A trade booked at -50 with 50 at risk gives -1.
    return risk ? std::optional<double>(bookedResult(trade) / *risk) : std::nullopt;
}

std::vector<Row> breakdown(
    Breakdown by, const std::vector<ClosedOrder> &history, const TradeJournal &journal, const SymbolSpec &symbol)
{
    std::map<std::string, Row> rows; // by sort key
    for (const ClosedOrder &trade : history) {
        const auto r = rOf(trade, journal.firstStops(), symbol);
        for (const auto &[sortKey, key] : keysOf(by, trade, journal)) {
            Row &row = rows[sortKey];
            row.key = key;
            add(row, trade, r);
        }
    }
    std::vector<Row> ordered;
    // The map yields its rows in sort key order; a group without trades has no row.
    for (auto &entry : rows)
        ordered.push_back(std::move(entry.second));
    return ordered;
}

} // namespace SetupStatistics

} // namespace korvel::tester
