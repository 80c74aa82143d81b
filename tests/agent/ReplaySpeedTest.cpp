// SPDX-License-Identifier: MIT
// The speed rule the tester and the terminal agent share: the knob's seven positions in an
// even progression of bars a second, from one at the slowest to 250 at the fastest.
#include "agent/ReplaySpeed.h"

#include "protocol/Numbers.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ReplaySpeed, EveryKnobPositionIsAboutTwoAndAHalfTimesAsFastAsTheOneBefore)
{
    struct Case
    {
        int position;
        double barsPerSecond;
        std::chrono::microseconds tickPause;
    };
    const Case cases[] = {
        { 1, 1.0, 250000us },
        { 2, 2.51, 99606us },
        { 3, 6.30, 39685us },
        { 4, 15.81, 15811us },
        { 5, 39.69, 6300us },
        { 6, 99.61, 2510us },
        { 7, 250.0, 1000us },
    };
    for (const Case &c : cases) {
        const int speed = protocol::speedValue(7, c.position); // what the knob sends
        EXPECT_NEAR(agent::barsPerSecond(speed), c.barsPerSecond, 0.01) << "position " << c.position;
        EXPECT_EQ(agent::tickPause(speed), c.tickPause) << "position " << c.position;
        if (c.position > 1) { // the same step everywhere: no gap between two positions
            EXPECT_NEAR(agent::barsPerSecond(speed) / agent::barsPerSecond(speed + 5), 2.5099, 1e-4)
                << "position " << c.position;
        }
    }
}

TEST(ReplaySpeed, ValuesBetweenAndBeyondThePositionsStayOnTheCurve)
{
    EXPECT_GT(agent::barsPerSecond(12), agent::barsPerSecond(15)); // a lower value is faster
    EXPECT_LT(agent::barsPerSecond(12), agent::barsPerSecond(10));
    EXPECT_EQ(agent::tickPause(99), agent::tickPause(30)); // held to the slowest
    EXPECT_EQ(agent::tickPause(-4), agent::tickPause(0)); // and to the fastest
}

} // namespace
