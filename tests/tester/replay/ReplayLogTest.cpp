// SPDX-License-Identifier: MIT
// Replaying the command log: a replay reaches the same orders, balance, journal and
// statistics as the live run, and a rewind the same state as a run that stopped there.
#include "data/TextFormat.h"
#include "loop/LinkLoop.h"
#include "replay/ReplaySession.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace korvel::tester;

namespace {

// Every call builds the bars anew from the same arguments. Tests that call it twice and compare
// two sessions rely on getting the same bars each time.
std::shared_ptr<const std::vector<Bar>> dayOfBars()
{
    return std::make_shared<const std::vector<Bar>>(
        generateBars(7, 1440, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
}

// What a replay must reproduce.
struct State
{
    std::vector<Order> orders;
    std::vector<ClosedOrder> history;
    double balance = 0;
    double equity = 0;
    // The texts the host builds from the engine, kept beside the raw values so that a difference
    // in what the panel would be told also shows.
    std::string tradeInfo;
    std::string orderList;
    TradeReport report;

    // Takes copies of the orders and the history, so a State keeps its values when the session is
    // stepped or replayed afterwards.
    explicit State(const ReplaySession &session)
        : orders(session.engine().openOrders())
        , history(session.engine().history())
        , balance(session.engine().balance())
        , equity(session.engine().equity())
        , tradeInfo(AgentHost::tradeInformation(session.engine()))
        , orderList(AgentHost::orderList(session.engine()))
        , report(session.engine().report())
    { }
};

// Compares doubles with no tolerance: a replay repeats the same calculations on the same ticks, so
// even the last digit has to match. Reasons for closing and the lowest balance are not compared
// here; a test that cares about them checks them itself.
void expectSame(const State &a, const State &b)
{
    EXPECT_EQ(a.orders, b.orders);
    // Fatal only for this helper. The loop below must not index past the shorter history, but the
    // calling test goes on after the return.
    ASSERT_EQ(a.history.size(), b.history.size());
    for (std::size_t i = 0; i < a.history.size(); ++i) {
        EXPECT_EQ(a.history[i].order, b.history[i].order);
        EXPECT_EQ(a.history[i].closeTime, b.history[i].closeTime);
        EXPECT_EQ(a.history[i].profit, b.history[i].profit);
    }
    EXPECT_EQ(a.balance, b.balance);
    EXPECT_EQ(a.equity, b.equity);
    EXPECT_EQ(a.tradeInfo, b.tradeInfo);
    EXPECT_EQ(a.orderList, b.orderList);
    EXPECT_EQ(a.report.trades, b.report.trades);
    EXPECT_EQ(a.report.maxDrawdown, b.report.maxDrawdown);
    EXPECT_EQ(a.report.longestLossStreak, b.report.longestLossStreak);
}

// A trader's afternoon: orders, a modify, a pending order, line moves, a refusal, closes.
// Each step is played `gap` ticks after the previous one; the journal is collected.
struct Script
{
    // The lines in the order they were taken, to be compared with the list that a replay returns.
    std::vector<std::string> journal;

    // Plays ten gaps in all, 370 ticks with the default, so a new session ends at tick 371. The
    // commands fall at ticks 38, 75, 112, 297 and 334, and the tests choose their rewind points
    // between these.
    void run(ReplaySession &session, std::size_t gap = 37)
    {
        // Called after the waits and messages so that the lines gather in one list in the order
        // they arose.
        const auto take = [&] {
            for (std::string &line : session.engine().takeJournal())
                journal.push_back(std::move(line));
        };
        const auto wait = [&](std::size_t ticks) {
            for (std::size_t i = 0; i < ticks; ++i)
                session.stepTick();
            take();
        };
        const auto send = [&](const std::string &message) {
            session.handleMessage(message);
            take();
        };
        wait(gap);
        send("OP_Buy,0.10,0,0");
        // A fetch only reads, so it is not logged. It is in the script to show that it leaves no
        // trace in a replay.
        session.handleMessage("Fetch_MT4_Data,TradeInfo");
        wait(gap);
        // Ticket 1 is the buy above, the first order of the session. The price is taken from the
        // current bid, so the message depends on the bars and the gap.
        send("Modify_SL,1," + TextFormat::fixed(session.engine().bid() - 0.0020, 5));
        send("SetTP_Line,Show");
        // The third argument marks a step of a drag that is still going on, which is not logged.
        // The next call, without it, is where the line is let go, and it is logged.
        session.moveLine(LineKind::TakeProfit, session.engine().bid() + 0.00123, true);
        session.moveLine(LineKind::TakeProfit, session.engine().bid() + 0.00151);
        take();
        wait(gap);
        send("OP_SellLimit," + TextFormat::fixed(session.engine().bid() + 0.0005, 5) + ",0.20,0,0");
        send("OP_Sell,500,0,0"); // refused: lots
        send("Speed,0");
        wait(gap * 5);
        send("OP_Sell,0.05," + TextFormat::fixed(session.engine().bid() - 0.0010, 5) + ",0");
        wait(gap);
        send("Group_Order,AllBuy,none,none,none");
        wait(gap);
    }
};

TEST(ReplayLog, FetchesAndDragStepsAreNotLoggedButEveryCommandIs)
{
    ReplaySession session(dayOfBars(), SymbolSpec {}, AccountSettings {});
    Script().run(session);
    std::vector<std::string> texts;
    for (const LoggedCommand &command : session.log().commands())
        texts.push_back(command.text);
    // The script gives nine: buy, stop change, TP line shown, TP line moved, sell limit, refused
    // sell, speed, second sell and group close. Fatal, since the entries are read by index below.
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0], "OP_Buy,0.10,0,0");
    EXPECT_EQ(session.log().commands()[0].tick, 38u) << "after the first tick and 37 more";
    EXPECT_EQ(session.log().commands()[3].source, LoggedCommand::Source::Line);
    EXPECT_EQ(texts[3].substr(0, 3), "TP,");
    EXPECT_EQ(texts[5], "OP_Sell,500,0,0") << "a refused command is logged for its journal line";
}

TEST(ReplayLog, ReplayingTheWholeLogReachesTheSameStateAndJournal)
{
    const auto bars = dayOfBars();
    ReplaySession live(bars, SymbolSpec {}, AccountSettings {});
    Script script;
    script.run(live);
    // Without a closed trade the comparison of the histories would pass on two empty lists.
    ASSERT_FALSE(live.engine().history().empty()) << "the script should close a trade";

    // A new session on the same bars has only the log to go by, so whatever it ends up with must
    // come from there.
    ReplaySession again(bars, SymbolSpec {}, AccountSettings {});
    const std::vector<std::string> journal = again.replay(live.log(), live.tickIndex(), true);
    EXPECT_EQ(again.tickIndex(), live.tickIndex());
    expectSame(State(again), State(live));
    EXPECT_EQ(journal, script.journal);
    EXPECT_EQ(again.curve().size(), live.curve().size());
    // Replaying also rebuilds the log, so the new session can be saved, replayed or rewound in its
    // turn.
    EXPECT_EQ(again.log().commands(), live.log().commands());
    EXPECT_EQ(again.engine().line(LineKind::TakeProfit).price, live.engine().line(LineKind::TakeProfit).price);
}

TEST(ReplayLog, RewindReachesTheStateOfARunThatStoppedThere)
{
    // Rewinding a run to the close of a bar equals a run with the same trader that stopped
    // there: for a point before any command, between commands and at the end.
    const auto bars = dayOfBars();
    // With four ticks a bar these stop at ticks 24, 164 and 244: before the first command at 38,
    // between the commands at 112 and 297, and again between those two but later.
    for (const std::size_t bar : { 5u, 40u, 60u }) {
        ReplaySession live(bars, SymbolSpec {}, AccountSettings {});
        Script().run(live);
        const std::size_t tick = live.tickAfterBar(bar);
        // Makes sure the target really lies behind the end of the script; otherwise nothing would
        // be taken back.
        ASSERT_LT(tick, live.tickIndex());
        // The session replays its own log over itself and is left with only the commands given
        // before the target tick.
        live.replay(live.log(), tick, false);
        EXPECT_EQ(live.tickIndex(), tick);
        for (const LoggedCommand &command : live.log().commands())
            EXPECT_LT(command.tick, tick) << "later commands are dropped";

        // Uses the log as already cut by the rewind, so this session stands for a trader who sent
        // only those commands and then stopped.
        ReplaySession stopped(bars, SymbolSpec {}, AccountSettings {});
        stopped.replay(live.log(), tick, true);
        expectSame(State(live), State(stopped));
        // Bars count from 0, so closing bar 40 means that 41 bars are replayed.
        EXPECT_EQ(live.point().replayed, bar + 1);
        EXPECT_FALSE(live.point().forming);
    }
}

TEST(ReplayLog, RewindByTimeKeepsTheSpeedAndPausesWhileRestartClearsTheTrades)
{
    ReplaySession session(dayOfBars(), SymbolSpec {}, AccountSettings {});
    std::vector<std::string> printed;
    LinkLoop loop(session, false, [&](const std::string &line) { printed.push_back(line); });
    Script().run(session);
    ASSERT_EQ(session.engine().speed(), 0);

    // Refused: a bar not closed yet, a time before the data.
    const std::int64_t start = session.bars().front().time;
    // The script ends at tick 371, within the 01:32 bar, so 20:00 is in the data but still ahead.
    EXPECT_FALSE(loop.rewindToTime(start + 3600 * 20).error.empty());
    EXPECT_FALSE(loop.rewindToTime(start - 60).error.empty());

    // 00:05:30 lies within bar 5, so the rewind goes to its close at tick 24. The first command
    // came at tick 38, so nothing of the script's trading is left in the log.
    const LinkLoop::Rewound rewound = loop.rewindToTime(start + 5 * 60 + 30); // the 00:05 bar
    ASSERT_TRUE(rewound.error.empty());
    EXPECT_EQ(session.point().replayed, 6u);
    EXPECT_TRUE(loop.paused());
    EXPECT_EQ(session.engine().speed(), 0) << "the knob's speed stays";
    ASSERT_EQ(session.log().size(), 2u) << "only the TP line and the speed, logged at the rewind point";
    EXPECT_EQ(session.log().commands()[0].source, LoggedCommand::Source::Line);
    EXPECT_EQ(session.log().commands()[1].text, "Speed,0");
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(printed.back().find("rewound to the close of the bar of 2024.01.15 00:05:00"), std::string::npos);

    loop.restart();
    // Back to the state of a new session, whose first tick is already played.
    EXPECT_EQ(session.tickIndex(), 1u);
    EXPECT_EQ(session.log().size(), 2u) << "the TP line and the speed, kept";
    EXPECT_TRUE(session.engine().openOrders().empty());
}

TEST(ReplayLog, RewindAndRestartKeepTheLinesWhereTheyStand)
{
    // The lines are the trader's tools, not history: whatever the log held about them, a
    // rewind or a restart leaves them as they stood. TP: shown before the rewind point and
    // moved after it; SL: shown only after it; PD: shown before it and hidden after it.
    enum class Back
    {
        Rewind,
        Restart
    };
    // The rewind goes to tick 24, after the lines were first shown at tick 11. The restart goes to
    // tick 1, before everything the trader did, so there the speed and the lines can only come
    // from being carried over.
    for (const Back back : { Back::Rewind, Back::Restart }) {
        SCOPED_TRACE(back == Back::Rewind ? "rewind" : "restart");
        ReplaySession session(dayOfBars(), SymbolSpec {}, AccountSettings {});
        LinkLoop loop(session, false, [](const std::string &) {});
        for (int i = 0; i < 10; ++i)
            session.stepTick();
        session.handleMessage("SetTP_Line,Show");
        session.handleMessage("SetPD_Line,Show");
        session.handleMessage("Speed,3");
        for (int i = 0; i < 40; ++i)
            session.stepTick();
        // These changes are made at tick 51, after both points the test goes back to. Replaying
        // the older log alone would not bring them back.
        session.moveLine(LineKind::TakeProfit, 1.09123);
        session.moveLine(LineKind::StopLoss, 1.07456);
        session.handleMessage("SetPD_Line,Hide");
        session.handleMessage("OP_Buy,0.10,0,0");
        session.stepBar();
        // Taken after the last change and before going back: this is the state that has to
        // survive.
        const TraderTools before = session.tools();

        const LinkLoop::Rewound done = back == Back::Rewind ? loop.rewindToBar(5) : loop.restart();
        ASSERT_EQ(done.error, "");
        EXPECT_TRUE(session.engine().openOrders().empty()) << "trades go back";
        // Relies on the values 0 to 2 of LineKind matching the positions in the lines of the
        // tools.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(session.engine().line(LineKind(i)).shown, before.lines[i].shown) << "line " << i;
            EXPECT_EQ(session.engine().line(LineKind(i)).price, before.lines[i].price) << "line " << i;
        }
        EXPECT_EQ(session.engine().speed(), 3);
        // The panel's fields follow the lines through its fetches.
        const std::string info = AgentHost::tradeInformation(session.engine());
        EXPECT_NE(info.find("1.09123"), std::string::npos) << info;
        EXPECT_NE(info.find("1.07456"), std::string::npos) << info;

        // The lines are logged at the new tick: the log replays to the same lines.
        ReplaySession saved(dayOfBars(), SymbolSpec {}, AccountSettings {});
        // The lines are logged at the very tick where this replay stops, so the commands of that
        // last tick must be carried out as well. If they were left out, the saved session would
        // lose the lines.
        saved.replay(session.log(), session.tickIndex(), true);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(saved.engine().line(LineKind(i)).price, before.lines[i].price) << "line " << i;
        EXPECT_EQ(AgentHost::tradeInformation(saved.engine()), info);
    }
}

