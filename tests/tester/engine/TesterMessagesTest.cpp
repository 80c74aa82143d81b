// SPDX-License-Identifier: MIT
#include "EngineFixture.h"

#include "support/BuiltLocale.h"

#include <clocale>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// Empty words are kept, so field counts can be trusted: "a,,b" gives "a", "", "b"; "a," gives "a",
// ""; empty text gives no parts at all.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // getline ends without reporting the empty word behind a last separator, so it is added by
    // hand. Without this a line ending in a comma would look complete to expectNoEmptyWord.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// Cuts at the first "---" line, open orders in front and closed trades behind. A message without
// that line comes back whole as a single part, which a check for two parts catches.
std::vector<std::string> sections(const std::string &message)
{
    const auto separator = message.find("\n---\n");
    if (separator == std::string::npos)
        return { message };
    // The separator is five characters with both its newlines, so neither part keeps a newline at
    // the cut and split() finds no extra empty line there.
    return { message.substr(0, separator), message.substr(separator + 5) };
}

void expectNoEmptyWord(const std::string &section)
{
    for (const std::string &line : split(section, '\n')) {
        SCOPED_TRACE(line);
        // split() gives no words for an empty line, so the loop below would pass over it; it needs
        // a check of its own.
        EXPECT_FALSE(line.empty());
        for (const std::string &word : split(line, ','))
            EXPECT_FALSE(word.empty());
    }
}

using Messages = EngineFixture;

TEST_F(Messages, EmptyAccountSendsNoneInBothSections)
{
    const auto parts = sections(AgentHost::orderList(engine));
    ASSERT_EQ(parts.size(), 2u);
    // A section with nothing to list still holds a word, so both sections are present even for a
    // new account.
    EXPECT_EQ(parts[0], "none");
    EXPECT_EQ(parts[1], "none");
}

TEST_F(Messages, FetchRequestsAreAnsweredOnTheirSlots)
{
    const MessageResult info = AgentHost::handleMessage(engine, "Fetch_MT4_Data,TradeInfo");
    // The reply is optional and is dereferenced below, so its presence has to be asserted first.
    ASSERT_TRUE(info.reply);
    EXPECT_EQ(info.reply->slot, 0);
    EXPECT_EQ(info.reply->text, AgentHost::tradeInformation(engine));
    const MessageResult list = AgentHost::handleMessage(engine, "Fetch_MT4_Data,OrderList");
    ASSERT_TRUE(list.reply);
    EXPECT_EQ(list.reply->slot, 1);
    EXPECT_EQ(list.reply->text, AgentHost::orderList(engine));
    // A trade command carries no reply text; whether it was taken is told by the result's accepted
    // flag.
    EXPECT_FALSE(AgentHost::handleMessage(engine, "OP_Buy,0.10,0,0").reply);
}

// Each command's order, as the order list names it (the type words a saved session stores
// too), and the terminal's number of its type.
TEST_F(Messages, EveryOrderTypeIsNamedAndNumberedAsTheTerminalDoes)
{
    struct Case
    {
        const char *command;
        const char *word;
        int number;
    };
    // The market stands near 1.10, so the pending prices lie on the side their type needs: buy
    // limit and sell stop below it at 1.09000, sell limit and buy stop above it at 1.11000.
    const Case cases[] = {
        { "OP_Buy,0.10,0,0", "Buy", 0 },
        { "OP_Sell,0.10,0,0", "Sell", 1 },
        { "OP_BuyLimit,1.09000,0.10,0,0", "BuyLimit", 2 },
        { "OP_SellLimit,1.11000,0.10,0,0", "SellLimit", 3 },
        { "OP_BuyStop,1.11000,0.10,0,0", "BuyStop", 4 },
        { "OP_SellStop,1.09000,0.10,0,0", "SellStop", 5 },
    };
    // The commands go to one engine in table order, so order i belongs to row i; the checks below
    // pair them by index.
    for (const Case &c : cases)
        ASSERT_TRUE(send(c.command)) << c.command;
    const std::vector<std::string> lines = split(sections(AgentHost::orderList(engine))[0], '\n');
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(cases[i].command);
        EXPECT_EQ(split(lines[i], ',')[1], cases[i].word);
        // The cast ties the enumerator values themselves to the terminal's numbers: reordering
        // OrderType fails here even when the words still match.
        EXPECT_EQ(static_cast<int>(engine.openOrders()[i].type), cases[i].number);
    }
}

