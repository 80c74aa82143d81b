// SPDX-License-Identifier: MIT
// The shipped KorvelAgent.mq5, compiled as C++ over the tester's engine, driven through real
// trades by the panel's own commands. What the EA sends back is read with the panel's
// decoders.
#include "agent/terminal/AgentExports.h"
#include "agent/terminal/Mql5Rules.h"
#include "engine/AgentHost.h"
#include "protocol/TerminalMessages.h"

#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

#include "Mql5OnTester.h"

// The file under test: the shipped one, or a mutated copy of it (see CMakeLists.txt).
#ifndef KORVEL_AGENT_MQ5
#define KORVEL_AGENT_MQ5 "agent/mql5/KorvelAgent.mq5"
#endif
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include KORVEL_AGENT_MQ5
#pragma GCC diagnostic pop
#undef AgentPause
#undef ushort
#undef uint
#undef ulong

#include "AgentOnTester.h"

using namespace korvel::tester;

namespace {

using standin::PanelSide;

class KorvelAgentMq5Test : public standin::AgentOnTester<mql5::terminal>
{
protected:
    const std::vector<Order> &engineOrders() const { return mql5::terminal.engine->openOrders(); }
};

TEST_F(KorvelAgentMq5Test, StartsWithItsIdsAndAnnouncesItself)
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
    EXPECT_FALSE(journalHas("nets positions")) << "a hedging account is as the panel knows it";
}

// Every refusal to start says why in the journal, sends nothing and leaves no port behind.
TEST_F(KorvelAgentMq5Test, RefusesToStartWithoutDllImportsItsIdOrTheTester)
{
    mql5::terminal.dllsAllowed = false;
    EXPECT_EQ(OnInit(), INIT_FAILED);
    EXPECT_TRUE(journalHas("DLL imports are not allowed"));
    EXPECT_TRUE(journalHas("Tick \"Allow DLL imports\" in Tools > Options > Expert Advisors"));
    EXPECT_EQ(m_panel.ports, 0);
    OnDeinit(0);

    mql5::terminal.dllsAllowed = true;
    m_panel.agentListens = false;
    EXPECT_EQ(OnInit(), INIT_FAILED);
    EXPECT_TRUE(journalHas("cannot open the agent's endpoint 100: another program holds this ID"));
    EXPECT_EQ(m_panel.ports, 0);
    OnDeinit(0);
    m_panel.agentListens = true;

    mql5::terminal.testing = false;
    EXPECT_EQ(OnInit(), INIT_FAILED);
    EXPECT_TRUE(journalHas("this chart is not in the strategy tester, and the agent would trade the live account"));
    EXPECT_EQ(m_panel.ports, 0);
    EXPECT_TRUE(m_panel.fromAgent.empty());

    AllowLiveTrading = true;
    EXPECT_EQ(OnInit(), INIT_SUCCEEDED);
    EXPECT_EQ(m_panel.ports, 1);
    OnDeinit(0);
    EXPECT_EQ(m_panel.ports, 0);
}

