// SPDX-License-Identifier: MIT
#include "agent/TerminalAgent.h"

#include "protocol/TerminalMessages.h"

#include <gtest/gtest.h>

using namespace agent;
using Kind = TradeRequest::Kind;

namespace {

// An agent on EURUSD at 1.10000 / 1.10010 with one buy, one sell stop and one closed sell.
class TerminalAgentTest : public ::testing::Test
{
protected:
    // Runs before each test on a new fixture object, so orders, lines or a market replaced in one
    // test do not reach the next.
    void SetUp() override
    {
        m_agent.setMarket({ "EURUSD", 5, 1.1, 1.1001, "2026.01.02 10:00:00" });
        m_agent.setAccount({ 10000, 9990, 110.01, 9879.99 });
        m_agent.setOrders({ buy(), sellStop() }, { closedSell() });
    }

    // The stop loss (0) comes before the take profit (1.105) here, the reverse of the panel's
    // messages and of the order list. The profit fits the bid: 1.10000 is 0.00110 below the open
    // price, which on 0.1 lot of 100000 is -11.
    static Order buy() { return { 7, OrderType::Buy, 0.1, 1.1011, 0, 1.105, "2026.01.02 09:00:00", -11, "EURUSD" }; }
    static Order sellStop()
    {
        return { 1234, OrderType::SellStop, 1, 1.09, 1.095, 0, "2026.01.02 09:30:00", 0, "EURUSD" };
    }
    // Sold at 1.10000 and closed 0.00100 higher, which on 0.5 lot is the loss of 50.
    static ClosedOrder closedSell()
    {
        return { { 3, OrderType::Sell, 0.5, 1.1, 1.102, 0, "2026.01.02 08:00:00", -50, "EURUSD" }, 1.101,
            "2026.01.02 08:30:00" };
    }

    // Keeps only the requests of the outcome; a reply is dropped, so tests of the fetches call
    // handleMessage themselves.
    std::vector<TradeRequest> requests(std::string_view text) { return m_agent.handleMessage(text).requests; }
    // Returns the last line only and drops the earlier ones taken with it, so a test that checks
    // several outcomes has to call this after each. An empty string means that nothing was
    // written.
    std::string journal()
    {
        const auto lines = m_agent.takeJournal();
        return lines.empty() ? std::string() : lines.back();
    }

