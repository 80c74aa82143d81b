// SPDX-License-Identifier: MIT
#pragma once

namespace korvel::tester {

// How the Results tab shares its width between the trades and the side that holds the
// figures and the setups.
struct ResultsSplit
{
    int trades = 0;
    int side = 0;
    bool twoBlocks = true; // the figures in two blocks side by side, else one under the other
};

// What each part needs to show its texts whole: the trades every column with the note at a
// readable width, the side its figures in two blocks or in one.
struct ResultsNeeds
{
    int trades = 0;
    int sideTwoBlocks = 0;
    int sideOneBlock = 0;
};

// The trades come first: they get what they need and the side the rest, its figures in two
// blocks where that leaves room for them, else in one. Width beyond both needs goes to both
// in the proportion 3 : 2, the side never taking more than the trades leave it. Where even
// one block does not fit beside the trades, the side keeps one block's width and the trades
// the rest.
ResultsSplit splitResults(int width, const ResultsNeeds &needs);

} // namespace korvel::tester
