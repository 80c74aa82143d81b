// SPDX-License-Identifier: MIT
// The engine on ticks with their own bid and ask: each order is judged on the side it
// trades at, and a level passed between two ticks fills at the tick's price.
#include "engine/AgentHost.h"
#include "engine/TesterEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using namespace korvel::tester;

namespace {

struct Quote
{
    double bid;
    double ask;
};

struct QuoteCase
{
    const char *name;
    const char *order; // sent at bid 1.10000 / ask 1.10005
    std::vector<Quote> ticks; // played after it, in order
    bool open; // the order is still open in the market after the ticks
    double price; // its open price when open, else its close price
    double profit; // when closed
    const char *reason; // when closed
};

void PrintTo(const QuoteCase &c, std::ostream *out)
{
    *out << c.name;
}

class TwoSidedQuotes : public ::testing::TestWithParam<QuoteCase>
{
protected:
    // The fixed spread (50 points) must play no part: every tick brings its own ask.
    TesterEngine engine { SymbolSpec { "EURUSD", 5, 50, 100000 }, AccountSettings { 10000, 100 } };
    std::int64_t time = 1705305600;

    void play(Quote quote) { engine.onTick(Tick { time += 1, quote.bid, false, quote.ask }); }
};

TEST_P(TwoSidedQuotes, OrdersAreJudgedOnTheirSide)
{
    const QuoteCase &c = GetParam();
    play({ 1.10000, 1.10005 });
    ASSERT_TRUE(AgentHost::handleMessage(engine, c.order).accepted) << engine.takeJournal().back();
    for (const Quote &quote : c.ticks)
        play(quote);
    if (c.open) {
        ASSERT_EQ(engine.openOrders().size(), 1u);
        EXPECT_FALSE(isPending(engine.openOrders()[0].type));
        EXPECT_DOUBLE_EQ(engine.openOrders()[0].price, c.price);
        EXPECT_TRUE(engine.history().empty());
        return;
    }
    ASSERT_EQ(engine.history().size(), 1u);
    EXPECT_TRUE(engine.openOrders().empty());
    EXPECT_DOUBLE_EQ(engine.history()[0].closePrice, c.price);
    EXPECT_DOUBLE_EQ(engine.history()[0].profit, c.profit);
    EXPECT_EQ(engine.history()[0].reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(HandWorked, TwoSidedQuotes,
    ::testing::Values(
        // Market orders: a buy at the ask, a sell at the bid.
        QuoteCase { "BuyFillsAtTheAsk", "OP_Buy,1.00,0,0", {}, true, 1.10005, 0, "" },
        QuoteCase { "SellFillsAtTheBid", "OP_Sell,1.00,0,0", {}, true, 1.10000, 0, "" },
        // A sell's stop loss watches the ask: a widening spread reaches it while the bid
        // stays far below; the ask one point short of it does not.
        QuoteCase { "SellStopLossHitByTheSpread", "OP_Sell,1.00,0,1.10030",
            { { 1.10000, 1.10029 }, { 1.10001, 1.10030 } }, false, 1.10030, -30.0, "stop loss" },
        // A buy's take profit watches the bid: an ask beyond it does not close it.
        QuoteCase { "BuyTakeProfitOnTheBid", "OP_Buy,1.00,1.10030,0", { { 1.10029, 1.10040 }, { 1.10030, 1.10031 } },
            false, 1.10030, 25.0, "take profit" },
        // A gap through a buy's stop loss closes at the first bid beyond it.
        QuoteCase { "GapThroughStopLossFillsAtTheTick", "OP_Buy,1.00,0,1.09950", { { 1.09900, 1.09905 } }, false,
            1.09900, -105.0, "stop loss" },
        // A Buy Stop triggers on the ask (with the fixed 50 points it would have at bid 1.09970).
        QuoteCase { "BuyStopTriggersOnTheAsk", "OP_BuyStop,1.10020,1.00,0,0",
            { { 1.10012, 1.10019 }, { 1.10013, 1.10020 } }, true, 1.10020, 0, "" },
        // A Buy Limit on the ask too: a tick that jumps past it fills at that tick's ask.
        QuoteCase { "BuyLimitGapFillsAtTheAsk", "OP_BuyLimit,1.09980,1.00,0,0",
            { { 1.09976, 1.09981 }, { 1.09960, 1.09966 } }, true, 1.09966, 0, "" },
        // Sell Stop and Sell Limit watch the bid, whatever the ask does.
        QuoteCase { "SellStopTriggersOnTheBid", "OP_SellStop,1.09980,1.00,0,0",
            { { 1.09981, 1.09982 }, { 1.09980, 1.09995 } }, true, 1.09980, 0, "" },
        QuoteCase { "SellLimitIgnoresTheAsk", "OP_SellLimit,1.10020,1.00,0,0",
            { { 1.10010, 1.10040 }, { 1.10020, 1.10021 } }, true, 1.10020, 0, "" }),
    [](const ::testing::TestParamInfo<QuoteCase> &info) { return std::string(info.param.name); });

TEST(TwoSidedQuotes, EquityAndStopOutTakeEachSideItsOwnPrice)
{
    // 200 of balance, 1.00 lot sold at 1:1000 (110.00 of margin, stop-out at 50 %): a
    // widening spread alone brings the margin level to the stop-out.
    TesterEngine engine { SymbolSpec { "EURUSD", 5, 0, 100000 }, AccountSettings { 200, 1000, 100, 50 } };
    engine.onTick(Tick { 1705305600, 1.10000, false, 1.10001 });
    ASSERT_TRUE(AgentHost::handleMessage(engine, "OP_Sell,1.00,0,0").accepted);
    const double margin = engine.margin(); // 110.00
    // The bid unchanged, the ask at 1.10020: the sell is 20 points down, 1.00 a point.
    engine.onTick(Tick { 1705305601, 1.10000, false, 1.10020 });
    EXPECT_NEAR(engine.equity(), 200 - 20.0, 1e-9);
    EXPECT_TRUE(engine.history().empty());
    // Equity below half the margin (an ask of 1.10146): stopped out at the tick's ask, the
    // bid never moving.
    const double askAtStopOut = 1.10000 + (200 - margin * 0.5) / 100000 + 0.00001;
    engine.onTick(Tick { 1705305602, 1.10000, false, askAtStopOut });
    ASSERT_EQ(engine.history().size(), 1u);
    EXPECT_EQ(engine.history()[0].reason, "stop out");
    EXPECT_DOUBLE_EQ(engine.history()[0].closePrice, std::round(askAtStopOut * 1e5) / 1e5);
}

TEST(TwoSidedQuotes, SpreadFiguresAreOfTheTicksPlayed)
{
    TesterEngine engine { SymbolSpec { "EURUSD", 5, 50, 100000 }, AccountSettings {} };
    EXPECT_EQ(engine.spread().widest, 0);
    const Quote quotes[] = { { 1.10000, 1.10002 }, { 1.10000, 1.10010 }, { 1.10003, 1.10006 } };
    std::int64_t time = 1705305600;
    for (const Quote &quote : quotes)
        engine.onTick(Tick { ++time, quote.bid, false, quote.ask });
    EXPECT_DOUBLE_EQ(engine.spread().now, 3);
    EXPECT_DOUBLE_EQ(engine.spread().average, 5);
    EXPECT_DOUBLE_EQ(engine.spread().widest, 10);
    // The generated ticks of bars have the fixed spread.
    engine.onTick(Tick { ++time, 1.10000, false });
    EXPECT_DOUBLE_EQ(engine.spread().now, 50);
    EXPECT_DOUBLE_EQ(engine.spread().widest, 50);
}

} // namespace