    TerminalAgent m_agent;
};

TEST_F(TerminalAgentTest, FetchesAreAnsweredOnTheirSlots)
{
    const auto info = m_agent.handleMessage("Fetch_MT4_Data,TradeInfo");
    ASSERT_TRUE(info.reply);
    EXPECT_EQ(info.reply->slot, 0);
    // The sixth figure is derived: 9990 / 110.01 * 100 = 9080.99. After it come the open profit,
    // -11.00 from the buy alone, and the closed one, -50.00. The three zeros before the time are
    // the chart lines, none of them drawn yet.
    EXPECT_EQ(info.reply->text,
        "1.10000,10000.00,9990.00,110.01,9879.99,9080.99,-11.00,-50.00,5,EURUSD,1.10000,"
        "1.10010,0.00000,0.00000,0.00000,2026.01.02 10:00:00");
    EXPECT_TRUE(protocol::decodeTradeInfo(info.reply->text));

    m_agent.setLine(protocol::Line::SL, { true, 1.0981 });
    const auto withLine = protocol::decodeTradeInfo(m_agent.handleMessage("Fetch_MT4_Data,TradeInfo").reply->text);
    ASSERT_TRUE(withLine);
    EXPECT_EQ(withLine->slLine, 1.0981);

    const auto list = m_agent.handleMessage("Fetch_MT4_Data,OrderList");
    ASSERT_TRUE(list.reply);
    EXPECT_EQ(list.reply->slot, 1);
    // Open rows give TP before SL. Their last three fields are the symbol, a current price (the
    // bid for the buy, the ask for the sell stop) and the total of the open profits, repeated on
    // each row. The line of dashes parts them from the closed trades, whose sixth field is the
    // close price.
    EXPECT_EQ(list.reply->text,
        "7,Buy,1.10110,1.10500,0.00000,2026.01.02 09:00:00,0.10,-11.00,EURUSD,1.10000,-11.00\n"
        "1234,SellStop,1.09000,0.00000,1.09500,2026.01.02 09:30:00,1.00,0.00,EURUSD,1.10010,-11.00\n---\n"
        "3,Sell,1.10000,0.00000,1.10200,1.10100,2026.01.02 08:00:00,2026.01.02 08:30:00,0.50,-50.00");
    EXPECT_TRUE(protocol::decodeOrderList(list.reply->text));
    EXPECT_TRUE(m_agent.takeJournal().empty()); // answers are not journalled
}

// A terminal reports an order's profit as OrderProfit() + OrderSwap() + OrderCommission():
// the order list, its total, the trade information and the group closes all go by that sum.
TEST_F(TerminalAgentTest, SwapAndCommissionArePartOfTheProfit)
{
    Order costly = buy(); // -11 of its own
    costly.swap = -2.25;
    costly.commission = -0.7;
    Order small = buy();
    small.ticket = 8;
    small.profit = 2;
    small.commission = -3; // in profit on the price, at a loss with its commission
    ClosedOrder closed = closedSell(); // -50 of its own
    closed.order.swap = 1.5;
    closed.order.commission = -3.5;
    m_agent.setOrders({ costly, small }, { closed });

    const auto list = protocol::decodeOrderList(m_agent.orderList());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->opened.size(), 2u);
    // -11 - 2.25 - 0.7 = -13.95 and 2 - 3 = -1.00, together -14.95. The closed sell gives -50 +
    // 1.5 - 3.5 = -52.00.
    EXPECT_EQ(list->opened[0].profit, "-13.95");
    EXPECT_EQ(list->opened[1].profit, "-1.00");
    EXPECT_EQ(list->opened[0].totalProfit, "-14.95");
    ASSERT_EQ(list->history.size(), 1u);
    EXPECT_EQ(list->history[0].profit, "-52.00");
    const auto info = protocol::decodeTradeInfo(m_agent.tradeInformation());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->unrealizedPL, "-14.95");
    EXPECT_EQ(info->realizedPL, "-52.00");
    // The small order is up 2 on the price but at -1 with its commission, so the group of profits
    // has nothing to close.
    EXPECT_TRUE(requests("Group_Order,none,none,AllProfit,none").empty());
}

TEST_F(TerminalAgentTest, EmptyOrderListsAndOddTextsStayWellFormed)
{
    // Commas part the fields of an answer, so one inside the symbol would shift those after it;
    // the agent writes an underscore instead. The empty time must come out as a dash, to leave no
    // field blank.
    Market market { "EUR,USD", 3, 145.2, 145.21, "" };
    m_agent.setMarket(market);
    Order odd = buy();
    odd.openTime = "";
    // A deleted pending order in the terminal's history is no closed trade.
    ClosedOrder deleted { sellStop(), 0, "2026.01.02 10:00:00" };
    m_agent.setOrders({ odd }, { deleted });
    const std::string list = m_agent.orderList();
    EXPECT_TRUE(list.ends_with("\n---\nnone"));
    EXPECT_TRUE(protocol::decodeOrderList(list)) << list;
    const auto info = protocol::decodeTradeInfo(m_agent.tradeInformation());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->symbol, "EUR_USD");
    EXPECT_EQ(info->terminalTime, "-");
    EXPECT_EQ(info->digits, 3);
    // The deleted sell stop adds neither a row nor a profit, so the history reads as none and its
    // sum as zero.
    EXPECT_EQ(info->realizedPL, "0.00");

    m_agent.setOrders({}, {});
    EXPECT_EQ(m_agent.orderList(), "none\n---\nnone");
    EXPECT_EQ(TerminalAgent::startStatus(), "MT4_Status,OnInit");
}