// The host keeps its terminal agent and tells it only the trades closed since the last
// answer: after every change its answers are those a host told everything afresh gives.
TEST_F(Messages, AnswersKeptBetweenFetchesAreThoseOfAHostToldAfresh)
{
    // Tickets 1 and 2 open, 1 is closed, 3 waits as a stop, the first group selects nothing, the
    // second closes sell 2, ticket 4 was not given out, and the last step touches a line but no
    // order.
    const char *steps[] = { "OP_Buy,0.10,0,0", "OP_Sell,0.20,0,0", "Close_Order,1", "OP_BuyStop,1.11000,0.10,0,0",
        "Group_Order,none,none,none,none", "Group_Order,AllBuy,AllSell,none,none", "Close_Order,4", "SetTP_Line,Show" };
    for (const char *step : steps) {
        SCOPED_TRACE(step);
        // The result is not checked: the answers must agree after a command that changes nothing,
        // such as closing ticket 4, as well as after one that does.
        send(step);
        // The bid rises by 0.0001 per closed trade, to 1.10020 at most, so a close also moves the
        // price while the stop at 1.11000 stays out of reach.
        tick(1.10000 + 0.0001 * static_cast<double>(engine.history().size()));
        // The copy has the same orders and history. With its agent emptied it must be told
        // everything, while `engine` goes on with the agent of the earlier steps.
        TesterEngine fresh = engine;
        fresh.hostedAgent() = {};
        EXPECT_EQ(AgentHost::orderList(engine), AgentHost::orderList(fresh));
        EXPECT_EQ(AgentHost::tradeInformation(engine), AgentHost::tradeInformation(fresh));
        // Times moved by a blind session's whole weeks, and back once its dates are revealed:
        // the open orders and the closed trades are all told again, by the new shift.
        constexpr std::int64_t weeks = -2704 * 7 * 86400;
        // A second cleared copy is needed, because `fresh` has by now answered with unshifted
        // times.
        TesterEngine blind = engine;
        blind.hostedAgent() = {};
        // The order of these two checks matters: the shifted fetch leaves the kept agent with
        // moved times, and the plain fetch after it shows that they are replaced again.
        EXPECT_EQ(AgentHost::orderList(engine, weeks), AgentHost::orderList(blind, weeks));
        EXPECT_EQ(AgentHost::orderList(engine), AgentHost::orderList(fresh));
        // And the history section holds every closed trade, in the engine's order.
        const std::string history = sections(AgentHost::orderList(engine))[1];
        std::vector<std::string> tickets;
        for (const std::string &line : split(history, '\n'))
            tickets.push_back(line == "none" ? line : split(line, ',')[0]);
        std::vector<std::string> expected;
        for (const ClosedOrder &closed : engine.history())
            expected.push_back(std::to_string(closed.order.id));
        EXPECT_EQ(tickets, expected.empty() ? std::vector<std::string> { "none" } : expected);
    }
    // Ticket 1 was closed alone and ticket 2 by the group. Had both been refused, the comparisons
    // above would have run over an empty history.
    EXPECT_EQ(engine.history().size(), 2u);
}

TEST_F(Messages, TradeInformationHasSixteenFieldsInOrder)
{
    ASSERT_TRUE(send("OP_Buy,1.00,0,0")); // at 1.10010
    tick(1.10060); // +50 open
    ASSERT_TRUE(send("OP_Sell,1.00,0,0")); // at 1.10060
    // Zeros in front of a ticket are accepted. The sell opened at the bid 1.10060 and closes at
    // the ask 1.10070: 0.0001 x 100000 = 10.00 lost.
    ASSERT_TRUE(send("Close_Order,002")); // -10 booked
    const auto fields = split(AgentHost::tradeInformation(engine), ',');
    ASSERT_EQ(fields.size(), 16u);
    // Balance is 10000 - 10, equity 9990 + 50, margin 1.10010 x 100000 / 100 = 1100.10, free
    // margin 10040 - 1100.10 and level 10040 / 1100.10 = 912.64 %. The three zero prices are lines
    // not shown.
    const std::vector<std::string> expected = {
        "1.10060",
        "9990.00",
        "10040.00",
        "1100.10",
        "8939.90",
        "912.64",
        "50.00",
        "-10.00",
        "5",
        "EURUSD",
        "1.10060",
        "1.10070",
        "0.00000",
        "0.00000",
        "0.00000",
        "2024.01.15 08:00:30",
    };
    EXPECT_EQ(fields, expected);
}

TEST_F(Messages, LinesShowHideAndResetInFieldsTwelveToFourteen)
{
    // Fetches the message anew at each call, so it gives the state after the latest command. The
    // end, 15, is one past field 14.
    const auto lines = [this] {
        const auto fields = split(AgentHost::tradeInformation(engine), ',');
        return std::vector<std::string>(fields.begin() + 12, fields.begin() + 15);
    };
    ASSERT_TRUE(send("SetTP_Line,Show"));
    ASSERT_TRUE(send("SetSL_Line,Show"));
    ASSERT_TRUE(send("SetPD_Line,Show"));
    // Placed from the bid 1.10000: 200 points above, 200 below and 100 above.
    EXPECT_EQ(lines(), (std::vector<std::string> { "1.10200", "1.09800", "1.10100" }));
    ASSERT_TRUE(engine.moveLine(LineKind::TakeProfit, 1.2345678));
    tick(1.10500);
    ASSERT_TRUE(send("SetTP_Line,Show")); // an existing line stays where it is
    EXPECT_EQ(lines()[0], "1.23457");
    // Unlike Show, Reset places a visible line again from the current bid: 1.10500 + 0.00200 =
    // 1.10700.
    ASSERT_TRUE(send("SetTP_Line,Reset"));
    EXPECT_EQ(lines()[0], "1.10700");
    ASSERT_TRUE(send("SetSL_Line,Hide"));
    EXPECT_EQ(lines(), (std::vector<std::string> { "1.10700", "0.00000", "1.10100" }));
    EXPECT_FALSE(engine.moveLine(LineKind::StopLoss, -1));
}

