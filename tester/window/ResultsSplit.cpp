// SPDX-License-Identifier: MIT
#include "window/ResultsSplit.h"

#include <algorithm>

namespace korvel::tester {

// Works from the width left beside the trades, settling the block count before either width.
ResultsSplit splitResults(int width, const ResultsNeeds &needs)
{
    ResultsSplit split;
    const int left = width - needs.trades; // for the side, with the trades shown whole
    split.twoBlocks = left >= needs.sideTwoBlocks;
    const int sideNeed = split.twoBlocks ? needs.sideTwoBlocks : needs.sideOneBlock;
    if (left < sideNeed) {
        split.side = std::min(sideNeed, std::max(width, 0));
        split.trades = std::max(width, 0) - split.side;
        return split;
    }
    const int proportional = width * 2 / 5;
    // The return above ensures sideNeed <= left, which std::clamp requires. Width 1000 with needs
    // 500 and 300: left 500, proportional 400, so side 400, trades 600.
    split.side = std::clamp(proportional, sideNeed, left);
    split.trades = width - split.side;
    return split;
}

} // namespace korvel::tester
