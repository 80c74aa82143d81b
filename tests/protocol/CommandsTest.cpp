// SPDX-License-Identifier: MIT
#include "protocol/Commands.h"

#include <gtest/gtest.h>

using namespace protocol;

namespace {

using Levels = ModifyOrder::Levels;

// Every command of the catalogue with its text: encoding gives the text, decoding the text
// gives the command back.
struct CatalogueCase
{
    Command command;
    const char *text;
    // What slotOf() must return: 1 for the two fetch commands and 0 for the rest of the table.
    int slot;
};

// The last number of an order is the count of decimals for its prices: 5 writes 1.2345 as
// "1.23450", 0 writes 1235 without a point. Lots have two decimals whatever that count is. A level
// of 0 is written out in full too, so that all prices of a command share one count. A command that
// modifies a single level holds 0 for the other, since its text has no place for it.
const CatalogueCase Catalogue[] = {
    { MarketOrder { Side::Buy, 0.01, 1.2345, 1.215, 5 }, "OP_Buy,0.01,1.23450,1.21500", 0 },
    { MarketOrder { Side::Sell, 0.01, 0, 0, 5 }, "OP_Sell,0.01,0.00000,0.00000", 0 },
    { MarketOrder { Side::Buy, 0.01, 1235, 1230, 0 }, "OP_Buy,0.01,1235,1230", 0 },
    { PendingOrder { PendingKind::BuyStop, 1.22, 0.01, 1.2345, 1.215, 5 }, "OP_BuyStop,1.22000,0.01,1.23450,1.21500",
        0 },
    { PendingOrder { PendingKind::BuyLimit, 1.22, 0.01, 1.2345, 1.215, 5 }, "OP_BuyLimit,1.22000,0.01,1.23450,1.21500",
        0 },
    { PendingOrder { PendingKind::SellLimit, 145.2, 2.5, 0, 146, 3 }, "OP_SellLimit,145.200,2.50,0.000,146.000", 0 },
    { PendingOrder { PendingKind::SellStop, 1.22, 0.01, 0, 0, 5 }, "OP_SellStop,1.22000,0.01,0.00000,0.00000", 0 },
    { LineCommand { Line::TP, LineAction::Show }, "SetTP_Line,Show", 0 },
    { LineCommand { Line::TP, LineAction::Hide }, "SetTP_Line,Hide", 0 },
    { LineCommand { Line::TP, LineAction::Reset }, "SetTP_Line,Reset", 0 },
    { LineCommand { Line::SL, LineAction::Show }, "SetSL_Line,Show", 0 },
    { LineCommand { Line::SL, LineAction::Hide }, "SetSL_Line,Hide", 0 },
    { LineCommand { Line::SL, LineAction::Reset }, "SetSL_Line,Reset", 0 },
    { LineCommand { Line::PD, LineAction::Show }, "SetPD_Line,Show", 0 },
    { LineCommand { Line::PD, LineAction::Hide }, "SetPD_Line,Hide", 0 },
    { LineCommand { Line::PD, LineAction::Reset }, "SetPD_Line,Reset", 0 },
    { ResetTradePanel { 10 }, "ResetTradePanel,10", 0 },
    { SetSpeed { 10 }, "Speed,10", 0 },
    { SetSpeed { 0 }, "Speed,0", 0 },
    { SetSpeed { 30 }, "Speed,30", 0 },
    { FetchTradeInfo {}, "Fetch_MT4_Data,TradeInfo", 1 },
    { FetchOrderList {}, "Fetch_MT4_Data,OrderList", 1 },
    { CloseOrder { "1001" }, "Close_Order,1001", 0 },
    { ModifyOrder { Levels::TP, "012", 1.2345, 0, 5 }, "Modify_TP,012,1.23450", 0 },
    { ModifyOrder { Levels::SL, "1001", 0, 1.215, 5 }, "Modify_SL,1001,1.21500", 0 },
    { ModifyOrder { Levels::Both, "1001", 1.2345, 1.215, 5 }, "Modify_Both_TP_SL,1001,1.23450,1.21500", 0 },
    { ModifyOrder { Levels::Both, "007", 0, 0, 3 }, "Modify_Both_TP_SL,007,0.000,0.000", 0 },
    { GroupClose {}, "Group_Order,none,none,none,none", 0 },
    { GroupClose { true, false, true, false }, "Group_Order,AllBuy,none,AllProfit,none", 0 },
    { GroupClose { false, true, false, true }, "Group_Order,none,AllSell,none,AllLoss", 0 },
    { GroupClose { true, true, true, true }, "Group_Order,AllBuy,AllSell,AllProfit,AllLoss", 0 },
    { GroupPendingClose {}, "Group_Pending_Order,none,none,none,none", 0 },
    { GroupPendingClose { true, false, false, false }, "Group_Pending_Order,AllBS,none,none,none", 0 },
    { GroupPendingClose { false, true, false, false }, "Group_Pending_Order,none,AllBL,none,none", 0 },
    // Place 3 deletes the sell limits and carries "AllSS"; place 4 the sell stops with "AllSL".
    { GroupPendingClose { false, false, true, false }, "Group_Pending_Order,none,none,AllSS,none", 0 },
    { GroupPendingClose { false, false, false, true }, "Group_Pending_Order,none,none,none,AllSL", 0 },
    { GroupPendingClose { true, true, true, true }, "Group_Pending_Order,AllBS,AllBL,AllSS,AllSL", 0 },
};

TEST(CommandsTest, EveryCommandRoundTrips)
{
    for (const CatalogueCase &c : Catalogue) {
        // Checks both directions against the same literal, so a matching mistake in encoder and
        // decoder cannot cancel out.
        EXPECT_EQ(encode(c.command), c.text);
        EXPECT_EQ(slotOf(c.command), c.slot) << c.text;
        const auto decoded = decodeCommand(c.text);
        // Ends the test when nothing was decoded, because the next line dereferences the result.
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_TRUE(*decoded == c.command) << c.text;
    }
}

TEST(CommandsTest, EncoderRoundsLikeTheFieldsShowThem)
{
    // With 0 decimals the prices round to whole numbers: 1234.6 becomes 1235 and 1229.9 becomes
    // 1230.
    EXPECT_EQ(encode(MarketOrder { Side::Buy, 0.01, 1234.6, 1229.9, 0 }), "OP_Buy,0.01,1235,1230");
    EXPECT_EQ(encode(MarketOrder { Side::Buy, 1.5, 1234567.891, 1.215, 5 }), "OP_Buy,1.50,1234567.89100,1.21500");
    // As a double, 1.005 lies just under the half, yet it has to come out as 1.01, the way it
    // reads when typed.
    EXPECT_EQ(
        encode(PendingOrder { PendingKind::SellStop, 1.22, 0.01, 0, 1.005, 2 }), "OP_SellStop,1.22,0.01,0.00,1.01");
    // The levels a modify command does not write are not part of it.
    EXPECT_TRUE(ModifyOrder({ Levels::TP, "1", 1.5, 7, 1 }) == ModifyOrder({ Levels::TP, "1", 1.5, 0, 1 }));
    // With both levels written, an SL of 7 and one of 0 are different commands.
    EXPECT_FALSE(ModifyOrder({ Levels::Both, "1", 1.5, 7, 1 }) == ModifyOrder({ Levels::Both, "1", 1.5, 0, 1 }));
}

// Texts the panel never writes are refused, each for one reason.
TEST(CommandsTest, DecoderRefusesWhatThePanelNeverWrites)
{
    // Most entries differ from a valid text in one detail. "0.1" lots lack the second decimal,
    // "1.2345,1.21500" mixes four and five decimals, and a decimal comma in "1,21500" makes one
    // field too many. "OP_BuyStop,0.01,1.23450,1.21500" lacks the pending price. Words and actions
    // are case-sensitive, counts take no sign or leading zero, and a group token is valid in its
    // own place alone, so "AllSL" before "AllSS" is refused.
    const char *const refused[] = {
        "",
        "OP_Buy",
        "OP_Buy,",
        "OP_Buy,0.01,1.23450",
        "OP_Buy,0.01,1.23450,1.21500,",
        "OP_Buy,0.01,1.2345,1.21500",
        "OP_Buy,0.1,1.23450,1.21500",
        "OP_Buy,.01,1.23450,1.21500",
        "OP_Buy,0.01,+1.23450,1.21500",
        "OP_Buy,0.01,1.23450,1,21500",
        "OP_Buy,0.01,1e3,0",
        "op_buy,0.01,0,0",
        "OP_Buy ,0.01,0,0",
        "OP_BuyStop,0.01,1.23450,1.21500",
        "OP_BuyStop,1.22,0.01,1.23450,1.21500",
        "OP_Hold,0.01,0,0",
        "SetTP_Line",
        "SetTP_Line,show",
        "SetTP_Line,Show,",
        "SetXX_Line,Show",
        "ResetTradePanel,",
        "ResetTradePanel,010",
        "Speed,-1",
        "Speed,+5",
        "Speed,5.0",
        "Speed,99999999999",
        "Fetch_MT4_Data",
        "Fetch_MT4_Data,Trades",
        "Fetch_MT4_Data,TradeInfo,",
        "Close_Order,",
        "Close_Order",
        "Close_Order,1,2",
        "Modify_TP,1001",
        "Modify_TP,,1.23450",
        "Modify_TP,1001,1.23450,1.21500",
        "Modify_SL,1001,1.2345,",
        "Modify_Both_TP_SL,1001,1.23450,1.2150",
        "Modify_Both_TP_SL,1001,1.23450",
        "Group_Order,none,none,none",
        "Group_Order,AllSell,none,none,none",
        "Group_Order,none,none,none,none,none",
        "Group_Order,,,,",
        "Group_Pending_Order,AllBS,AllBL,AllSL,AllSS",
        "Group_Pending_Order,none,none,none,None",
    };
    // The decoder gives no reason for a refusal, so the text itself is printed to find the failing
    // entry.
    for (const char *text : refused)
        EXPECT_FALSE(decodeCommand(text)) << text;
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero byte in the view, which is then 14 characters long. Passed as a
    // plain C string, the text would end before that byte and read as a valid "Close_Order,1".
    EXPECT_FALSE(decodeCommand("Close_Order,1\0"sv));
    // A line break inside a ticket is refused, in line with the isTicket() checks below.
    EXPECT_FALSE(decodeCommand("Close_Order,1\n2"));
}

TEST(CommandsTest, Tickets)
{
    // A ticket is text, not a number, so leading zeros, letters and spaces are allowed. It must
    // not be empty or hold a comma, which would split it into two fields, and a control character
    // such as a carriage return is refused.
    EXPECT_TRUE(isTicket("007"));
    EXPECT_TRUE(isTicket("A 1"));
    EXPECT_FALSE(isTicket(""));
    EXPECT_FALSE(isTicket("1,2"));
    EXPECT_FALSE(isTicket("1\r"));
    // A time in the usual form passes through unchanged.
    EXPECT_EQ(terminalTimeRelay("2026.01.02 10:00"), "2026.01.02 10:00");
}

} // namespace
