// SPDX-License-Identifier: MIT
// The shipped KorvelAgent.mq4, compiled as C++ over the tester's engine, driven through real
// trades by the panel's own commands. What the EA sends back is read with the panel's
// decoders.
#include "Mql4OnTester.h"

// The file under test: the shipped one, or a mutated copy of it (see CMakeLists.txt).
#ifndef KORVEL_AGENT_MQ4
#define KORVEL_AGENT_MQ4 "agent/mql4/KorvelAgent.mq4"
#endif
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include KORVEL_AGENT_MQ4
#pragma GCC diagnostic pop
#undef AgentPause

#include "AgentOnTester.h"
#include "agent/terminal/AgentExports.h"
#include "engine/AgentHost.h"
#include "protocol/TerminalMessages.h"

#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace AgentHost = korvel::tester::AgentHost;
using korvel::tester::Order;
using korvel::tester::SymbolSpec;
using korvel::tester::TesterEngine;
using korvel::tester::TradingCosts;

namespace {

using standin::PanelSide;

class KorvelAgentMq4Test : public standin::AgentOnTester<mql4::terminal>
{
protected:
    PanelSide &panelOf(int ownId) override { return ownId == AgentId ? m_panel : m_otherChart; }

    PanelSide m_otherChart; // the panel of an agent on another chart, under another ID
};

TEST_F(KorvelAgentMq4Test, StartsWithItsIdsAndAnnouncesItself)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    EXPECT_EQ(m_ids, std::make_pair(100, 200));
    ASSERT_EQ(m_panel.fromAgent.size(), 1u);
    EXPECT_EQ(m_panel.fromAgent[0], std::make_pair(2, std::string("MT4_Status,OnInit")));
    const auto info = tradeInfo();
    EXPECT_EQ(info.currentPrice, 1.1);
    EXPECT_EQ(info.balance, "10000.00");
    EXPECT_EQ(info.digits, 5);
    EXPECT_EQ(info.symbol, "EURUSD");
    EXPECT_EQ(orderList(), protocol::OrderList {});
}

// Every refusal to start says why in the journal, sends nothing and leaves no port (no link
// thread) behind; OnDeinit, which the terminal runs after INIT_FAILED too, is harmless then.
TEST_F(KorvelAgentMq4Test, RefusesToStartWithoutDllImportsItsIdOrTheTester)
{
    mql4::terminal.dllsAllowed = false;
    EXPECT_EQ(OnInit(), INIT_FAILED);
    EXPECT_TRUE(journalHas("DLL imports are not allowed"));
    // The place the terminal has the box: the tester's Expert properties have none.
    EXPECT_TRUE(journalHas("Tick \"Allow DLL imports\" in Tools > Options > Expert Advisors"));
    EXPECT_FALSE(journalHas("Common tab"));
    EXPECT_TRUE(m_panel.fromAgent.empty());
    OnDeinit(0);

    mql4::terminal.dllsAllowed = true;
    m_panel.agentListens = false;
    EXPECT_EQ(OnInit(), INIT_FAILED);
    EXPECT_TRUE(journalHas("cannot open the agent's endpoint 100: another program holds this ID"));
    EXPECT_EQ(m_panel.ports, 0);
    OnDeinit(0);
    m_panel.agentListens = true;

    mql4::terminal.testing = false;
    EXPECT_EQ(OnInit(), INIT_FAILED);
    EXPECT_TRUE(journalHas("this chart is not in the strategy tester, and the agent would trade the live account"));
    EXPECT_EQ(m_panel.ports, 0);
    OnDeinit(0);
    EXPECT_TRUE(m_panel.fromAgent.empty());

    AllowLiveTrading = true;
    EXPECT_EQ(OnInit(), INIT_SUCCEEDED);
    EXPECT_EQ(m_panel.ports, 1);
    OnDeinit(0);
    EXPECT_EQ(m_panel.ports, 0);
    OnDeinit(0);
}

