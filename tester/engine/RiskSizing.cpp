// SPDX-License-Identifier: MIT
#include "engine/RiskSizing.h"

#include <cmath>

namespace korvel::tester {

namespace RiskSizing {

std::optional<double> lots(double riskPercent, double balance, double entry, double stopLoss, const SymbolSpec &symbol)
{
    const double distance = std::abs(entry - stopLoss);
    if (!(distance > 0) || !(riskPercent > 0) || !(balance > 0) || !(entry > 0) || !(stopLoss > 0))
        return std::nullopt;
    // The loss of one lot, in the quote currency, then in the account currency at the stop
    // (where the loss is booked).
    double lossPerLot = distance * symbol.contractSize;
    switch (symbol.conversion) {
    case QuoteConversion::None: break;
    case QuoteConversion::DivideByPrice: lossPerLot /= stopLoss; break;
    case QuoteConversion::FixedRate: lossPerLot *= symbol.conversionRate; break;
    }
    const double wanted = balance * riskPercent / 100.0 / lossPerLot;
    // A hair of tolerance, so 0.45 computed as 0.44999999 stays 0.45.
    const double hundredths = std::floor(wanted * 100.0 + 1e-7);
    if (hundredths < 1)
        return std::nullopt;
    return hundredths / 100.0;
}

} // namespace RiskSizing

} // namespace korvel::tester
