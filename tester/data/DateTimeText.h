// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel::tester {

// The dates and times of data files, as traders' files write them. Free of the C locale.
namespace DateTimeText {

// The midnight of a date, in seconds since 1970-01-01: yyyy.mm.dd, yyyy-mm-dd, yyyy/mm/dd,
// dd.mm.yyyy, dd-mm-yyyy or yyyymmdd (a day or month may have one digit where a separator
// parts them).
std::optional<std::int64_t> day(std::string_view text);

// Milliseconds after midnight: hh:mm, hh:mm:ss, hh:mm:ss.fff (any number of decimals,
// truncated to milliseconds), hhmm, hhmmss or hhmmssfff.
std::optional<std::int64_t> clock(std::string_view text);
// The same into `ms`, false where refused: the loop over a file's lines uses this one, as
// GCC's copies of an optional stall the CPU on every line.
bool clock(std::string_view text, std::int64_t &ms);

// "hh:mm:ss.fff", "hh:mm:ss" or "hh:mm", the shapes of nearly every line, into `ms`; false
// for any other text (which `clock` may still read). Such a time holds only digits, colons
// and a point.
bool plainClock(std::string_view text, std::int64_t &ms);

// The seconds a zone is ahead of UTC: "GMT+0300", "UTC-05:00", "GMT", "+0300", "+03:00",
// "+03" or "Z".
std::optional<std::int64_t> zoneOffset(std::string_view text);

// A date alone, or a date and a time parted by a blank or a 'T', with an optional zone
// after the time ("04.09.2023 01:00:05.962 GMT+0300", "2024-01-15T09:00:00Z"): the
// milliseconds since 1970-01-01 UTC. A zone is taken off, so the result is in UTC; a time
// without one is kept as written.
std::optional<std::int64_t> stamp(std::string_view text);

// Division rounding towards minus infinity, for milliseconds before 1970 (a zone taken off
// the first hours of 1970 reaches back before it).
constexpr std::int64_t floorDivide(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

} // namespace DateTimeText

} // namespace korvel::tester