// Each command of the panel becomes the MT5 request that does it: a deal filled as the
// symbol allows, a pending order that waits, a close on the position, new levels of a
// position and of a pending order, a removal.
TEST_F(KorvelAgentMq5Test, TradesThroughTheTerminalsOwnRequests)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick(
        { "OP_Buy,0.10,1.10500,1.09500", "OP_SellStop,1.09000,1.00,0.00000,0.00000" }, { "Fetch_MT4_Data,OrderList" });
    ASSERT_EQ(engineOrders().size(), 2u) << journal();
    EXPECT_TRUE(journalHas("Korvel agent: order #1 Buy 0.10 EURUSD at 1.10010 tp 1.10500 sl 1.09500")) << journal();
    EXPECT_TRUE(journalHas("Korvel agent: order #2 SellStop 1.00 EURUSD at 1.09000")) << journal();
    const std::vector<std::pair<int, int>> opened { { TRADE_ACTION_DEAL, ORDER_FILLING_IOC },
        { TRADE_ACTION_PENDING, ORDER_FILLING_RETURN } };
    EXPECT_EQ(mql5::terminal.sentActions, opened);
    const auto sameTick = protocol::decodeOrderList(answer(protocol::OrderListSlot));
    ASSERT_TRUE(sameTick);
    EXPECT_EQ(sameTick->opened.size(), 2u) << "a tick's answers come after its trades";

    tick(1.10100);
    protocol::OrderList list = orderList();
    ASSERT_EQ(list.opened.size(), 2u);
    EXPECT_EQ(list.opened[0].ticket, "1");
    EXPECT_EQ(list.opened[0].type, "Buy");
    EXPECT_EQ(list.opened[0].profit, "9.00");
    EXPECT_EQ(list.opened[1].ticket, "2");
    EXPECT_EQ(list.opened[1].type, "SellStop");

    mql5::terminal.sentActions.clear();
    runTick({ "Modify_Both_TP_SL,001,1.11000,1.09000", "Modify_Both_TP_SL,002,1.08000,1.10000" });
    EXPECT_EQ(engineOrders().at(0).tp, 1.11);
    EXPECT_EQ(engineOrders().at(0).sl, 1.09);
    EXPECT_EQ(engineOrders().at(1).tp, 1.08);
    EXPECT_EQ(engineOrders().at(1).sl, 1.1);
    runTick({ "Close_Order,002" });
    EXPECT_EQ(engineOrders().size(), 1u);
    runTick({ "Group_Order,AllBuy,none,AllProfit,none" });
    EXPECT_TRUE(engineOrders().empty()) << journal();
    const std::vector<int> actions { TRADE_ACTION_SLTP, TRADE_ACTION_MODIFY, TRADE_ACTION_REMOVE, TRADE_ACTION_DEAL };
    std::vector<int> sent;
    for (const auto &[action, filling] : mql5::terminal.sentActions)
        sent.push_back(action);
    EXPECT_EQ(sent, actions);

    list = orderList();
    EXPECT_TRUE(list.opened.empty());
    ASSERT_EQ(list.history.size(), 1u) << "the closed position, not the closing order or the deals";
    EXPECT_EQ(list.history[0].ticket, "1");
    EXPECT_EQ(list.history[0].type, "Buy");
    EXPECT_EQ(list.history[0].openPrice, "1.10010");
    EXPECT_EQ(list.history[0].closePrice, "1.10100");
    EXPECT_EQ(list.history[0].tp, "1.11000");
    EXPECT_EQ(list.history[0].profit, "9.00");
    EXPECT_EQ(tradeInfo().realizedPL, "9.00");
}

// The symbol's terms: a volume off its step is rounded down, one below its minimum refused;
// a price between its ticks goes to the nearest. What the trade server refuses reaches the
// journal with its return code.
TEST_F(KorvelAgentMq5Test, RequestsFitTheSymbolAndRefusalsReachTheJournal)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick(
        { "OP_Buy,0.25,0.00000,0.00000", "OP_Buy,0.05,0.00000,0.00000", "OP_BuyLimit,1.09003,0.30,0.00000,1.08001" });
    ASSERT_EQ(engineOrders().size(), 2u) << journal();
    EXPECT_EQ(engineOrders()[0].lots, 0.2);
    EXPECT_TRUE(journalHas("Buy 0.25 EURUSD: 0.20 lots, as EURUSD trades in steps of 0.10")) << journal();
    EXPECT_TRUE(journalHas("refused: Buy 0.05 EURUSD: EURUSD trades from 0.10 to 50.00 lots")) << journal();
    EXPECT_EQ(engineOrders()[1].price, 1.09005);
    EXPECT_EQ(engineOrders()[1].sl, 1.08);

    runTick({ "OP_Sell,50.00,0.00000,0.00000", "OP_Buy,0.10,0.00000,1.09995" });
    EXPECT_EQ(engineOrders().size(), 2u);
    EXPECT_TRUE(journalHas("failed: Sell 50.00 EURUSD at 1.10000 tp 0.00000 sl 0.00000 (error 10019: there is "
                           "not enough money to complete the request)"))
        << journal();
    EXPECT_TRUE(journalHas("(error 10016: invalid stops in the request)")) << "an SL inside the stops level";
}

