// SPDX-License-Identifier: MIT
#include "engine/TradingCosts.h"

#include <array>
#include <cctype>
#include <cmath>

namespace korvel::tester {

namespace TradingCostRules {

namespace {

// Turns times into days, day spans into counts of charged nights, and lots into commission, and
// reads and writes weekday names. Nothing here keeps state: dayOf supplies the day numbers that
// nightsBetween takes, and weekdayOf classifies its nights. This table is indexed by weekdayOf's
// numbering, so its order matters.
constexpr std::array<const char *, 7> names
    = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };

std::int64_t floorDivide(std::int64_t value, std::int64_t by)
{
    // Division truncates toward zero, so times before 1970 need the correction: -1 / 86400 gives
    // 0, but the day is -1.
    const std::int64_t quotient = value / by;
    return (value % by != 0 && (value < 0) != (by < 0)) ? quotient - 1 : quotient;
}

bool sameWord(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

} // namespace

int weekdayOf(std::int64_t day)
{
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((day + 4) % 7 + 7) % 7);
}

std::int64_t dayOf(std::int64_t time)
{
    return floorDivide(time, 86400);
}

Nights nightsBetween(std::int64_t fromDay, std::int64_t toDay, int tripleDay)
{
    Nights nights;
    if (toDay <= fromDay)
        return nights;
    // Every whole week holds each weekday's night once: four single and one triple.
    const std::int64_t weeks = (toDay - fromDay) / 7;
    // Needs `tripleDay` within 1 to 5, as the split is made without looking at it.
    nights.single = weeks * 4;
    nights.triple = weeks;
    // Walks the days left over. From Friday to Monday it sees the nights of Friday, Saturday and
    // Sunday, and only Friday's counts.
    for (std::int64_t day = fromDay + weeks * 7 + 1; day <= toDay; ++day) {
        const int night = weekdayOf(day - 1);
        if (night < 1 || night > 5)
            continue;
        ++(night == tripleDay ? nights.triple : nights.single);
    }
    return nights;
}

double commissionPerSide(double perLot, double lots)
{
    // Rounded to cents, then negated: 7.25 per lot on 0.13 lots is 0.9425, charged as -0.94.
    return -std::round(perLot * lots * 100.0) / 100.0;
}

std::optional<int> parseTripleSwapDay(std::string_view text)
{
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '5')
        return text[0] - '0';
    for (int day = 1; day <= 5; ++day) {
        const std::string_view name = names[static_cast<std::size_t>(day)];
        // Lengths must match, so "wed" passes but "wedn" doesn't.
        if (sameWord(text, name) || sameWord(text, name.substr(0, 3)))
            return day;
    }
    return std::nullopt;
}

std::string weekdayName(int weekday)
{
    // The range check keeps the index inside the table.
    return weekday >= 0 && weekday < 7 ? names[static_cast<std::size_t>(weekday)] : "?";
}

} // namespace TradingCostRules

} // namespace korvel::tester