// Each chart has its own agent in the one DLL of the terminal: two IDs work side by side,
// and a chart that asks for an ID another chart uses is refused and leaves the first alone.
TEST_F(KorvelAgentMq4Test, OneAgentPerChart)
{
    const int other = AgentOpen(101, 201);
    ASSERT_GT(other, 0);
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    EXPECT_NE(agentHandle, other);

    const int pause = AgentPauseMilliseconds(agentHandle);
    ASSERT_GT(pause, 0);
    m_otherChart.push(protocol::CommandSlot, "Speed,30");
    runTick({ "OP_Buy,0.10,0.00000,0.00000" });
    EXPECT_EQ(mql4::terminal.engine->openOrders().size(), 1u);
    EXPECT_EQ(AgentPauseMilliseconds(agentHandle), pause) << "this chart's speed is untouched";
    EXPECT_EQ(AgentPoll(other), 0);
    EXPECT_EQ(AgentPauseMilliseconds(other), 250);
    EXPECT_TRUE(m_otherChart.toAgent[protocol::CommandSlot].empty());

    const int sameId = AgentOpen(AgentId, PanelId);
    EXPECT_EQ(sameId, 0);
    char16_t line[512];
    const int length = AgentJournal(0, line, 512);
    ASSERT_GT(length, 0);
    EXPECT_NE(std::u16string(line, std::size_t(length)).find(u"another chart of this terminal runs the agent"),
        std::u16string::npos);
    EXPECT_EQ(m_panel.ports, 1);
    const protocol::OrderList list = orderList();
    EXPECT_EQ(list.opened.size(), 1u) << "the first chart's agent still answers";

    AgentClose(other);
    EXPECT_EQ(m_otherChart.ports, 0);
    AgentClose(other); // closed twice: harmless
    EXPECT_EQ(AgentPoll(other), 0);
    EXPECT_EQ(m_panel.ports, 1);
}

TEST_F(KorvelAgentMq4Test, TradesThroughTheTerminalsOwnFunctions)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick({ "OP_Buy,0.10,1.10500,1.09500", "OP_SellStop,1.09000,1.00,0.00000,0.00000" });
    ASSERT_EQ(mql4::terminal.engine->openOrders().size(), 2u);
    EXPECT_TRUE(journalHas("Korvel agent: order #1 Buy 0.10 EURUSD at 1.10010 tp 1.10500 sl 1.09500"));

    tick(1.10100);
    protocol::OrderList list = orderList();
    ASSERT_EQ(list.opened.size(), 2u);
    EXPECT_EQ(list.opened[0].ticket, "1");
    EXPECT_EQ(list.opened[0].type, "Buy");
    EXPECT_EQ(list.opened[0].profit, "9.00");
    EXPECT_EQ(list.opened[1].type, "SellStop");

    // The panel sends the ticket as its table shows it: "001".
    runTick({ "Modify_Both_TP_SL,001,1.11000,1.09000", "Close_Order,002" });
    const Order &modified = mql4::terminal.engine->openOrders().at(0);
    EXPECT_EQ(modified.tp, 1.11);
    EXPECT_EQ(modified.sl, 1.09);
    EXPECT_EQ(mql4::terminal.engine->openOrders().size(), 1u);

    runTick({ "Group_Order,AllBuy,none,AllProfit,none" });
    EXPECT_TRUE(mql4::terminal.engine->openOrders().empty());
    list = orderList();
    ASSERT_EQ(list.history.size(), 1u);
    EXPECT_EQ(list.history[0].ticket, "1");
    EXPECT_EQ(list.history[0].profit, "9.00");
    EXPECT_EQ(tradeInfo().realizedPL, "9.00");
}

