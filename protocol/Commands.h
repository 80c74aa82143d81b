// SPDX-License-Identifier: MIT
// Every command the panel sends to the terminal agent, as a typed value with its encoder
// and its decoder. The decoder accepts exactly the texts the encoder writes, so a text
// that decodes is a command the panel could have sent, and nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace protocol {

inline constexpr int CommandSlot = 0; // every command
inline constexpr int FetchSlot = 1; // the two fetch requests

enum class Side
{
    Buy,
    Sell
};
enum class PendingKind
{
    BuyStop,
    BuyLimit,
    SellLimit,
    SellStop
};
enum class Line
{
    TP,
    SL,
    PD
};
enum class LineAction
{
    Show,
    Hide,
    Reset
};

// Prices are written with `digits` decimals (the panel's price digits), lots with two.
// A level of 0 is "not set" and is written as 0 in the price pattern.

// "OP_Buy,0.01,1.23450,1.21500"
struct MarketOrder
{
    Side side = Side::Buy;
    double lots = 0;
    double tp = 0;
    double sl = 0;
    int digits = 5;
    bool operator==(const MarketOrder &) const = default;
};

// "OP_BuyLimit,1.22000,0.01,1.23450,1.21500": open price first.
struct PendingOrder
{
    PendingKind kind = PendingKind::BuyStop;
    double price = 0;
    double lots = 0;
    double tp = 0;
    double sl = 0;
    int digits = 5;
    bool operator==(const PendingOrder &) const = default;
};

// "SetTP_Line,Show", "SetSL_Line,Hide", "SetPD_Line,Reset"
struct LineCommand
{
    Line line = Line::TP;
    LineAction action = LineAction::Show;
    bool operator==(const LineCommand &) const = default;
};

// "ResetTradePanel,10": sent once when the panel is first shown.
struct ResetTradePanel
{
    int speed = 10;
    bool operator==(const ResetTradePanel &) const = default;
};

// "Speed,10": a pause per tick in visual mode, 0 to 30.
struct SetSpeed
{
    int speed = 10;
    bool operator==(const SetSpeed &) const = default;
};

// "Fetch_MT4_Data,TradeInfo" and "Fetch_MT4_Data,OrderList", on the fetch slot.
struct FetchTradeInfo
{
    bool operator==(const FetchTradeInfo &) const = default;
};
struct FetchOrderList
{
    bool operator==(const FetchOrderList &) const = default;
};

// A ticket is the text of an order row's ID cell, sent as the row shows it ("007"): not
// empty, and without a comma, a line break or a NUL, as a word of an order line is.
bool isTicket(std::string_view text);

// "Close_Order,1001"
struct CloseOrder
{
    std::string ticket;
    bool operator==(const CloseOrder &) const = default;
};

// "Modify_TP,1001,1.23450", "Modify_SL,1001,1.21500", "Modify_Both_TP_SL,1001,1.23450,1.21500"
struct ModifyOrder
{
    enum class Levels
    {
        TP,
        SL,
        Both
    };
    Levels levels = Levels::Both;
    std::string ticket;
    double tp = 0; // written for TP and Both
    double sl = 0; // written for SL and Both
    int digits = 5;
    bool operator==(const ModifyOrder &other) const;
};

// "Group_Order,AllBuy,none,AllProfit,none": the market orders to close, by place.
struct GroupClose
{
    bool buys = false; // "AllBuy"
    bool sells = false; // "AllSell"
    bool profitable = false; // "AllProfit"
    bool losing = false; // "AllLoss"
    bool operator==(const GroupClose &) const = default;
};

// "Group_Pending_Order,AllBS,AllBL,AllSS,AllSL": the pending orders to delete, by place.
// The tokens of places 3 and 4 read the other way round from what they delete: place 3
// ("AllSS") is the panel's box "All SL" (sell limits), place 4 ("AllSL") is "All SS".
struct GroupPendingClose
{
    bool buyStops = false; // place 1, "AllBS"
    bool buyLimits = false; // place 2, "AllBL"
    bool sellLimits = false; // place 3, "AllSS"
    bool sellStops = false; // place 4, "AllSL"
    bool operator==(const GroupPendingClose &) const = default;
};

using Command = std::variant<MarketOrder, PendingOrder, LineCommand, ResetTradePanel, SetSpeed, FetchTradeInfo,
    FetchOrderList, CloseOrder, ModifyOrder, GroupClose, GroupPendingClose>;

std::string encode(const Command &command);
std::optional<Command> decodeCommand(std::string_view text);

// The slot a command travels on: the fetch slot for the fetch requests, else the command slot.
int slotOf(const Command &command);

// The relay of the terminal's time: the sixteenth field of a trade information message,
// unchanged, is the whole message to the hook-time endpoint.
inline std::string terminalTimeRelay(std::string_view field)
{
    return std::string(field);
}

} // namespace protocol
