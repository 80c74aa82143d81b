// SPDX-License-Identifier: MIT
// The cost options: read from the command line, kept in a saved session, and the same
// commission and swap history, to the cent, after a resume or a rewind.
#include "data/TextFormat.h"
#include "engine/options/HelpText.h"
#include "engine/options/TesterOptions.h"
#include "replay/ReplaySession.h"
#include "session/SessionFile.h"
#include "session/SessionKeeper.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace korvel::tester;

namespace {

TEST(CostOptions, AreReadCheckedAndExplained)
{
    const OptionsResult none = parseOptions({});
    ASSERT_EQ(none.error, "");
    EXPECT_EQ(none.options.symbol.costs, TradingCosts {});
    EXPECT_EQ(none.options.symbol.costs.tripleSwapDay, 3) << "Wednesday's night by default";

    const OptionsResult given = parseOptions(
        { "--commission", "3.50", "--swap-long", "-2", "--swap-short", "0.75", "--triple-swap-day", "friday" });
    ASSERT_EQ(given.error, "");
    // Days count from Monday as 1, so "friday" is stored as 5; the next check gives the number
    // directly instead of the name.
    EXPECT_EQ(given.options.symbol.costs, (TradingCosts { 3.5, -2, 0.75, 5 }));
    EXPECT_EQ(parseOptions({ "--triple-swap-day", "2" }).options.symbol.costs.tripleSwapDay, 2);

    // Covers a wrong sign, wrong notation, amounts out of range in both directions, a missing
    // value, and days outside Monday to Friday. "thursdays" shows that a day's name has to match
    // in full.
    const std::vector<std::vector<std::string>> bad = {
        { "--commission", "-1" }, // a cost, not a rebate
        { "--commission", "1e3" },
        { "--commission", "2000000" },
        { "--swap-long", "x" },
        { "--swap-short", "-2000000" },
        { "--swap-long" },
        { "--triple-swap-day", "saturday" },
        { "--triple-swap-day", "0" },
        { "--triple-swap-day", "thursdays" },
    };
    for (const auto &arguments : bad)
        EXPECT_NE(parseOptions(arguments).error, "") << arguments[0] << " " << arguments.back();

    const std::string help = helpText();
    for (const char *option : { "--commission X", "--swap-long P", "--swap-short P", "--triple-swap-day DAY" })
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(CostOptions, AreKeptInTheSessionAndAnOlderFileReadsWithoutCosts)
{
    TesterOptions options;
    options.symbol.costs = TradingCosts { 3.5, -2.25, 0.5, 4 };
    const SessionFile::Session saved = SessionFile::describe(options, std::string(64, 'a'));
    // Goes through a JSON object so that fields can be edited. sealed has to be called after the
    // last edit to turn the object back into text that fromJson accepts.
    QJsonObject json = QJsonDocument::fromJson(SessionFile::toJson(saved)).object();
    json["tick"] = 1;
    const SessionFile::ReadResult read = SessionFile::fromJson(SessionFile::sealed(json));
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.session.symbol.costs, options.symbol.costs);
    // The second argument holds default costs, so a match shows that the session's costs replace
    // those of the options passed in.
    EXPECT_EQ(SessionFile::optionsOf(read.session, TesterOptions {}).symbol.costs, options.symbol.costs);

    SessionFile::Session other = read.session;
    EXPECT_TRUE(SessionFile::sameRun(read.session, other));
    // Walks the three amounts by pointer to member, so each is tested by the same steps.
    for (double TradingCosts::*cost :
        { &TradingCosts::commission, &TradingCosts::swapLong, &TradingCosts::swapShort }) {
        // Starts again from the saved session each round; otherwise the differences would pile up
        // and a cost that sameRun ignores would go unnoticed.
        other = read.session;
        other.symbol.costs.*cost += 0.01;
        EXPECT_FALSE(SessionFile::sameRun(read.session, other)) << "another cost is another run";
    }
    other = read.session;
    other.symbol.costs.tripleSwapDay = 3;
    EXPECT_FALSE(SessionFile::sameRun(read.session, other));

    QJsonObject older = json["options"].toObject();
    for (const char *key : { "commission", "swapLong", "swapShort", "tripleSwapDay" })
        older.remove(key);
    // toObject returned a copy, so removing the keys has no effect on the document until the copy
    // is put back.
    json["options"] = older;
    json["version"] = 2; // as the tester before the costs wrote it
    const SessionFile::ReadResult old = SessionFile::fromJson(SessionFile::sealed(json));
    ASSERT_EQ(old.error, "");
    // Absent costs fall back to the defaults, which means the triple day is 3 again and not the 4
    // that was saved.
    EXPECT_EQ(old.session.symbol.costs, TradingCosts {});

    // A day of 6 is past Friday and 2.5 is not a whole day; neither may be rounded or clipped into
    // range.
    for (const auto &[key, value] : { std::pair("commission", -1.0), std::pair("swapLong", 2e6),
             std::pair("tripleSwapDay", 6.0), std::pair("tripleSwapDay", 2.5) }) {
        QJsonObject damaged = QJsonDocument::fromJson(SessionFile::toJson(saved)).object();
        QJsonObject o = damaged["options"].toObject();
        o[key] = value;
        damaged["options"] = o;
        // The same tick as in the file that reads without error above, so the refusal has to come
        // from the changed cost.
        damaged["tick"] = 1;
        EXPECT_NE(SessionFile::fromJson(SessionFile::sealed(damaged)).error, "") << key << " " << value;
    }
}

// Monday 00:00 to Friday 00:00 in one-minute bars: four rollovers, the triple night among them.
std::shared_ptr<const std::vector<Bar>> fourDays()
{
    // 4 * 1440 = 5760 bars starting at midnight on the 15th, the bar 0 that tickAt counts from.
    return std::make_shared<const std::vector<Bar>>(
        generateBars(5, 4 * 1440, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
}

SymbolSpec costlySymbol()
{
    SymbolSpec symbol;
    // The long swap is uneven on purpose of rounding: 0.37 lots at -7.3 come to -2.701 a night,
    // booked as -2.70. Five nights make -13.50, not -13.505, so a replay that rounds at another
    // point shows up.
    symbol.costs = TradingCosts { 3.5, -7.3, 2.1, 3 };
    return symbol;
}

std::size_t tickAt(int day, int hour)
{
    // Bars play four ticks each; 2024.01.15 is bar 0.
    return (std::size_t((day - 15) * 1440 + hour * 60) + 1) * 4;
}

void playTo(ReplaySession &session, std::size_t tick)
{
    // Moves forward only: a session already at or past the tick is left alone, and going back
    // takes a replay.
    while (session.tickIndex() < tick)
        session.stepTick();
}

// Two positions over the nights, one closed on Wednesday, one still open.
void trade(ReplaySession &session)
{
    playTo(session, tickAt(15, 12));
    session.handleMessage("OP_Buy,0.37,0,0");
    session.handleMessage("OP_Sell,0.50,0,0");
    playTo(session, tickAt(17, 12));
    // Orders are numbered as they open, so 2 is the sell. The buy stays open over Wednesday's
    // triple night, up to Thursday 06:00.
    session.handleMessage("Close_Order,2");
    playTo(session, tickAt(18, 6));
}

void expectSameCosts(const TesterEngine &a, const TesterEngine &b)
{
    EXPECT_EQ(a.openOrders(), b.openOrders()) << "their swap and commission too";
    // Stops here if the lengths differ, because the loop indexes both histories by the size of the
    // first.
    ASSERT_EQ(a.history().size(), b.history().size());
    for (std::size_t i = 0; i < a.history().size(); ++i) {
        EXPECT_EQ(a.history()[i].order, b.history()[i].order);
        EXPECT_EQ(a.history()[i].profit, b.history()[i].profit);
    }
    // Compared without a tolerance: a replay repeats the same steps on the same bars, so even the
    // last bit of the balance must agree.
    EXPECT_EQ(a.balance(), b.balance());
    EXPECT_EQ(a.equity(), b.equity());
    EXPECT_EQ(a.report(), b.report());
    EXPECT_EQ(AgentHost::orderList(a), AgentHost::orderList(b));
}

TEST(CostHistory, AResumedSessionHasTheSameCommissionAndSwapToTheCent)
{
    const auto bars = fourDays();
    ReplaySession live(bars, costlySymbol(), AccountSettings {});
    trade(live);
    // These two guards make the [0] accesses below valid: the closed sell is in the history and
    // the buy is still open.
    ASSERT_EQ(live.engine().history().size(), 1u);
    ASSERT_EQ(live.engine().openOrders().size(), 1u);
    // The buy was held over the nights of Monday to Wednesday: 1 + 1 + 3 nights of -2.70.
    EXPECT_NEAR(live.engine().openOrders()[0].swap, 5 * -2.70, 1e-9);
    EXPECT_NEAR(live.engine().history()[0].order.commission, -3.5, 1e-9);

    TesterOptions options;
    options.symbol = costlySymbol();
    // No autosave path is needed, since the keeper serves here just to build the session's current
    // state, which then passes through JSON in memory.
    SessionKeeper keeper(SessionFile::describe(options, SessionFile::barsChecksum(*bars)), {});
    const SessionFile::ReadResult read = SessionFile::fromJson(SessionFile::toJson(keeper.current(live)));
    ASSERT_EQ(read.error, "");
    // Built from the symbol and account that were read back, not from costlySymbol, so a cost lost
    // in the saved text would change the result.
    ReplaySession resumed(bars, read.session.symbol, read.session.account);
    resumed.replay(read.session.log, read.session.tick, true);
    expectSameCosts(resumed.engine(), live.engine());
}

TEST(CostHistory, ARewindToBeforeARolloverReplaysTheSameCosts)
{
    const auto bars = fourDays();
    ReplaySession live(bars, costlySymbol(), AccountSettings {});
    trade(live);
    // Plays the same trades without a rewind and gives the values the rewound session has to
    // reach.
    ReplaySession reference(bars, costlySymbol(), AccountSettings {});
    trade(reference);

    // Back to Tuesday 23:00, before the rollovers of Tuesday's night and of Wednesday's
    // triple one; the close on Wednesday is dropped, so the trader gives it again at the
    // same tick.
    live.replay(live.log(), tickAt(16, 23), false);
    EXPECT_NEAR(live.engine().openOrders()[0].swap, -2.70, 1e-9) << "Monday's night so far";
    playTo(live, tickAt(17, 12));
    // Given at tick 14404, the same as in trade, so the sell closes on the same price and after
    // the same nights.
    live.handleMessage("Close_Order,2");
    playTo(live, tickAt(18, 6));
    expectSameCosts(live.engine(), reference.engine());
}

} // namespace
