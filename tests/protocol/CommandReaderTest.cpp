// SPDX-License-Identifier: MIT
#include "protocol/CommandReader.h"

#include <gtest/gtest.h>

using namespace protocol;

namespace {

// What the panel writes reads as the same command the strict decoder gives.
TEST(CommandReader, ReadsEveryTextThePanelWrites)
{
    // The samples cover both sides of the optional parts: a level of 0, a ticket with leading
    // zeros, one or both levels in a modify command, and mixed group flags.
    const Command commands[] = {
        MarketOrder { Side::Sell, 0.01, 1.2345, 1.215, 5 },
        PendingOrder { PendingKind::SellLimit, 145.2, 2.5, 0, 146, 3 },
        LineCommand { Line::PD, LineAction::Reset },
        ResetTradePanel { 10 },
        SetSpeed { 0 },
        FetchTradeInfo {},
        FetchOrderList {},
        CloseOrder { "007" },
        ModifyOrder { ModifyOrder::Levels::SL, "1001", 0, 1.215, 5 },
        ModifyOrder { ModifyOrder::Levels::Both, "1001", 1.2345, 1.215, 5 },
        GroupClose { true, false, true, false },
        GroupPendingClose { false, false, true, true },
    };
    for (const Command &command : commands) {
        const std::string text = encode(command);
        const CommandRead read = readCommand(text);
        // Has to stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE(read.command) << text << ": " << read.error;
        EXPECT_EQ(*read.command, command) << text;
    }
}

// What a trader types at a console reads too: the agent checks the values, not their form.
TEST(CommandReader, TakesNumbersAndTicketsInAnyForm)
{
    struct Case
    {
        const char *text;
        Command command;
    };
    // The last number of an order is the largest count of decimals among its prices; lots do not
    // count. So "0.015,-1.2,0" gives 1 although the lots have three decimals, and "0,1.10005"
    // gives 5. A speed of 31 and an empty ticket read as well, as readCommand() leaves judging
    // such values to its caller.
    const Case cases[] = {
        { "OP_Buy,0.1,0,1.10005", MarketOrder { Side::Buy, 0.1, 0, 1.10005, 5 } },
        { "OP_BuyStop,1.101,0.10,0,0", PendingOrder { PendingKind::BuyStop, 1.101, 0.1, 0, 0, 3 } },
        { "OP_Sell,0.015,-1.2,0", MarketOrder { Side::Sell, 0.015, -1.2, 0, 1 } },
        { "Modify_TP,x1,1.2", ModifyOrder { ModifyOrder::Levels::TP, "x1", 1.2, 0, 1 } },
        { "Close_Order,", CloseOrder { "" } },
        { "Speed,007", SetSpeed { 7 } },
        { "Speed,31", SetSpeed { 31 } },
    };
    // The text goes into each failure message, since the loop gives the cases no names of their
    // own.
    for (const Case &c : cases) {
        const CommandRead read = readCommand(c.text);
        ASSERT_TRUE(read.command) << c.text << ": " << read.error;
        EXPECT_EQ(*read.command, c.command) << c.text;
    }
}

TEST(CommandReader, SaysWhyATextIsNoCommand)
{
    struct Case
    {
        const char *text;
        const char *error;
    };
    // The reason depends on how far the text reads: first the command word, then the number of
    // fields, then their form. "OP_SellStop,0.10,0,0" has three fields where a pending order needs
    // four, and "OP_Buy,0.10,,0" has enough fields but an empty one. Group tokens are bound to
    // their place, counted from 1, so "AllSL" in place 3 is refused. The long speed does not fit
    // an int, unlike the 31 that reads above.
    const Case cases[] = {
        { "", "unknown command" },
        { "OP_Hedge,0.10,0,0", "unknown command" },
        { "Fetch_MT4_Data,Everything", "unknown command" },
        { "Modify_Lots,1,0.10", "unknown command" },
        { "OP_Buy,0.10,0", "expected lots, TP and SL" },
        { "OP_SellStop,0.10,0,0", "expected pending price, lots, TP and SL" },
        { "OP_Buy,abc,0,0", "malformed number" },
        { "OP_Buy,0.10,1e5,0", "malformed number" },
        { "OP_Buy,0.10,+1,0", "malformed number" },
        { "OP_Buy,0.10,,0", "malformed number" },
        { "Close_Order", "expected an order ID" },
        { "Modify_Both_TP_SL,1,1.20000", "expected an order ID, TP and SL" },
        { "Modify_SL,1", "expected an order ID and a price" },
        { "Group_Order,none,none,none", "expected four group tokens" },
        { "Group_Order,AllSell,none,none,none", "token 1 must be AllBuy or none" },
        { "Group_Pending_Order,AllBS,AllBL,AllSL,AllSS", "token 3 must be AllSS or none" },
        { "SetTP_Line,Move", "expected Show, Hide or Reset" },
        { "Speed,-1", "speed must be a whole number from 0 to 30" },
        { "ResetTradePanel,", "speed must be a whole number from 0 to 30" },
        { "Speed,99999999999", "speed must be a whole number from 0 to 30" },
    };
    for (const Case &c : cases) {
        const CommandRead read = readCommand(c.text);
        // A refused text must leave the command empty as well as give the exact reason, because
        // callers can tell failure by the empty optional.
        EXPECT_FALSE(read.command) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
    }
}

} // namespace
