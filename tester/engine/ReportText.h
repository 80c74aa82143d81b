// SPDX-License-Identifier: MIT
#pragma once

#include "engine/TesterEngine.h"

#include <string>

namespace korvel::tester {

// The report printed at the end of the data and at quit.
std::string formatReport(const TradeReport &report);

} // namespace korvel::tester
