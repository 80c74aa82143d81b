// SPDX-License-Identifier: MIT
// Commission and swap: the rules, the hand-worked trades, the account's figures while a
// position pays them, and how they reach the report and the order list message.
#include "engine/TradingCosts.h"
#include "data/TextFormat.h"
#include "engine/AgentHost.h"
#include "engine/ReportCsv.h"
#include "engine/ReportText.h"
#include "engine/TesterEngine.h"
#include "engine/options/TesterOptions.h"

#include "protocol/TerminalMessages.h"

#include <gtest/gtest.h>

using namespace korvel::tester;

namespace {

using TradingCostRules::Nights;

// The result is dereferenced unchecked, so the day and time must exist in January; days past its
// end go through dayAt.
std::int64_t at(int day, int hour, int minute = 0)
{
    return *TextFormat::toEpoch(2024, 1, day, hour, minute); // 2024.01.15 is a Monday
}

// Days of January 2024, counted on past its end (34 is February 3).
std::int64_t dayAt(int day)
{
    // Counts in day numbers from the 15th and so needs no calendar: 34 is 19 days on.
    return TradingCostRules::dayOf(at(15, 12)) + (day - 15);
}

TEST(TradingCostRules, RolloversChargeTheNightsOfMondayToFridayAndTheTripleNightThrice)
{
    EXPECT_EQ(TradingCostRules::weekdayOf(dayAt(15)), 1) << "2024.01.15 is a Monday";
    EXPECT_EQ(TradingCostRules::weekdayOf(dayAt(21)), 0);
    struct Case
    {
        const char *what;
        int fromDay, toDay, tripleDay;
        Nights nights;
    };
    // A night belongs to the day it starts on, and the last day's own night is not counted. The
    // second number counts triple nights, not what they cost. Thursday 18 to day 34 is 16 nights:
    // two full weeks give 8 and 2, then a Thursday and a Friday make it 10 and 2.
    const Case cases[] = {
        { "Monday to Thursday: two nights and Wednesday's triple", 15, 18, 3, { 2, 1 } },
        { "the same day", 15, 15, 3, { 0, 0 } },
        { "Monday to Tuesday", 15, 16, 3, { 1, 0 } },
        { "Friday to Monday: Friday's night only", 19, 22, 3, { 1, 0 } },
        { "Saturday to Monday: weekend nights charge nothing", 20, 22, 3, { 0, 0 } },
        { "Friday to Monday with the triple night on Friday", 19, 22, 5, { 0, 1 } },
        { "Monday to Thursday with the triple night on Friday", 15, 18, 5, { 3, 0 } },
        { "a whole week from Monday", 15, 22, 3, { 4, 1 } },
        { "two weeks and two days, from Thursday", 18, 34, 3, { 10, 2 } },
        { "backwards in time charges nothing", 18, 15, 3, { 0, 0 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TradingCostRules::nightsBetween(dayAt(c.fromDay), dayAt(c.toDay), c.tripleDay), c.nights) << c.what;
}

TEST(TradingCostRules, CommissionIsPerSideProRataInCentsAndTheTripleDayIsAWeekday)
{
    // The rate is given as a positive amount per lot and comes back negative, as a booking. The
    // exact comparison asks for results already rounded to the cent.
    EXPECT_EQ(TradingCostRules::commissionPerSide(3.5, 1.0), -3.5);
    EXPECT_EQ(TradingCostRules::commissionPerSide(3.5, 0.1), -0.35);
    EXPECT_EQ(TradingCostRules::commissionPerSide(3.5, 0.01), -0.04) << "0.035 rounds to a cent";
    EXPECT_EQ(TradingCostRules::commissionPerSide(0, 2.0), 0);

    // Full names and three-letter forms pass in either case, as do the digits 1 to 5. A name cut
    // elsewhere, a weekend day or a second digit gives nullopt.
    const std::pair<const char *, std::optional<int>> days[]
        = { { "Wednesday", 3 }, { "wed", 3 }, { "FRIDAY", 5 }, { "1", 1 }, { "5", 5 }, { "Mon", 1 },
              { "0", std::nullopt }, { "6", std::nullopt }, { "Saturday", std::nullopt }, { "sunday", std::nullopt },
              { "Wednes", std::nullopt }, { "", std::nullopt }, { "33", std::nullopt } };
    for (const auto &[text, day] : days)
        EXPECT_EQ(TradingCostRules::parseTripleSwapDay(text), day) << text;
}

// A market with no spread that stands still: what a trade closes at is its costs alone.
SymbolSpec flatSymbol(const char *name, int digits, TradingCosts costs)
{
    SymbolSpec symbol { name, digits, 0, 100000 };
    // rfind from position 0 matches only at the start, so USDJPY is divided by its price while
    // EURUSD, quoted in the account's currency, is taken as it is.
    symbol.conversion = std::string(name).rfind("USD", 0) == 0 ? QuoteConversion::DivideByPrice : QuoteConversion::None;
    symbol.costs = costs;
    return symbol;
}

TEST(TradingCosts, HandWorkedTradesOnAFlatMarketCloseAtTheirCosts)
{
    struct Case
    {
        const char *what;
        SymbolSpec symbol;
        double price;
        const char *open; // the panel's order
        std::int64_t from, to;
        double swap, commission, result;
    };
    // On EURUSD two points are 0.00002 x 100000 = 2.00 a night. Monday to Thursday pays Monday,
    // Tuesday and a triple Wednesday, five times 2.00. USDJPY is rounded at each rollover: 1.33 +
    // 1.33 + 4.00 = 6.66, where converting 1000 JPY at once would give 6.67.
    const Case cases[] = {
        { "a buy from Monday to Thursday: 2 x 3.50 commission and five nights of 2.00",
            flatSymbol("EURUSD", 5, { 3.5, -2, 0, 3 }), 1.1, "OP_Buy,1.00,0,0", at(15, 10), at(18, 10), -10, -7, -17 },
        { "a sell pays the short swap", flatSymbol("EURUSD", 5, { 0, -2, -1.5, 3 }), 1.1, "OP_Sell,1.00,0,0",
            at(15, 10), at(17, 10), -3, 0, -3 },
        { "a positive swap is earned", flatSymbol("EURUSD", 5, { 0, -2, 1.2, 3 }), 1.1, "OP_Sell,1.00,0,0", at(15, 10),
            at(16, 10), 1.2, 0, 1.2 },
        { "0.10 lot pays a tenth", flatSymbol("EURUSD", 5, { 3.5, -2, 0, 3 }), 1.1, "OP_Buy,0.10,0,0", at(15, 10),
            at(18, 10), -1, -0.7, -1.7 },
        { "Friday to Monday: Friday's night only", flatSymbol("EURUSD", 5, { 0, -2, 0, 3 }), 1.1, "OP_Buy,1.00,0,0",
            at(19, 10), at(22, 10), -2, 0, -2 },
        { "Friday to Monday with the triple night on Friday", flatSymbol("EURUSD", 5, { 0, -2, 0, 5 }), 1.1,
            "OP_Buy,1.00,0,0", at(19, 10), at(22, 10), -6, 0, -6 },
        { "Monday to Thursday with the triple night on Friday", flatSymbol("EURUSD", 5, { 0, -2, 0, 5 }), 1.1,
            "OP_Buy,1.00,0,0", at(15, 10), at(18, 10), -6, 0, -6 },
        // 2 points of 0.001 on 100000 is 200 JPY a night: 1.33 USD at 150.000, a triple 4.00.
        { "USDJPY converts at the price", flatSymbol("USDJPY", 3, { 3.5, -2, 0, 3 }), 150.0, "OP_Buy,1.00,0,0",
            at(15, 10), at(18, 10), -6.66, -7, -13.66 },
        { "opened and closed within a day: no swap", flatSymbol("EURUSD", 5, { 3.5, -2, -2, 3 }), 1.1,
            "OP_Buy,1.00,0,0", at(15, 0, 1), at(15, 23, 59), 0, -7, -7 },
    };
    // Each rollover is charged once, whether ticks come every hour, every minute over the
    // night or in one jump from the open to the close (a weekend's gap).
    for (const std::int64_t step : { std::int64_t(3600), std::int64_t(60), std::int64_t(0) }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", ticks every " + std::to_string(step) + " s");
            TesterEngine engine(c.symbol, AccountSettings { 10000, 100 });
            engine.onTick(Tick { c.from, c.price, true });
            ASSERT_TRUE(AgentHost::handleMessage(engine, c.open).accepted);
            // A step of 0 must skip this loop, as t would not advance. The tick below then jumps
            // straight to the end and has to charge all the nights between.
            for (std::int64_t t = c.from + step; step > 0 && t < c.to; t += step)
                engine.onTick(Tick { t, c.price, false });
            // The loop stops short of c.to, so this tick settles the last rollover before the
            // position is closed.
            engine.onTick(Tick { c.to, c.price, false });
            ASSERT_TRUE(AgentHost::handleMessage(engine, "Close_Order,1").accepted);
            ASSERT_EQ(engine.history().size(), 1u);
            const ClosedOrder &closed = engine.history()[0];
            // The profit is that of the price alone and stays zero in a flat market; the costs are
            // kept beside it on the order.
            EXPECT_EQ(closed.profit, 0);
            EXPECT_NEAR(closed.order.swap, c.swap, 1e-9);
            EXPECT_NEAR(closed.order.commission, c.commission, 1e-9);
            // The booked result adds swap and commission to the profit, and it is this sum that
            // the balance moves by.
            EXPECT_NEAR(bookedResult(closed), c.result, 1e-9);
            EXPECT_NEAR(engine.balance(), 10000 + c.result, 1e-9);
            // With nothing left open, equity and balance must meet again.
            EXPECT_NEAR(engine.equity(), engine.balance(), 1e-9);
        }
    }
}

TEST(TradingCosts, EquityCountsTheCostsChargedSoFarAndTheBalanceBooksThemAtTheClose)
{
    TesterEngine engine(flatSymbol("EURUSD", 5, { 3.5, -2, 0, 3 }), AccountSettings { 10000, 100 });
    engine.onTick(Tick { at(15, 10), 1.1, true });
    ASSERT_TRUE(AgentHost::handleMessage(engine, "OP_Buy,1.00,0,0").accepted);
    EXPECT_EQ(engine.balance(), 10000);
    // 10000 - 3.50: one side is charged at the opening, and the balance does not show it until the
    // close.
    EXPECT_NEAR(engine.equity(), 9996.5, 1e-9) << "the opening commission, not yet the closing one";
    EXPECT_NEAR(engine.openOrders()[0].commission, -3.5, 1e-9);
    // One minute past midnight is enough: the change of day makes the rollover, not 24 hours of
    // holding.
    engine.onTick(Tick { at(16, 0, 1), 1.1, false });
    EXPECT_NEAR(engine.openOrders()[0].swap, -2, 1e-9);
    EXPECT_NEAR(engine.equity(), 9994.5, 1e-9);
    // Costs lower the free margin through the equity, while the margin itself is not reduced by
    // them.
    EXPECT_NEAR(engine.freeMargin(), 9994.5 - engine.margin(), 1e-9);
    EXPECT_NEAR(engine.resultOf(engine.openOrders()[0]), -5.5, 1e-9);
    const auto journal = engine.takeJournal();
    EXPECT_NE(journal.back().find("swap -2.00 at the rollover on 1 position (1 night)"), std::string::npos)
        << journal.back();

    // The order list message gives what a terminal reports: profit + swap + commission.
    const auto open = protocol::decodeOrderList(AgentHost::orderList(engine));
    // Tests that the message decodes and has one order before that order is indexed.
    ASSERT_TRUE(open && open->opened.size() == 1);
    EXPECT_EQ(open->opened[0].profit, "-5.50");
    ASSERT_TRUE(AgentHost::handleMessage(engine, "Close_Order,1").accepted);
    // Two sides of 3.50 and one night of 2.00 make the 9.00 that now leaves the balance.
    EXPECT_NEAR(engine.balance(), 10000 - 9, 1e-9);
    const auto closed = protocol::decodeOrderList(AgentHost::orderList(engine));
    ASSERT_TRUE(closed && closed->history.size() == 1);
    EXPECT_EQ(closed->history[0].profit, "-9.00");
    // The journal lists the three parts separately, unlike the order list, which gives only their
    // sum.
    EXPECT_NE(engine.takeJournal().back().find("profit 0.00, swap -2.00, commission -7.00"), std::string::npos);
}

TEST(TradingCosts, APendingOrderPaysCommissionWhenItFillsAndNothingWhenDeleted)
{
    TesterEngine engine(flatSymbol("EURUSD", 5, { 2, -2, -2, 3 }), AccountSettings { 10000, 100 });
    engine.onTick(Tick { at(15, 10), 1.1, true });
    ASSERT_TRUE(AgentHost::handleMessage(engine, "OP_BuyStop,1.10100,0.50,0,0").accepted);
    // Priced far above the market, so it is still pending when it is deleted below.
    ASSERT_TRUE(AgentHost::handleMessage(engine, "OP_SellLimit,1.20000,0.50,0,0").accepted);
    // Midnight passes while both orders are pending, which is what shows that neither is charged.
    engine.onTick(Tick { at(16, 10), 1.1, false });
    EXPECT_EQ(engine.openOrders()[0].commission, 0);
    EXPECT_EQ(engine.openOrders()[0].swap, 0) << "a pending order pays no swap";
    EXPECT_EQ(engine.equity(), 10000);
    // With no spread the ask is 1.102 too, above the stop's 1.10100, so the order fills.
    engine.onTick(Tick { at(16, 11), 1.102, false });
    // The order keeps its place in the list and changes its type from BuyStop to Buy.
    ASSERT_EQ(engine.openOrders()[0].type, OrderType::Buy);
    // Half a lot at 2.00 a side is 1.00, charged at the fill.
    EXPECT_NEAR(engine.openOrders()[0].commission, -1, 1e-9);
    // The command that closes a position deletes a pending order; no trade took place, so the
    // history gets no entry.
    ASSERT_TRUE(AgentHost::handleMessage(engine, "Close_Order,2").accepted);
    EXPECT_TRUE(engine.history().empty()) << "deleted, not closed";
    engine.endTest();
    ASSERT_EQ(engine.history().size(), 1u);
    EXPECT_NEAR(engine.history()[0].order.commission, -2, 1e-9) << "the end of the test closes it: its second side";
}

TEST(TradingCosts, SwapChargedAtARolloverCanStopAPositionOut)
{
    // 1.00 lot holds 1100 of margin; one night of -1500 takes the equity from 2000 to 500,
    // a margin level of 45 %, below the stop-out's 50 %.
    TesterEngine engine(flatSymbol("EURUSD", 5, { 0, -1500, 0, 3 }), AccountSettings { 2000, 100 });
    engine.onTick(Tick { at(15, 23, 58), 1.1, true });
    ASSERT_TRUE(AgentHost::handleMessage(engine, "OP_Buy,1.00,0,0").accepted);
    // Still the same day: the position must survive this tick, so that only the rollover can
    // explain what follows.
    engine.onTick(Tick { at(15, 23, 59), 1.1, false });
    ASSERT_EQ(engine.openOrders().size(), 1u);
    // The swap is charged before the margin is judged within one tick; in the other order the
    // position would still be open after it.
    engine.onTick(Tick { at(16, 0, 0), 1.1, false });
    ASSERT_TRUE(engine.openOrders().empty());
    ASSERT_EQ(engine.history().size(), 1u);
    EXPECT_EQ(engine.history()[0].reason, "stop out");
    EXPECT_NEAR(engine.history()[0].order.swap, -1500, 1e-9);
    // The price has not moved and there is no commission, so the balance falls by the swap alone,
    // 2000 - 1500.
    EXPECT_NEAR(engine.balance(), 500, 1e-9);
}

TEST(TradingCosts, GroupClosesAndTheStopOutJudgeAPositionWithItsCosts)
{
    // Two points of profit on 1.00 lot is 2.00; a commission of 3.50 makes it a loss.
    TesterEngine engine(flatSymbol("EURUSD", 5, { 3.5, 0, 0, 3 }), AccountSettings { 10000, 100 });
    engine.onTick(Tick { at(15, 10), 1.1, true });
    ASSERT_TRUE(AgentHost::handleMessage(engine, "OP_Buy,1.00,0,0").accepted);
    engine.onTick(Tick { at(15, 11), 1.10002, false });
    // profitOf leaves the costs out and is positive here, although the result with them is 2.00 -
    // 3.50 = -1.50.
    ASSERT_GT(engine.profitOf(engine.openOrders()[0]), 0);
    // The command is accepted although it finds nothing to close.
    ASSERT_TRUE(AgentHost::handleMessage(engine, "Group_Order,none,none,AllProfit,none").accepted);
    EXPECT_EQ(engine.openOrders().size(), 1u) << "not in profit once its commission is counted";
    ASSERT_TRUE(AgentHost::handleMessage(engine, "Group_Order,none,none,none,AllLoss").accepted);
    EXPECT_TRUE(engine.openOrders().empty());

    // A hedge of two lots: the buy is 300.00 up on its own and the sell 300.00 down, but
    // the buy pays 1000.00 a night. Two nights take the equity from 3000 to 1000, a margin
    // level of 45 %: the stop-out closes the buy, the most losing with its swap, and the
    // level is above 50 % again.
    TesterEngine hedge(flatSymbol("EURUSD", 5, { 0, -1000, 0, 3 }), AccountSettings { 3000, 100 });
    hedge.onTick(Tick { at(15, 10), 1.1, true });
    ASSERT_TRUE(AgentHost::handleMessage(hedge, "OP_Buy,1.00,0,0").accepted);
    // Both sides hold their own margin, 1100 each. That 2200 is what the levels are measured
    // against: 1000 / 2200 is 45 %.
    ASSERT_TRUE(AgentHost::handleMessage(hedge, "OP_Sell,1.00,0,0").accepted);
    // 300 points up give the buy 300.00 and take as much from the sell, so the equity stays at
    // 3000.
    hedge.onTick(Tick { at(15, 11), 1.103, false });
    // One night leaves 2000 of equity on 2200 of margin, about 91 %.
    hedge.onTick(Tick { at(16, 0), 1.103, false });
    ASSERT_EQ(hedge.openOrders().size(), 2u) << "one night: a margin call, no stop-out yet";
    hedge.onTick(Tick { at(17, 0), 1.103, false });
    // A single close is enough: 1000 of equity against the sell's 1100 is again about 91 %, so the
    // stop-out ends with the sell still open.
    ASSERT_EQ(hedge.history().size(), 1u);
    EXPECT_EQ(hedge.history()[0].reason, "stop out");
    // With two nights of swap the buy stands at 300 - 2000 = -1700, against -300 for the sell.
    EXPECT_EQ(hedge.history()[0].order.id, 1) << "the buy, not the sell that lost more on its own";
    // The sell's 300.00 loss is still open and therefore not in the balance.
    EXPECT_NEAR(hedge.balance(), 3000 + 300 - 2000, 1e-9);
}

TEST(TradingCosts, TheReportGivesCommissionAndSwapOnTheirOwnAndNetProfitIncludesThem)
{
    TesterEngine engine(flatSymbol("EURUSD", 5, { 3.5, -2, -1, 3 }), AccountSettings { 10000, 100 });
    engine.onTick(Tick { at(15, 10), 1.1, true });
    ASSERT_TRUE(AgentHost::handleMessage(engine, "OP_Buy,1.00,0,0").accepted);
    ASSERT_TRUE(AgentHost::handleMessage(engine, "OP_Sell,0.50,0,0").accepted);
    engine.onTick(Tick { at(18, 10), 1.101, false }); // 5 nights: buy -10.00, sell -2.50
    // Closes both positions, which charges their second side and moves them into the history the
    // report is made from.
    engine.endTest();
    const TradeReport report = engine.report();
    // Two sides of 3.50 for the buy and two of 1.75 for the half lot.
    EXPECT_NEAR(report.commission, -7 - 3.5, 1e-9);
    EXPECT_NEAR(report.swap, -12.5, 1e-9);
    // The buy made 100.00, the sell lost 50.00.
    EXPECT_NEAR(report.netProfit, 100 - 50 - 10.5 - 12.5, 1e-9);
    // Ties the report to the account: the net profit must explain the whole change of the balance.
    EXPECT_NEAR(engine.balance(), 10000 + report.netProfit, 1e-9);
    // The sell's trade as a whole, -56.00; its price loss alone would be -50.00.
    EXPECT_NEAR(report.largestLoss, -50 - 3.5 - 2.5, 1e-9) << "trades are judged with their costs";

    const std::string csv = ReportCsv::report(report);
    // The newlines at both ends make the match cover whole rows, in this order: 150.00 - 100.00 of
    // price result would not do, as the 27.00 already holds both costs.
    EXPECT_NE(csv.find("\nnet profit,27.00\ncommission,-10.50\nswap,-12.50\n"), std::string::npos) << csv;
    const std::string text = formatReport(report);
    EXPECT_NE(text.find("commission:           -10.50\n"), std::string::npos) << text;
    EXPECT_NE(text.find("swap:                 -12.50\n"), std::string::npos) << text;
    const std::string trades = ReportCsv::trades(engine.history(), 5);
    // The end of the buy's row: profit by price, swap, commission and the reason for the close,
    // with the costs apart from the profit.
    EXPECT_NE(trades.find(",100.00,-10.00,-7.00,end of test\n"), std::string::npos) << trades;
}

} // namespace