TEST_F(Messages, OrderListLinesCarryEveryWordAndTheTotalAsWordEleven)
{
    ASSERT_TRUE(send("OP_Buy,0.50,1.10500,1.09500")); // 1
    ASSERT_TRUE(send("OP_Sell,1.00,0,0")); // 2
    ASSERT_TRUE(send("OP_SellStop,1.09000,0.01,0,0")); // 3
    tick(1.10100);
    ASSERT_TRUE(send("OP_Buy,0.10,0,0")); // 4
    // With no tick in between, the buy opens at the ask 1.10110 and closes at the bid 1.10100, so
    // it loses the spread on 0.10 lot, 1.00.
    ASSERT_TRUE(send("Close_Order,4"));
    ASSERT_TRUE(send("OP_Sell,0.10,0,0")); // 5
    ASSERT_TRUE(send("Close_Order,5"));
    const auto parts = sections(AgentHost::orderList(engine));
    ASSERT_EQ(parts.size(), 2u);
    expectNoEmptyWord(parts[0]);
    expectNoEmptyWord(parts[1]);

    const auto opened = split(parts[0], '\n');
    ASSERT_EQ(opened.size(), 3u);
    // The eighth word is the order's own profit, (1.10100 - 1.10010) x 50000 = 45.00; the last is
    // the total of the open orders, 45.00 - 110.00 + 0.00 = -65.00.
    EXPECT_EQ(opened[0], "1,Buy,1.10010,1.10500,1.09500,2024.01.15 08:00:15,0.50,45.00,EURUSD,1.10100,-65.00");
    EXPECT_EQ(split(opened[1], ',')[1], "Sell");
    EXPECT_EQ(split(opened[1], ',')[7], "-110.00");
    EXPECT_EQ(split(opened[2], ',')[1], "SellStop");
    EXPECT_EQ(split(opened[2], ',')[7], "0.00");
    for (const std::string &line : opened)
        EXPECT_EQ(split(line, ',').size(), 11u);

    const auto closed = split(parts[1], '\n');
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0], "4,Buy,1.10110,0.00000,0.00000,1.10100,2024.01.15 08:00:30,2024.01.15 08:00:30,0.10,-1.00");
    EXPECT_EQ(split(closed[1], ',')[1], "Sell");
    // Compared with an open order's eleven words, a closed trade has a closing time but neither
    // symbol nor total.
    EXPECT_EQ(split(closed[1], ',').size(), 10u);
}

TEST_F(Messages, NumbersIgnoreTheProcessLocale)
{
    ASSERT_TRUE(send("OP_Buy,1.00,0,0"));
    const std::string info = AgentHost::tradeInformation(engine);
    const std::string list = AgentHost::orderList(engine);
    const BuiltLocale german("de_DE", "UTF-8");
    if (!german.built())
        GTEST_SKIP() << "no locale with a decimal comma to test under: " << german.why();
    // The C locale belongs to the whole process and a failing ASSERT returns at once. Results are
    // therefore only stored until "C" is set again; an assertion in between could leave the
    // decimal comma to the tests that follow.
    const bool set = std::setlocale(LC_ALL, german.name().c_str()) != nullptr;
    char written[8] = {};
    std::snprintf(written, sizeof written, "%.1f", 1.5);
    const std::string germanInfo = AgentHost::tradeInformation(engine);
    const std::string germanList = AgentHost::orderList(engine);
    // Reading is tested as well as writing: under a decimal comma strtod would stop at the point
    // and take "1.20000" for 1.
    const bool modified = send("Modify_TP,1,1.20000");
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(set) << german.name() << " was built but could not be set";
    // Proves that the comma was in force; otherwise the comparisons below could pass with nothing
    // tested.
    ASSERT_STREQ(written, "1,5") << "the locale writes a decimal comma";
    EXPECT_EQ(germanInfo, info);
    EXPECT_EQ(germanList, list);
    EXPECT_TRUE(modified);
    EXPECT_DOUBLE_EQ(order(1)->tp, 1.2);
}

TEST(MessagesDigits, PricesUseTheSymbolsDigits)
{
    // Three digits make a point 0.001, so a spread of 15 points puts the ask at 145.200 + 0.015 =
    // 145.215.
    TesterEngine engine(SymbolSpec { "USDJPY", 3, 15, 100000 }, AccountSettings {});
    engine.onTick(Tick { 0, 145.2, true });
    const auto fields = split(AgentHost::tradeInformation(engine), ',');
    ASSERT_EQ(fields.size(), 16u);
    EXPECT_EQ(fields[0], "145.200");
    EXPECT_EQ(fields[8], "3");
    EXPECT_EQ(fields[11], "145.215");
    EXPECT_EQ(fields[15], "1970.01.01 00:00:00");
}

} // namespace
