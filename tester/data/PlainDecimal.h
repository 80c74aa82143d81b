// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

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
bool read(std::string_view text, Number &number);

} // namespace PlainDecimal