// A netting account keeps one position per symbol: the journal says so at the start, and a
// market order while a position is open, or opened in the same tick, is refused; closing
// and trading again work.
TEST_F(KorvelAgentMq5Test, ANettingAccountRefusesWhatWouldNetAway)
{
    mql5::terminal.marginMode = ACCOUNT_MARGIN_MODE_RETAIL_NETTING;
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    EXPECT_TRUE(journalHas("this account nets positions: one position per symbol")) << journal();
    runTick({ "OP_Buy,0.10,0.00000,0.00000", "OP_Buy,0.10,0.00000,0.00000" });
    ASSERT_EQ(engineOrders().size(), 1u) << journal();
    EXPECT_TRUE(journalHas("refused: Buy 0.10 EURUSD: this account nets positions and the position is open"))
        << journal();
    runTick({ "OP_Sell,0.20,0.00000,0.00000", "OP_BuyStop,1.11000,0.10,0.00000,0.00000" });
    EXPECT_TRUE(journalHas("refused: Sell 0.20 EURUSD: this account nets positions and the position #1 is open"))
        << journal();
    EXPECT_EQ(engineOrders().size(), 2u) << "a pending order may wait";
    runTick({ "Close_Order,001" });
    runTick({ "OP_Sell,0.20,0.00000,0.00000" });
    ASSERT_EQ(engineOrders().size(), 2u) << journal();
    EXPECT_EQ(engineOrders()[1].type, OrderType::Sell);
}

// A position the server closes (its TP reached) comes from the deal history like one the
// panel closed; a tick reads only the deals made since the last one.
TEST_F(KorvelAgentMq5Test, ClosedPositionsComeFromTheNewDealsOnly)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick({ "OP_Sell,0.10,1.09500,0.00000" });
    ASSERT_EQ(engineOrders().size(), 1u) << journal();
    tick(1.09400); // the ask reaches the TP
    ASSERT_TRUE(engineOrders().empty());
    protocol::OrderList list = orderList();
    ASSERT_EQ(list.history.size(), 1u);
    EXPECT_EQ(list.history[0].ticket, "1");
    EXPECT_EQ(list.history[0].type, "Sell");
    EXPECT_EQ(list.history[0].closePrice, "1.09500");
    EXPECT_EQ(list.history[0].profit, "50.00");

    for (int i = 0; i < 10; ++i) {
        runTick({ "OP_Buy,0.10,0.00000,0.00000" });
        runTick({ "Group_Order,AllBuy,none,none,none" });
    }
    runTick();
    mql5::terminal.dealReads = 0;
    runTick();
    EXPECT_EQ(mql5::terminal.dealReads, 0) << "22 deals in the history, none new";
    runTick({ "OP_Buy,0.10,0.00000,0.00000" });
    EXPECT_EQ(mql5::terminal.dealReads, 1);
    list = orderList();
    EXPECT_EQ(list.history.size(), 11u);
    EXPECT_EQ(list, protocol::decodeOrderList(AgentHost::orderList(*mql5::terminal.engine)));
}

