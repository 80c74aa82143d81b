// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::tester {

// Number and time texts of the link messages and the journal. Everything here is
// independent of the C locale: a point as decimal separator and no grouping.
namespace TextFormat {

// Fixed point with the given number of decimals; a value that rounds to zero is written
// without a minus sign.
std::string fixed(double value, int decimals);

// "yyyy.mm.dd hh:mm:ss" for seconds since 1970-01-01 UTC.
std::string dateTime(std::int64_t secondsSinceEpoch);

// A plain decimal number: optional minus, digits, optional point and digits. No
// exponent, blanks, sign "+", "inf" or "nan".
std::optional<double> parseDecimal(std::string_view text);

// A non-negative whole number of plain digits, leading zeros allowed ("007" is 7).
std::optional<std::int64_t> parseUnsigned(std::string_view text);

// Seconds since 1970-01-01 UTC for a calendar date and time; nullopt for an invalid date.
std::optional<std::int64_t> toEpoch(int year, int month, int day, int hour, int minute, int second = 0);

// "yyyy.mm.dd" to the epoch seconds of its midnight.
std::optional<std::int64_t> parseDate(std::string_view text);

} // namespace TextFormat

} // namespace korvel::tester
