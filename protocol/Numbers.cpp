// SPDX-License-Identifier: MIT
#include "protocol/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace protocol {
namespace {

// Adds one unit in the last place to a string of decimal digits; returns false when the
// carry runs off the front (all nines).
bool incrementDigits(std::string &digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return true;
        }
        *it = '0';
    }
    return false;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits with at most one point and at least one digit, after an optional sign.
bool hasDecimalShape(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            digit = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

double roundHalfToEven(double value)
{
    const double nearest = std::round(value); // an exact half goes away from zero here
    if (std::fabs(nearest - value) == 0.5)
        return 2 * std::round(value / 2);
    return nearest;
}

} // namespace

std::string fixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    decimals = std::clamp(decimals, 0, MaxDecimals);

    // The shortest fixed text of any finite double fits well within this (at most 309
    // integer digits, or "0." and 340 fraction digits for the smallest subnormal).
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    if (result.ec != std::errc())
        return fixedText(0, decimals);
    const std::string_view shortest(buffer, std::size_t(result.ptr - buffer));

    const auto point = shortest.find('.');
    const std::string_view integerPart = shortest.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : shortest.substr(point + 1);

    std::string digits(integerPart);
    if (fraction.size() <= std::size_t(decimals)) {
        digits += fraction;
        digits.append(std::size_t(decimals) - fraction.size(), '0');
    } else {
        const bool roundUp = fraction[std::size_t(decimals)] >= '5';
        digits += fraction.substr(0, std::size_t(decimals));
        if (roundUp && !incrementDigits(digits))
            digits.insert(digits.begin(), '1');
    }

    const bool isZero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    std::string text;
    if (value < 0 && !isZero)
        text += '-';
    const std::size_t integerDigits = digits.size() - std::size_t(decimals);
    text.append(digits, 0, integerDigits);
    if (decimals > 0) {
        text += '.';
        text.append(digits, integerDigits, std::string::npos);
    }
    return text;
}

std::string lotText(double lots)
{
    return fixedText(lots, 2);
}

std::string priceText(double price, int digits)
{
    return fixedText(price, digits);
}

int speedValue(double max, double position)
{
    return static_cast<int>(roundHalfToEven((max - position) * 5));
}

std::optional<double> parseDecimal(std::string_view text)
{
    if (!hasDecimalShape(text))
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1); // from_chars takes no plus sign
    std::string bytes(text);
    // from_chars needs a digit before the point in some library versions.
    if (bytes.front() == '.' || (bytes.size() > 1 && bytes[0] == '-' && bytes[1] == '.'))
        bytes.insert(bytes.front() == '-' ? 1 : 0, 1, '0');
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (error != std::errc() || end != bytes.data() + bytes.size())
        return std::nullopt;
    return value;
}

std::optional<int> parseDigits(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<FixedNumber> parseFixed(std::string_view text)
{
    const auto point = text.find('.');
    const std::size_t decimals = point == std::string_view::npos ? 0 : text.size() - point - 1;
    if (decimals > std::size_t(MaxDecimals) || (point != std::string_view::npos && decimals == 0))
        return std::nullopt;
    const auto value = parseDecimal(text);
    // Only the writer's own form: re-writing the value must give the very same text.
    if (!value || fixedText(*value, int(decimals)) != text)
        return std::nullopt;
    return FixedNumber { *value, int(decimals) };
}

std::optional<int> parseCount(std::string_view text)
{
    const auto value = parseDigits(text);
    if (!value || std::to_string(*value) != text)
        return std::nullopt;
    return value;
}

} // namespace protocol
