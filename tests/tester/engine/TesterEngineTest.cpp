// SPDX-License-Identifier: MIT
#include "EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

namespace {

using Engine = EngineFixture;

TEST_F(Engine, MarketOrdersFillAtAskForBuyAndBidForSell)
{
    // The two zeros are TP and SL, in that order; 0 stands for no level. The fixture's market is
    // bid 1.10000, ask 1.10010.
    ASSERT_TRUE(send("OP_Buy,0.10,0.00000,0.00000"));
    ASSERT_TRUE(send("OP_Sell,0.20,0.00000,0.00000"));
    ASSERT_EQ(engine.openOrders().size(), 2u);
    EXPECT_EQ(order(1)->type, OrderType::Buy);
    EXPECT_DOUBLE_EQ(order(1)->price, 1.10010);
    EXPECT_EQ(order(2)->type, OrderType::Sell);
    EXPECT_DOUBLE_EQ(order(2)->price, 1.10000);
    // Both pay the spread at once: 10 points of 1 a point a lot, for 0.1 and 0.2 lots.
    EXPECT_NEAR(engine.profitOf(*order(1)), -1.0, 1e-6);
    EXPECT_NEAR(engine.profitOf(*order(2)), -2.0, 1e-6);
    // The margins of opposite positions add up instead of offsetting each other: 110.01 + 220.00 =
    // 330.01 at 1:100.
    EXPECT_NEAR(engine.margin(), (0.1 * 1.10010 + 0.2 * 1.10000) * 100000 / 100, 1e-6);
}

// One pending order, a tick that leaves it waiting and a tick that fills it. Commands for pending
// orders put the open price before the lots, unlike market orders.
struct PendingCase
{
    const char *command;
    OrderType filledAs;
    // Chosen close to the level to catch a mix-up of bid and ask: the buy limit at 1.09900 must
    // still wait at bid 1.09900, because the ask is 1.09910.
    double quietBid; // a tick that must not trigger it
    // Reaching the level is enough. Bid 1.09890 gives an ask of exactly 1.09900, which fills the
    // buy limit there.
    double triggerBid; // a tick that crosses the level
    // Passed on to tick() to mark the price as a bar's open, which decides between a fill at the
    // level and a fill at the market.
    bool gap;
    // For a buy that gaps, this is the ask and not the bid: a bar opening at 1.10150 fills the
    // 1.10100 buy stop at 1.10160.
    double fillPrice;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter, so a failing case shows its command instead of raw bytes.
void PrintTo(const PendingCase &c, std::ostream *out)
{
    *out << c.command << (c.gap ? " gap" : "");
}

class PendingOrders : public EngineFixture, public ::testing::WithParamInterface<PendingCase>
{
};

TEST_P(PendingOrders, TriggerWhenPriceCrossesTheirLevel)
{
    const PendingCase &c = GetParam();
    // Every parameter runs on a fresh fixture, which is why the order can be looked up as ID 1.
    ASSERT_TRUE(send(c.command));
    tick(c.quietBid);
    EXPECT_TRUE(isPending(order(1)->type));
    // A waiting order ties up no margin; that starts with the fill, as the last check of this test
    // shows.
    EXPECT_DOUBLE_EQ(engine.margin(), 0.0);
    tick(c.triggerBid, c.gap);
    // The filled position keeps the ID of the pending order. The ASSERT also guards the
    // dereferences that follow.
    ASSERT_NE(order(1), nullptr);
    EXPECT_EQ(order(1)->type, c.filledAs);
    EXPECT_DOUBLE_EQ(order(1)->price, c.fillPrice);
    EXPECT_GT(engine.margin(), 0.0);
}

// Buy orders trigger on the ask (bid + 0.00010), sell orders on the bid. Moving within a bar
// fills at the level; a bar's open jumping past it fills at that open.
INSTANTIATE_TEST_SUITE_P(Kinds, PendingOrders,
    ::testing::Values(PendingCase { "OP_BuyStop,1.10100,0.10,0,0", OrderType::Buy, 1.10080, 1.10095, false, 1.10100 },
        PendingCase { "OP_BuyStop,1.10100,0.10,0,0", OrderType::Buy, 1.10080, 1.10150, true, 1.10160 },
        PendingCase { "OP_BuyLimit,1.09900,0.10,0,0", OrderType::Buy, 1.09900, 1.09890, false, 1.09900 },
        PendingCase { "OP_BuyLimit,1.09900,0.10,0,0", OrderType::Buy, 1.09900, 1.09800, true, 1.09810 },
        PendingCase { "OP_SellLimit,1.10100,0.10,0,0", OrderType::Sell, 1.10099, 1.10100, false, 1.10100 },
        PendingCase { "OP_SellLimit,1.10100,0.10,0,0", OrderType::Sell, 1.10099, 1.10200, true, 1.10200 },
        PendingCase { "OP_SellStop,1.09900,0.10,0,0", OrderType::Sell, 1.09901, 1.09850, false, 1.09900 },
        PendingCase { "OP_SellStop,1.09900,0.10,0,0", OrderType::Sell, 1.09901, 1.09850, true, 1.09850 }));

// One position of a full lot that is closed by its target or its stop. At 1 lot a point is worth 1
// USD, so the profits can be read off the price differences in points.
struct ExitCase
{
    const char *command;
    double exitBid;
    bool gap;
    // Sells close on the ask, so their gap prices lie 0.00010 above exitBid: a bar opening at bid
    // 1.09800 closes the sell at 1.09810.
    double closePrice;
    // Counted from the fill price, spread included: the buy filled at 1.10010 makes 90 at its
    // 1.10100 target and loses 110 at its 1.09900 stop.
    double profit;
};

void PrintTo(const ExitCase &c, std::ostream *out)
{
    *out << c.command << (c.gap ? " gap" : "");
}

class StopsAndTargets : public EngineFixture, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(StopsAndTargets, CloseAtTheirLevelOrAtTheGapPrice)
{
    const ExitCase &c = GetParam();
    ASSERT_TRUE(send(c.command));
    // Bid 1.10005 and ask 1.10015 lie between stop and target for both sides, which shows that a
    // tick alone closes nothing.
    tick(1.10005); // moves, hits nothing
    ASSERT_EQ(engine.openOrders().size(), 1u);
    tick(c.exitBid, c.gap);
    ASSERT_TRUE(engine.openOrders().empty());
    ASSERT_EQ(engine.history().size(), 1u);
    EXPECT_DOUBLE_EQ(engine.history()[0].closePrice, c.closePrice);
    EXPECT_DOUBLE_EQ(engine.history()[0].profit, c.profit);
    EXPECT_DOUBLE_EQ(engine.balance(), 10000 + c.profit);
    EXPECT_DOUBLE_EQ(engine.margin(), 0.0);
}

// Buy 1 lot at ask 1.10010 closes on the bid; sell 1 lot at bid 1.10000 closes on the ask.
INSTANTIATE_TEST_SUITE_P(Levels, StopsAndTargets,
    ::testing::Values(ExitCase { "OP_Buy,1.00,1.10100,1.09900", 1.10120, false, 1.10100, 90.0 },
        ExitCase { "OP_Buy,1.00,1.10100,1.09900", 1.10150, true, 1.10150, 140.0 },
        ExitCase { "OP_Buy,1.00,1.10100,1.09900", 1.09880, false, 1.09900, -110.0 },
        ExitCase { "OP_Buy,1.00,1.10100,1.09900", 1.09800, true, 1.09800, -210.0 },
        ExitCase { "OP_Sell,1.00,1.09900,1.10100", 1.09880, false, 1.09900, 100.0 },
        ExitCase { "OP_Sell,1.00,1.09900,1.10100", 1.09800, true, 1.09810, 190.0 },
        ExitCase { "OP_Sell,1.00,1.09900,1.10100", 1.10095, false, 1.10100, -100.0 },
        ExitCase { "OP_Sell,1.00,1.09900,1.10100", 1.10200, true, 1.10210, -210.0 }));

TEST_F(Engine, RefusedCommandsChangeNothingAndJournalOneLineWhy)
{
    ASSERT_TRUE(send("OP_Buy,0.10,0,0")); // order 1, so unknown IDs can be tested next to a real one
    // Takes the line of the accepted order out of the journal, so that the loop below finds just
    // the line of its own command.
    engine.takeJournal();
    const std::string huge = "1" + std::string(308, '0'); // 1e308: finite until multiplied by 10^5
    // These strings are named variables because the cases keep bare c_str() pointers, which would
    // dangle if they came from temporaries.
    const std::string hugeOrder = "OP_Sell,0.10,0," + huge;
    const std::string hugePending = "OP_BuyStop," + huge + ",0.10,0,0";
    const std::string hugeModify = "Modify_TP,1," + huge;
    const std::string hugeLots = "OP_Buy," + huge + ",0,0";
    struct Case
    {
        const char *command;
        // A fragment that the journal line has to contain, so the wording around it may change
        // without breaking the case.
        const char *reason;
    };
    // A buy's TP and SL are checked against the bid 1.10000 and a sell's against the ask 1.10010,
    // the side each closes on. A pending order's own price is checked against the side it fills
    // on, and its TP and SL against that open price. A level equal to its limit is refused too.
    const Case cases[] = {
        { "OP_Buy,0.10,1.10000,0", "TP 1.10000 must be above 1.10000" },
        { "OP_Buy,0.10,0,1.10000", "SL 1.10000 must be below" },
        { "OP_Sell,0.10,1.10010,0", "TP 1.10010 must be below" },
        { "OP_Sell,0.10,0,1.10010", "SL 1.10010 must be above" },
        { "OP_BuyStop,1.10010,0.10,0,0", "the open price 1.10010 of a BuyStop must be above 1.10010" },
        { "OP_BuyLimit,1.10010,0.10,0,0", "must be below 1.10010" },
        { "OP_SellLimit,1.10000,0.10,0,0", "must be above 1.10000" },
        { "OP_SellStop,1.10000,0.10,0,0", "must be below 1.10000" },
        { "OP_BuyStop,1.10100,0.10,1.10050,0", "TP 1.10050 must be above 1.10100" },
        { "OP_SellLimit,1.10100,0.10,0,1.10050", "SL 1.10050 must be above 1.10100" },
        { "OP_Buy,0.00,0,0", "the lot size must be above 0" },
        { "OP_Buy,100.01,0,0", "(error 131: invalid trade volume)" },
        { "OP_Buy,0.015,0,0", "(error 131: invalid trade volume)" },
        { "OP_Buy,10.00,0,0", "(error 134: not enough money)" },
        { "OP_Buy,abc,0,0", "malformed" },
        { "OP_Buy,0.10,1e5,0", "malformed" },
        { "OP_Buy,0.10,0", "expected lots, TP and SL" },
        { "OP_Buy,0.10,,0", "malformed" },
        { "OP_Buy,0.10,-1.2,0", "negative" },
        { "OP_SellStop,0.10,0,0", "expected pending price" },
        { "Close_Order,2", "no open order 2" },
        { "Close_Order,x1", "no open order x1" },
        { "Close_Order", "expected an order ID" },
        { "Modify_TP,9,1.20000", "no open order 9" },
        { "Modify_TP,1,1.09000", "TP 1.09000 must be above 1.10000" },
        { "Modify_SL,1,1.20000", "SL 1.20000 must be below" },
        { "Modify_Both_TP_SL,1,1.20000", "expected an order ID, TP and SL" },
        { "Group_Order,AllSell,none,none,none", "token 1 must be AllBuy or none" },
        { "Group_Order,none,none,none", "expected four group tokens" },
        { "Group_Pending_Order,AllBS,AllBL,AllSL,AllSS", "token 3 must be AllSS or none" },
        { "SetTP_Line,Move", "expected Show, Hide or Reset" },
        { "Speed,31", "speed" },
        { "Speed,-1", "speed" },
        { "ResetTradePanel,", "speed" },
        { "Fetch_MT4_Data,Everything", "unknown command" },
        { "OP_Hedge,0.10,0,0", "unknown command" },
        { "", "unknown command" },
        // Finite in the text, beyond any price once rounded to the symbol's digits: the
        // terminal's operation fails.
        { hugeOrder.c_str(), "(error 130: invalid stops)" },
        { hugePending.c_str(), "(error 129: invalid price)" },
        { hugeModify.c_str(), "(error 130: invalid stops)" },
        { "Modify_Both_TP_SL,1,0,1000000000.00001", "SL 1000000000.00001 must be below 1.10000" },
        { hugeLots.c_str(), "(error 131: invalid trade volume)" },
    };
    // Both texts are taken before the loop and compared after every command, so a refused command
    // that altered an order or the account figures shows up at once.
    const std::string orders = AgentHost::orderList(engine);
    const std::string info = AgentHost::tradeInformation(engine);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_FALSE(send(c.command));
        // Reading the journal also empties it, which keeps the count of one line valid for the
        // next case.
        const auto journal = engine.takeJournal();
        // Refused by the terminal agent, or failed by the engine's terminal operation.
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_TRUE(
            journal[0].find("refused \"") != std::string::npos || journal[0].find("failed: ") != std::string::npos)
            << journal[0];
        EXPECT_NE(journal[0].find(c.reason), std::string::npos) << journal[0];
        EXPECT_EQ(AgentHost::orderList(engine), orders);
        EXPECT_EQ(AgentHost::tradeInformation(engine), info);
    }
    // Still the speed the fixture began with, so the refused Speed and ResetTradePanel commands
    // have not touched it.
    EXPECT_EQ(engine.speed(), 10);
    // A sell without levels is valid here, so it must get the ID right after order 1 despite all
    // the refusals in between.
    ASSERT_TRUE(send("OP_Sell,0.10,0,0"));
    EXPECT_NE(order(2), nullptr) << "refused orders must not use up IDs";
}

// The engine's terminal operations, as the hosted agent's trade requests (and the stand-in
// terminals) call them: each fails with the terminal's error code and changes nothing.
TEST_F(Engine, TerminalOperationsFailWithTheTerminalsCodesAndChangeNothing)
{
    ASSERT_TRUE(send("OP_Buy,0.10,0,0")); // position 1
    ASSERT_TRUE(send("OP_BuyStop,1.11000,0.10,0,0")); // pending order 2
    engine.takeJournal();
    using Operation = TesterEngine::Operation;
    struct Case
    {
        const char *what;
        // Takes the engine as an argument instead of capturing it, so the table can be built
        // before the calls are made one by one in the loop.
        std::function<Operation(TesterEngine &)> call;
        int error;
    };
    // sendOrder takes type, lots, open price, TP and SL; modifyOrder takes ID, TP and SL. Position
    // 1 has no levels, so setting both to 0 asks for no change and gives error 1. Closing a
    // pending order or deleting a position fails with 4108, just like an unknown ID.
    const Case cases[] = {
        { "lots off the step", [](TesterEngine &e) { return e.sendOrder(OrderType::Buy, 0.015, 0, 0, 0); }, 131 },
        { "too many lots", [](TesterEngine &e) { return e.sendOrder(OrderType::Sell, 100.01, 0, 0, 0); }, 131 },
        { "no margin for it", [](TesterEngine &e) { return e.sendOrder(OrderType::Buy, 10, 0, 0, 0); }, 134 },
        { "TP of a buy below", [](TesterEngine &e) { return e.sendOrder(OrderType::Buy, 0.1, 0, 1.09, 0); }, 130 },
        { "buy stop below the ask", [](TesterEngine &e) { return e.sendOrder(OrderType::BuyStop, 0.1, 1.1, 0, 0); },
            130 },
        { "open price beyond any", [](TesterEngine &e) { return e.sendOrder(OrderType::SellLimit, 0.1, 1e12, 0, 0); },
            129 },
        { "modify of no order", [](TesterEngine &e) { return e.modifyOrder(9, 1.2, 0); }, 4108 },
        { "modify to the same levels", [](TesterEngine &e) { return e.modifyOrder(1, 0, 0); }, 1 },
        { "modify with SL above the bid", [](TesterEngine &e) { return e.modifyOrder(1, 0, 1.2); }, 130 },
        { "close of a pending order", [](TesterEngine &e) { return e.closeOrder(2, "by the panel"); }, 4108 },
        { "delete of a position", [](TesterEngine &e) { return e.deleteOrder(1, "by the panel"); }, 4108 },
        { "close of no order", [](TesterEngine &e) { return e.closeOrder(7, "by the panel"); }, 4108 },
    };
    const std::string orders = AgentHost::orderList(engine);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Operation operation = c.call(engine);
        EXPECT_FALSE(operation.done());
        EXPECT_EQ(operation.error, c.error) << operation.reason;
        // Different from a command sent through the agent, where a failure leaves one journal
        // line. Here the code and reason come back in the result alone.
        EXPECT_TRUE(engine.takeJournal().empty()) << "the agent writes the journal line";
        EXPECT_EQ(AgentHost::orderList(engine), orders);
    }
    // A second engine that has received no tick, since the fixture's engine already has a price.
    TesterEngine fresh(SymbolSpec {}, AccountSettings {});
    EXPECT_EQ(fresh.sendOrder(OrderType::Buy, 0.1, 0, 0, 0).error, 136) << "no price yet: off quotes";
    // Has to come after the loop: once the test has ended, a new order fails with 132 whatever its
    // values are.
    engine.endTest();
    EXPECT_EQ(engine.sendOrder(OrderType::Buy, 0.1, 0, 0, 0).error, 132) << "the market is closed";
}