TEST_F(TerminalAgentTest, OrdersBecomeRequests)
{
    // An expected request lists kind, type, ticket, lots, price, SL and TP, while the messages
    // name TP before SL. A buy is priced at the ask 1.1001, a sell at the bid 1.1, and closing the
    // buy uses the bid with its full 0.1 lot. "007" is read as ticket 7. Modify_TP and Modify_SL
    // change one level and carry the order's other one along, so Modify_SL still asks for TP
    // 1.105.
    const struct
    {
        const char *text;
        TradeRequest expected;
    } cases[] = {
        { "OP_Buy,0.01,1.10500,1.09500", { Kind::Open, OrderType::Buy, 0, 0.01, 1.1001, 1.095, 1.105 } },
        { "OP_Sell,1.50,0.00000,0.00000", { Kind::Open, OrderType::Sell, 0, 1.5, 1.1, 0, 0 } },
        // The panel's digits may differ from the market's: levels are rounded to the market.
        { "OP_Sell,0.10,1.0950000,1.1050049", { Kind::Open, OrderType::Sell, 0, 0.1, 1.1, 1.105, 1.095 } },
        { "OP_BuyStop,1.11000,0.01,1.12000,1.10500", { Kind::Open, OrderType::BuyStop, 0, 0.01, 1.11, 1.105, 1.12 } },
        { "OP_BuyLimit,1.09000,0.01,0.00000,0.00000", { Kind::Open, OrderType::BuyLimit, 0, 0.01, 1.09, 0, 0 } },
        { "OP_SellLimit,1.11000,0.01,1.10000,0.00000", { Kind::Open, OrderType::SellLimit, 0, 0.01, 1.11, 0, 1.1 } },
        { "OP_SellStop,1.09000,0.01,0.00000,1.09500", { Kind::Open, OrderType::SellStop, 0, 0.01, 1.09, 1.095, 0 } },
        { "Close_Order,007", { Kind::Close, OrderType::Buy, 7, 0.1, 1.1 } },
        { "Close_Order,1234", { Kind::Delete, OrderType::SellStop, 1234 } },
        { "Modify_TP,007,1.11000", { Kind::Modify, OrderType::Buy, 7, 0, 1.1011, 0, 1.11 } },
        { "Modify_SL,007,1.09000", { Kind::Modify, OrderType::Buy, 7, 0, 1.1011, 1.09, 1.105 } },
        { "Modify_Both_TP_SL,1234,1.08000,1.09600", { Kind::Modify, OrderType::SellStop, 1234, 0, 1.09, 1.096, 1.08 } },
        { "Modify_Both_TP_SL,007,0.00000,0.00000", { Kind::Modify, OrderType::Buy, 7, 0, 1.1011, 0, 0 } },
    };
    for (const auto &c : cases) {
        const auto got = requests(c.text);
        // Has to stop the test on a mismatch, because got[0] below must not be read from an empty
        // vector. The journal line in the message tells why the agent refused.
        ASSERT_EQ(got.size(), 1u) << c.text << ": " << journal();
        EXPECT_EQ(got[0], c.expected) << c.text;
    }
}

