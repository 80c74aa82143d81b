// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel::tester {

// The quick reader of the prices in data files.
namespace PlainDecimal {

struct Number
{
    double value = 0;
    int decimals = 0; // written after the point
};

// A price written as digits, or digits, a point and digits ("1.10500", "118"), of at most 15
// digits in all: its value, the very double the general number reader gives, and its
// decimals. Anything else (a sign, an exponent, more digits, ".5") is nullopt, for the
// general reader to take.
std::optional<Number> read(std::string_view text);
// The same into `number`, false for text it leaves to the general reader: the loop over a
// file's lines uses this one, as GCC's copies of an optional stall the CPU on every price.
// Inline, as it is called for every price of a file.
inline bool read(std::string_view text, Number &number)
{
    constexpr std::size_t maxDigits = 15;
    const char *at = text.data();
    const char *const end = at + text.size();
    std::uint64_t digits = 0;
    // The whole part, then the decimals after a point: two tight loops, no test of the point
    // on every digit.
    const auto readDigits = [&digits, &at, end] {
        for (unsigned digit; at != end && (digit = static_cast<unsigned char>(*at) - unsigned('0')) <= 9; ++at)
            digits = digits * 10 + digit;
    };
    readDigits();
    const std::size_t whole = static_cast<std::size_t>(at - text.data());
    std::size_t decimals = 0;
    if (at != end) {
        // One point, with a digit before it and one after it.
        if (*at != '.' || whole == 0 || at + 1 == end)
            return false;
        const char *const first = ++at;
        readDigits();
        if (at != end)
            return false;
        decimals = static_cast<std::size_t>(at - first);
    }
    if (whole + decimals == 0 || whole + decimals > maxDigits)
        return false;
    // The digits as a whole number (below 10^15) and the power of ten are both exact doubles,
    // so their correctly rounded quotient is the double nearest the text, as a full reader finds.
    static constexpr double powers[]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    number = Number { static_cast<double>(digits) / powers[decimals], static_cast<int>(decimals) };
    return true;
}

} // namespace PlainDecimal

} // namespace korvel::tester
