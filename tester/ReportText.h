// SPDX-License-Identifier: MIT
#pragma once

#include "TesterEngine.h"

#include <string>

// The report printed at the end of the data and at quit.
std::string formatReport(const TradeReport &report);