TEST_F(TerminalAgentTest, RefusalsSayWhyAndAskNothing)
{
    // Levels are checked against the price at which the order would close: the bid for a buy, the
    // ask for a sell, and the open price for a pending order. Equality is refused, as with SL
    // 1.10000 at a bid of 1.10000. An unknown ticket is quoted as it was sent, zeros and letters
    // included. A Modify that would change nothing is refused too.
    const struct
    {
        const char *text;
        const char *reason;
    } cases[] = {
        { "OP_Buy,0.01,1.0950,1.09500", "not a command of the panel" },
        { "OP_Buy,0.01,1.09500,0.00000", "TP 1.09500 must be above 1.10000" },
        { "OP_Buy,0.01,0.00000,1.10000", "SL 1.10000 must be below 1.10000" },
        { "OP_Sell,0.01,1.10020,0.00000", "TP 1.10020 must be below 1.10010" },
        { "OP_Sell,0.00,0.00000,0.00000", "the lot size must be above 0" },
        { "OP_Buy,0.01,-1.00000,0.00000", "negative TP or SL" },
        { "OP_BuyStop,1.10000,0.01,0.00000,0.00000", "the open price 1.10000 of a BuyStop must be above 1.10010" },
        { "OP_SellStop,1.10000,0.01,0.00000,0.00000", "the open price 1.10000 of a SellStop must be below 1.10000" },
        { "OP_BuyLimit,1.09000,0.01,1.08000,0.00000", "TP 1.08000 must be above 1.09000" },
        { "Close_Order,008", "no open order 008" },
        { "Close_Order,A1", "no open order A1" },
        { "Modify_TP,007,1.10500", "the order already has TP 1.10500 and SL 0.00000" },
        { "Modify_SL,007,1.10500", "SL 1.10500 must be below 1.10000" },
        { "Speed,31", "speed must be a whole number from 0 to 30" },
        { "Hello", "not a command of the panel" },
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(requests(c.text).empty()) << c.text;
        EXPECT_EQ(journal(), std::string("refused \"") + c.text + "\": " + c.reason);
    }
    // Bid and ask of 0 stand for a market that has not quoted yet, so a market order has no price
    // to go by.
    m_agent.setMarket({ "EURUSD", 5, 0, 0, "" });
    EXPECT_TRUE(requests("OP_Buy,0.01,0.00000,0.00000").empty());
    EXPECT_EQ(journal(), "refused \"OP_Buy,0.01,0.00000,0.00000\": no price yet");
    // The newline makes the message unknown, and the journal shows it as a question mark, which
    // keeps the refusal on one line.
    EXPECT_TRUE(requests("Close_Order,007\n").empty());
    EXPECT_EQ(journal(), "refused \"Close_Order,007?\": not a command of the panel");
}

TEST_F(TerminalAgentTest, GroupClosesPickTheirOrders)
{
    Order winner = buy();
    winner.ticket = 8;
    winner.profit = 5;
    Order sell = buy();
    sell.ticket = 9;
    sell.type = OrderType::Sell;
    sell.profit = -3;
    Order buyLimit = sellStop();
    buyLimit.ticket = 10;
    buyLimit.type = OrderType::BuyLimit;
    Order sellLimit = sellStop();
    sellLimit.ticket = 11;
    sellLimit.type = OrderType::SellLimit;
    // Tickets 7 and 8 are buys at -11 and +5, and 9 is a sell at -3. The other three are pending:
    // a sell stop, a buy limit and a sell limit.
    m_agent.setOrders({ buy(), winner, sell, sellStop(), buyLimit, sellLimit }, {});

    // Direction and result narrow each other: AllBuy with AllLoss picks 7 but neither the winning
    // buy 8 nor the losing sell 9. A pair left at none does not narrow, yet with both pairs at
    // none nothing is picked. The tickets come in the order of the agent's list, not of the words
    // in the message.
    const struct
    {
        const char *text;
        std::vector<std::int64_t> tickets;
    } cases[] = {
        { "Group_Order,none,none,none,none", {} },
        { "Group_Order,AllBuy,none,none,none", { 7, 8 } },
        { "Group_Order,none,AllSell,none,none", { 9 } },
        { "Group_Order,none,none,AllProfit,none", { 8 } },
        { "Group_Order,none,none,none,AllLoss", { 7, 9 } },
        { "Group_Order,AllBuy,none,none,AllLoss", { 7 } },
        { "Group_Order,AllBuy,AllSell,AllProfit,AllLoss", { 7, 8, 9 } },
        { "Group_Pending_Order,AllBS,none,none,none", {} },
        { "Group_Pending_Order,none,AllBL,none,none", { 10 } },
        { "Group_Pending_Order,none,none,AllSS,none", { 11 } }, // place 3: the sell limits
        { "Group_Pending_Order,none,none,none,AllSL", { 1234 } }, // place 4: the sell stops
        { "Group_Pending_Order,AllBS,AllBL,AllSS,AllSL", { 1234, 10, 11 } },
    };
    for (const auto &c : cases) {
        std::vector<std::int64_t> tickets;
        for (const TradeRequest &r : requests(c.text)) {
            // In this list the open trades have tickets below 10 and the pending orders 10 or
            // above, so the ticket tells which kind to expect: trades are closed, pending orders
            // deleted.
            EXPECT_EQ(r.kind, r.ticket < 10 ? Kind::Close : Kind::Delete) << c.text;
            tickets.push_back(r.ticket);
        }
        EXPECT_EQ(tickets, c.tickets) << c.text;
    }
}

