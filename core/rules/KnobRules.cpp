// SPDX-License-Identifier: MIT
#include "core/rules/KnobRules.h"

#include <cmath>
#include <numbers>

// Turns an offset from the knob's centre into an angle, an angle into a scale position and a
// position back into an angle, without shared state. The mapping returns fractional positions, so
// whole steps need a separate rounding. That rounding halves, rounds and doubles an exact half:
// 2.5 gives 2 * round(1.25) = 2.
double roundHalfToEven(double value)
{
    const double nearest = std::round(value); // an exact half goes away from zero here
    if (std::fabs(nearest - value) == 0.5)
        return 2 * std::round(value / 2);
    return nearest;
}

double knobAngleOfOffset(double dx, double dy)
{
    double degrees = std::atan2(-dx, dy) * 180 / std::numbers::pi;
    if (degrees < 0)
        degrees += 360;
    // Adding 360 to a tiny negative angle can round to exactly 360, which is outside the half-open
    // range.
    return degrees >= 360 ? 0 : degrees;
}

double knobPositionForAngle(double angle, int minAngle, int maxAngle, double min, double max)
{
    const double start = minAngle / 10.0;
    const double span = (maxAngle - minAngle) / 10.0;
    if (span == 0)
        return min;
    const double direction = span > 0 ? 1 : -1;
    const double sweep = std::min(std::fabs(span), 360.0);

    // Angle travelled from the start in the sweep's direction, in [0, 360).
    double travelled = std::fmod(direction * (angle - start), 360.0);
    if (travelled < 0)
        travelled += 360;

    // With a sweep from 90 to 270, angle 300 has travelled 210, which is 30 past the end and 150
    // short of the start, so it gives max. A tie also gives max.
    double fraction = 0;
    if (travelled <= sweep)
        fraction = travelled / sweep;
    else
        fraction = (travelled - sweep) <= (360 - travelled) ? 1 : 0;
    return min + fraction * (max - min);
}

double knobAngleForPosition(double position, int minAngle, int maxAngle, double min, double max)
{
    if (max == min)
        return minAngle / 10.0;
    const double fraction = (position - min) / (max - min);
    return (minAngle + fraction * (maxAngle - minAngle)) / 10.0;
}
