// SPDX-License-Identifier: MIT
// Numbers as the messages write and read them: a point as the decimal separator, no
// grouping, never the user's locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// Most decimals a price text is written with (a price field's own limit). The digit
// count arrives from the terminal agent, so a wild count must not build a gigantic text.
inline constexpr int MaxDecimals = 323;

// Fixed-point text with exactly `decimals` decimals (no point when 0). Rounds on the
// shortest decimal text that reads back as the same double, an exact half away from
// zero, so 1.005 written with 2 decimals is "1.01". A result of all zeros has no minus
// sign; a value that is not finite is written as 0.
std::string fixedText(double value, int decimals);

std::string lotText(double lots); // "0.01", "1.50": two decimals
std::string priceText(double price, int digits); // "1.23450" (5 digits), "1235" (0 digits)

// The speed value of a tester speed knob: Round((max - position) * 5), an exact half to even.
int speedValue(double max, double position);

// A decimal number with a point ("1.10500", "-3", "+2.5", "7.", ".25"), whatever the locale.
std::optional<double> parseDecimal(std::string_view text);
// Plain decimal digits ("5", "007") that fit an int.
std::optional<int> parseDigits(std::string_view text);

// A number exactly as fixedText writes it with some count of decimals, and that count:
// "1.23450" is (1.2345, 5), "-2" is (-2, 0); "1.2e3", "+1", "01.5", ".5", "-0.00" are not.
struct FixedNumber
{
    double value = 0;
    int decimals = 0;
};
std::optional<FixedNumber> parseFixed(std::string_view text);

// A whole number exactly as std::to_string writes a non-negative int: "0", "30", not "030".
std::optional<int> parseCount(std::string_view text);

} // namespace protocol
