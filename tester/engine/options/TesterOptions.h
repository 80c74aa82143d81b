// SPDX-License-Identifier: MIT
#pragma once

#include "engine/TesterEngine.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel::tester {

struct TesterOptions
{
    int ownId = 100;
    int panelId = 200;
    std::string dataFile; // empty: the built-in generated series
    SymbolSpec symbol;
    AccountSettings account;
    std::int64_t from = 0; // epoch seconds, 0 = from the start of the data
    std::int64_t to = 0; // epoch seconds (exclusive), 0 = to the end of the data
    std::uint64_t seed = 20240115;
    std::string currency = "USD"; // the account currency
    double rate = 0; // --rate: account currency per unit of the quote currency, 0 = not given
    std::string resumeFile; // --resume: a saved session, with its own data and options
    bool symbolGiven = false; // --symbol given; otherwise from the data file's name if it holds one
    bool digitsGiven = false; // --digits given; otherwise read from the data's prices
    bool spreadGiven = false; // --spread given; otherwise the data's own average, where it has one
    bool waitForPanel = true;
    bool headless = false;
    bool shots = true; // --no-shots: no chart pictures at the trades' entries and exits
    // --blind: start at a random bar with the dates hidden; --blind-seed N picks the bar
    // reproducibly (and implies --blind). Without a seed given, one is drawn at the start.
    bool blind = false;
    std::optional<std::uint64_t> blindSeed;
    bool help = false;
};

struct OptionsResult
{
    TesterOptions options;
    std::string error; // empty when the command line was understood
};

OptionsResult parseOptions(const std::vector<std::string> &arguments);

// How the symbol's profits reach an account in `currency`: from the currencies in the
// symbol's name (its first six letters, as in EURUSD.m) and the rate given, if any. Returns
// an error when neither side of a pair is the account currency and no rate is given. A
// symbol without a currency pair in its name is taken as quoted in the account currency.
std::string resolveConversion(SymbolSpec &symbol, const std::string &currency, double rate);

} // namespace korvel::tester