TEST_F(KorvelAgentMq4Test, RefusalsReachTheJournalAndTradeNothing)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick({ "OP_Buy,0.01,0.00000,1.20000", "OP_Buy,0.01,0.0,0", "Close_Order,042" });
    EXPECT_TRUE(mql4::terminal.engine->openOrders().empty());
    EXPECT_TRUE(journalHas("refused \"OP_Buy,0.01,0.00000,1.20000\": SL 1.20000 must be below 1.10000"));
    EXPECT_TRUE(journalHas("refused \"OP_Buy,0.01,0.0,0\": not a command of the panel"));
    EXPECT_TRUE(journalHas("refused \"Close_Order,042\": no open order 042"));
}

TEST_F(KorvelAgentMq4Test, LinesFollowThePanelAndTheTrader)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick({ "SetTP_Line,Show", "SetPD_Line,Show" });
    ASSERT_EQ(mql4::terminal.objects.size(), 2u);
    EXPECT_EQ(mql4::terminal.objects[u"KorvelTP"].price, 1.102);
    protocol::TradeInfo info = tradeInfo();
    EXPECT_EQ(info.tpLine, 1.102);
    EXPECT_EQ(info.pdLine, 1.101);
    EXPECT_EQ(info.slLine, 0);

    mql4::terminal.objects[u"KorvelTP"].price = 1.12345; // the trader drags the line
    EXPECT_EQ(tradeInfo().tpLine, 1.12345);
    runTick({ "SetTP_Line,Reset", "SetPD_Line,Hide" });
    EXPECT_EQ(mql4::terminal.objects[u"KorvelTP"].price, 1.102);
    EXPECT_FALSE(mql4::terminal.objects.count(u"KorvelPD"));
    EXPECT_EQ(tradeInfo().pdLine, 0);
}

// The panel's first show sends Show then Hide for each line in one batch: the chart is left
// as the panel shows it, with no line.
TEST_F(KorvelAgentMq4Test, TheFirstShowLeavesNoLine)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick({ "SetTP_Line,Show", "SetTP_Line,Hide", "SetSL_Line,Show", "SetSL_Line,Hide", "SetPD_Line,Show",
                "SetPD_Line,Hide" },
        { "Fetch_MT4_Data,TradeInfo" });
    EXPECT_TRUE(mql4::terminal.objects.empty());
    const auto info = protocol::decodeTradeInfo(answer(protocol::TradeInfoSlot));
    ASSERT_TRUE(info);
    EXPECT_EQ(std::vector({ info->tpLine, info->slLine, info->pdLine }), std::vector({ 0.0, 0.0, 0.0 }));
    // A restart of the panel shows them the same way: still none.
    runTick({ "SetTP_Line,Show", "SetTP_Line,Hide" });
    EXPECT_TRUE(mql4::terminal.objects.empty());
}

// TP green, SL red, PD amber as the tester's chart draws them, each labelled, on the main
// chart window.
TEST_F(KorvelAgentMq4Test, LinesLookLikeWhatTheyAre)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick({ "SetTP_Line,Show", "SetSL_Line,Show", "SetPD_Line,Show" });
    const std::tuple<const char16_t *, long long, const char16_t *> lines[] = {
        { u"KorvelTP", 0x53C800, u"Korvel TP" },
        { u"KorvelSL", 0x5252FF, u"Korvel SL" },
        { u"KorvelPD", 0x00B3FF, u"Korvel PD" },
    };
    for (const auto &[name, colour, label] : lines) {
        const auto found = mql4::terminal.objects.find(name);
        ASSERT_NE(found, mql4::terminal.objects.end());
        const mql4::ChartObject &line = found->second;
        EXPECT_EQ(line.type, OBJ_HLINE);
        EXPECT_EQ(line.subwindow, 0);
        EXPECT_EQ(line.integers.at(OBJPROP_COLOR), colour);
        EXPECT_EQ(line.text, label);
        EXPECT_EQ(line.integers.at(OBJPROP_SELECTABLE), 1);
    }
}

