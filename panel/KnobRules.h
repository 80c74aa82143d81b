// Rounding used when the speed knob snaps to a whole position.
#pragma once
double roundHalfToEven(double value); // 2.5 -> 2, 3.5 -> 4, 2.4 -> 2
