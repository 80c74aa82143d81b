// SPDX-License-Identifier: MIT
#include "engine/RiskSizing.h"

#include <gtest/gtest.h>

using namespace korvel::tester;

namespace {

TEST(RiskSizing, LotsThatRiskTheGivenShareOfTheBalance)
{
    SymbolSpec eurusd; // 100000 a lot, quoted in the account currency
    SymbolSpec usdjpy { "USDJPY", 3, 10, 100000, QuoteConversion::DivideByPrice };
    SymbolSpec eurgbp { "EURGBP", 5, 10, 100000, QuoteConversion::FixedRate, 1.25 };
    const struct
    {
        double percent, balance, entry, stop;
        const SymbolSpec &symbol;
        std::optional<double> lots;
    } cases[] = {
        // 1 % of 10000 = 100 over 20 pips (200 USD a lot): half a lot.
        { 1, 10000, 1.10000, 1.09800, eurusd, 0.50 },
        { 1, 10000, 1.09800, 1.10000, eurusd, 0.50 }, // a sell: the stop above
        { 2, 10000, 1.10000, 1.09700, eurusd, 0.66 }, // 200 / 300 = 0.666: rounded down
        // 100 USD over 0.50 yen at 150.000: 50000 yen a lot = 333.33 USD: 0.30 lots.
        { 1, 10000, 150.500, 150.000, usdjpy, 0.30 },
        // 20 pips of GBP at 1.25 USD: 250 USD a lot: 0.40 lots.
        { 1, 10000, 0.86000, 0.85800, eurgbp, 0.40 },
        { 1, 10000, 1.10000, 1.10000, eurusd, std::nullopt }, // no distance
        { 0.01, 100, 1.10000, 1.00000, eurusd, std::nullopt }, // less than 0.01 lots
        { 1, 10000, 1.10000, 0, eurusd, std::nullopt }, // no stop
    };
    for (const auto &c : cases) {
        const auto lots = RiskSizing::lots(c.percent, c.balance, c.entry, c.stop, c.symbol);
        ASSERT_EQ(lots.has_value(), c.lots.has_value()) << c.entry << " " << c.stop;
        if (lots) {
            EXPECT_DOUBLE_EQ(*lots, *c.lots) << c.entry << " " << c.stop;
        }
    }
}

} // namespace
