// SPDX-License-Identifier: MIT
// Statistics per setup, worked out by hand for four trades.
#include "engine/SetupStatistics.h"
#include "data/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace korvel::tester;

namespace {

using SetupStatistics::Breakdown;

// Builds a closed trade at a fixed open price of 1.10000 with no stop or target on the order, so a
// test that needs a stop has to supply it separately. Commission and swap stay apart from profit;
// the code under test has to add them.
ClosedOrder trade(std::int64_t id, OrderType type, double lots, std::int64_t openTime, double profit,
    double commission = 0, double swap = 0)
{
    ClosedOrder closed;
    closed.order = Order { id, type, 1.10000, 0, 0, lots, openTime, 0 };
    closed.order.commission = commission;
    closed.order.swap = swap;
    closed.profit = profit;
    closed.closeTime = openTime + 3600;
    return closed;
}

// Monday 2024-01-15 is the first day. #1 wins 2 R; #2 loses 1.1 R with its costs; #3 has
// no stop loss; #4's first stop lay on its winning side, so it has no R either.
struct FourTrades
{
    std::vector<ClosedOrder> history;
    TradeJournal journal;

    FourTrades()
    {
        // Opening times are offsets from Monday midnight, which fixes both weekday and hour: 9 *
        // 3600 + 600 is 09:10, and adding 86400 moves a trade to Tuesday.
        const std::int64_t monday = *TextFormat::toEpoch(2024, 1, 15, 0, 0);
        history = {
            trade(1, OrderType::Buy, 0.10, monday + 9 * 3600 + 600, 40),
            trade(2, OrderType::Sell, 0.20, monday + 14 * 3600, -20, -1.40, -0.60),
            trade(3, OrderType::Buy, 0.10, monday + 86400 + 9 * 3600 + 1800, 10),
            trade(4, OrderType::Buy, 0.10, monday + 2 * 86400 + 9 * 3600, -5),
        };
        // #1 risks 0.00200 on 10000 units = 20, so its 40 is 2 R. #2 risks 0.00100 on 20000 units
        // = 20 and nets -20 - 1.40 - 0.60 = -22, hence -1.1 R. #3 is left out on purpose.
        journal.noteStops({ Order { 1, OrderType::Buy, 1.1, 0, 1.09800, 0.1, 0, 0 },
            Order { 2, OrderType::Sell, 1.1, 0, 1.10100, 0.2, 0, 0 },
            Order { 4, OrderType::Buy, 1.1, 0, 1.10050, 0.1, 0, 0 } });
        journal.set(1, { "", { "breakout" } });
        journal.set(2, { "", { "breakout", "news" } });
        journal.set(4, { "", { "news" } });
    }
};

struct Expected
{
    std::string key;
    int trades;
    double winRate;
    std::optional<double> averageR;
    std::optional<double> profitFactor;
    double netProfit;
    double expectancy;
};

void expectRows(Breakdown by, const std::vector<Expected> &expected)
{
    const FourTrades four;
    const auto rows = SetupStatistics::breakdown(by, four.history, four.journal, SymbolSpec {});
    // Has to be an ASSERT: it leaves the function on a size mismatch, before the loop indexes
    // expected by the row number.
    ASSERT_EQ(rows.size(), expected.size()) << SetupStatistics::name(by);
    // Two absent values count as equal and an absent one differs from 0, so a figure that does not
    // apply cannot pass as a zero.
    const auto near = [](std::optional<double> a, std::optional<double> b) {
        return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) < 1e-9);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SetupStatistics::Row &row = rows[i];
        const Expected &e = expected[i];
        SCOPED_TRACE(std::string(SetupStatistics::name(by)) + " " + e.key);
        EXPECT_EQ(row.key, e.key);
        EXPECT_EQ(row.trades, e.trades);
        EXPECT_TRUE(near(row.winRate(), e.winRate));
        EXPECT_TRUE(near(row.averageR(), e.averageR)) << row.averageR().value_or(-999);
        EXPECT_TRUE(near(row.profitFactor(), e.profitFactor)) << row.profitFactor().value_or(-999);
        EXPECT_NEAR(row.netProfit, e.netProfit, 1e-9);
        EXPECT_TRUE(near(row.expectancy(), e.expectancy));
    }
}

TEST(SetupStatistics, ByTagATradeCountsUnderEachOfItsTagsAndUntaggedOnesLast)
{
    // #2 carries both tags, so the rows hold five trades for a history of four, and their net
    // profits add up to 1 (18 - 27 + 10) instead of the real 23.
    expectRows(Breakdown::Tag,
        {
            { "breakout", 2, 50, 0.45, 40.0 / 22.0, 18, 9 },
            { "news", 2, 0, -1.1, 0.0, -27, -13.5 },
            { "(no tag)", 1, 100, std::nullopt, std::nullopt, 10, 10 },
        });
}

TEST(SetupStatistics, ByWeekdayHourAndSide)
{
    expectRows(Breakdown::Weekday,
        {
            { "Monday", 2, 50, 0.45, 40.0 / 22.0, 18, 9 },
            { "Tuesday", 1, 100, std::nullopt, std::nullopt, 10, 10 },
            { "Wednesday", 1, 0, std::nullopt, 0.0, -5, -5 },
        });
    // 09:10, 09:30 and 09:00 on three different days share one row. Its average R is 2.0 from #1
    // alone, because trades without an R are left out of the average.
    expectRows(Breakdown::Hour,
        {
            { "09:00", 3, 100.0 * 2 / 3, 2.0, 50.0 / 5.0, 45, 15 },
            { "14:00", 1, 0, -1.1, 0.0, -22, -22 },
        });
    expectRows(Breakdown::Side,
        {
            { "Buy", 3, 100.0 * 2 / 3, 2.0, 10.0, 45, 15 },
            { "Sell", 1, 0, -1.1, 0.0, -22, -22 },
        });
}

TEST(SetupStatistics, TheInitialRiskIsInTheAccountCurrency)
{
    // USDJPY in a USD account: 1.000 yen a unit on 10000 units at the stop 149.000.
    SymbolSpec usdjpy;
    usdjpy.digits = 3;
    usdjpy.conversion = QuoteConversion::DivideByPrice;
    ClosedOrder buy = trade(1, OrderType::Buy, 0.10, 0, 134.23);
    buy.order.price = 150.000;
    // The stop comes from the map of order ID to first stop, not from the order. The risk of 10000
    // yen is converted at the stop price: 10000 / 149 = 67.11 USD, so 134.23 is about 2 R.
    const auto r = SetupStatistics::rOf(buy, { { 1, 149.000 } }, usdjpy);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 134.23 / (10000.0 / 149.0), 1e-9);
    EXPECT_FALSE(SetupStatistics::rOf(buy, {}, usdjpy)) << "no stop loss: no R, not 0";
}

} // namespace