// The lines follow the panel and the trader, on the main chart window, coloured and labelled
// as the tester draws them.
TEST_F(KorvelAgentMq5Test, LinesFollowThePanelAndTheTrader)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick({ "SetTP_Line,Show", "SetSL_Line,Show", "SetPD_Line,Show" });
    const std::tuple<const char16_t *, long long, const char16_t *, double> lines[] = {
        { u"KorvelTP", 0x53C800, u"Korvel TP", 1.102 },
        { u"KorvelSL", 0x5252FF, u"Korvel SL", 1.098 },
        { u"KorvelPD", 0x00B3FF, u"Korvel PD", 1.101 },
    };
    for (const auto &[name, colour, label, price] : lines) {
        const auto found = mql5::terminal.objects.find(name);
        ASSERT_NE(found, mql5::terminal.objects.end());
        const mql5::ChartObject &line = found->second;
        EXPECT_EQ(line.type, OBJ_HLINE);
        EXPECT_EQ(line.subwindow, 0);
        EXPECT_EQ(line.price, price);
        EXPECT_EQ(line.integers.at(OBJPROP_COLOR), colour);
        EXPECT_EQ(line.text, label);
        EXPECT_EQ(line.integers.at(OBJPROP_SELECTABLE), 1);
    }
    mql5::terminal.objects[u"KorvelTP"].price = 1.12345; // the trader drags the line
    EXPECT_EQ(tradeInfo().tpLine, 1.12345);
    runTick({ "SetTP_Line,Reset", "SetPD_Line,Hide" });
    EXPECT_EQ(mql5::terminal.objects[u"KorvelTP"].price, 1.102);
    EXPECT_FALSE(mql5::terminal.objects.count(u"KorvelPD"));
    const protocol::TradeInfo info = tradeInfo();
    EXPECT_EQ(info.pdLine, 0);
    EXPECT_EQ(info.slLine, 1.098);
}

// In visual mode every tick pauses as long as the panel's tester speed says; outside it,
// never.
TEST_F(KorvelAgentMq5Test, VisualModePausesEveryTickAtThePanelsSpeed)
{
    ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
    runTick({ "ResetTradePanel,10" });
    EXPECT_TRUE(mql5::terminal.pauses.empty()) << "no pause outside visual mode";
    mql5::terminal.visualMode = true;
    runTick();
    runTick({ "Speed,5" });
    runTick({ "Speed,0" });
    EXPECT_EQ(mql5::terminal.pauses, std::vector({ 6, 3, 1 })); // 1 ms at the fastest, as the tester plays
}

