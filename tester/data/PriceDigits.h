// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace korvel::tester {

// How many decimals a price text carries, robust against the float noise of some exports.
namespace PriceDigits {

// The most significant digits a double holds for certain.
constexpr int reliableDigits = 15;

// The decimals the price is written with ("1.10000" has 5). A price written with more than
// 15 significant digits carries float noise ("4515.664000000001", "4515.663999999999"): it
// is first rounded to 15 significant digits and its trailing zeros are dropped, so both
// have 3. The text must be a plain decimal number.
int decimalsOf(std::string_view price);

} // namespace PriceDigits

} // namespace korvel::tester