// The answers of a tick come after its trades: the order list fetched in the tick of a BUY
// holds that order, and the lines drawn in it.
TEST_F(KorvelAgentMq4Test, ATicksAnswersShowItsOwnTrades)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick({ "OP_Buy,0.10,0.00000,0.00000", "SetSL_Line,Show" },
        { "Fetch_MT4_Data,TradeInfo", "Fetch_MT4_Data,OrderList" });
    const auto list = protocol::decodeOrderList(answer(protocol::OrderListSlot));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->opened.size(), 1u);
    EXPECT_EQ(list->opened[0].type, "Buy");
    const auto info = protocol::decodeTradeInfo(answer(protocol::TradeInfoSlot));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->slLine, 1.098);
}

// In visual mode every tick pauses as long as the panel's tester speed says; outside it,
// never.
TEST_F(KorvelAgentMq4Test, VisualModePausesEveryTickAtThePanelsSpeed)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick({ "ResetTradePanel,10" });
    EXPECT_TRUE(mql4::terminal.pauses.empty()) << "no pause outside visual mode";

    mql4::terminal.visualMode = true;
    runTick();
    runTick();
    runTick({ "Speed,5" });
    runTick({ "Speed,0" });
    EXPECT_EQ(mql4::terminal.pauses, std::vector({ 6, 6, 3, 1 })); // 40 bars a second of four ticks at 10, 250 at 0
    EXPECT_TRUE(journalHas("speed 0"));
}

// The stand-in terminal fails as the terminal's reference says, with its error codes.
TEST_F(KorvelAgentMq4Test, TheStandInTerminalChecksAsTheReferenceSays)
{
    ASSERT_GT(OrderSend("EURUSD", 0, 0.10, 1.10010, 3, 0, 0, "", 0, 0, clrNONE), 0);
    ASSERT_GT(OrderSend("EURUSD", 5, 1.00, 1.09000, 3, 0, 0, "", 0, 0, clrNONE), 0);
    struct Case
    {
        const char *what;
        std::function<bool()> call;
        int error;
    };
    const Case cases[] = {
        { "buy at a calculated price", [] { return OrderSend("EURUSD", 0, 0.1, 1.100101, 3, 0, 0, "", 0, 0, 0) > 0; },
            ERR_INVALID_PRICE },
        { "buy far from the ask", [] { return OrderSend("EURUSD", 0, 0.1, 1.1, 3, 0, 0, "", 0, 0, 0) > 0; },
            ERR_REQUOTE },
        { "buy of 0 lots", [] { return OrderSend("EURUSD", 0, 0, 1.1001, 3, 0, 0, "", 0, 0, 0) > 0; },
            ERR_INVALID_TRADE_VOLUME },
        { "buy of another symbol", [] { return OrderSend("GBPUSD", 0, 0.1, 1.1001, 3, 0, 0, "", 0, 0, 0) > 0; },
            ERR_UNKNOWN_SYMBOL },
        { "pending at 0", [] { return OrderSend("EURUSD", 4, 0.1, 0, 3, 0, 0, "", 0, 0, 0) > 0; }, ERR_INVALID_PRICE },
        { "buy stop below the ask", [] { return OrderSend("EURUSD", 4, 0.1, 1.09, 3, 0, 0, "", 0, 0, 0) > 0; },
            ERR_INVALID_STOPS },
        { "close at 0", [] { return OrderClose(1, 0.1, 0, 3, 0); }, ERR_INVALID_PRICE },
        { "close at the ask", [] { return OrderClose(1, 0.1, 1.1001, 3, 0); }, ERR_REQUOTE },
        { "close of 0 lots", [] { return OrderClose(1, 0, 1.1, 3, 0); }, ERR_INVALID_TRADE_VOLUME },
        { "close of a pending order", [] { return OrderClose(2, 1, 1.1, 3, 0); }, ERR_INVALID_TICKET },
        { "close of no order", [] { return OrderClose(9, 0.1, 1.1, 3, 0); }, ERR_INVALID_TICKET },
        { "delete of a market order", [] { return OrderDelete(1, 0); }, ERR_INVALID_TICKET },
        { "modify at open price 0", [] { return OrderModify(1, 0, 1.09, 0, 0, 0); }, ERR_INVALID_FUNCTION_PARAMVALUE },
        { "modify to the same levels", [] { return OrderModify(1, 1.1001, 0, 0, 0, 0); }, ERR_NO_RESULT },
        { "modify of no order", [] { return OrderModify(9, 1.1001, 1.09, 0, 0, 0); }, ERR_INVALID_TICKET },
        { "line in subwindow 1", [] { return ObjectCreate(0, "L", OBJ_HLINE, 1, 0, 1.1); },
            ERR_NO_SPECIFIED_SUBWINDOW },
        { "line on another chart", [] { return ObjectCreate(7, "L", OBJ_HLINE, 0, 0, 1.1); }, ERR_CHART_NOT_FOUND },
        { "move of no line", [] { return ObjectMove(0, "L", 0, 0, 1.1); }, ERR_OBJECT_DOES_NOT_EXIST },
        { "price of the first point by the old property",
            [] { return ObjectCreate(0, "L", OBJ_HLINE, 0, 0, 1.1) && ObjectGetDouble(0, "L", OBJPROP_PRICE1, 0) > 0; },
            ERR_UNKNOWN_OBJECT_PROPERTY },
    };
    for (const Case &c : cases) {
        ResetLastError();
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(ObjectGetDouble(0, "L", OBJPROP_PRICE, 0), 1.1);
    EXPECT_EQ(mql4::terminal.engine->openOrders().size(), 2u);
}

// A tick reads only the orders closed since the last one, however long the history; the
// order list still holds all of them.
TEST_F(KorvelAgentMq4Test, ATickReadsOnlyTheNewlyClosedOrders)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    for (int i = 0; i < 20; ++i) {
        runTick({ "OP_Buy,0.10,0.00000,0.00000" });
        runTick({ "Group_Order,AllBuy,none,none,none" });
    }
    ASSERT_EQ(mql4::terminal.engine->history().size(), 20u);
    runTick();
    mql4::terminal.historySelects = 0;
    runTick();
    EXPECT_EQ(mql4::terminal.historySelects, 0);
    runTick({ "OP_Sell,0.10,0.00000,0.00000" });
    runTick({ "Group_Order,none,AllSell,none,none" });
    EXPECT_EQ(mql4::terminal.historySelects, 1);
    const protocol::OrderList list = orderList();
    ASSERT_EQ(list.history.size(), 21u);
    EXPECT_EQ(list.history.back().type, "Sell");
    EXPECT_EQ(orderList(), protocol::decodeOrderList(AgentHost::orderList(*mql4::terminal.engine)));
}

