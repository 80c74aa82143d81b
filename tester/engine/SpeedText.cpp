// SPDX-License-Identifier: MIT
#include "engine/SpeedText.h"

#include "data/TextFormat.h"

#include "agent/ReplaySpeed.h"

namespace korvel::tester {

namespace SpeedText {

// Puts a speed value into words, as the knob's position and as bars per second; 10 gives "5",
// while 12, between two positions, gives 7 - 2.4 = "4.6".
std::string text(int speedValue)
{
    if (speedValue % 5 != 0)
        return TextFormat::fixed(7.0 - speedValue / 5.0, 1);
    const int position = 7 - speedValue / 5;
    return position == 7 ? std::string("7 (fastest)") : std::to_string(position);
}

std::string rateText(int speedValue)
{
    const double bars = agent::barsPerSecond(speedValue);
    return TextFormat::fixed(bars, bars < 10 ? 1 : 0) + " bars/s";
}

} // namespace SpeedText

} // namespace korvel::tester