TEST_F(Engine, CommandsBeforeTheFirstPriceAreRefused)
{
    TesterEngine fresh(SymbolSpec {}, AccountSettings {});
    // Calls the agent directly because send() talks to the fixture's own engine, which already has
    // a price. Showing the TP line is refused as well, not just trading.
    EXPECT_FALSE(AgentHost::handleMessage(fresh, "OP_Buy,0.10,0,0").accepted);
    EXPECT_FALSE(AgentHost::handleMessage(fresh, "SetTP_Line,Show").accepted);
    EXPECT_TRUE(fresh.openOrders().empty());
}

TEST_F(Engine, JournalLinesDoNotEchoControlCharacters)
{
    // The text begins with an escape character, which a terminal would take as the start of a
    // control sequence. The hex escape ends at the bracket, as that is no hex digit.
    EXPECT_FALSE(send("OP_Buy,\x1b[2J,0,0"));
    const auto journal = engine.takeJournal();
    // The refusal must still be journalled. Dropping the whole line would hide the character but
    // also the reason.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].find('\x1b'), std::string::npos);
}

TEST_F(Engine, AcceptsZeroPaddedIdsAsThePanelShowsThem)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(send("OP_Buy,0.10,0,0"));
    // The IDs are read as numbers, so 001, 0002 and 003 find orders 1, 2 and 3 whatever the number
    // of leading zeros.
    EXPECT_TRUE(send("Modify_TP,001,1.10500"));
    EXPECT_TRUE(send("Modify_SL,0002,1.09500"));
    EXPECT_TRUE(send("Modify_Both_TP_SL,003,1.10600,1.09400"));
    EXPECT_DOUBLE_EQ(order(1)->tp, 1.10500);
    // Changing one level through Modify_TP or Modify_SL leaves the other as it was.
    EXPECT_DOUBLE_EQ(order(1)->sl, 0.0);
    EXPECT_DOUBLE_EQ(order(2)->sl, 1.09500);
    EXPECT_DOUBLE_EQ(order(3)->tp, 1.10600);
    EXPECT_DOUBLE_EQ(order(3)->sl, 1.09400);
    EXPECT_TRUE(send("Modify_TP,001,0.00000")); // 0 removes the level
    EXPECT_DOUBLE_EQ(order(1)->tp, 0.0);
    EXPECT_TRUE(send("Close_Order,002"));
    EXPECT_EQ(order(2), nullptr);
    ASSERT_EQ(engine.history().size(), 1u);
    EXPECT_EQ(engine.history()[0].order.id, 2);
}