// The stand-in terminal fails as the MQL5 reference says, with its return codes; OrderSend
// is false only for what the terminal's own checks refuse.
TEST_F(KorvelAgentMq5Test, TheStandInTerminalChecksAsTheReferenceSays)
{
    const auto request = [](int action, int type, double volume, double price) {
        MqlTradeRequest r {};
        r.action = ENUM_TRADE_REQUEST_ACTIONS(action);
        r.symbol = "EURUSD";
        r.type = ENUM_ORDER_TYPE(type);
        r.volume = volume;
        r.price = price;
        r.deviation = 3;
        r.type_filling = type <= 1 ? ORDER_FILLING_IOC : ORDER_FILLING_RETURN;
        return r;
    };
    MqlTradeResult result {};
    ASSERT_TRUE(OrderSend(request(TRADE_ACTION_DEAL, ORDER_TYPE_BUY, 0.1, 1.1001), result));
    ASSERT_EQ(result.retcode, uint32_t(TRADE_RETCODE_DONE));
    EXPECT_EQ(result.order, 1u);
    ASSERT_TRUE(OrderSend(request(TRADE_ACTION_PENDING, ORDER_TYPE_SELL_STOP, 1, 1.09), result));
    ASSERT_EQ(result.retcode, uint32_t(TRADE_RETCODE_PLACED));
    struct Case
    {
        const char *what;
        std::function<void(MqlTradeRequest &)> change;
        int retcode;
        bool sent; // passed the terminal's checks
    };
    const auto deal = [&](auto change) {
        return [change, &request](MqlTradeRequest &r) {
            r = request(TRADE_ACTION_DEAL, ORDER_TYPE_BUY, 0.1, 1.1001);
            change(r);
        };
    };
    const Case cases[] = {
        { "buy filled or killed", deal([](auto &r) { r.type_filling = ORDER_FILLING_FOK; }), TRADE_RETCODE_INVALID_FILL,
            false },
        { "buy returned", deal([](auto &r) { r.type_filling = ORDER_FILLING_RETURN; }), TRADE_RETCODE_INVALID_FILL,
            false },
        { "buy of 0.15 lots", deal([](auto &r) { r.volume = 0.15; }), TRADE_RETCODE_INVALID_VOLUME, false },
        { "buy of 0.05 lots", deal([](auto &r) { r.volume = 0.05; }), TRADE_RETCODE_INVALID_VOLUME, false },
        { "buy between ticks", deal([](auto &r) { r.price = 1.10011; }), TRADE_RETCODE_INVALID_PRICE, false },
        { "buy far from the ask", deal([](auto &r) { r.price = 1.1; }), TRADE_RETCODE_REQUOTE, false },
        { "buy with an SL inside the stops level", deal([](auto &r) { r.sl = 1.09995; }), TRADE_RETCODE_INVALID_STOPS,
            false },
        { "buy of another symbol", deal([](auto &r) { r.symbol = "GBPUSD"; }), TRADE_RETCODE_INVALID, false },
        { "buy of more than the margin", deal([](auto &r) { r.volume = 50; }), TRADE_RETCODE_NO_MONEY, true },
        { "close with a buy", deal([](auto &r) { r.position = 1; }), TRADE_RETCODE_INVALID, false },
        { "close of no position", deal([](auto &r) { r.position = 9; }), TRADE_RETCODE_POSITION_CLOSED, false },
        { "close of a pending order", deal([](auto &r) { r.position = 2; }), TRADE_RETCODE_POSITION_CLOSED, false },
        { "close of more than the position", deal([](auto &r) {
             r.position = 1;
             r.type = ORDER_TYPE_SELL;
             r.price = 1.1;
             r.volume = 0.2;
         }),
            TRADE_RETCODE_INVALID_CLOSE_VOLUME, false },
        { "pending order filled or killed",
            [&](auto &r) {
                r = request(TRADE_ACTION_PENDING, ORDER_TYPE_BUY_LIMIT, 0.1, 1.09);
                r.type_filling = ORDER_FILLING_IOC;
            },
            TRADE_RETCODE_INVALID_FILL, false },
        { "pending order inside the stops level",
            [&](auto &r) { r = request(TRADE_ACTION_PENDING, ORDER_TYPE_BUY_LIMIT, 0.1, 1.10005); },
            TRADE_RETCODE_INVALID_PRICE, false },
        { "pending order as a deal", [&](auto &r) { r = request(TRADE_ACTION_DEAL, ORDER_TYPE_BUY_LIMIT, 0.1, 1.09); },
            TRADE_RETCODE_INVALID_ORDER, false },
        { "levels of a pending order as a position's",
            [&](auto &r) {
                r = request(TRADE_ACTION_SLTP, 0, 0, 0);
                r.position = 2;
                r.sl = 1.1;
            },
            TRADE_RETCODE_INVALID, false },
        { "levels of a position unchanged",
            [&](auto &r) {
                r = request(TRADE_ACTION_SLTP, 0, 0, 0);
                r.position = 1;
            },
            TRADE_RETCODE_NO_CHANGES, false },
        { "a pending order's levels as a position's order",
            [&](auto &r) {
                r = request(TRADE_ACTION_MODIFY, 0, 0, 1.1001);
                r.order = 1;
                r.sl = 1.09;
            },
            TRADE_RETCODE_INVALID, false },
        { "removal of a position",
            [&](auto &r) {
                r = request(TRADE_ACTION_REMOVE, 0, 0, 0);
                r.order = 1;
            },
            TRADE_RETCODE_INVALID, false },
    };
    for (const Case &c : cases) {
        MqlTradeRequest r {};
        c.change(r);
        ResetLastError();
        MqlTradeResult out {};
        EXPECT_EQ(OrderSend(r, out), c.sent) << c.what;
        EXPECT_EQ(out.retcode, uint32_t(c.retcode)) << c.what;
        EXPECT_EQ(GetLastError(), c.sent ? 0 : ERR_TRADE_SEND_FAILED) << c.what;
    }
    EXPECT_EQ(engineOrders().size(), 2u);

    // The history is read only once selected; a line only in the main window of chart 0.
    EXPECT_EQ(HistoryDealsTotal(), 0);
    ASSERT_TRUE(HistorySelect(0, TimeCurrent()));
    EXPECT_EQ(HistoryDealsTotal(), 1) << "the buy's entry deal";
    EXPECT_EQ(HistoryDealGetInteger(HistoryDealGetTicket(0), DEAL_POSITION_ID), 1);
    EXPECT_FALSE(ObjectCreate(0, "L", OBJ_HLINE, 1, 0, 1.1));
    EXPECT_EQ(GetLastError(), ERR_CHART_WINDOW_NOT_FOUND);
    EXPECT_FALSE(ObjectCreate(7, "L", OBJ_HLINE, 0, 0, 1.1));
    EXPECT_EQ(GetLastError(), ERR_CHART_WRONG_ID);
}

