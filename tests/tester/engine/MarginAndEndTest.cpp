// SPDX-License-Identifier: MIT
// The broker's margin rules (margin call, stop-out), the end of the test, the notices the
// trader sees and the prompt trade information after a line command.
#include "EngineFixture.h"
#include "engine/PlainWords.h"
#include "engine/ReportText.h"
#include "engine/options/TesterOptions.h"

#include <algorithm>
#include <vector>

using namespace korvel::tester;

namespace {

// 1,000 on the account, so 0.75 lots (825.08 of margin at 1:100) is near the limit.
struct SmallAccount : public ::testing::Test
{
    // The opening quote is sent as a gap, so there is no earlier price to move from, and a test
    // can trade straight away.
    SmallAccount()
        : engine(SymbolSpec { "EURUSD", 5, 10, 100000 }, AccountSettings { 1000, 100 })
    {
        tick(1.10000, true);
    }

    void tick(double bid, bool gap = false) { engine.onTick(Tick { time += 15, bid, gap }); }
    bool send(const std::string &message) { return AgentHost::handleMessage(engine, message).accepted; }
    // Taking the journal empties it, so lines that do not match are dropped too, and a second call
    // sees only what was written since the first. Tests rely on this to count events per step, but
    // cannot search the same lines for two texts.
    std::vector<std::string> journalWith(const std::string &text)
    {
        std::vector<std::string> lines;
        for (std::string &line : engine.takeJournal())
            if (line.find(text) != std::string::npos)
                lines.push_back(std::move(line));
        return lines;
    }

    std::int64_t time = 1705305600;
    TesterEngine engine;
};

TEST_F(SmallAccount, FallingMarketStopsOutAtTheLevelNotBelowZero)
{
    ASSERT_TRUE(send("OP_Buy,0.75,0,0"));
    // Read while the buy is open, since the margin is released when the position closes and the
    // balance is compared with it afterwards.
    const double margin = engine.margin();
    // A bar falls from 1.1000 to 1.0800 in one move: the price passes the stop-out level on
    // the way, and the position is closed there, not at the bottom.
    tick(1.08000);
    ASSERT_TRUE(engine.openOrders().empty());
    ASSERT_EQ(engine.history().size(), 1u);
    const ClosedOrder &closed = engine.history()[0];
    EXPECT_EQ(closed.reason, "stop out");
    EXPECT_GT(closed.closePrice, 1.08000);
    // Equity at the close is half the margin, to within a point of price (0.75 a point).
    EXPECT_NEAR(engine.balance(), margin * 0.5, 0.76);
    EXPECT_GT(engine.balance(), 0);
    EXPECT_EQ(journalWith("stop out").size(), 2u) << "the stop-out and its close are journalled";
    EXPECT_FALSE(engine.report().negativeBalanceThroughGap);
}

TEST_F(SmallAccount, StopOutClosesTheMostLosingFirstAndStopsWhenTheLevelRecovers)
{
    // A sell that gains as the price falls, a small buy and a big buy that both lose.
    ASSERT_TRUE(send("OP_Sell,0.10,0,0"));
    ASSERT_TRUE(send("OP_Buy,0.10,0,0"));
    ASSERT_TRUE(send("OP_Buy,0.50,0,0"));
    engine.takeJournal();
    tick(1.07000);
    std::vector<std::int64_t> closedIds;
    for (const ClosedOrder &c : engine.history()) {
        EXPECT_EQ(c.reason, "stop out");
        closedIds.push_back(c.order.id);
    }
    // Guards front() below, which must not be called on an empty vector.
    ASSERT_FALSE(closedIds.empty());
    EXPECT_EQ(closedIds.front(), 3) << "the most losing position goes first";
    EXPECT_EQ(std::count(closedIds.begin(), closedIds.end(), 1), 0) << "the winning sell is kept";
    EXPECT_GT(engine.marginLevel(), 50.0);
    EXPECT_GT(engine.balance(), 0);
}

// A gap has no prices in between, so the stop-out fills at the new quote and not at its own level.
// The loss is (1.10010 - 1.05000) * 75,000 = 3,757.50 on an account of 1,000, which leaves
// -2,757.50.
TEST_F(SmallAccount, ThroughAGapTheBalanceCanGoBelowZeroAndTheReportSaysSo)
{
    ASSERT_TRUE(send("OP_Buy,0.75,0,0"));
    tick(1.05000, true); // the next bar opens far below
    ASSERT_EQ(engine.history().size(), 1u);
    EXPECT_DOUBLE_EQ(engine.history()[0].closePrice, 1.05000);
    EXPECT_LT(engine.balance(), 0);
    const TradeReport report = engine.report();
    EXPECT_TRUE(report.negativeBalanceThroughGap);
    EXPECT_LT(report.lowestBalance, 0);
    EXPECT_NE(formatReport(report).find("below zero through a price gap"), std::string::npos) << formatReport(report);
}

TEST_F(SmallAccount, MarginCallIsJournalledOnceUntilTheLevelRecovers)
{
    ASSERT_TRUE(send("OP_Buy,0.75,0,0"));
    // Clears what opening the buy wrote, so the counts below come from the ticks alone.
    engine.takeJournal();
    engine.takeNotices();
    tick(1.09800); // equity about 842: level about 102 %
    EXPECT_TRUE(journalWith("margin call").empty());
    tick(1.09700); // about 92 %
    // A second tick below 100 % must add neither a journal line nor a notice.
    tick(1.09650);
    EXPECT_EQ(journalWith("margin call").size(), 1u);
    const auto notices = engine.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, Notice::Warning);
    EXPECT_EQ(notices[0].text.rfind("Margin call: margin level ", 0), 0u) << notices[0].text;
    // Going back above 100 % arms the warning again; without this tick the next fall would stay
    // silent.
    tick(1.10100); // back above 100 %
    tick(1.09650);
    EXPECT_EQ(journalWith("margin call").size(), 1u) << "warned again after recovering";
}