// No ticks come while the strategy tester is paused, so clicks wait at the agent's endpoint.
// On resume they are refused rather than carried out at the new price; a click after the
// resume trades once.
TEST_F(KorvelAgentMq4Test, ClicksWhileTheTesterIsPausedAreRefusedOnResume)
{
    using namespace std::chrono_literals;
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick();
    m_panel.push(protocol::CommandSlot, "OP_Buy,0.10,0.00000,0.00000");
    m_panel.clock += 7s;
    m_panel.push(protocol::CommandSlot, "OP_Buy,0.10,0.00000,0.00000");
    m_panel.push(protocol::CommandSlot, "SetTP_Line,Show");
    m_panel.clock += 6s;
    tick(1.10200); // resumed
    runTick();
    EXPECT_TRUE(mql4::terminal.engine->openOrders().empty());
    EXPECT_TRUE(journalHas("refused \"OP_Buy,0.10,0.00000,0.00000\": it waited 13.0 s, longer than 5 s"));
    EXPECT_TRUE(journalHas("refused \"OP_Buy,0.10,0.00000,0.00000\": it waited 6.0 s, longer than 5 s"));
    EXPECT_TRUE(mql4::terminal.objects.count(u"KorvelTP")) << "the line command still counts";

    runTick({ "OP_Buy,0.10,0.00000,0.00000" });
    tick(1.10300);
    runTick();
    runTick();
    ASSERT_EQ(mql4::terminal.engine->openOrders().size(), 1u);
    EXPECT_EQ(mql4::terminal.engine->openOrders()[0].price, 1.1021);
}

