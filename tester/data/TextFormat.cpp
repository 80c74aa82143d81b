// SPDX-License-Identifier: MIT
#include "data/TextFormat.h"

#include "protocol/MessageFields.h"

#include <charconv>
#include <cmath>

namespace korvel::tester {

namespace TextFormat {

namespace {

// Turns numbers and UTC times into text and back without using the locale. Dates pass through a
// count of days from 1970-01-01: daysFromCivil and civilFromDays are inverses, both using years
// that start in March so that the leap day comes last. Neither checks its input; toEpoch does that
// before it converts, and parseDate relies on it after splitting the text.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int &year, int &month, int &day)
{
    // Day 0 becomes 719468, the days from March 1 of year 0 to 1970-01-01, which gives era 4 and
    // day 135080 within it.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365, so the year stays within 0 to 399: the last
    // day, 146096, becomes 145999 and gives 399, where a bare division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month must be 1 to 12, as it indexes the table; toEpoch tests it before it calls this.
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

void appendTwoDigits(std::string &out, int value)
{
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

} // namespace

std::string fixed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Keeps the sign off a zero: -0.004 with 2 decimals scales to -0.4 and rounds to zero, so it
    // is written "0.00" and not "-0.00".
    if (std::round(value * scale) == 0.0)
        value = 0.0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

std::string dateTime(std::int64_t seconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates toward zero, so a time before 1970 needs a step back: -1 gives day 0 and
    // rest -1, made day -1 and rest 86399, which is 1969.12.31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    std::string out = std::to_string(year);
    out += '.';
    appendTwoDigits(out, month);
    out += '.';
    appendTwoDigits(out, day);
    out += ' ';
    appendTwoDigits(out, static_cast<int>(rest / 3600));
    out += ':';
    appendTwoDigits(out, static_cast<int>(rest / 60 % 60));
    out += ':';
    appendTwoDigits(out, static_cast<int>(rest % 60));
    return out;
}

std::optional<double> parseDecimal(std::string_view text)
{
    return protocol::plainNumber(text);
}

std::optional<std::int64_t> parseUnsigned(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // from_chars alone would take a leading minus, or stop quietly at the first character that is
    // no digit.
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // With only digits left, this catches a number too large for 64 bits.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> toEpoch(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600
        + minute * 60 + second;
}

std::optional<std::int64_t> parseDate(std::string_view text)
{
    // The length is tested first, so the fixed positions exist; parseUnsigned then refuses
    // anything but digits between the points.
    if (text.size() != 10 || text[4] != '.' || text[7] != '.')
        return std::nullopt;
    const auto year = parseUnsigned(text.substr(0, 4));
    const auto month = parseUnsigned(text.substr(5, 2));
    const auto day = parseUnsigned(text.substr(8, 2));
    if (!year || !month || !day)
        return std::nullopt;
    return toEpoch(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day), 0, 0);
}

} // namespace TextFormat

} // namespace korvel::tester
