// SPDX-License-Identifier: MIT
// What a host (the terminal's Expert Advisor, or the tester) tells the terminal agent about
// its market, account, orders and chart lines, and the trade requests it gets back.
#pragma once

#include "protocol/Commands.h"

#include <cstdint>
#include <string>
#include <vector>

namespace agent {

// Order types numbered as the terminal numbers them (OP_BUY .. OP_SELLSTOP).
enum class OrderType
{
    Buy = 0,
    Sell = 1,
    BuyLimit = 2,
    SellLimit = 3,
    BuyStop = 4,
    SellStop = 5,
};

inline bool isMarket(OrderType type)
{
    return type == OrderType::Buy || type == OrderType::Sell;
}
inline bool isBuySide(OrderType type)
{
    return type == OrderType::Buy || type == OrderType::BuyLimit || type == OrderType::BuyStop;
}
const char *typeWord(OrderType type); // "Buy", "SellStop": the order list's type words

// The terminal's error codes (GetLastError() after a trade operation) a host's failed
// operation reports; tradeErrorText (TerminalAgent.h) words them.
namespace TradeError {
inline constexpr int NoChange = 1;
inline constexpr int InvalidPrice = 129;
inline constexpr int InvalidStops = 130;
inline constexpr int InvalidVolume = 131;
inline constexpr int MarketClosed = 132;
inline constexpr int NotEnoughMoney = 134;
inline constexpr int OffQuotes = 136;
inline constexpr int InvalidTicket = 4108;
} // namespace TradeError

struct Market
{
    std::string symbol = "EURUSD";
    int digits = 5;
    double bid = 0;
    double ask = 0;
    std::string time; // the current bar's time as the host writes it ("2026.01.02 10:00:00")
};

struct Account
{
    double balance = 0;
    double equity = 0;
    double margin = 0;
    double freeMargin = 0;
};

struct Order
{
    std::int64_t ticket = 0;
    OrderType type = OrderType::Buy;
    double lots = 0;
    double openPrice = 0;
    double stopLoss = 0; // 0: not set
    double takeProfit = 0; // 0: not set
    std::string openTime;
    double profit = 0; // the trade's own profit, without swap and commission
    std::string symbol;
    double swap = 0; // account currency, charged so far
    double commission = 0; // account currency, charged so far
};

// What a terminal reports as an order's profit, and what the order list, the totals and the
// group closes go by: OrderProfit() + OrderSwap() + OrderCommission().
inline double result(const Order &order)
{
    return order.profit + order.swap + order.commission;
}

struct ClosedOrder
{
    Order order;
    double closePrice = 0;
    std::string closeTime;
};

// A chart line as the host sees it: drawn or not, and where.
struct ChartLine
{
    bool drawn = false;
    double price = 0;
};

// What the agent asks its host to do. Prices are already rounded to the market's digits.
struct TradeRequest
{
    enum class Kind
    {
        Open = 1, // type, lots, price (the market price or the pending open price), stopLoss, takeProfit
        Close = 2, // ticket, lots, price (bid for a buy, ask for a sell)
        Delete = 3, // ticket (a pending order)
        Modify = 4, // ticket, price (the order's open price), stopLoss, takeProfit
        DrawLine = 5, // line, price: draw the line, or move it there when drawn
        RemoveLine = 6, // line
    };
    Kind kind = Kind::Open;
    OrderType type = OrderType::Buy;
    std::int64_t ticket = 0;
    double lots = 0;
    double price = 0;
    double stopLoss = 0;
    double takeProfit = 0;
    protocol::Line line = protocol::Line::TP;
    bool operator==(const TradeRequest &) const = default;
};

} // namespace agent
