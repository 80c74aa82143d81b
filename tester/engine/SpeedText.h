// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvel::tester {

// The panel's speed knob stands at positions 1 to 7 and sends the speed value
// (7 - position) * 5: 30 at its slowest, 0 at its fastest. The tester names the speed by
// the knob's position, as the dial shows it. These are the texts of a speed value; the knob
// itself is the panel's widget.
namespace SpeedText {

// "5", or "7 (fastest)"; a value no knob position sends is shown with one decimal.
std::string text(int speedValue);
// How fast that plays: "40 bars/s", "2.5 bars/s".
std::string rateText(int speedValue);

} // namespace SpeedText

} // namespace korvel::tester
