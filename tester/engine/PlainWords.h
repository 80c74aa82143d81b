// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korvel::tester {

// Texts for the trader's eye (the banner over the chart), beside the exact journal lines.
namespace PlainWords {

// Money with a thousands comma and two decimals: "108,000.00", "-512.30".
std::string money(double value);

// "Buy refused: SL 1.10005 must be below 1.10000", from the command and the journal's reason.
std::string refusal(std::string_view command, std::string_view reason);

} // namespace PlainWords

} // namespace korvel::tester