TEST_F(Engine, ModifyingAPendingOrderChecksAgainstItsOpenPrice)
{
    ASSERT_TRUE(send("OP_SellLimit,1.10200,0.10,0,0"));
    // A sell needs its TP below its open price, and 1.10300 lies above 1.10200.
    EXPECT_FALSE(send("Modify_TP,001,1.10300"));
    EXPECT_TRUE(send("Modify_TP,001,1.10150")); // below the open price, above the market
    // The Close_Order command also removes pending orders, although the engine's closeOrder()
    // fails on them with 4108.
    EXPECT_TRUE(send("Close_Order,1"));
    EXPECT_TRUE(engine.openOrders().empty());
    EXPECT_TRUE(engine.history().empty()) << "a deleted pending order never traded";
}

// Four market orders: buy in profit, buy in loss, sell in profit, sell in loss, and one
// pending order of each kind.
void openGroupFixture(Market &m)
{
    // An ASSERT that fails in this helper leaves the helper but not the test that called it. The
    // fill prices depend on the ticks in between, so the order of these steps matters.
    ASSERT_TRUE(m.send("OP_Buy,0.10,0,0")); // 1, at 1.10010
    ASSERT_TRUE(m.send("OP_Sell,0.10,0,0")); // 2, at 1.10000
    m.tick(1.10100);
    ASSERT_TRUE(m.send("OP_Buy,0.10,0,0")); // 3, at 1.10110
    ASSERT_TRUE(m.send("OP_Sell,0.10,0,0")); // 4, at 1.10100
    // With bid 1.10050 and ask 1.10060, orders 1 and 4 each stand at +4.00 and orders 2 and 3 at
    // -6.00.
    m.tick(1.10050); // 1 and 4 in profit, 2 and 3 in loss
    // The pending orders come last and lie 0.00940 or more from the market, so none of them can
    // fill while the group commands are tested.
    ASSERT_TRUE(m.send("OP_BuyStop,1.11000,0.10,0,0")); // 5
    ASSERT_TRUE(m.send("OP_BuyLimit,1.09000,0.10,0,0")); // 6
    ASSERT_TRUE(m.send("OP_SellLimit,1.11000,0.10,0,0")); // 7
    ASSERT_TRUE(m.send("OP_SellStop,1.09000,0.10,0,0")); // 8
}

