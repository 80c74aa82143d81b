// SPDX-License-Identifier: MIT
#include "core/rules/KnobRules.h"

#include <gtest/gtest.h>

namespace {

// Checks the arithmetic of a rotary knob: rounding halves to the even neighbour, turning a pointer
// offset into an angle, and mapping angles to positions and back. Angles are in degrees, while the
// sweep limits are passed in tenths of a degree.
TEST(RoundHalfToEvenTest, ExactHalvesGoToTheEvenNeighbour)
{
    const struct
    {
        double value, rounded;
    } cases[] = { { 2.5, 2 }, { 3.5, 4 }, { 2.4, 2 }, { 2.6, 3 }, { 0.5, 0 }, { 1.5, 2 }, { 6.5, 6 }, { 7, 7 },
        { 4.4999999, 4 }, { -2.5, -2 }, { -3.5, -4 } };
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfToEven(c.value), c.rounded) << c.value;
}

TEST(KnobAngleTest, OffsetsMeasuredFromDownClockwise)
{
    // dy grows downwards, as on a screen, so (0, 10) points down and gives 0; left is 90 and up is
    // 180.
    const struct
    {
        double dx, dy, angle;
    } cases[] = { { 0, 10, 0 }, { -10, 0, 90 }, { 0, -10, 180 }, { 10, 0, 270 }, { -10, -10, 135 } };
    for (const auto &c : cases)
        EXPECT_NEAR(knobAngleOfOffset(c.dx, c.dy), c.angle, 1e-9) << c.dx << "," << c.dy;
}

TEST(KnobAngleTest, PositionForAngleIsLinearAndGapGoesToNearerEnd)
{
    // From 90 to 270 degrees the position runs from 1 to 7: 135 is a quarter of the way, 1 + 6 / 4
    // = 2.5.
    const struct
    {
        double angle, position;
    } cases[] = { { 90, 1 }, { 180, 4 }, { 270, 7 }, { 135, 2.5 }, { 240, 6 },
        // Below the centre, outside the sweep.
        { 60, 1 }, { 300, 7 } };
    for (const auto &c : cases)
        EXPECT_NEAR(knobPositionForAngle(c.angle, 900, 2700, 1, 7), c.position, 1e-6) << c.angle;
}

TEST(KnobAngleTest, PositionAndAngleRoundTrip)
{
    for (double position : { 1.0, 2.5, 4.0, 6.75, 7.0 }) {
        const double angle = knobAngleForPosition(position, 900, 2700, 1, 7);
        EXPECT_NEAR(knobPositionForAngle(angle, 900, 2700, 1, 7), position, 1e-9);
    }
    // A sweep through the bottom (minAngle above maxAngle after wrapping) works as well.
    EXPECT_NEAR(knobPositionForAngle(0, 2700, 4500, 0, 10), 5, 1e-9);
    // An empty sweep has no width to divide by and gives the lowest position.
    EXPECT_EQ(knobPositionForAngle(123, 900, 900, 1, 7), 1);
}

} // namespace