// What a trader is told as a buy of 0.75 lots (margin call at bid 1.09777, stop-out reached
// at 1.09226) falls: each tick's journal events in order ("|" between ticks), where the buy
// was closed, and the stop-out's notice with its fill and the tick's quote.
TEST_F(SmallAccount, MarginCallAndStopOutAreBothToldWhenOneMoveCrossesBoth)
{
    struct Move
    {
        double bid;
        bool gap;
    };
    struct Case
    {
        const char *name;
        const char *order;
        std::vector<Move> moves;
        const char *events;
        double closedAt; // 0: still open
        const char *stopOutNotice; // the start of it; empty: none
    };
    // At 1.09226 the buy has lost 0.00784 * 75,000 = 588.00, so equity is 412.00 against 825.08 of
    // margin, or 49.93 %. Through the gap to 1.08000 the loss is 1,507.50 and the level -507.50 /
    // 825.08 = -61.51 %. The last case's stop loss lies between the margin call and the stop-out,
    // so the buy closes there and no stop-out follows.
    const Case cases[] = {
        { "margin call only", "OP_Buy,0.75,0,0", { { 1.09500, false } }, "margin call", 0, "" },
        { "both in one move", "OP_Buy,0.75,0,0", { { 1.08000, false } }, "margin call, stop out, closed", 1.09226,
            "Stop out at margin level 49.93 %: #1 closed at 1.09226, quote 1.08000 (1 position, the most losing "
            "first, -588.00)" },
        { "both through a gap", "OP_Buy,0.75,0,0", { { 1.08000, true } }, "margin call, stop out, closed", 1.08000,
            "Stop out at margin level -61.51 %: #1 closed at 1.08000, quote 1.08000" },
        { "stop-out after a prior margin call", "OP_Buy,0.75,0,0", { { 1.09500, false }, { 1.08000, false } },
            "margin call | stop out, closed", 1.09226, "Stop out at margin level 49.93 %: #1 closed at 1.09226" },
        { "margin call on the way to its stop loss", "OP_Buy,0.75,0,1.09600", { { 1.09000, false } },
            "margin call, closed", 1.09600, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own account, so balance, ids and the armed margin call start afresh;
        // from the fixture only the clock is used.
        TesterEngine account(SymbolSpec { "EURUSD", 5, 10, 100000 }, AccountSettings { 1000, 100 });
        account.onTick(Tick { time, 1.10000, true });
        ASSERT_TRUE(AgentHost::handleMessage(account, c.order).accepted);
        // Only the journal is cleared after the order. The notices are kept, so the exact count
        // below also shows that opening the buy raised none.
        account.takeJournal();
        std::string events;
        std::vector<Notice> notices;
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            account.onTick(Tick { time + 15 * std::int64_t(i + 1), c.moves[i].bid, c.moves[i].gap });
            std::string tick;
            // Events are listed in the order of the journal lines. "margin call" and "stop out"
            // must be followed by a colon, because the line for a stopped-out close also carries
            // the words "stop out" as its reason and would otherwise count twice; "closed", the
            // one starting with c, needs no colon.
            for (const std::string &line : account.takeJournal())
                for (const char *event : { "margin call", "stop out", "closed" })
                    if (line.find(std::string(event) + (event[0] == 'c' ? "" : ":")) != std::string::npos)
                        tick += (tick.empty() ? "" : ", ") + std::string(event);
            events += (i == 0 ? "" : " | ") + tick;
            for (Notice &notice : account.takeNotices())
                notices.push_back(std::move(notice));
        }
        EXPECT_EQ(events, c.events);
        if (c.closedAt == 0) {
            EXPECT_EQ(account.openOrders().size(), 1u);
        } else {
            ASSERT_EQ(account.history().size(), 1u);
            EXPECT_DOUBLE_EQ(account.history()[0].closePrice, c.closedAt);
        }
        // front() and back() need at least one notice, and each case crosses the margin call
        // level, so the first is the margin call.
        ASSERT_FALSE(notices.empty());
        EXPECT_EQ(notices.front().text.rfind("Margin call: margin level ", 0), 0u) << notices.front().text;
        // An empty text means that no stop-out is expected. The rfind calls with position 0 test
        // only how the notice starts, so a case may leave out the tail.
        const bool stoppedOut = *c.stopOutNotice != 0;
        ASSERT_EQ(notices.size(), stoppedOut ? 2u : 1u);
        if (stoppedOut) {
            EXPECT_EQ(notices.back().text.rfind(c.stopOutNotice, 0), 0u) << notices.back().text;
        }
    }
}