TEST_F(TerminalAgentTest, LinesAreDrawnMovedAndRemoved)
{
    using protocol::Line;
    // Builds the whole expected request. The comparison covers the other fields as well, so they
    // have to stay at their defaults.
    const auto draw = [](Line line, double price) {
        TradeRequest r;
        r.kind = Kind::DrawLine;
        r.line = line;
        r.price = price;
        return r;
    };
    // Default places are measured from the bid 1.10000: TP 0.00200 above, SL 0.00200 below and PD
    // 0.00100 above.
    EXPECT_EQ(requests("SetTP_Line,Show"), std::vector { draw(Line::TP, 1.102) });
    EXPECT_EQ(requests("SetSL_Line,Show"), std::vector { draw(Line::SL, 1.098) });
    EXPECT_TRUE(requests("SetPD_Line,Hide").empty()); // not drawn: nothing to remove
    EXPECT_EQ(requests("SetPD_Line,Reset"), std::vector { draw(Line::PD, 1.101) });

    m_agent.setLine(Line::TP, { true, 1.2 }); // the host tells where the trader dragged it
    EXPECT_TRUE(requests("SetTP_Line,Show").empty()); // a drawn line stays where the trader put it
    EXPECT_EQ(requests("SetTP_Line,Reset"), std::vector { draw(Line::TP, 1.102) });
    TradeRequest remove;
    remove.kind = Kind::RemoveLine;
    remove.line = Line::TP;
    EXPECT_EQ(requests("SetTP_Line,Hide"), std::vector { remove });
}

// A batch of line commands in one poll: each is judged against the state the one before it
// left. The panel's first show sends Show then Hide for each line.
TEST_F(TerminalAgentTest, LineCommandsOfOneBatchApplyInOrder)
{
    struct Case
    {
        std::vector<const char *> batch;
        ChartLine before; // the TP line as the host last told it
        std::vector<Kind> kinds;
        ChartLine after; // as the agent reports it until the host tells it again
    };
    const ChartLine dragged { true, 1.2 };
    const ChartLine shown { true, 1.102 };
    // In the third case the line dragged to 1.2 is hidden and shown again, and it returns at the
    // default 1.102 because hiding forgets the drag. In the last, Show finds TP already drawn and
    // asks nothing, so the one DrawLine is for SL and the RemoveLine is for TP.
    const Case cases[] = {
        { { "SetTP_Line,Show", "SetTP_Line,Hide" }, {}, { Kind::DrawLine, Kind::RemoveLine }, {} },
        { { "SetTP_Line,Show", "SetTP_Line,Show" }, {}, { Kind::DrawLine }, shown },
        { { "SetTP_Line,Hide", "SetTP_Line,Show" }, dragged, { Kind::RemoveLine, Kind::DrawLine }, shown },
        { { "SetTP_Line,Hide", "SetTP_Line,Hide" }, dragged, { Kind::RemoveLine }, {} },
        { { "SetTP_Line,Show", "SetTP_Line,Hide", "SetTP_Line,Reset" }, {},
            { Kind::DrawLine, Kind::RemoveLine, Kind::DrawLine }, shown },
        { { "SetTP_Line,Show", "SetSL_Line,Show", "SetTP_Line,Hide" }, dragged, { Kind::DrawLine, Kind::RemoveLine },
            {} },
    };
    for (const Case &c : cases) {
        // One agent serves all the cases, so both lines are set anew each time; otherwise the TP
        // line left by the second case or the SL line drawn in the last would change what a later
        // case asks for.
        m_agent.setLine(protocol::Line::TP, c.before);
        m_agent.setLine(protocol::Line::SL, {});
        std::vector<Kind> kinds;
        // No setLine comes between the messages: the agent has to remember by itself what it has
        // just asked for.
        for (const char *text : c.batch) {
            for (const TradeRequest &r : requests(text))
                kinds.push_back(r.kind);
        }
        SCOPED_TRACE(c.batch.size());
        SCOPED_TRACE(c.batch.back());
        EXPECT_EQ(kinds, c.kinds);
        const auto info = protocol::decodeTradeInfo(m_agent.tradeInformation());
        ASSERT_TRUE(info);
        // A line that is not drawn is reported as 0.
        EXPECT_EQ(info->tpLine, c.after.drawn ? c.after.price : 0.0);
    }
}

