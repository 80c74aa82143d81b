// SPDX-License-Identifier: MIT
#pragma once

#include "data/DataFile.h"
#include "engine/options/TesterOptions.h"

#include <string>

namespace korvel::tester {

// What the data itself says of the symbol where the options do not: the prices' digits
// (unless --digits), the average spread of ticks or history records (unless --spread), a
// history file's symbol (unless --symbol), with the symbol's conversion to the account
// currency worked out again. A resumed session keeps its own symbol and spread. Returns an
// error when the new symbol cannot be converted (see resolveConversion).
std::string applyDataDefaults(TesterOptions &options, const PriceData &data, bool resumed);

// One line of what was read, and what a tick file gets today, for standard output.
std::string dataSummary(const TesterOptions &options, const PriceData &data, bool realTicks = true);

} // namespace korvel::tester
