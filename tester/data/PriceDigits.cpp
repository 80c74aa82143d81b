// SPDX-License-Identifier: MIT
#include "data/PriceDigits.h"

#include "data/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace korvel::tester {

namespace PriceDigits {

namespace {

// Counts a price's decimals from its text, but rounds the value first when the text has more
// digits than a double surely holds. significantDigits makes that choice: it skips leading zeros
// and counts trailing ones, so "0.00120" has 3.
int significantDigits(std::string_view text)
{
    int count = 0;
    bool leading = true;
    for (const char c : text) {
        if (c < '0' || c > '9')
            continue;
        leading = leading && c == '0';
        count += leading ? 0 : 1;
    }
    return count;
}

} // namespace

int decimalsOf(std::string_view price)
{
    const std::size_t point = price.find('.');
    const int written = point == std::string_view::npos ? 0 : static_cast<int>(price.size() - point - 1);
    if (significantDigits(price) <= reliableDigits)
        return written;
    const auto value = TextFormat::parseDecimal(price);
    if (!value || *value == 0)
        return written;
    // d.dddddddddddddde±x: 15 significant digits, then the decimals they leave after the point.
    char buffer[40];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::scientific, reliableDigits - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t exponentAt = text.find('e');
    std::string_view mantissa = text.substr(0, exponentAt);
    while (mantissa.back() == '0')
        mantissa.remove_suffix(1);
    if (mantissa.back() == '.')
        mantissa.remove_suffix(1);
    const std::size_t mantissaPoint = mantissa.find('.');
    const int fraction
        = mantissaPoint == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - mantissaPoint - 1);
    // atoi accepts the plus sign of "+03", which std::from_chars would refuse.
    const int exponent = std::atoi(std::string(text.substr(exponentAt + 1)).c_str());
    // "4515.664000000001" has 16 digits and becomes 4.515664 with exponent 3, which leaves 6 - 3 =
    // 3 decimals. A large whole number would give a negative count, hence the lower bound of 0.
    return std::max(0, fraction - exponent);
}

} // namespace PriceDigits

} // namespace korvel::tester