// The tester hosts the same terminal agent: for the same account, prices, orders and chart
// lines, its answers to the fetch requests are the very bytes the Expert Advisor sends, with
// and without commission and swap (the steps hold positions over rollovers).
class TheTwoHosts : public KorvelAgentMq4Test, public ::testing::WithParamInterface<TradingCosts>
{
};

TEST_P(TheTwoHosts, TheTesterAnswersWithTheExpertAdvisorsBytes)
{
    SymbolSpec symbol;
    symbol.costs = GetParam();
    // Days from Friday 10:00.
    compareWithTheTestersHost(symbol,
        {
            { {}, 1.10000, 0 },
            { { "OP_Buy,0.10,1.10500,1.09500", "OP_Sell,0.25,0.00000,1.10600" }, 1.10123, 1 },
            { { "OP_BuyLimit,1.09000,0.50,0.00000,0.00000", "OP_SellStop,1.08000,1.00,0.00000,0.00000" }, 1.09871, 3 },
            { { "Close_Order,002", "SetTP_Line,Show", "SetSL_Line,Show" }, 1.10420, 1 },
            { { "Group_Order,AllBuy,none,none,none", "SetTP_Line,Hide" }, 1.10001, 1 },
        });
    const TesterEngine &engine = *mql4::terminal.engine;
    ASSERT_EQ(engine.history().size(), 2u) << "the steps traded";
    const bool costs = GetParam() != TradingCosts {};
    EXPECT_EQ(engine.history()[0].order.swap != 0, costs) << "the sell was held over rollovers";
    EXPECT_EQ(engine.history()[1].order.commission != 0, costs);
}

// The same commands, refused ones included, sent to the tester and to the Expert Advisor over
// its stand-in terminal: the same answers to the fetches and the same journal words.
TEST_F(KorvelAgentMq4Test, TheTesterRefusesAndJournalsAsTheExpertAdvisorDoes)
{
    compareCommandsWithTheTester({
        { { "OP_Buy,0.10,1.10500,1.09500", "OP_BuyStop,1.09000,0.10,0.00000,0.00000", "OP_Buy,0.00,0.00000,0.00000",
              "OP_Sell,200.00,0.00000,0.00000", "OP_Sell,0.10,1.20000,0.00000", "Close_Order,99",
              "Modify_TP,001,1.10500" },
            1.10123, 1 },
        { { "OP_Buy,50.00,0.00000,0.00000", "SetTP_Line,Show", "SetSL_Line,Show", "SetTP_Line,Show", "SetPD_Line,Hide",
              "Modify_SL,001,1.09900", "Modify_TP,001,1.10000", "OP_SellLimit,1.09000,0.20,0.00000,0.00000" },
            1.10250, 1 },
        { { "OP_SellLimit,1.11000,0.20,0.00000,0.00000", "OP_Sell,0.30,1.09000,1.12000", "SetTP_Line,Reset",
              "SetSL_Line,Hide" },
            1.10300, 0 },
        { { "Group_Pending_Order,none,none,AllSS,none", "Group_Order,AllBuy,none,none,none", "Close_Order,001",
              "Group_Order,none,none,none,none", "Close_Order,003" },
            1.10100, 3 },
    });
    const TesterEngine &engine = *mql4::terminal.engine;
    EXPECT_EQ(engine.history().size(), 2u) << "the steps traded";
    EXPECT_TRUE(engine.openOrders().empty());
}

INSTANTIATE_TEST_SUITE_P(Costs, TheTwoHosts, ::testing::Values(TradingCosts {}, TradingCosts { 3.5, -7.25, 1.5, 3 }),
    [](const ::testing::TestParamInfo<TradingCosts> &info) {
        return info.param == TradingCosts {} ? "NoCosts" : "CommissionAndSwap";
    });

} // namespace