TEST(ReplayLog, HistoryBarsBeforeTheStartAreShownButNeverPlayed)
{
    // The last argument makes the first 300 bars history. The session then starts on the first
    // tick of bar 300, which is tick 300 * 4 + 1 = 1201.
    ReplaySession session(dayOfBars(), SymbolSpec {}, AccountSettings {}, 300);
    EXPECT_EQ(session.tickIndex(), 1201u);
    EXPECT_EQ(session.point().replayed, 300u) << "the history is on the chart";
    EXPECT_EQ(session.engine().time(), session.bars()[300].time);
    // Finishes bar 300 at tick 1204, where the buy is then given. The second step plays bar 301,
    // so two bars have closed since the start and the curve has two points.
    session.stepBar();
    session.handleMessage("OP_Buy,0.10,0,0");
    session.stepBar();
    ASSERT_EQ(session.curve().size(), 2u) << "the account curve starts with the replay";

    LinkLoop loop(session, false, [](const std::string &) {});
    // Bar 299 is the last bar of the history and bar 300 the first that was played, so these two
    // calls test both sides of the limit.
    EXPECT_FALSE(loop.rewindToBar(299).error.empty()) << "history cannot be rewound to";
    EXPECT_FALSE(loop.rewindToTime(session.bars()[10].time).error.empty());
    ASSERT_EQ(loop.rewindToBar(300).error, "");
    // The close of bar 300 is 301 * 4 = 1204. The buy was given at that same tick and is dropped,
    // since a rewind keeps only earlier commands.
    EXPECT_EQ(session.tickIndex(), 1204u);
    EXPECT_TRUE(session.engine().openOrders().empty());
    loop.restart();
    EXPECT_EQ(session.tickIndex(), 1201u);
}

