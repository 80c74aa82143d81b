// SPDX-License-Identifier: MIT
#include "PlainDecimal.h"

#include <cstdint>

namespace PlainDecimal {

std::optional<Number> read(std::string_view text)
{
    Number number;
    if (!read(text, number))
        return std::nullopt;
    return number;
}

bool read(std::string_view text, Number &number)
{
    constexpr std::size_t maxDigits = 15;
    std::uint64_t digits = 0;
    std::size_t count = 0;
    std::size_t point = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned('0');
        if (digit <= 9) {
            digits = digits * 10 + digit;
            ++count;
        } else if (text[i] == '.' && point == std::string_view::npos && i > 0 && i + 1 < text.size()) {
            point = i;
        } else {
            return false;
        }
    }
    if (count == 0 || count > maxDigits)
        return false;
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
    // The digits as a whole number (below 10^15) and the power of ten are both exact doubles,
    // so their correctly rounded quotient is the double nearest the text, as a full reader finds.
    static constexpr double powers[]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    number = Number { static_cast<double>(digits) / powers[decimals], decimals };
    return true;
}

} // namespace PlainDecimal
