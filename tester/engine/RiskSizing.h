// SPDX-License-Identifier: MIT
#pragma once

#include "engine/TesterEngine.h"

#include <optional>

namespace korvel::tester {

// Position sizing: the lot size whose loss, were the price to go from the entry to the
// stop loss, is a given percentage of the balance in the account currency.
namespace RiskSizing {

// Lots in steps of 0.01, rounded down so the risk is never more than asked; nullopt when
// the stop is at the entry or no step of 0.01 fits. `entry` is the price the order opens
// at (the ask for a buy, the bid for a sell, the pending price for a pending order).
std::optional<double> lots(double riskPercent, double balance, double entry, double stopLoss, const SymbolSpec &symbol);

} // namespace RiskSizing

} // namespace korvel::tester