// All four buys open at the same price, so their losses follow their lots and they close in the
// order 1 to 4. Closing one turns its floating loss into a realised one, which leaves equity below
// zero, so the stop-out goes on until none is left. Notice 0 is the margin call, notice 1 the
// stop-out.
TEST_F(SmallAccount, StopOutNoticeNamesTheFillsAndCountsTheRest)
{
    // Four buys, all lost through a gap: the notice names three fills and counts the rest.
    for (const char *lots : { "0.30", "0.20", "0.15", "0.10" })
        ASSERT_TRUE(send(std::string("OP_Buy,") + lots + ",0,0"));
    engine.takeNotices();
    tick(1.05000, true);
    const auto notices = engine.takeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1].text.find(": #1 closed at 1.05000, quote 1.05000; #2 closed at 1.05000, quote 1.05000; "
                                   "#3 closed at 1.05000, quote 1.05000; 1 more (4 positions"),
        std::string::npos)
        << notices[1].text;
}

TEST_F(SmallAccount, NoNewMarginCallRightAfterAStopOutThatLeavesTheLevelLow)
{
    ASSERT_TRUE(send("OP_Buy,0.40,0,0"));
    ASSERT_TRUE(send("OP_Buy,0.35,0,0"));
    tick(1.09000, true); // 29 %: #1 is closed, which leaves #2 at about 63 %
    ASSERT_EQ(engine.openOrders().size(), 1u);
    ASSERT_LT(engine.marginLevel(), 100.0);
    // Drops the lines of the gap tick, which include its own margin call, so the next check sees
    // only the small further fall.
    engine.takeJournal();
    tick(1.08990);
    EXPECT_TRUE(journalWith("margin call").empty()) << "the trader was told at the stop-out";
    // Brings the level to nearly 200 % and so arms the warning again; the return to 1.09000 then
    // gives 63 % once more.
    tick(1.10500);
    tick(1.09000);
    EXPECT_EQ(journalWith("margin call").size(), 1u) << "warned again once the level had recovered";
}

