// SPDX-License-Identifier: MIT
#include "engine/options/DataDefaults.h"

#include <algorithm>
#include <cmath>

namespace korvel::tester {

// Fills symbol settings from the data where the options leave them open, and describes the data in
// one line. The order matters: digits come first because the spread in points is worked out from
// them, and the conversion comes last because it needs the new symbol name. dataSummary prints
// from the same options, so it shows the adopted values only after applyDataDefaults has run.
std::string applyDataDefaults(TesterOptions &options, const PriceData &data, bool resumed)
{
    if (!options.digitsGiven)
        options.symbol.digits = std::clamp(data.digits, 0, 8);
    // Digits are taken above even for a resumed session; spread and symbol are not.
    if (resumed)
        return {};
    // Turns a price difference into whole points: 0.00012 with 5 digits is 12.
    if (!options.spreadGiven && data.spread > 0)
        options.symbol.spreadPoints = static_cast<int>(
            std::clamp(std::llround(data.spread * std::pow(10.0, options.symbol.digits)), 0LL, 100000LL));
    if (options.symbolGiven || !data.symbol)
        return {};
    options.symbol.name = *data.symbol;
    return resolveConversion(options.symbol, options.currency, options.rate);
}

std::string dataSummary(const TesterOptions &options, const PriceData &data, bool realTicks)
{
    std::string line = options.dataFile + ": " + data.layout + ", ";
    if (data.ticks.empty())
        line += std::to_string(data.bars.size()) + " bars";
    else if (realTicks)
        line += std::to_string(data.ticks.size()) + " ticks, replayed tick by tick with their own bid and ask, in "
            + std::to_string(data.bars.size()) + " one-minute bars of the bids"
            + (options.spreadGiven ? " (--spread is for bar data and not used)" : "");
    else
        line += std::to_string(data.ticks.size()) + " ticks, replayed as " + std::to_string(data.bars.size())
            + " one-minute bars of the bids with a fixed spread of " + std::to_string(options.symbol.spreadPoints)
            + " points (" + (options.spreadGiven ? "--spread" : "the ticks' average") + ")";
    return line + "; " + options.symbol.name + ", " + std::to_string(options.symbol.digits) + " digits";
}

} // namespace korvel::tester
