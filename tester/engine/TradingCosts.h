// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Order.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::tester {

// What a broker charges for holding and trading a position besides the spread.
struct TradingCosts
{
    double commission = 0; // account currency per 1.00 lot per side (0 or more)
    double swapLong = 0; // points per 1.00 lot per night for a buy (negative: paid)
    double swapShort = 0; // points per 1.00 lot per night for a sell (negative: paid)
    int tripleSwapDay = 3; // the weekday whose night counts three, 1 Monday to 5 Friday

    bool operator==(const TradingCosts &) const = default;
};

// What a closed trade booked on the balance: its own profit, its swap and its commission.
inline double bookedResult(const ClosedOrder &closed)
{
    return closed.profit + closed.order.swap + closed.order.commission;
}

// The rules of the costs, as plain functions. Times are the data's seconds since
// 1970-01-01; a day is a calendar day of the data's time, and a rollover is its 00:00.
namespace TradingCostRules {

// The largest commission per lot, and swap in points either way, a run takes.
constexpr double maxCost = 1e6;

// Weekdays as the terminal numbers them: 0 Sunday, 1 Monday ... 6 Saturday.
int weekdayOf(std::int64_t day);
// The day (days since 1970-01-01) a time falls on.
std::int64_t dayOf(std::int64_t time);

// The nights the rollovers after the day `fromDay` up to and with the day `toDay` charge.
// The rollover at the start of a day charges for the night before it: Monday to Friday
// nights charge, the nights of Saturday and Sunday charge nothing, and the night of
// `tripleDay` counts three (it pays for the weekend). `single` counts the rollovers of
// one night, `triple` those of three.
struct Nights
{
    std::int64_t single = 0;
    std::int64_t triple = 0;
    bool operator==(const Nights &) const = default;
};
Nights nightsBetween(std::int64_t fromDay, std::int64_t toDay, int tripleDay);

// The commission of one side of `lots` lots, in cents, as a charge (0 or below).
double commissionPerSide(double perLot, double lots);

// A weekday for --triple-swap-day: its English name or its first three letters in any
// case, or its number (1 Monday to 5 Friday). Saturday and Sunday are refused: their
// nights charge nothing.
std::optional<int> parseTripleSwapDay(std::string_view text);
// "Monday" ... for 1 to 5 ("Sunday", "Saturday" for 0 and 6).
std::string weekdayName(int weekday);

} // namespace TradingCostRules

} // namespace korvel::tester