TEST_F(SmallAccount, StopOutCanBeSwitchedOff)
{
    TesterEngine loose(SymbolSpec { "EURUSD", 5, 10, 100000 }, AccountSettings { 1000, 100, 100, 0 });
    loose.onTick(Tick { time, 1.10000, true });
    ASSERT_TRUE(AgentHost::handleMessage(loose, "OP_Buy,0.75,0,0").accepted);
    loose.onTick(Tick { time + 15, 1.08000, false });
    EXPECT_EQ(loose.openOrders().size(), 1u);
    EXPECT_LT(loose.equity(), 0);
}

TEST_F(SmallAccount, LevelsOnTheWayAreMetInOrderBeforeTheStopOut)
{
    // The stop loss lies above the stop-out price: the fall meets it first.
    ASSERT_TRUE(send("OP_Buy,0.75,0,1.09500"));
    // Not a gap, so the prices in between count: the stop loss at 1.09500 comes before 1.09226,
    // and the fill is at that level and not at 1.08000. With the position gone there is nothing
    // left to stop out.
    tick(1.08000);
    ASSERT_EQ(engine.history().size(), 1u);
    EXPECT_EQ(engine.history()[0].reason, "stop loss");
    EXPECT_DOUBLE_EQ(engine.history()[0].closePrice, 1.09500);
}

using Engine = EngineFixture;

TEST_F(Engine, EndOfTestClosesPositionsAtTheLastPriceAndDeletesPendings)
{
    ASSERT_TRUE(send("OP_Buy,0.10,0,0"));
    ASSERT_TRUE(send("OP_Sell,0.20,0,0"));
    ASSERT_TRUE(send("OP_BuyStop,1.20000,0.10,0,0"));
    tick(1.10200);
    // Taken before the test ends, as nothing floats afterwards. The buy is up 19.00 and the sell,
    // valued at the ask of 1.10210, is down 42.00, which makes -23.00.
    const double floating = engine.unrealizedProfit();
    engine.takeJournal();
    engine.endTest();
    EXPECT_TRUE(engine.openOrders().empty());
    ASSERT_EQ(engine.history().size(), 2u);
    for (const ClosedOrder &c : engine.history())
        EXPECT_EQ(c.reason, "end of test");
    // The buy closes at the bid and the sell at the ask; comparing the sum leaves open which of
    // the two is closed first.
    EXPECT_DOUBLE_EQ(engine.history()[0].closePrice + engine.history()[1].closePrice, 1.10200 + 1.10210);
    const TradeReport report = engine.report();
    // The pending order was never filled, so it is deleted without counting as a trade, although
    // it gets its own "(end of test)" journal line, the third below.
    EXPECT_EQ(report.trades, 2);
    EXPECT_NEAR(report.netProfit, floating, 0.011) << "the report holds the floating profit of the end";
    EXPECT_EQ(report.openOrders, 0);
    const auto journal = engine.takeJournal();
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                  [](const std::string &l) { return l.find("(end of test)") != std::string::npos; }),
        3);
    const auto notices = engine.takeNotices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().kind, Notice::EndOfData);
    EXPECT_NE(notices.back().text.find("2 positions closed at the last price"), std::string::npos)
        << notices.back().text;
    EXPECT_NE(notices.back().text.find("1 pending order deleted"), std::string::npos);
    EXPECT_FALSE(send("OP_Buy,0.10,0,0")) << "the market is closed";
}

