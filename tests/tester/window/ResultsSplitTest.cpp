// SPDX-License-Identifier: MIT
// How the Results tab shares its width: the trades whole first, the figures beside them in
// two blocks where there is room, else in one, and never cut.
#include "window/ResultsSplit.h"

#include <gtest/gtest.h>

using namespace korvel::tester;

TEST(ResultsSplit, TheTradesComeFirstAndTheFiguresNeverGetLessThanOneBlock)
{
    const ResultsNeeds needs { 780, 540, 290 };
    struct Case
    {
        int width;
        int trades, side;
        bool twoBlocks;
        const char *what;
    };
    const Case cases[] = {
        { 1580, 948, 632, true, "room for all: three to two" },
        { 1340, 800, 540, true, "the proportion would cut the figures' two blocks" },
        { 1300, 780, 520, false, "the trades whole leave too little for two blocks" },
        { 1048, 758, 290, false, "the trades short of their need: the side keeps one block" },
        { 100, 0, 100, false, "too narrow for anything" },
        { -5, 0, 0, false, "before the first layout" },
    };
    for (const Case &c : cases) {
        const ResultsSplit split = splitResults(c.width, needs);
        EXPECT_EQ(split.trades, c.trades) << c.what;
        EXPECT_EQ(split.side, c.side) << c.what;
        EXPECT_EQ(split.twoBlocks, c.twoBlocks) << c.what;
    }
}