// A small account near its margin: a big buy is stopped out, a small sell is still open
// when the data ends and is closed there ("end of test").
struct MarginScript
{
    static AccountSettings account() { return AccountSettings { 1000, 100, 100, 95 }; }

    // The fatal checks here return from this function only, so the callers check the resulting
    // history themselves.
    static void run(ReplaySession &session)
    {
        for (int i = 0; i < 30; ++i)
            session.stepTick();
        ASSERT_TRUE(session.handleMessage("OP_Buy,0.90,0,0").accepted);
        // Stops on the tick that brings the first closed trade. The test for the end of the data
        // keeps the loop finite if no stop-out comes, and the sell below would then be refused.
        while (session.engine().history().empty() && !session.finished())
            session.stepTick();
        // Opened on the tick of the stop-out itself, with no step between; the rewind test depends
        // on this.
        ASSERT_TRUE(session.handleMessage("OP_Sell,0.01,0,0").accepted);
        while (!session.finished())
            session.stepTick();
    }
};

TEST(ReplayLog, StopOutsAndTheEndOfTheTestReplayAlike)
{
    const auto bars = dayOfBars();
    ReplaySession live(bars, SymbolSpec {}, MarginScript::account());
    MarginScript::run(live);
    ASSERT_EQ(live.engine().history().size(), 2u);
    EXPECT_EQ(live.engine().history()[0].reason, "stop out");
    EXPECT_EQ(live.engine().history()[1].reason, "end of test");

    ReplaySession again(bars, SymbolSpec {}, MarginScript::account());
    // Goes to the last tick of the data, so the replay must bring about both the stop-out and the
    // closing at the end by itself. Neither is a command in the log.
    again.replay(live.log(), live.totalTicks(), true);
    EXPECT_TRUE(again.engine().ended());
    expectSame(State(again), State(live));
    // expectSame leaves out the reasons and the lowest balance, so they are compared here.
    for (std::size_t i = 0; i < live.engine().history().size(); ++i)
        EXPECT_EQ(again.engine().history()[i].reason, live.engine().history()[i].reason);
    EXPECT_EQ(again.engine().report().lowestBalance, live.engine().report().lowestBalance);
    // The replay's stop-out is history; only the end of the data is still news.
    const std::vector<Notice> notices = again.engine().takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, Notice::EndOfData);
}