// The journal is matched in part, as its lines hold more than the command, while the notice must
// match to the letter. The margin needed is 100 * 100,000 * 1.10010 / 100 = 110,010.00. A buy
// closes at the bid, so its stop loss is checked against 1.10000 and not against the ask.
TEST_F(Engine, RefusalsBecomePlainWordsWhileTheJournalKeepsTheCommand)
{
    // A command the agent refuses is quoted; a trade the terminal fails is named as the
    // agent asked for it, with the terminal's error.
    struct Case
    {
        const char *command;
        const char *journal;
        const char *notice;
    };
    const Case cases[] = {
        { "OP_Buy,100.00,0,0",
            "failed: Buy 100.00 EURUSD at 1.10010 tp 0.00000 sl 0.00000 (error 134: not enough money)",
            "Not enough free margin for 100.00 lots: needs 110,010.00, free 10,000.00" },
        { "OP_Buy,0.10,0,1.10005", "refused \"OP_Buy,0.10,0,1.10005\"",
            "Buy refused: SL 1.10005 must be below 1.10000" },
        { "Modify_TP,99,1.2", "refused \"Modify_TP,99,1.2\"", "TP change refused: no open order 99" },
        { "Bogus,1", "refused \"Bogus,1\"", "Command refused: unknown command" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_FALSE(send(c.command));
        // Emptied in each pass, so exactly one line and one notice must come from each command.
        const auto journal = engine.takeJournal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_NE(journal[0].find(c.journal), std::string::npos) << journal[0];
        const auto notices = engine.takeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, Notice::Refusal);
        EXPECT_EQ(notices[0].text, c.notice);
    }
}

// Rounding to cents comes before grouping, so 999.999 carries over into a new group of thousands.
// The minus sign stays outside the groups.
TEST(PlainWords, MoneyIsGroupedByThousands)
{
    EXPECT_EQ(PlainWords::money(108000), "108,000.00");
    EXPECT_EQ(PlainWords::money(9870.123), "9,870.12");
    EXPECT_EQ(PlainWords::money(-1234567.5), "-1,234,567.50");
    EXPECT_EQ(PlainWords::money(999.999), "1,000.00");
    EXPECT_EQ(PlainWords::money(0), "0.00");
}

// Asking whether trade information is due also clears the request, hence the second call after
// each command. The fixture's opening tick must not raise it, nor may opening an order.
TEST_F(Engine, LineCommandsAndMovesAskForTradeInformationAtOnce)
{
    EXPECT_FALSE(engine.takeTradeInfoDue());
    for (const char *command : { "SetSL_Line,Show", "SetSL_Line,Reset", "SetSL_Line,Hide" }) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(send(command));
        EXPECT_TRUE(engine.takeTradeInfoDue());
        EXPECT_FALSE(engine.takeTradeInfoDue()) << "once per change";
    }
    // Moving a line through the engine, without an agent message, raises the same request.
    EXPECT_TRUE(engine.moveLine(LineKind::TakeProfit, 1.11, true));
    EXPECT_TRUE(engine.takeTradeInfoDue());
    EXPECT_FALSE(send("SetSL_Line,Sideways"));
    EXPECT_FALSE(engine.takeTradeInfoDue()) << "a refused line command changes nothing";
    ASSERT_TRUE(send("OP_Buy,0.10,0,0"));
    EXPECT_FALSE(engine.takeTradeInfoDue());
}

} // namespace
