// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

// How fast a replay runs for the speed value of the panel's knob ("Speed,N", N from 0 at
// the fastest position 7 to 30 at the slowest position 1, five a position). The one rule
// the tester and the terminal agent share: an even progression in bars a second, each
// position 250^(1/6), about 2.51, times as fast as the one before, from one bar a second at
// the slowest to 250 at the fastest, which still shows every bar.
namespace agent {

inline constexpr int FastestSpeed = 0;
inline constexpr int SlowestSpeed = 30;
// The speed of the knob's position 5: where the panel puts its knob when the terminal agent
// reports its start ("MT4_Status,OnInit"), without sending it.
inline constexpr int StartSpeed = 10;

// Bars a second for a speed value (clamped to 0..30): 1, 2.51, 6.3, 15.8, 39.7, 99.6 and
// 250 at the knob's positions 1 to 7; values between positions lie on the same curve.
double barsPerSecond(int speed);

// The pause between two ticks of a bar played as four ticks at that speed: 250 ms at the
// slowest, 1 ms at the fastest.
std::chrono::microseconds tickPause(int speed);

} // namespace agent