TEST(ReplayLog, RewindFromTheEndTakesTheEndBackUntilItIsReachedAgain)
{
    ReplaySession session(dayOfBars(), SymbolSpec {}, MarginScript::account());
    std::vector<std::string> printed;
    LinkLoop loop(session, false, [&](const std::string &line) { printed.push_back(line); });
    MarginScript::run(session);
    // The script steps the session directly, so the loop learns of the end only in this pass. It
    // then prints the message and pauses.
    loop.runOnce();
    const auto ends = [&] {
        return std::count_if(
            printed.begin(), printed.end(), [](const std::string &line) { return line.rfind("End of data.", 0) == 0; });
    };
    ASSERT_EQ(ends(), 1);
    EXPECT_TRUE(loop.paused()) << "the end of the data pauses";
    EXPECT_FALSE(session.handleMessage("OP_Buy,0.10,0,0").accepted) << "the market is closed";

    // Back to a bar after the stop-out, which the sell was opened with.
    const std::size_t bar = *session.barAtTime(session.engine().history()[0].closeTime) + 1;
    ASSERT_EQ(loop.rewindToBar(bar).error, "");
    EXPECT_FALSE(session.engine().ended());
    EXPECT_EQ(session.engine().history().size(), 1u) << "the stop-out before the bar is replayed, the end is not";
    EXPECT_EQ(session.engine().openOrders().size(), 1u);
    // Accepted again, although the same market refused an order before the rewind: the end has
    // been taken back.
    EXPECT_TRUE(session.handleMessage("OP_Buy,0.01,0,0").accepted);

    while (!session.finished())
        session.stepTick();
    loop.runOnce();
    EXPECT_EQ(ends(), 2) << "the end is reported again when reached again";
    // The stop-out, then the two orders still open at the end: the script's sell and the new buy.
    ASSERT_EQ(session.engine().history().size(), 3u);
    EXPECT_EQ(session.engine().history().back().reason, "end of test");
}

} // namespace