// The decisions the DLL makes for the MT5 agent, as plain rules.
TEST(Mql5Rules, FillingVolumeAndReturnCodes)
{
    using namespace terminal::mql5;
    const std::tuple<int, int, int, int> fillings[] = {
        // flags, execution, order type, filling
        { 3, 2, ORDER_TYPE_BUY, ORDER_FILLING_FOK },
        { 2, 2, ORDER_TYPE_SELL, ORDER_FILLING_IOC },
        { 0, 2, ORDER_TYPE_BUY, ORDER_FILLING_IOC },
        { 0, 1, ORDER_TYPE_BUY, ORDER_FILLING_RETURN },
        { 1, 2, ORDER_TYPE_BUY_LIMIT, ORDER_FILLING_RETURN },
        { 2, 2, ORDER_TYPE_SELL_STOP, ORDER_FILLING_RETURN },
    };
    for (const auto &[flags, execution, type, filling] : fillings)
        EXPECT_EQ(fillingMode(flags, execution, type), filling) << flags << " " << execution << " " << type;

    const SymbolTerms terms { 0.00005, 0.1, 0.1, 50 };
    const std::tuple<double, std::optional<double>> volumes[] = {
        { 0.1, 0.1 },
        { 0.3, 0.3 },
        { 0.25, 0.2 },
        { 0.19, 0.1 },
        { 0.09, std::nullopt },
        { 50, 50.0 },
        { 50.1, std::nullopt },
    };
    for (const auto &[lots, volume] : volumes)
        EXPECT_EQ(onVolumeStep(lots, terms), volume) << lots;
    EXPECT_EQ(onTick(1.09003, 0.00005, 5), 1.09005);
    EXPECT_EQ(onTick(1.09002, 0.00005, 5), 1.09);
    EXPECT_EQ(onTick(1.2345, 0, 4), 1.2345);

    EXPECT_TRUE(tradeDone(TRADE_RETCODE_DONE));
    EXPECT_TRUE(tradeDone(TRADE_RETCODE_PLACED));
    EXPECT_FALSE(tradeDone(TRADE_RETCODE_INVALID_STOPS));
    EXPECT_FALSE(tradeDone(0));
    EXPECT_EQ(tradeError(0, ERR_TRADE_SEND_FAILED), ERR_TRADE_SEND_FAILED);
    EXPECT_EQ(tradeError(TRADE_RETCODE_NO_MONEY, ERR_TRADE_SEND_FAILED), TRADE_RETCODE_NO_MONEY);
    EXPECT_TRUE(netting(ACCOUNT_MARGIN_MODE_RETAIL_NETTING));
    EXPECT_TRUE(netting(ACCOUNT_MARGIN_MODE_EXCHANGE));
    EXPECT_FALSE(netting(ACCOUNT_MARGIN_MODE_RETAIL_HEDGING));
}