TEST_F(TerminalAgentTest, SpeedSetsThePausePerTick)
{
    // The tester's pause per tick, to the millisecond, the fastest included.
    const std::pair<const char *, int> cases[]
        = { { "Speed,0", 1 }, { "Speed,5", 3 }, { "Speed,10", 6 }, { "ResetTradePanel,30", 250 }, { "Speed,25", 100 } };
    // The pauses are those of the shared speed curve rounded to the nearest millisecond: 2510 us
    // gives 3, 6300 us gives 6 and 99606 us gives 100. ResetTradePanel carries a speed as well and
    // sets it the same way.
    for (const auto &[text, pause] : cases) {
        EXPECT_TRUE(requests(text).empty());
        EXPECT_EQ(m_agent.pauseMilliseconds(), pause) << text;
    }
    EXPECT_EQ(journal(), "speed 25");
    // Speed needs no price.
    m_agent.setMarket({ "EURUSD", 5, 0, 0, "" });
    requests("Speed,10");
    EXPECT_EQ(m_agent.speed(), 10);
}

TEST_F(TerminalAgentTest, OutcomesAreJournalled)
{
    // at(0) throws if the order was refused, which fails the test here instead of reading past an
    // empty vector.
    const TradeRequest open = requests("OP_Buy,0.01,1.10500,1.09500").at(0);
    m_agent.requestDone(open, true, 0, 42);
    EXPECT_EQ(journal(), "order #42 Buy 0.01 EURUSD at 1.10010 tp 1.10500 sl 1.09500");
    // The same request reported as failed, now with an error code in place of a ticket. A code the
    // agent has words for is explained; 99999 below is given as the bare number.
    m_agent.requestDone(open, false, 134);
    EXPECT_EQ(journal(), "failed: Buy 0.01 EURUSD at 1.10010 tp 1.10500 sl 1.09500 (error 134: not enough money)");
    const TradeRequest close = requests("Close_Order,007").at(0);
    m_agent.requestDone(close, false, 99999);
    EXPECT_EQ(journal(), "failed: close of order #7 at 1.10000 (error 99999)");
}

} // namespace