// Keeps the engine's own order of the list, so comparing the result with a case checks the
// sequence as well as the IDs.
std::vector<std::int64_t> openIds(const Market &m)
{
    std::vector<std::int64_t> ids;
    for (const Order &o : m.engine.openOrders())
        ids.push_back(o.id);
    return ids;
}

TEST(GroupClose, TokensCloseTheirOrdersOnly)
{
    struct Case
    {
        const char *command;
        std::vector<std::int64_t> left;
    };
    // Side and result tokens narrow each other when both are given: AllBuy with AllProfit closes
    // order 1 alone, not order 4, a sell in profit. Group_Order leaves pending orders alone, and
    // Group_Pending_Order leaves positions alone. A command with four times none is accepted and
    // does nothing.
    const Case cases[] = {
        { "Group_Order,none,none,none,none", { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "Group_Order,AllBuy,none,none,none", { 2, 4, 5, 6, 7, 8 } },
        { "Group_Order,none,AllSell,none,none", { 1, 3, 5, 6, 7, 8 } },
        { "Group_Order,none,none,AllProfit,none", { 2, 3, 5, 6, 7, 8 } },
        { "Group_Order,none,none,none,AllLoss", { 1, 4, 5, 6, 7, 8 } },
        { "Group_Order,AllBuy,none,AllProfit,none", { 2, 3, 4, 5, 6, 7, 8 } },
        { "Group_Order,none,AllSell,none,AllLoss", { 1, 3, 4, 5, 6, 7, 8 } },
        { "Group_Order,AllBuy,AllSell,AllProfit,AllLoss", { 5, 6, 7, 8 } },
        { "Group_Pending_Order,none,none,none,none", { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "Group_Pending_Order,AllBS,none,none,none", { 1, 2, 3, 4, 6, 7, 8 } },
        { "Group_Pending_Order,none,AllBL,none,none", { 1, 2, 3, 4, 5, 7, 8 } },
        // Third place: the panel's "All SL" box, sell limits; fourth: "All SS", sell stops.
        { "Group_Pending_Order,none,none,AllSS,none", { 1, 2, 3, 4, 5, 6, 8 } },
        { "Group_Pending_Order,none,none,none,AllSL", { 1, 2, 3, 4, 5, 6, 7 } },
        { "Group_Pending_Order,AllBS,AllBL,AllSS,AllSL", { 1, 2, 3, 4 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // A new market for each case, because a group command removes orders that the next case
        // needs under the same IDs.
        Market m;
        openGroupFixture(m);
        EXPECT_TRUE(m.send(c.command));
        EXPECT_EQ(openIds(m), c.left);
    }
}

TEST_F(Engine, GroupCloseBooksTheProfitOfEachClosedOrder)
{
    openGroupFixture(*this);
    // Worked out before the command, while both orders are still open: 4.00 + 4.00, so the balance
    // should become 10008.
    const double expected = engine.profitOf(*order(1)) + engine.profitOf(*order(4));
    ASSERT_TRUE(send("Group_Order,none,none,AllProfit,none"));
    EXPECT_NEAR(engine.balance(), 10000 + expected, 0.01);
    EXPECT_EQ(engine.history().size(), 2u);
}

TEST_F(Engine, PendingOrderWithoutMarginWhenTriggeredIsDeleted)
{
    // 8 lots need 8800 of margin: fine now, not after a 5-lot buy takes 5500.
    ASSERT_TRUE(send("OP_BuyStop,1.10100,8.00,0,0"));
    // Takes about 5500.50 of the 10000, leaving less than the roughly 8808 that the waiting order
    // will need.
    ASSERT_TRUE(send("OP_Buy,5.00,0,0"));
    // The ask becomes 1.10105 and crosses the buy stop at 1.10100. The order is then removed
    // instead of waiting for margin to come free.
    tick(1.10095);
    EXPECT_EQ(engine.openOrders().size(), 1u);
    EXPECT_EQ(order(1), nullptr);
    // It did not become a position, so it leaves no closed trade behind.
    EXPECT_TRUE(engine.history().empty());
}

TEST_F(Engine, ReportCountsTradesWinsAndDrawdown)
{
    ASSERT_TRUE(send("OP_Buy,1.00,0,0")); // at 1.10010
    tick(1.09910); // -100 open
    // Lifts equity to a new peak of 10200, from which later falls are measured.
    tick(1.10210); // +200 open
    ASSERT_TRUE(send("Close_Order,1"));
    ASSERT_TRUE(send("OP_Sell,1.00,0,0")); // at 1.10210
    // The sell closes on the ask, now 1.10270, so it stands 60 points below its fill at 1.10210.
    tick(1.10260); // -60
    ASSERT_TRUE(send("Close_Order,2"));
    const TradeReport report = engine.report();
    EXPECT_EQ(report.trades, 2);
    EXPECT_EQ(report.wins, 1);
    EXPECT_DOUBLE_EQ(report.netProfit, 140.0);
    EXPECT_DOUBLE_EQ(report.grossProfit, 200.0);
    EXPECT_DOUBLE_EQ(report.grossLoss, 60.0);
    // Peak equity 10200 fell to 10140 on the last tick; the first dip was 100 from 10000.
    EXPECT_NEAR(report.maxDrawdown, 100.0, 1e-6);
    EXPECT_NEAR(report.maxDrawdownPercent, 1.0, 1e-6);
}

TEST_F(Engine, SpeedAndResetSetTheReplaySpeedAndJournalEachChangeOnce)
{
    // Clears what the fixture has written so far, because the whole journal is compared at the
    // end.
    engine.takeJournal();
    // Leaves a journal line even though the speed reads 10 before and after; the repeated Speed,0
    // below adds none. Four accepted commands thus give three lines.
    EXPECT_TRUE(send("ResetTradePanel,10"));
    EXPECT_EQ(engine.speed(), 10);
    EXPECT_TRUE(send("Speed,0"));
    EXPECT_TRUE(send("Speed,0")); // the knob's wheel past its end
    // A smaller number replays faster: 0 is knob position 7, the fastest, and 30 is position 1.
    EXPECT_EQ(engine.speed(), 0);
    EXPECT_TRUE(send("ResetTradePanel,30"));
    EXPECT_EQ(engine.speed(), 30);
    std::vector<std::string> lines = engine.takeJournal();
    // Cuts off whatever precedes the word, so the comparison does not depend on it. A line without
    // the word makes substr throw, which fails the test.
    for (std::string &line : lines)
        line = line.substr(line.find("speed"));
    // Named by the knob position the panel shows: 5, 7 and 1.
    EXPECT_EQ(lines, (std::vector<std::string> { "speed 5", "speed 7 (fastest)", "speed 1" }));
}

TEST_F(Engine, LinePricesBeyondRangeAreRefusedAndNothingInfiniteIsSent)
{
    ASSERT_TRUE(send("SetTP_Line,Show"));
    engine.takeJournal();
    // The text sent to the panel, kept to show that a refused price does not reach it.
    const std::string before = AgentHost::tradeInformation(engine);
    // Covers several ways to be out of range: too large but finite, negative, zero and not finite.
    // NaN needs its own case because every ordered comparison with it is false, so a plain range
    // check can let it through.
    for (const double price :
        { 1e308, 1e10, -1.0, 0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() }) {
        SCOPED_TRACE(price);
        EXPECT_FALSE(engine.moveLine(LineKind::TakeProfit, price));
        const auto journal = engine.takeJournal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_NE(journal[0].find("TP line not moved"), std::string::npos) << journal[0];
        EXPECT_EQ(AgentHost::tradeInformation(engine), before);
    }
    // The last argument makes the move quiet. The price has more decimals than the symbol and is
    // rounded to five digits, giving 1.12346.
    EXPECT_TRUE(engine.moveLine(LineKind::TakeProfit, 1.1234567, true));
    EXPECT_TRUE(engine.takeJournal().empty()) << "a quiet move (a drag step) writes no journal line";
    EXPECT_DOUBLE_EQ(engine.line(LineKind::TakeProfit).price, 1.12346);
}

TEST_F(Engine, AfterTheEndOfDataNewOrdersAreRefused)
{
    engine.endTest();
    // The end of the test may itself write lines and notices, so both are emptied before the
    // counts of one below.
    engine.takeJournal();
    engine.takeNotices();
    for (const char *command : { "OP_Buy,0.10,0,0", "OP_SellLimit,1.20000,0.10,0,0" }) {
        EXPECT_FALSE(send(command));
        // The terminal's market is closed; the trader is told why in the tester's words.
        const auto journal = engine.takeJournal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_NE(journal[0].find("(error 132: market is closed)"), std::string::npos) << journal[0];
        // Notices are a queue apart from the journal and are emptied by reading too, so each
        // command must add its own.
        const auto notices = engine.takeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].text.find("the test has ended"), std::string::npos) << notices[0].text;
    }
    EXPECT_TRUE(engine.openOrders().empty());
}

TEST_F(Engine, PendingGroupCloseDeletesByThePlaceOfItsBox)
{
    // Becomes order 1, the sell limit that has to survive; the sell stop after it is order 2.
    ASSERT_TRUE(send("OP_SellLimit,1.10500,0.10,0,0"));
    ASSERT_TRUE(send("OP_SellStop,1.09500,0.10,0,0"));
    engine.takeJournal();
    // The "All SS" box sends AllSL in the fourth place: it deletes sell stops.
    ASSERT_TRUE(send("Group_Pending_Order,none,none,none,AllSL"));
    const auto journal = engine.takeJournal();
    // One line announces how many orders will go, the second names the deletion requested and the
    // third reports it done.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_NE(journal[0].find("pending group close: 1 orders to delete"), std::string::npos) << journal[0];
    EXPECT_NE(journal[1].find("deletion of order #2"), std::string::npos) << journal[1];
    EXPECT_NE(journal[2].find("order #2 SellStop deleted (group close)"), std::string::npos) << journal[2];
    ASSERT_EQ(engine.openOrders().size(), 1u);
    EXPECT_EQ(engine.openOrders()[0].type, OrderType::SellLimit);
}

// Money in the account currency: a USD account trading USDJPY and EURGBP.
TEST(AccountCurrency, ProfitMarginAndSpreadAreConverted)
{
    struct Case
    {
        const char *name;
        int digits;
        QuoteConversion conversion;
        double rate;
        double bid; // market before the buy; ask = bid + 10 points
        double exitBid;
        double margin; // of 0.01 lot at 1:100
        // Converted at the price the position would close at: 0.010 yen on 1000 units is 10 yen,
        // divided by the bid 148.000 and not by the ask 148.010.
        double spreadCost; // open P/L right after the buy
        // Converted at the exit price, not the entry: 0.990 yen on 1000 units is 990 yen, and 990
        // / 149 is about 6.644 USD.
        double profit; // closed at exitBid
    };
    const Case cases[] = {
        // 1000 USD a 0.01 lot: 10 USD margin at 1:100, whatever the price.
        { "USDJPY", 3, QuoteConversion::DivideByPrice, 1, 148.000, 149.000, 10.0, -0.010 * 1000 / 148.0,
            (149.000 - 148.010) * 1000 / 149.0 },
        // 1000 EUR at 0.86 GBP, GBP at 1.27 USD.
        { "EURGBP", 5, QuoteConversion::FixedRate, 1.27, 0.86000, 0.86500, 1000 * 0.86010 * 1.27 / 100,
            -0.00010 * 1000 * 1.27, (0.86500 - 0.86010) * 1000 * 1.27 },
        { "EURUSD", 5, QuoteConversion::None, 1, 1.10000, 1.10100, 1000 * 1.10010 / 100, -0.00010 * 1000,
            (1.10100 - 1.10010) * 1000 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The 10 is the spread in points and 100000 the units in a lot. With 3 digits the spread
        // is 0.010, with 5 digits 0.00010.
        SymbolSpec symbol { c.name, c.digits, 10, 100000, c.conversion, c.rate };
        // Starts with a balance of 500 at 1:100, enough for the roughly 10 to 11 USD of margin
        // that 0.01 lots need here.
        TesterEngine engine(symbol, AccountSettings { 500, 100 });
        engine.onTick(Tick { 1705305600, c.bid, true });
        ASSERT_TRUE(AgentHost::handleMessage(engine, "OP_Buy,0.01,0,0").accepted) << engine.takeJournal().back();
        EXPECT_NEAR(engine.margin(), c.margin, 1e-9);
        // Open profit is not rounded to cents, so about -0.0676 for USDJPY is compared as it is.
        // With one position open, the total equals that order's own figure.
        EXPECT_NEAR(engine.unrealizedProfit(), c.spreadCost, 1e-9);
        EXPECT_NEAR(engine.profitOf(engine.openOrders()[0]), c.spreadCost, 1e-9);
        engine.onTick(Tick { 1705305660, c.exitBid, false });
        ASSERT_TRUE(AgentHost::handleMessage(engine, "Close_Order,1").accepted);
        // Closing does round to cents: the EURGBP case earns 6.223 and books 6.22. The balance
        // then moves by the rounded amount.
        EXPECT_NEAR(engine.history()[0].profit, std::round(c.profit * 100) / 100, 1e-9);
        EXPECT_NEAR(engine.balance(), 500 + engine.history()[0].profit, 1e-9);
    }
}

} // namespace