// A position closed in parts is one closed order once its volume is gone, with its profit,
// swap and commission summed over its deals; a reversal is dropped.
TEST(Mql5Rules, ThePositionBookSumsAPositionsDeals)
{
    terminal::mql5::PositionBook book;
    using Deal = terminal::mql5::Deal;
    EXPECT_FALSE(book.add(Deal { 7, DEAL_ENTRY_IN, 0, 0.3, 1.1, "t0", 0, 0, -1.5, 0, 0 }));
    EXPECT_EQ(book.entryCommission(7), -1.5);
    EXPECT_FALSE(book.add(Deal { 7, DEAL_ENTRY_OUT, 1, 0.1, 1.101, "t1", 10, -0.2, -0.5, 1.09, 1.12 }));
    const auto closed = book.add(Deal { 7, DEAL_ENTRY_OUT, 1, 0.2, 1.102, "t2", 40, -0.3, -1, 1.095, 1.12 });
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->order.ticket, 7);
    EXPECT_EQ(closed->order.type, agent::OrderType::Buy);
    EXPECT_DOUBLE_EQ(closed->order.lots, 0.3);
    EXPECT_EQ(closed->order.openTime, "t0");
    EXPECT_EQ(closed->closeTime, "t2");
    EXPECT_EQ(closed->closePrice, 1.102);
    EXPECT_EQ(closed->order.stopLoss, 1.095);
    EXPECT_DOUBLE_EQ(closed->order.profit, 50);
    EXPECT_DOUBLE_EQ(closed->order.swap, -0.5);
    EXPECT_DOUBLE_EQ(closed->order.commission, -3);
    EXPECT_EQ(book.entryCommission(7), 0);

    EXPECT_FALSE(book.add(Deal { 8, DEAL_ENTRY_IN, 1, 0.1, 1.1, "t3", 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(book.add(Deal { 8, 2, 0, 0.2, 1.1, "t4", 0, 0, 0, 0, 0 })); // reversal
    EXPECT_FALSE(book.add(Deal { 8, DEAL_ENTRY_OUT, 0, 0.1, 1.1, "t5", 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(book.add(Deal { 0, DEAL_ENTRY_IN, 2, 0, 0, "t6", 1000, 0, 0, 0, 0 })) << "a balance deal";
}

// The tester hosts the same terminal agent: for the same account, prices, orders and chart
// lines, its answers to the fetch requests are the very bytes the Expert Advisor sends.
// The tester's host and the Expert Advisor answer the fetches with the same bytes for the
// same state, with and without commission and swap (the steps hold positions over
// rollovers: the Expert Advisor reads them from the deals and the positions).
class TheMq5AndTesterHosts : public KorvelAgentMq5Test, public ::testing::WithParamInterface<TradingCosts>
{
};

TEST_P(TheMq5AndTesterHosts, TheTesterAnswersWithTheExpertAdvisorsBytes)
{
    SymbolSpec symbol;
    symbol.costs = GetParam();
    // Days from Friday 10:00.
    compareWithTheTestersHost(symbol,
        {
            { {}, 1.10000, 0 },
            { { "OP_BuyLimit,1.09000,0.50,0.00000,0.00000", "OP_Buy,0.10,1.10500,1.09500" }, 1.10125, 1 },
            { { "OP_Sell,0.20,0.00000,1.10600", "OP_SellStop,1.08000,1.00,0.00000,0.00000" }, 1.09870, 3 },
            { { "Close_Order,003", "SetTP_Line,Show", "SetSL_Line,Show" }, 1.10420, 1 },
            { { "Group_Order,AllBuy,none,none,none", "SetTP_Line,Hide" }, 1.10000, 1 },
        });
    const TesterEngine &engine = *mql5::terminal.engine;
    ASSERT_EQ(engine.history().size(), 2u) << "the steps traded: " << journal();
    EXPECT_EQ(engine.openOrders().size(), 2u) << "the two pending orders wait, listed after the positions closed";
    const bool costs = GetParam() != TradingCosts {};
    for (const ClosedOrder &closed : engine.history()) {
        EXPECT_EQ(closed.order.swap != 0, costs) << "held over rollovers: " << closed.order.id;
        EXPECT_EQ(closed.order.commission != 0, costs) << closed.order.id;
    }
}

INSTANTIATE_TEST_SUITE_P(Costs, TheMq5AndTesterHosts,
    ::testing::Values(TradingCosts {}, TradingCosts { 3.5, -7.25, 1.5, 3 }),
    [](const ::testing::TestParamInfo<TradingCosts> &info) {
        return info.param == TradingCosts {} ? "NoCosts" : "CommissionAndSwap";
    });

} // namespace