namespace {

// A trade command that waited longer than the limit is refused: carried out now it would
// trade at a price the trader never saw. Commands that only set the panel's state are applied
// however late they come, and so are fetches.
TEST_F(TerminalAgentTest, TradeCommandsThatWaitedTooLongAreRefused)
{
    using namespace std::chrono_literals;
    struct Case
    {
        const char *text;
        std::chrono::milliseconds waited;
        bool carriedOut;
    };
    // The limit itself still passes: 5000 ms is carried out and 5001 ms is not. Pending orders,
    // closes, changes and both group commands fall under it, while drawing a line does not.
    const Case cases[] = {
        { "OP_Buy,0.10,0.00000,0.00000", 4900ms, true },
        { "OP_Buy,0.10,0.00000,0.00000", 5000ms, true },
        { "OP_Buy,0.10,0.00000,0.00000", 5001ms, false },
        { "OP_BuyLimit,1.09000,0.50,0.00000,0.00000", 12s, false },
        { "Close_Order,007", 6s, false },
        { "Modify_Both_TP_SL,007,1.11000,1.09000", 6s, false },
        { "Group_Order,AllBuy,none,none,none", 6s, false },
        { "Group_Pending_Order,none,AllBL,none,none", 6s, false },
        { "SetTP_Line,Show", 60s, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.waited.count()) + " ms");
        const auto outcome = m_agent.handleMessage(c.text, c.waited);
        EXPECT_EQ(!outcome.requests.empty(), c.carriedOut);
        const std::string line = journal();
        // The journal has to be checked besides the requests: the fixture holds no buy limit, so
        // the AllBL case would ask for nothing even in time, and only the reason shows that the
        // wait was the cause.
        if (!c.carriedOut) {
            EXPECT_NE(line.find("refused \"" + std::string(c.text) + "\": it waited "), std::string::npos) << line;
        }
    }
    EXPECT_EQ(journal(), "");
    EXPECT_EQ(m_agent.handleMessage("Speed,3", 60s).requests.size(), 0u);
    EXPECT_EQ(journal(), "speed 3");
    EXPECT_TRUE(m_agent.handleMessage("Fetch_MT4_Data,TradeInfo", 60s).reply);
    m_agent.handleMessage("OP_Sell,0.10,0.00000,0.00000", 12345ms);
    // The wait is given to a tenth of a second: 12345 ms becomes 12.3 s.
    EXPECT_EQ(journal(),
        "refused \"OP_Sell,0.10,0.00000,0.00000\": it waited 12.3 s, longer than 5 s (was the strategy tester "
        "paused?); not carried out at a later price");
}

} // namespace

namespace {

// Closed orders told one at a time, each once, answer with the same bytes as the whole lists
// at once; a ticket told again is left out; a change of digits writes the history again.
TEST(TerminalAgentHistory, ClosedOrdersToldOnceAnswerAsTheWholeHistory)
{
    const Market market { "EURUSD", 5, 1.1, 1.1001, "2026.01.02 10:00:00" };
    std::vector<ClosedOrder> history;
    // Odd tickets are buys and even ones sells. The profits run from -1.75 to 3.25 in steps of
    // 1.25 and add up to 3.75, so a trade lost or counted twice would show in the closed profit.
    for (int i = 1; i <= 5; ++i)
        history.push_back({ { i, i % 2 ? OrderType::Buy : OrderType::Sell, 0.1 * i, 1.1 + i * 0.0001, 0, 0,
                                "2026.01.02 09:00:00", 1.25 * i - 3, "EURUSD" },
            1.1002, "2026.01.02 09:30:00" });
    // A buy limit that was deleted, not filled. Both agents have to leave it out of the closed
    // trades.
    history.push_back({ { 9, OrderType::BuyLimit, 1, 1.09, 0, 0, "2026.01.02 09:00:00", 0, "EURUSD" }, 0, "-" });
    TerminalAgent whole;
    whole.setMarket(market);
    whole.setOrders({}, history);

    TerminalAgent kept;
    kept.setMarket(market);
    // The list is asked for after three orders, so the other three reach an agent that has already
    // written part of its history.
    for (std::size_t i = 0; i < history.size(); ++i) {
        kept.addClosedOrder(history[i]);
        if (i == 2)
            kept.orderList(); // answered in between: the rest are appended
    }
    // Ticket 2 again. Counted twice, it would add a row and take the closed profit from 3.75 to
    // 3.25.
    kept.addClosedOrder(history[1]); // told again
    EXPECT_EQ(kept.orderList(), whole.orderList());
    EXPECT_EQ(kept.tradeInformation(), whole.tradeInformation());
    const auto list = protocol::decodeOrderList(kept.orderList());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->history.size(), 5u) << "the deleted pending order is no trade";

    // From 5 digits to 3, so rows already written with the old digits no longer fit.
    kept.setMarket({ "USDJPY", 3, 150.1, 150.12, "2026.01.02 10:00:00" });
    whole.setMarket({ "USDJPY", 3, 150.1, 150.12, "2026.01.02 10:00:00" });
    EXPECT_EQ(kept.orderList(), whole.orderList());
    // The two agents would also agree if both had kept the old digits. A price such as 1.10020
    // written as 1.100 shows that the history was really written again.
    EXPECT_NE(kept.orderList().find("1.100,"), std::string::npos);
}

} // namespace
