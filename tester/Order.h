// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

enum class OrderType
{
    Buy,
    Sell,
    BuyStop,
    BuyLimit,
    SellLimit,
    SellStop,
};

inline bool isBuySide(OrderType type)
{
    return type == OrderType::Buy || type == OrderType::BuyStop || type == OrderType::BuyLimit;
}

inline bool isPending(OrderType type)
{
    return type != OrderType::Buy && type != OrderType::Sell;
}

// The word for an order type in the order list message.
inline const char *typeWord(OrderType type)
{
    switch (type) {
    case OrderType::Buy: return "Buy";
    case OrderType::Sell: return "Sell";
    case OrderType::BuyStop: return "BuyStop";
    case OrderType::BuyLimit: return "BuyLimit";
    case OrderType::SellLimit: return "SellLimit";
    case OrderType::SellStop: return "SellStop";
    }
    return "?";
}

struct Order
{
    std::int64_t id = 0;
    OrderType type = OrderType::Buy;
    double price = 0; // fill price of a market order, trigger price of a pending one
    double tp = 0; // 0 = not set
    double sl = 0; // 0 = not set
    double lots = 0;
    std::int64_t openTime = 0; // fill time, or placing time while pending
    double margin = 0; // held while the order is open in the market
    double commission = 0; // account currency, charged so far (negative)
    double swap = 0; // account currency, charged so far

    bool operator==(const Order &) const = default;
};

struct ClosedOrder
{
    Order order;
    double closePrice = 0;
    std::int64_t closeTime = 0;
    double profit = 0; // the trade's own, rounded to cents; booked on the balance with its swap and commission
    std::string reason; // "take profit", "stop loss", "stop out", "end of test", "by the panel", ...

    bool operator==(const ClosedOrder &) const = default;
};
