// SPDX-License-Identifier: MIT
// Rules of the rotary speed knob that need no widget: rounding to a whole
// position and the mapping between positions and angles.
//
// Angles are in degrees, measured from straight down and growing clockwise on
// the screen: 90 points left, 180 up, 270 right. With the knob's sweep from 90
// to 270 degrees the scale runs from the left over the top to the right, the
// lowest position at nine o'clock and the highest at three o'clock.
#pragma once
double roundHalfToEven(double value); // 2.5 -> 2, 3.5 -> 4, 2.4 -> 2

// Angle of the point (dx, dy) seen from the knob's centre, in screen coordinates
// (y grows downwards), in [0, 360).
double knobAngleOfOffset(double dx, double dy);

// Position for an angle, linear between minAngle (min) and maxAngle (max), both in
// tenths of a degree. An angle in the gap outside the sweep goes to the nearer end.
double knobPositionForAngle(double angle, int minAngle, int maxAngle, double min, double max);

// Angle in degrees of a position, linear between minAngle (min) and maxAngle (max).
double knobAngleForPosition(double position, int minAngle, int maxAngle, double min, double max);

// The tester speed scale: whole positions from 1 to 7; the speed sent is
// Round((SpeedKnobMax - position) * 5): 30 at position 1, the slowest, down to 0 at 7,
// the fastest.
inline constexpr double SpeedKnobMin = 1;
inline constexpr double SpeedKnobMax = 7;
// Where the knob returns when the terminal agent starts a test.
inline constexpr double SpeedKnobOnInit = 5;
